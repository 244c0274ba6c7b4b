// The download transfer against a real local server (plain and TLS on one port): where a
// transfer continues, which server and scheme each request goes to, what is written and
// what each ending reports. The 15-second retry pause is put in by the test, so it counts
// the pauses instead of sleeping through them.
#include "MiniServer.h"
#include "Files.h"
#include "downloads/SDownloader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/resource.h>

Q_DECLARE_METATYPE(MiniServer::Action)

namespace {
// n copies of a value.
template <class T> QList<T> Times(int n, const T& value)
{
    QList<T> list;
    for (int i = 0; i < n; ++i)
        list << value;
    return list;
}

struct Report {
    double progress;
    int code;
    int detail;
};

// The reports of one downloader, gathered from its thread.
class Reports {
public:
    void Add(double p, int code, int detail)
    {
        {
            QMutexLocker lock(&mutex);
            list.append({p, code, detail});
        }
        if (hook)
            hook(p);
    }
    // Called on the transfer's thread after each report (set before the transfer starts).
    std::function<void(double progress)> hook;
    QList<Report> All()
    {
        QMutexLocker lock(&mutex);
        return list;
    }
    Report Last() { return All().value(All().size() - 1, Report{-1, -99, -99}); }

private:
    QMutex mutex;
    QList<Report> list;
};

}

class TestSDownloader : public QObject {
    Q_OBJECT

    MiniServer server;
    QTemporaryDir dir;
    QString path;
    Reports* reports = nullptr;
    std::unique_ptr<SDownloader> d;
    int waits = 0;
    int removedAt = -1;   // reports made when the test deleted the file

    // A transfer of the served file to `path` with the expected size, run to its end.
    bool Run(qint64 size, const QString& target = QString())
    {
        d->busy = true;
        d->run = true;
        d->Start(server.Template(), target.isEmpty() ? path : target, size);
        return QTest::qWaitFor([this] { return !d->busy; }, 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(server.Init());
        server.file = Random(300000, 300000);
    }

    void init()
    {
        path = dir.filePath(QStringLiteral("lesson.kivo"));
        QFile::remove(path);
        server.requests.clear();
        server.script.clear();
        waits = 0;
        removedAt = -1;
        reports = new Reports;
        Reports* r = reports;
        d = std::make_unique<SDownloader>([r](double p, int code, int detail) { r->Add(p, code, detail); });
        d->retryWait = [this](const std::atomic<bool>&) { ++waits; };
    }

    void cleanup()
    {
        d.reset();
        delete reports;
    }

    // An empty or missing file starts at 0 with layout 3; a partial one continues from its
    // length, and its first report says where. The query has the download queue's order.
    void continuesFromLength_data()
    {
        QTest::addColumn<int>("have");
        QTest::newRow("missing") << -1;
        QTest::newRow("empty") << 0;
        QTest::newRow("1000 bytes") << 1000;
    }
    void continuesFromLength()
    {
        QFETCH(int, have);
        if (have >= 0)
            QVERIFY(Write(path, server.file.left(have)));
        QVERIFY(Run(server.file.size()));
        QCOMPARE(server.requests.size(), 1);
        const MiniServer::Request& q = server.requests[0];
        QCOMPARE(q.tls, false);
        QCOMPARE(q.path, QStringLiteral("/0/lesson.kivo"));
        QCOMPARE(q.query, QStringLiteral("r=0&f=3&v=33&bytes=%1").arg(qMax(have, 0)));
        QCOMPARE(reports->All().first().code, 0);
        QCOMPARE(reports->All().first().progress, double(qMax(have, 0)) / server.file.size());
        QCOMPARE(reports->Last().progress, 1.0);
        QVERIFY(Read(path) == server.file);
    }

    // A file already as long as the expected size is complete without a request.
    void completeAtOnce()
    {
        QVERIFY(Write(path, server.file));
        QVERIFY(Run(server.file.size()));
        QVERIFY(server.requests.isEmpty());
        QCOMPARE(reports->All().size(), 1);
        QCOMPARE(reports->Last().progress, 1.0);
        QCOMPARE(reports->Last().code, 0);
    }

    // 3xx names the next server (r back to 0), at once; 400 empties the file and starts again
    // with layout 0 on server 0. Bodies of both are never written.
    void serverSwitchAndRestart()
    {
        QVERIFY(Write(path, server.file.left(5000)));
        server.script = {{MiniServer::Action::Drop}, {MiniServer::Action::Status, 302},
                         {MiniServer::Action::Status, 400}};
        QVERIFY(Run(server.file.size()));
        QStringList seen;
        for (const MiniServer::Request& q : server.requests)
            seen << (q.tls ? QStringLiteral("https ") : QStringLiteral("http ")) + q.path + QLatin1Char('?') + q.query;
        QCOMPARE(seen, (QStringList{
                           "http /0/lesson.kivo?r=0&f=3&v=33&bytes=5000",
                           "https /0/lesson.kivo?r=1&f=3&v=33&bytes=5000",
                           "http /2/lesson.kivo?r=0&f=3&v=33&bytes=5000",
                           "http /0/lesson.kivo?r=0&f=0&v=33&bytes=0",
                       }));
        QCOMPARE(waits, 1);
        QVERIFY(Read(path) == server.file);
    }

    // Transport failures are retried without limit after the pause, alternating HTTP and
    // HTTPS from the current end of the file; a body cut short is kept and continued. An
    // HTTPS server whose certificate does not verify is one such failure.
    void retriesAlternateSchemes()
    {
        server.script = {{MiniServer::Action::Drop}, {MiniServer::Action::Untrusted},
                         {MiniServer::Action::Close, 200, 70000}, {MiniServer::Action::Drop}};
        QVERIFY(Run(server.file.size()));
        QStringList seen;
        for (const MiniServer::Request& q : server.requests)
            seen << (q.tls ? QStringLiteral("https ") : QStringLiteral("http ")) + q.path
                        + (q.query.isEmpty() ? QString() : QLatin1Char(' ') + q.Param("r") + QLatin1Char('/') + q.Param("bytes"));
        QCOMPARE(seen, (QStringList{"http /0/lesson.kivo 0/0", "https (handshake refused)",
                                    "http /0/lesson.kivo 2/0", "https /0/lesson.kivo 3/70000",
                                    "http /0/lesson.kivo 4/70000"}));
        QCOMPARE(waits, 4);
        QVERIFY(Read(path) == server.file);
        for (const Report& r : reports->All())
            QCOMPARE(r.code, r.progress < 1 ? 0 : -1);
    }

    // Statuses above 400 end the transfer with that code (502, 503 and 504 are retried, below);
    // nothing of their bodies is written.
    void refusalEnds_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("498") << 498;
        QTest::newRow("499") << 499;
        QTest::newRow("500") << 500;
        QTest::newRow("501") << 501;
    }
    void refusalEnds()
    {
        QFETCH(int, status);
        QVERIFY(Write(path, server.file.left(1234)));
        server.script = {{MiniServer::Action::Status, status}};
        QVERIFY(Run(server.file.size()));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(reports->Last().code, status);
        QCOMPARE(reports->Last().progress, 1234.0 / server.file.size());
        QVERIFY(Read(path) == server.file.left(1234));
        QCOMPARE(waits, 0);
    }

