// Playbacks of lessons that are missing or incomplete locally: the fetch from the
// reference server (reached through the application's HTTP proxy setting), its retries and
// failures, the byte source's waits, and where a playback starts.
#include "EngineFixture.h"

#include <QRandomGenerator>

using namespace fixture;

class TstFetch : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    RefServer server;
    QString served, local;       // served course folder, local course folder
    QByteArray audio40, audio3, video4;

    // Puts `bytes` on the server under the lesson's file name; returns its description.
    LessonMedia Serve(const QByteArray& bytes, int mask = 0, bool low = false)
    {
        WriteAll(QDir(served).filePath(LessonFileName(LessonId(), low)), bytes);
        LessonMedia m;
        m.id = LessonId();
        m.size[low ? 1 : 0] = bytes.size();
        m.size[low ? 0 : 1] = low ? bytes.size() : 0;
        m.servers[0] = m.servers[1] = mask;
        return m;
    }
    QString LocalFile(bool low = false) const { return QDir(local).filePath(LessonFileName(LessonId(), low)); }

    // Waits until the server has logged at least `count` requests.
    QList<RefServer::Request> WaitForRequests(int count, int limitMs)
    {
        QElapsedTimer t;
        t.start();
        QList<RefServer::Request> log;
        while ((log = server.Log()).size() < count && t.elapsed() < limitMs)
            QTest::qWait(50);
        return log;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        served = tmp.filePath(QStringLiteral("content/") + QLatin1String(RefServer::kCourse));
        local = tmp.filePath(QStringLiteral("local"));
        QVERIFY(QDir().mkpath(served));
        const QString a40 = tmp.filePath(QStringLiteral("a40.kivo"));
        const QString a3 = tmp.filePath(QStringLiteral("a3.kivo"));
        const QString v4 = tmp.filePath(QStringLiteral("v4.kivo"));
        QCOMPARE(MakeLesson(a40, {"--duration", "40", "--audio-only"}), QString());
        QCOMPARE(MakeLesson(a3, {"--duration", "3", "--audio-only"}), QString());
        QCOMPARE(MakeLesson(v4, {"--duration", "4", "--size", "320x180", "--fps", "25", "--gop", "25"}), QString());
        audio40 = ReadAll(a40);
        audio3 = ReadAll(a3);
        video4 = ReadAll(v4);
        QVERIFY(audio40.size() > 400000);   // the partial-file cases below rely on this
        QVERIFY(server.Start(tmp.filePath(QStringLiteral("content"))));
    }

    void init()
    {
        ResetSettings();
        QVERIFY(server.Reset());
        QDir(local).removeRecursively();
        QVERIFY(QDir().mkpath(local));
    }

    void cleanupTestCase() { server.Stop(); }

    // A complete file plays with no network access and is reported present at once.
    void completeFileNoRequest()
    {
        const LessonMedia media = Serve(audio3);
        QVERIFY(WriteAll(LocalFile(), audio3));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 5000);
        QCOMPARE(e.downloading.size(), 1);
        QCOMPARE(e.downloading[0][0].toInt(), 3);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        QCOMPARE(server.Log().size(), 0);
        QCOMPARE(ReadAll(LocalFile()), audio3);
    }

    // A missing file is created and fetched from its first byte while it plays.
    void missingFileFetched_data()
    {
        QTest::addColumn<bool>("low");
        QTest::newRow("normal variant") << false;
        QTest::newRow("low-complexity variant") << true;
    }
    void missingFileFetched()
    {
        QFETCH(bool, low);
        CONFS->vauto = false;   // the user's own choice of file, not the link's
        CONFS->vlow = low;
        const LessonMedia media = Serve(video4, 0, low);
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.decoder.targetWidth = 160;
        e.decoder.targetHeight = 90;
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 8000);
        QCOMPARE(e.started.size(), 1);
        QCOMPARE(e.started[0][1].toInt(), 320);
        QCOMPARE(e.downloading.last()[0].toInt(), 4);
        for (int i = 1; i < e.downloading.size(); i++)   // only ever rises
            QVERIFY(e.downloading[i][0].toInt() > e.downloading[i - 1][0].toInt());
        QVERIFY(e.drain.frames > 0);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);

        const QList<RefServer::Request> log = server.Log();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].status, 200);
        QCOMPARE(log[0].host, 0);
        QCOMPARE(log[0].path, QStringLiteral("/%1/%2").arg(RefServer::kCourse, LessonFileName(LessonId(), low)));
        QCOMPARE(log[0].query.toString(), QStringLiteral("bytes=0&r=0&f=3&v=33"));
        QCOMPARE(ReadAll(LocalFile(low)), video4);
    }

    // With one server that keeps failing, requests alternate between its two hosts.
    void oneServerAlternatesHosts()
    {
        const LessonMedia media = Serve(audio3, 0);
        QVERIFY(server.Fault(QStringLiteral("status=404&count=always")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        const QList<RefServer::Request> log = WaitForRequests(4, 8000);
        QVERIFY(e.StopAndWait());
        QVERIFY(log.size() >= 4);
        for (int i = 0; i < 4; i++) {
            QCOMPARE(log[i].host, i % 2);
            QCOMPARE(log[i].Attempt(), i);
            QCOMPARE(log[i].Bytes(), qint64(0));
        }
        QCOMPARE(e.error.size(), 0);
        QCOMPARE(e.started.size(), 0);
    }

    // Two servers are tried in a shuffled order (a, b): hosts 2a, 2b, 2a+1, 2b+1.
    void twoServersShuffled()
    {
        const LessonMedia media = Serve(audio3, (1 << 3) | (1 << 5));
        QVERIFY(server.Fault(QStringLiteral("status=404&count=always")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        const QList<RefServer::Request> log = WaitForRequests(4, 8000);
        QVERIFY(e.StopAndWait());
        QVERIFY(log.size() >= 4);
        const int a = log[0].host / 2;
        const int b = a == 3 ? 5 : 3;
        QVERIFY2(a == 3 || a == 5, qPrintable(QString::number(log[0].host)));
        const QList<int> expected{2 * a, 2 * b, 2 * a + 1, 2 * b + 1};
        for (int i = 0; i < 4; i++)
            QCOMPARE(log[i].host, expected[i]);
    }

    // Server answers that end the fetch end the playback with their kind: at once, or for
    // an overloaded server (502, 503, 504) once every host answered so, one pass after the
    // pause. Nothing of their bodies is written.
    void fetchFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("hosts");   // of the requests made
        QTest::newRow("302 from the only server") << "status=302&count=always" << 580 << QList<int>{0};
        QTest::newRow("501") << "status=501" << 501 << QList<int>{0};
        QTest::newRow("505") << "status=505" << 505 << QList<int>{0};
        QTest::newRow("502 from every host") << "status=502&count=always" << 502 << QList<int>{0, 1};
        QTest::newRow("503 from every host") << "status=503&count=always" << 503 << QList<int>{0, 1};
        QTest::newRow("504 from every host") << "status=504&count=always" << 504 << QList<int>{0, 1};
        QTest::newRow("416: nothing more") << "status=416" << 582 << QList<int>{0};
    }
    void fetchFailures()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(QList<int>, hosts);
        const LessonMedia media = Serve(audio3);
        QVERIFY(server.Fault(fault));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_COMPARE_WITH_TIMEOUT(e.error.size(), 1, 5000);
        QCOMPARE(e.error[0][0].toInt(), kind);
        QVERIFY(e.WaitIdle());
        QCOMPARE(e.started.size(), 0);
        QList<int> seen;
        for (const RefServer::Request& q : server.Log())
            seen << q.host;
        QCOMPARE(seen, hosts);   // no further request after such an answer
        QVERIFY(QFileInfo::exists(LocalFile()));
        QCOMPARE(QFileInfo(LocalFile()).size(), qint64(0));
    }

    // An overloaded server (or a proxy whose server did not answer) is passed over: the next
    // host is asked after the pause, and the lesson plays.
    void transientStatusNextHost_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("502") << 502;
        QTest::newRow("503") << 503;
        QTest::newRow("504") << 504;
    }
    void transientStatusNextHost()
    {
        QFETCH(int, status);
        const LessonMedia media = Serve(audio3);
        QVERIFY(server.Fault(QStringLiteral("status=%1").arg(status)));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 8000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        const QList<RefServer::Request> log = server.Log();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].status, status);
        QCOMPARE(log[0].host, 0);
        QCOMPARE(log[1].host, 1);
        QCOMPARE(log[1].Bytes(), qint64(0));
        QCOMPARE(ReadAll(LocalFile()), audio3);
    }

    // Only an answer that is the file from the offset asked for is written: a 200 from N > 0
    // must carry exactly the rest (a cache that ignores the offset sends the whole file), a
    // 206 must start at N and state the file's size. One that does not fit is a failed
    // request, with nothing written; a range that ends early is continued from its end.
    void answersThatFit_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<qint64>>("offsets");   // of the first requests, from the held part
        QTest::newRow("200 with the whole file") << "whole" << QList<qint64>{0, 0};
        QTest::newRow("206 from elsewhere") << "range=5000&from=0" << QList<qint64>{0, 0};
        QTest::newRow("206 stating another total") << "range=5000&total=7" << QList<qint64>{0, 0};
        QTest::newRow("206 ending early") << "range=5000" << QList<qint64>{0, 5000};
    }
    void answersThatFit()
    {
        QFETCH(QString, fault);
        QFETCH(QList<qint64>, offsets);
        const qint64 held = 300000;
        const LessonMedia media = Serve(audio40);
        QVERIFY(WriteAll(LocalFile(), audio40.left(int(held))));
        QVERIFY(server.Fault(fault));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(LocalFile()).size(), qint64(audio40.size()), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 8000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        QCOMPARE(ReadAll(LocalFile()), audio40);
        const QList<RefServer::Request> log = server.Log();
        QVERIFY(log.size() >= offsets.size());
        for (int i = 0; i < offsets.size(); i++)
            QCOMPARE(log[i].Bytes(), held + offsets[i]);
    }

    // A 500 means the server rejects the bytes held: the file is emptied and fetched again
    // from byte 0 (here the local bytes were wrong, and the result must still be exact).
    void status500Refetches()
    {
        const LessonMedia media = Serve(video4);
        QByteArray junk(65536, '\0');
        QRandomGenerator rng(500);
        for (char& c : junk)
            c = char(rng.bounded(256));
        QVERIFY(WriteAll(LocalFile(), junk));
        QVERIFY(server.Fault(QStringLiteral("status=500")));
        // The refetch stalls after its first 1000 bytes, so the emptied file can be seen.
        QVERIFY(server.Fault(QStringLiteral("stall=1000")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(server.Log().size() >= 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(LocalFile()).size(), qint64(1000), 3000);
        QCOMPARE(ReadAll(LocalFile()), video4.left(1000));
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 8000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        const QList<RefServer::Request> log = server.Log();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].status, 500);
        QCOMPARE(log[0].Bytes(), qint64(junk.size()));
        QCOMPARE(log[0].Attempt(), 0);
        QCOMPARE(log[1].Bytes(), qint64(0));
        QCOMPARE(log[1].Attempt(), 1);
        QCOMPARE(log[2].Bytes(), qint64(1000));   // after the stall, on from what had come
        QCOMPARE(ReadAll(LocalFile()), video4);
    }

    // A 500 empties the file and starts again at most once in a row: a 500 to a request from
    // byte 0, or another before any byte came, is a failed request with the pause, never a
    // tight loop of requests.
    void status500NoTightLoop_data()
    {
        QTest::addColumn<int>("held");
        QTest::newRow("from byte 0") << 0;
        QTest::newRow("from a partial file") << 300000;
    }
    void status500NoTightLoop()
    {
        QFETCH(int, held);
        const LessonMedia media = Serve(audio40);
        if (held)
            QVERIFY(WriteAll(LocalFile(), audio40.left(held)));
        QVERIFY(server.Fault(QStringLiteral("status=500&count=always")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        QElapsedTimer t;
        t.start();
        e.Play(local, media);
        QTest::qWait(1500);
        const QList<RefServer::Request> log = server.Log();
        const qint64 elapsed = t.elapsed();
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        // Each failed request is followed by a pause of at least 200 ms; one restart at most.
        QVERIFY2(log.size() >= 2 && log.size() <= elapsed / 200 + 2, qPrintable(QString::number(log.size())));
        QCOMPARE(log[0].Bytes(), qint64(held));
        for (int i = 1; i < log.size(); i++)
            QCOMPARE(log[i].Bytes(), qint64(0));
        QCOMPARE(QFileInfo(LocalFile()).size(), qint64(0));
    }

    // Failures keep being retried; after five full passes the loading text says so.
    void statusTextAfterFivePasses()
    {
        const LessonMedia media = Serve(audio3, 0);
        QVERIFY(server.Fault(QStringLiteral("status=404&count=always")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        auto firstText = [&]() -> int {
            for (int i = 0; i < e.loading.size(); i++)
                if (!e.loading[i][1].toString().isEmpty())
                    return i;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(firstText() >= 0, 20000);
        const QList<RefServer::Request> log = server.Log();
        QVERIFY(e.StopAndWait());
        QVERIFY2(log.size() >= 10, qPrintable(QString::number(log.size())));
        const QString text = e.loading[firstText()][1].toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^Error 203 while downloading from http://dl[01]$")).match(text).hasMatch(),
                 qPrintable(text));
        QCOMPARE(e.error.size(), 0);
    }

    // A stop during a wait for bytes ends the playback promptly and silently.
    void stopDuringWait()
    {
        const LessonMedia media = Serve(audio3, 0);
        QVERIFY(server.Fault(QStringLiteral("status=404&count=always")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.loading.size() >= 3, 5000);
        QCOMPARE(e.loading.last()[0].toDouble(), 0.0);
        QElapsedTimer t;
        t.start();
        QVERIFY(e.StopAndWait(3000));
        // The wait polls every 50 ms and the fetch notices a stop within 100 ms; the bound
        // is loose on purpose.
        QVERIFY2(t.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        QCOMPARE(e.error.size(), 0);
        const int loads = e.loading.size();
        QTest::qWait(300);
        QCOMPARE(e.loading.size(), loads);
        QVERIFY(!e.decoder.downloader()->active);
    }

    // A request that stalls is given up after its transfer time-out (1 s for the first two
    // attempts) and the next host is asked.
    void stalledRequestTimesOut()
    {
        const LessonMedia media = Serve(video4);
        QVERIFY(server.Fault(QStringLiteral("stall=0")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        QElapsedTimer t;
        t.start();
        e.Play(local, media);
        QTRY_COMPARE_WITH_TIMEOUT(e.started.size(), 1, 10000);
        const qint64 elapsed = t.elapsed();
        QVERIFY(e.StopAndWait());
        QVERIFY2(elapsed >= 900 && elapsed < 8000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        const QList<RefServer::Request> log = server.Log();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].note, QStringLiteral("stall=0"));
        QCOMPARE(log[0].host, 0);
        QCOMPARE(log[1].host, 1);
        QCOMPARE(log[1].Attempt(), 1);
        QCOMPARE(ReadAll(LocalFile()), video4);
    }

    // A fetch cut off many times at random places still leaves an exact copy.
    void interruptedFetchIsExact()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator rng(seed);
        // Each cut ends one answer after up to 70000 bytes, so all eight fall inside the file.
        const int cuts = 8;
        for (int i = 0; i < cuts; i++)
            QVERIFY(server.Fault(QStringLiteral("close=%1").arg(rng.bounded(1, 70000))));
        const LessonMedia media = Serve(audio40, 0b111);
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(!e.downloading.isEmpty() && e.downloading.last()[0].toInt() == 40, 30000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        QCOMPARE(ReadAll(LocalFile()), audio40);
        const QList<RefServer::Request> log = server.Log();
        QCOMPARE(log.size(), cuts + 1);
        for (int i = 1; i < log.size(); i++) {
            QVERIFY(log[i].Bytes() > log[i - 1].Bytes());   // every cut kept what had come
            QCOMPARE(log[i].Attempt(), i);
        }
    }

    // A seek while the byte source waits returns at once instead of waiting for bytes.
    void seekDuringWait()
    {
        const LessonMedia media = Serve(audio40, 0);
        QVERIFY(WriteAll(LocalFile(), audio40.left(200000)));
        QVERIFY(server.Fault(QStringLiteral("status=404&count=always")));
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.decoder.rate = 4.0;   // reach the end of the present part sooner
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(!e.loading.isEmpty() && e.loading.last()[0].toDouble() < 1.0, 15000);
        const int loads = e.loading.size();
        const int reports = e.playing.size();
        QElapsedTimer t;
        t.start();
        QVERIFY(e.decoder.Seek(0, 0));
        auto jumpedToStart = [&] {
            for (int i = reports; i < e.playing.size(); i++)
                if (e.playing[i][0].toInt() == 0 && e.playing[i][1].toBool())
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(jumpedToStart(), 3000);
        const qint64 elapsed = t.elapsed();
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        // The wait ended with the "done" report, and playback goes on from the start.
        bool ended = false;
        for (int i = loads; i < e.loading.size(); i++)
            ended = ended || (e.loading[i][0].toDouble() == 1.0 && e.loading[i][1].toString().isEmpty());
        QVERIFY(ended);
        QTRY_VERIFY_WITH_TIMEOUT(e.playing.last()[0].toInt() >= 2, 3000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // Where a playback starts: at the stored second only when that part is present and
    // at least 31 s remain.
    void resumeRules_data()
    {
        QTest::addColumn<int>("present");   // bytes present locally; -1: all
        QTest::addColumn<int>("s0");
        QTest::addColumn<int>("first");     // first second reported
        // About 24 s of the 40 s lesson when partial; the part after s0 is more than the
        // byte source's read-ahead, so the playback does not wait for bytes right away.
        QTest::newRow("complete, 5 s") << -1 << 5 << 5;
        QTest::newRow("complete, exactly 31 s left") << -1 << 9 << 9;
        QTest::newRow("complete, 30 s left") << -1 << 10 << 0;
        QTest::newRow("partial, inside the present part") << 400000 << 5 << 5;
        QTest::newRow("partial, beyond the present part") << 400000 << 30 << 0;
    }
    void resumeRules()
    {
        QFETCH(int, present);
        QFETCH(int, s0);
        QFETCH(int, first);
        const LessonMedia media = Serve(audio40, 0);
        QVERIFY(WriteAll(LocalFile(), present < 0 ? audio40 : audio40.left(present)));
        QVERIFY(server.Fault(QStringLiteral("status=404&count=always")));   // nothing more arrives
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media, s0);
        QTRY_VERIFY_WITH_TIMEOUT(e.playing.size() >= 2, 5000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.playing[0][0].toInt(), -1);
        // A jump lands on the audio packet that covers the second, which may start a few
        // milliseconds before it.
        const int second = e.playing[1][0].toInt();
        QVERIFY2(second == first || (first > 0 && second == first - 1), qPrintable(QString::number(second)));
        QCOMPARE(e.playing[1][1].toBool(), first != 0);
        QCOMPARE(e.started.size(), 1);
        const int available = e.decoder.availableSec;
        QVERIFY2(present < 0 ? available == 40 : available >= 20 && available < 30, qPrintable(QString::number(available)));
        QCOMPARE(e.error.size(), 0);
    }

    // Not enough room for the rest of the file: the playback fails before any request.
    void notEnoughSpace()
    {
        LessonMedia media = Serve(audio3);
        media.size[0] = qint64(1) << 50;   // a pebibyte
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_COMPARE_WITH_TIMEOUT(e.error.size(), 1, 5000);
        QCOMPARE(e.error[0][0].toInt(), 14);
        QVERIFY(e.error[0][1].toInt() > 1000000);   // MiB short
        QVERIFY(e.error[0][2].toString().endsWith(QChar(0x200E)));
        QVERIFY(e.WaitIdle());
        QCOMPARE(server.Log().size(), 0);
    }

    // The server has less of the file than the course says and ends its answer as complete:
    // no request can bring the rest, so the wait ends in "not completely uploaded" instead of
    // a spinner that never stops, and what came stays in the file.
    void serverFileShorterThanTheCourseSays()
    {
        LessonMedia media = Serve(audio3);
        media.size[0] = audio3.size() + 50000;
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_COMPARE_WITH_TIMEOUT(e.error.size(), 1, 5000);
        QCOMPARE(e.error[0][0].toInt(), 582);
        QVERIFY(e.WaitIdle());
        QCOMPARE(ReadAll(LocalFile()), audio3);
        QCOMPARE(server.Log().size(), 1);
    }

    // Every report carries the number of its playback. A start stopped while it still waits
    // behind a playback that is fetching never opens and reports nothing, and the start after
    // that stop runs.
    void stopCancelsQueuedStart()
    {
        const LessonMedia media = Serve(audio3, 0);
        QVERIFY(server.Fault(QStringLiteral("status=404&count=always")));   // waits for bytes
        Engine e;
        e.decoder.contentPath = RefServer::ContentPath();
        e.decoder.courseDir = local;
        const int first = e.decoder.Start(Item(), media, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!e.loading.isEmpty(), 5000);
        const int second = e.decoder.Start(Item(), media, 0);
        QVERIFY(second > first);
        QVERIFY(e.decoder.Active());
        e.decoder.Stop();
        QVERIFY(!e.decoder.Active());
        QVERIFY(e.WaitIdle(3000));
        for (const QSignalSpy* spy : {&e.playing, &e.loading})
            for (const QList<QVariant>& report : *spy)
                QCOMPARE(report.last().toInt(), first);

        QVERIFY(server.Reset());
        const int third = e.decoder.Start(Item(), media, 0);
        QVERIFY(third > second);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 5000);
        QCOMPARE(e.started.size(), 1);
        QCOMPARE(e.started[0].last().toInt(), third);
        QCOMPARE(e.decoder.playback.load(), third);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // A pause made while the lesson still loads holds once presentation begins: nothing is
    // played until the resume. Started comes before any Downloading of the playback.
    void pauseWhileLoadingHolds()
    {
        const LessonMedia media = Serve(audio3);
        QVERIFY(server.Fault(QStringLiteral("stall=0")));   // the first request hangs for 1 s
        Engine e;
        QStringList order;
        QObject context;
        connect(&e.decoder, &Decoder::Started, &context, [&] { order << QStringLiteral("started"); });
        connect(&e.decoder, &Decoder::Downloading, &context, [&] { order << QStringLiteral("downloading"); });
        e.decoder.contentPath = RefServer::ContentPath();
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(-1), 5000);
        QVERIFY(e.started.isEmpty());
        e.decoder.Pause();   // as the window's play/pause does
        QTRY_COMPARE_WITH_TIMEOUT(e.started.size(), 1, 10000);
        QTest::qWait(500);
        Player* player = e.decoder.player();
        QVERIFY(!player->playing);
        QCOMPARE(player->GetStats().bytesWritten, qint64(0));
        QVERIFY(!order.isEmpty());
        QCOMPARE(order.first(), QStringLiteral("started"));

        e.decoder.Resume();
        QTRY_VERIFY_WITH_TIMEOUT(player->GetStats().bytesWritten > 0, 3000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstFetch)
#include "tst_fetch.moc"