    // A 206 counts only when its range starts where the request asked, for every request of
    // the transfer, whatever number of blocks its body comes in: one from elsewhere writes
    // nothing and is retried after the pause (the next scheme), and the file ends exact.
    void rangeAnswers_data()
    {
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<int>("requests");
        QTest::newRow("from the offset") << qint64(0) << 1;
        QTest::newRow("one byte late") << qint64(1) << 2;
        QTest::newRow("from the start of the file") << qint64(-1000) << 2;
    }
    void rangeAnswers()
    {
        QFETCH(qint64, shift);
        QFETCH(int, requests);
        QVERIFY(Write(path, server.file.left(1000)));
        // After a 200 cut short, the retry is answered by a range too: checked afresh.
        server.script = {{MiniServer::Action::Close, 200, 5000}, {MiniServer::Action::Range, 200, shift}};
        QVERIFY(Run(server.file.size()));
        QCOMPARE(server.requests.size(), requests + 1);
        QCOMPARE(server.requests[1].Param(QStringLiteral("bytes")), QStringLiteral("6000"));
        QCOMPARE(server.requests.last().Param(QStringLiteral("bytes")), QStringLiteral("6000"));
        QCOMPARE(waits, requests);
        for (const Report& r : reports->All())
            QCOMPARE(r.code, r.progress < 1 ? 0 : -1);
        QCOMPARE(reports->Last().progress, 1.0);
        QVERIFY(Read(path) == server.file);
    }

    // Answers that bring no byte are not asked for again at once, without end: an empty
    // answer (the server's file is shorter than expected) is retried after the pause like a
    // transport failure; a 3xx naming the server it came from moves at once; a 400 empties
    // the file and starts again at once, but after the pause when the answer before brought
    // nothing either. Five such answers in a row end the transfer with code 4; a byte in
    // between starts the count again. Transport failures are not counted.
    void noProgress_data()
    {
        using A = MiniServer::Action;
        QTest::addColumn<int>("have");      // bytes in the file at the start
        QTest::addColumn<int>("missing");   // bytes the server lacks at the end of the file
        QTest::addColumn<QList<A>>("script");
        QTest::addColumn<QStringList>("requests");   // scheme, server, r, f, bytes
        QTest::addColumn<int>("waits");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kept");   // bytes in the file at the end
        const int all = 300000, most = all - 5000;
        QTest::newRow("server's file short") << most << 5000 << QList<A>{}
                                             << QStringList{"http 0 0 3 295000", "https 0 1 3 295000",
                                                            "http 0 2 3 295000", "https 0 3 3 295000",
                                                            "http 0 4 3 295000"}
                                             << 4 << 4 << most;
        const QList<A> again300 = Times(5, A{A::Status, 300});
        QTest::newRow("3xx naming its own server") << 5000 << 0 << again300
                                                   << QStringList(Times(5, QStringLiteral("http 0 0 3 5000"))) << 0 << 4
                                                   << 5000;
        QTest::newRow("repeated 400") << 5000 << 0 << Times(5, A{A::Status, 400})
                                      << QStringList{"http 0 0 3 5000", "http 0 0 0 0", "http 0 0 0 0",
                                                     "http 0 0 0 0", "http 0 0 0 0"}
                                      << 3 << 4 << 0;
        QTest::newRow("transport failures are not counted")
            << 5000 << 0
            << QList<A>{{A::Status, 300}, {A::Status, 300}, {A::Drop}, {A::Status, 300}, {A::Drop}, {A::Status, 300},
                        {A::Status, 300}}
            << QStringList{"http 0 0 3 5000", "http 0 0 3 5000", "http 0 0 3 5000", "https 0 1 3 5000",
                           "http 0 0 3 5000", "https 0 1 3 5000", "http 0 0 3 5000"}
            << 2 << 4 << 5000;
        QTest::newRow("a byte starts the count again")
            << 5000 << 0
            << (again300.mid(0, 4) + QList<A>{{A::Close, 200, 1000}} + again300.mid(0, 4) + QList<A>{{A::Serve}})
            << (QStringList(Times(5, QStringLiteral("http 0 0 3 5000"))) + QStringList{"https 0 1 3 6000"}
                + QStringList(Times(4, QStringLiteral("http 0 0 3 6000"))))
            << 1 << -1 << all;
        QTest::newRow("overloaded server") << 5000 << 0
                                           << QList<A>{{A::Status, 503}, {A::Status, 502}, {A::Status, 504},
                                                       {A::Status, 503}, {A::Status, 503}}
                                           << QStringList{"http 0 0 3 5000", "https 0 1 3 5000", "http 0 2 3 5000",
                                                          "https 0 3 3 5000", "http 0 4 3 5000"}
                                           << 4 << 4 << 5000;
        QTest::newRow("answers that do not fit the offset") << 5000 << 0 << Times(5, A{A::Whole})
                                                            << QStringList{"http 0 0 3 5000", "https 0 1 3 5000",
                                                                           "http 0 2 3 5000", "https 0 3 3 5000",
                                                                           "http 0 4 3 5000"}
                                                            << 4 << 4 << 5000;
    }
    void noProgress()
    {
        QFETCH(int, have);
        QFETCH(int, missing);
        QFETCH(QList<MiniServer::Action>, script);
        QFETCH(int, kept);
        const QByteArray whole = server.file;
        server.file = whole.left(whole.size() - missing);
        QVERIFY(Write(path, whole.left(have)));
        server.script = script;
        const bool ran = Run(whole.size());
        server.file = whole;
        QVERIFY(ran);
        QStringList seen;
        for (const MiniServer::Request& q : server.requests)
            seen << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(q.tls ? "https" : "http", q.path.section(QLatin1Char('/'), 1, 1), q.Param("r"),
                             q.Param("f"), q.Param("bytes"));
        QTEST(seen, "requests");
        QTEST(waits, "waits");
        QTEST(reports->Last().code, "code");
        QCOMPARE(reports->Last().progress, double(kept) / whole.size());
        QVERIFY(Read(path) == whole.left(kept));
    }

    // Only an answer that is the file from the offset asked for is written: a 200 from N > 0
    // must carry exactly the rest, a 206 must start at N and state the file's size. One that
    // does not fit is refused unwritten and retried after the pause; a range that ends early
    // is continued at once from its end; 502, 503 and 504 are retried after the pause; a 416
    // says the server has nothing more.
    void answersThatFit_data()
    {
        using A = MiniServer::Action;
        QTest::addColumn<QList<A>>("script");
        QTest::addColumn<QStringList>("offsets");   // of the requests made
        QTest::addColumn<int>("waits");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kept");
        const int all = 300000;
        QTest::newRow("200 with the whole file") << QList<A>{{A::Whole}} << QStringList{"1000", "1000"} << 1 << -1 << all;
        QTest::newRow("206 stating another total") << QList<A>{{A::Part, 200, 5000, 7}} << QStringList{"1000", "1000"} << 1
                                                   << -1 << all;
        QTest::newRow("206 ending early") << QList<A>{{A::Part, 200, 5000}, {A::Part, 200, 7000}}
                                          << QStringList{"1000", "6000", "13000"} << 0 << -1 << all;
        QTest::newRow("206 to the end") << QList<A>{{A::Part, 200, all}} << QStringList{"1000"} << 0 << -1 << all;
        QTest::newRow("416") << QList<A>{{A::Status, 416}} << QStringList{"1000"} << 0 << 4 << 1000;
        QTest::newRow("502, 503, 504, then served")
            << QList<A>{{A::Status, 502}, {A::Status, 503}, {A::Status, 504}} << QStringList{"1000", "1000", "1000", "1000"}
            << 3 << -1 << all;
    }
    void answersThatFit()
    {
        QFETCH(QList<MiniServer::Action>, script);
        QFETCH(int, kept);
        QVERIFY(Write(path, server.file.left(1000)));
        server.script = script;
        QVERIFY(Run(server.file.size()));
        QStringList offsets;
        for (const MiniServer::Request& q : server.requests)
            offsets << q.Param(QStringLiteral("bytes"));
        QTEST(offsets, "offsets");
        QTEST(waits, "waits");
        QTEST(reports->Last().code, "code");
        QCOMPARE(reports->Last().progress, double(kept) / server.file.size());
        QVERIFY(Read(path) == server.file.left(kept));
    }

    // A file deleted (or replaced) under the transfer is never reported complete: not when
    // the rest went into the deleted file, nor when the transfer would continue after the
    // pause from the length of a file that is gone. It ends with -1 and progress 0.
    void removedFile_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("deleted while written") << "written";
        QTest::newRow("deleted during the pause") << "pause";
        QTest::newRow("replaced during the pause") << "replaced";
    }
    void removedFile()
    {
        QFETCH(QString, when);
        if (when == QLatin1String("written")) {
            server.script = {{MiniServer::Action::Trickle, 200, 100000}};
            reports->hook = [this](double progress) {
                if (progress > 0 && progress < 1 && QFile::remove(path))
                    removedAt = reports->All().size();
            };
        } else {
            server.script = {{MiniServer::Action::Close, 200, 100000}};
            d->retryWait = [this, when](const std::atomic<bool>&) {
                ++waits;
                QFile::remove(path);
                if (when == QLatin1String("replaced"))
                    Write(path, QByteArray(10, 'n'));
            };
        }
        QVERIFY(Run(server.file.size()));
        for (const Report& r : reports->All())
            QVERIFY(r.progress < 1);
        QCOMPARE(reports->Last().code, -1);
        QCOMPARE(reports->Last().progress, 0.0);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(QFile::exists(path), when == QLatin1String("replaced"));
        // Deleted while written: the next block ends the transfer, with no progress report
        // for bytes that went into the deleted file.
        if (when == QLatin1String("written"))
            QCOMPARE(reports->All().size(), removedAt + 1);
    }

    // A body longer than the expected size is written only up to that size.
    void overlongBodyCut()
    {
        server.script = {{MiniServer::Action::Extra, 200, 4096}};
        QVERIFY(Run(server.file.size()));
        QVERIFY(Read(path) == server.file);
        QCOMPARE(reports->Last().progress, 1.0);
    }

    // A reply that ends without error before the file is complete reports -1.
    void partialReplyIsNoError()
    {
        QVERIFY(Run(server.file.size() + 10));   // the server's file is 10 bytes short
        QCOMPARE(reports->Last().code, -1);
        QVERIFY(reports->Last().progress < 1);
        QVERIFY(Read(path) == server.file);
    }

    // Local failures: each has its code and the file error number; nothing is requested.
    void localFailures()
    {
        QVERIFY(Run(1000, dir.filePath(QStringLiteral("gone/lesson.kivo"))));
        QCOMPARE(reports->Last().code, 2);
        QCOMPARE(reports->Last().detail, int(QFileDevice::OpenError));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone"))));

        // A file that cannot be positioned (a device that only streams).
        QVERIFY(Run(1000, QStringLiteral("/dev/full")));
        QCOMPARE(reports->Last().code, 2);
        QCOMPARE(reports->Last().detail, int(QFileDevice::PositionError));
        QVERIFY(server.requests.isEmpty());

        d->freeSpace = [](const QString&) -> qint64 { return 999; };
        QVERIFY(Write(path, QByteArray(100, 'a')));
        QVERIFY(Run(1100));   // 1000 bytes to go, 999 free
        QCOMPARE(reports->Last().code, 1);
        QCOMPARE(reports->Last().progress, 100.0 / 1100);
        d->freeSpace = [](const QString&) -> qint64 { return -1; };   // unknown: no obstacle
        QVERIFY(Run(server.file.size()));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests[0].query.endsWith(QStringLiteral("&bytes=100")));
        QCOMPARE(reports->Last().progress, 1.0);
    }

    // A write that falls short (the file size limit of the process, as on a full disk) ends
    // the transfer at once with 3 and the file error number: asking again only fails again.
    void shortWrite()
    {
        d->retryWait = [this](const std::atomic<bool>&) {
            if (++waits >= 2)
                d->run = false;   // an endless retry ends here, for the check below
        };
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = 100000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool ran = Run(server.file.size());
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(ran);
        QCOMPARE(waits, 0);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(reports->Last().code, 3);
        QCOMPARE(reports->Last().detail, int(QFileDevice::WriteError));
        QVERIFY(Read(path) == server.file.left(100000));
    }

    // Stop without waiting ends a silent request at once and reports -1; Stop with waiting
    // returns only when the file is closed.
    void stop_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("without waiting") << false;
        QTest::newRow("waiting") << true;
    }
    void stop()
    {
        QFETCH(bool, wait);
        server.script = {{MiniServer::Action::Hold, 200, 1000}};
        d->busy = true;
        d->run = true;
        d->Start(server.Template(), path, server.file.size());
        QTRY_COMPARE(QFileInfo(path).size(), 1000);
        d->Stop(wait);
        if (wait)
            QVERIFY(!d->busy);
        QTRY_VERIFY(!d->busy);
        QCOMPARE(reports->Last().code, -1);
        QCOMPARE(reports->Last().progress, 1000.0 / server.file.size());
        QCOMPARE(server.requests.size(), 1);
    }

    // Stop during the pause before a retry ends the transfer without another request.
    void stopDuringRetryPause()
    {
        d->retryWait = [this](const std::atomic<bool>& run) {
            ++waits;
            while (run)
                QThread::msleep(5);
        };
        server.script = {{MiniServer::Action::Drop}};
        d->busy = true;
        d->run = true;
        d->Start(server.Template(), path, server.file.size());
        QTRY_COMPARE(waits, 1);
        d->Stop(true);
        QVERIFY(!d->busy);
        QCOMPARE(reports->Last().code, -1);
        QCOMPARE(server.requests.size(), 1);
    }

    // The product's own pause: 150 steps of 100 ms, cut short by Stop.
    void defaultRetryPauseEndsOnStop()
    {
        SDownloader plain([](double, int, int) {});
        std::atomic<bool> wanted{true};
        QElapsedTimer clock;
        clock.start();
        std::thread stopper([&] {
            QThread::msleep(250);
            wanted = false;
        });
        plain.retryWait(wanted);
        stopper.join();
        QVERIFY(clock.elapsed() < 2000);
    }

    // A process killed mid-transfer leaves what it wrote; the next transfer continues from
    // there (bytes = that length) to a byte-identical file.
    void killedMidTransfer()
    {
        server.script = {{MiniServer::Action::Hold, 200, 120000}};
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--transfer"), server.Template(), path, QString::number(server.file.size())});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), 120000, 30000);
        child.kill();   // SIGKILL
        QVERIFY(child.waitForFinished());
        QVERIFY(Read(path) == server.file.left(120000));

        QVERIFY(Run(server.file.size()));
        QCOMPARE(server.requests.last().Param("bytes"), QStringLiteral("120000"));
        QVERIFY(Read(path) == server.file);
    }
};

// "--transfer TEMPLATE PATH SIZE": a transfer in a process of its own, for the kill test.
int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--transfer") == 0) {
        QCoreApplication app(argc, argv);
        SDownloader d([](double, int, int) {});
        d.busy = true;
        d.run = true;
        d.Start(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toLongLong());
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestSDownloader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sdownloader.moc"
