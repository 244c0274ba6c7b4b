// Lessons served by stock nginx from the shipped configuration (dist/nginx): its answer to
// every form of content request, the engine playing a lesson fetched through it, the
// download list's transfer over plain HTTP and HTTPS, the move to the next host when a
// server stops in the middle of a file, and what a missing file and a path out of the root
// get. The player reaches the dl<N> hosts through its proxy setting.
#include "../media/EngineFixture.h"
#include "Nginx.h"

#include "downloads/SDownloader.h"
#include "downloads/Transfer.h"
#include "media/RangeAnswer.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QThread>

using namespace fixture;

namespace {
const QByteArray kLid = QByteArray::fromHex("4f0c5e2a9b1d3c7e8f601a2b");
const QByteArray kCid = QByteArray::fromHex("0d3e0c0a5e0d3e0c0a5e0002");
const QString kCpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// "/<lid>/<cpath>/<cid>/": where a course's lessons lie under the root and in the URLs.
QString CoursePath()
{
    return QStringLiteral("/%1/%2/%3/").arg(QString::fromLatin1(kLid.toHex()), kCpath, QString::fromLatin1(kCid.toHex()));
}

// One raw answer, read to the end of the connection.
struct Answer {
    int status = 0;
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
};

// Sends `target` as it stands (no client tidies it up) to 127.0.0.1:port.
Answer Raw(quint16 port, const QByteArray& target, const QByteArray& host, const QByteArray& extra = {})
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    Answer a;
    if (!s.waitForConnected(5000))
        return a;
    s.write("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n" + extra + "\r\n");
    QByteArray all;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
        all += s.readAll();
    all += s.readAll();
    const int end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return a;
    const QList<QByteArray> lines = all.left(end).split('\n');
    a.status = lines.value(0).split(' ').value(1).toInt();
    for (int i = 1; i < lines.size(); i++) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            a.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    a.body = all.mid(end + 4);
    return a;
}

// The reports of one transfer, gathered from its thread.
struct Reports {
    QMutex mutex;
    QList<QList<double>> list;   // progress, code, detail
    void Add(double p, int code, int detail)
    {
        QMutexLocker lock(&mutex);
        list.append({p, double(code), double(detail)});
    }
    QList<double> Last()
    {
        QMutexLocker lock(&mutex);
        return list.value(list.size() - 1);
    }
};
}  // namespace

class TstNginx : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString root, local, caDir;
    QByteArray lesson;      // a video lesson on the servers
    QByteArray secret;      // a lesson-named file just outside the root
    Nginx a, b;
    Front front;

    QString Served(const QString& name) const { return root + CoursePath() + name; }
    QString LessonName() const { return LessonFileName(LessonId(), false); }
    QString LocalFile() const { return QDir(local).filePath(LessonName()); }
    QString ContentPath() const { return QStringLiteral(".cdn.orva.test") + CoursePath(); }

    // The player's proxy setting, as the program reads it at start.
    static bool Proxy(quint16 port)
    {
        qputenv("ORVA_HTTP_PROXY", QByteArray("127.0.0.1:") + QByteArray::number(port));
        QString error;
        return App::UseHttpProxy(&error);
    }

    LessonMedia Media(int mask = 0) const
    {
        LessonMedia m;
        m.id = LessonId();
        m.size[0] = lesson.size();
        m.servers[0] = mask;
        return m;
    }

    // Runs a transfer of the lesson into `path` to its end; the last report.
    QList<double> RunTransfer(const QString& path, const QString& file, qint64 size)
    {
        Reports reports;
        SDownloader d([&reports](double p, int code, int detail) { reports.Add(p, code, detail); });
        d.retryWait = [](const std::atomic<bool>&) { QThread::msleep(100); };
        d.busy = true;
        d.run = true;
        d.Start(Transfer::Template(QStringLiteral(".cdn.orva.test"), kLid, kCpath, kCid, file), path, size);
        if (!QTest::qWaitFor([&d] { return !d.busy; }, 30000)) {
            d.Stop(true);
            return {};
        }
        return reports.Last();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY2(!Nginx::Binary().isEmpty(), "nginx is not installed (scripts/deps.sh installs nginx-light)");
        root = tmp.filePath(QStringLiteral("root"));
        local = tmp.filePath(QStringLiteral("local"));
        caDir = tmp.filePath(QStringLiteral("ca"));
        QVERIFY(QDir().mkpath(root + CoursePath()));
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA), caDir});
        QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
        // The locally made CA is trusted through the player's own setting.
        qputenv("ORVA_CA_FILE", QFile::encodeName(caDir + QStringLiteral("/ca.pem")));
        QString error;
        QVERIFY2(App::TrustExtraCa(&error), qPrintable(error));

        const QString made = tmp.filePath(QStringLiteral("v6.kivo"));
        QCOMPARE(MakeLesson(made, {"--duration", "6", "--size", "640x360", "--fps", "25", "--gop", "25", "--detail"}), QString());
        lesson = ReadAll(made);
        QVERIFY(lesson.size() > 1000000);   // the partial and held cases below rely on this
        QVERIFY(WriteAll(Served(LessonName()), lesson));
        secret = "not to be served " + QByteArray(64, 's');
        QVERIFY(WriteAll(tmp.filePath(QStringLiteral("secret.kivo")), secret));
        QVERIFY(WriteAll(root + QStringLiteral("/notes.txt"), secret));

        QCOMPARE(a.Start(root, caDir, tmp.filePath(QStringLiteral("run-a"))), QString());
        QCOMPARE(b.Start(root, caDir, tmp.filePath(QStringLiteral("run-b"))), QString());
        QVERIFY(front.Start());
    }

    void init()
    {
        ResetSettings();
        QDir(local).removeRecursively();
        QVERIFY(QDir().mkpath(local));
        front.routes.clear();
        for (int n = 0; n < 20; n++)
            front.routes.insert(n, {&a, -1});
        front.cutPlain = false;
        front.held = 0;
        front.holding = false;
    }

    // The body rule for range answers: a 206 is the file from N only when its range starts at N.
    void rangeAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200 whatever the header") << 200 << QByteArray("bytes 5-9/10") << qint64(0) << true;
        QTest::newRow("206 from the offset") << 206 << QByteArray("bytes 1000-1999/2000") << qint64(1000) << true;
        QTest::newRow("206 from 0, unknown total") << 206 << QByteArray("bytes 0-9/*") << qint64(0) << true;
        QTest::newRow("206 from elsewhere") << 206 << QByteArray("bytes 0-1999/2000") << qint64(1000) << false;
        QTest::newRow("206 one byte late") << 206 << QByteArray("bytes 1001-1999/2000") << qint64(1000) << false;
        QTest::newRow("206 without a range") << 206 << QByteArray() << qint64(0) << false;
        QTest::newRow("206 with an unsatisfied range") << 206 << QByteArray("bytes */2000") << qint64(2000) << false;
        QTest::newRow("206 ending before it starts") << 206 << QByteArray("bytes 10-9/20") << qint64(10) << false;
        QTest::newRow("206 in other units") << 206 << QByteArray("items 10-19/20") << qint64(10) << false;
        QTest::newRow("206 with a negative start") << 206 << QByteArray("bytes -5-9/20") << qint64(-5) << false;
    }
    void rangeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, range);
        QFETCH(qint64, offset);
        QFETCH(bool, accepted);
        QCOMPARE(RangeAnswer::FromOffset(status, range, offset), accepted);
    }

    // Every request form, sent raw: status, range and body; nothing outside the root leaks.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("from");   // the body is the lesson from here; -1: not the lesson
        const QByteArray file = (CoursePath() + LessonName()).toLatin1();
        const QByteArray dl = "dl0.cdn.orva.test";
        const qint64 size = lesson.size();
        QTest::newRow("no offset") << file << QByteArray("dl7.cdn.orva.test") << 200 << qint64(0);
        QTest::newRow("offset 0") << file + "?bytes=0&r=0&f=3&v=33" << dl << 200 << qint64(0);
        QTest::newRow("offset inside, download order") << file + "?r=1&f=3&v=33&bytes=1000" << QByteArray("dl19.cdn.orva.test") << 206 << qint64(1000);
        QTest::newRow("last byte") << file + "?bytes=" + QByteArray::number(size - 1) << dl << 206 << size - 1;
        QTest::newRow("offset at the end") << file + "?bytes=" + QByteArray::number(size) << dl << 200 << size;
        QTest::newRow("offset past the end") << file + "?bytes=" + QByteArray::number(size + 5) << dl << 200 << size;
        QTest::newRow("absolute form, as through a proxy") << "http://dl1.cdn.orva.test" + file + "?bytes=7" << dl << 206 << qint64(7);
        QTest::newRow("malformed offset") << file + "?bytes=12ab" << dl << 400 << qint64(-1);
        QTest::newRow("missing lesson") << (CoursePath() + "5f2b0c9e8d7a6b5c4d3e2f11.kivo?bytes=0").toLatin1() << dl << 404 << qint64(-1);
        QTest::newRow("folder, no listing") << CoursePath().toLatin1() << dl << 404 << qint64(-1);
        QTest::newRow("root") << QByteArray("/") << dl << 404 << qint64(-1);
        QTest::newRow("not a lesson") << QByteArray("/notes.txt") << dl << 404 << qint64(-1);
        QTest::newRow("dot-dot above the root") << QByteArray("/") + kLid.toHex() + "/../../secret.kivo?bytes=0" << dl << 400 << qint64(-1);
        QTest::newRow("encoded dot-dot") << file + "/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/secret.kivo" << dl << 400 << qint64(-1);
        QTest::newRow("encoded slashes") << QByteArray("/x/..%2f..%2fsecret.kivo") << dl << 400 << qint64(-1);
        QTest::newRow("other host name") << file << QByteArray("www.cdn.orva.test") << 404 << qint64(-1);
        QTest::newRow("host number out of range") << file << QByteArray("dl20.cdn.orva.test") << 404 << qint64(-1);
    }
    void answers()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, host);
        QFETCH(int, status);
        QFETCH(qint64, from);
        const Answer got = Raw(a.http, target, host);
        QCOMPARE(got.status, status);
        QVERIFY(!got.body.contains(secret.left(16)));
        if (from < 0) {
            QVERIFY(got.headers.value("content-type") != "application/octet-stream");
            return;
        }
        QCOMPARE(got.body, lesson.mid(from));
        QCOMPARE(got.headers.value("content-length").toLongLong(), lesson.size() - from);
        const QByteArray range = got.headers.value("content-range");
        if (status == 206) {
            QCOMPARE(range, "bytes " + QByteArray::number(from) + "-" + QByteArray::number(lesson.size() - 1) + "/"
                                + QByteArray::number(lesson.size()));
            QVERIFY(RangeAnswer::FromOffset(status, range, from));
        } else {
            QVERIFY(range.isEmpty());
        }
        if (from < lesson.size())   // lessons never change under their name
            QVERIFY(got.headers.value("cache-control").contains("immutable"));
    }

    // A caption file beside the lesson: whole, as UTF-8 WebVTT, with validators that a
    // conditional GET gets 304 by; a symbolic link inside the root to a file outside it is
    // not followed.
    void captions()
    {
        const QByteArray vtt = "WEBVTT\n\n00:00.000 --> 00:02.000\nhello \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\n";
        const QString name = QString::fromLatin1(LessonId().toHex()) + QStringLiteral(".en.vtt");
        QVERIFY(WriteAll(Served(name), vtt));
        const QByteArray target = (CoursePath() + name).toLatin1();
        const QByteArray host = "dl3.cdn.orva.test";

        const Answer got = Raw(a.http, target + "?bytes=5", host);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, vtt);
        QCOMPARE(got.headers.value("content-type"), QByteArray("text/vtt; charset=utf-8"));
        QVERIFY(!got.headers.value("cache-control").contains("immutable"));
        const QByteArray tag = got.headers.value("etag");
        const QByteArray modified = got.headers.value("last-modified");
        QVERIFY(!tag.isEmpty() && !modified.isEmpty());

        const Answer byTag = Raw(a.http, target, host, "If-None-Match: " + tag + "\r\n");
        QCOMPARE(byTag.status, 304);
        QVERIFY(byTag.body.isEmpty());
        const Answer byDate = Raw(a.http, target, host, "If-Modified-Since: " + modified + "\r\n");
        QCOMPARE(byDate.status, 304);
        const Answer stale = Raw(a.http, target, host, "If-None-Match: \"0-0\"\r\n");
        QCOMPARE(stale.status, 200);
        QCOMPARE(stale.body, vtt);

        // Links out of the root, for a caption and a lesson name alike.
        const QString outside = tmp.filePath(QStringLiteral("outside.vtt"));
        QVERIFY(WriteAll(outside, "WEBVTT\n\n" + secret));
        const QString linkVtt = QString::fromLatin1(LessonId().toHex()) + QStringLiteral(".fa.vtt");
        const QString linkKivo = QStringLiteral("5f2b0c9e8d7a6b5c4d3e2f99.kivo");
        QFile::remove(Served(linkVtt));
        QFile::remove(Served(linkKivo));
        QVERIFY(QFile::link(outside, Served(linkVtt)));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("secret.kivo")), Served(linkKivo)));
        for (const QString& link : {linkVtt, linkKivo}) {
            const Answer refused = Raw(a.http, (CoursePath() + link).toLatin1(), host);
            QVERIFY2(refused.status == 404, qPrintable(link + QStringLiteral(": ") + QString::number(refused.status)));
            QVERIFY(!refused.body.contains(secret.left(16)));
        }
        QFile::remove(Served(linkVtt));
        QFile::remove(Served(linkKivo));
        QFile::remove(Served(name));
    }

    // The engine plays a lesson missing from (or cut short in) the course folder, fetched
    // through nginx, and ends with the served bytes exactly.
    void enginePlays_data()
    {
        QTest::addColumn<int>("held");
        QTest::newRow("missing: whole file") << 0;
        QTest::newRow("partial: the rest as a range") << 100000;
    }
    void enginePlays()
    {
        QFETCH(int, held);
        QVERIFY(Proxy(a.http));   // straight at nginx: it takes proxy-form requests itself
        if (held > 0)
            QVERIFY(WriteAll(LocalFile(), lesson.left(held)));
        const int before = a.Log().size();
        Engine e;
        e.decoder.contentPath = ContentPath();
        e.decoder.targetWidth = 160;
        e.decoder.targetHeight = 90;
        e.Play(local, Media());
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(2), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!e.downloading.isEmpty() && e.downloading.last()[0].toInt() == 6, 10000);
        QVERIFY(e.drain.frames > 0);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        QCOMPARE(ReadAll(LocalFile()), lesson);
        const QList<Nginx::Request> log = a.Log().mid(before);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].host, QStringLiteral("dl0.cdn.orva.test"));
        QCOMPARE(log[0].Bytes(), qint64(held));
        QCOMPARE(log[0].status, held > 0 ? 206 : 200);
        QCOMPARE(log[0].bodyBytes, lesson.size() - held);
    }

    // The download list's transfer through nginx: a partial file continued over plain HTTP,
    // and over HTTPS when plain HTTP fails (odd retries use TLS, verified against the
    // locally made CA).
    void transfer_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("tls");
        QTest::newRow("http, from 0") << 0 << false;
        QTest::newRow("http, continued") << 1000 << false;
        QTest::newRow("https, from 0") << 0 << true;
        QTest::newRow("https, continued") << 54321 << true;
    }
    void transfer()
    {
        QFETCH(int, held);
        QFETCH(bool, tls);
        QVERIFY(Proxy(front.serverPort()));
        front.cutPlain = tls;   // plain HTTP fails, so the retry goes over TLS
        if (held > 0)
            QVERIFY(WriteAll(LocalFile(), lesson.left(held)));
        const int before = a.Log().size();
        const QList<double> last = RunTransfer(LocalFile(), LessonName(), lesson.size());
        QCOMPARE(last.value(0), 1.0);         // the whole file, the end without an error code
        QCOMPARE(last.value(1, -99), -1.0);
        QCOMPARE(ReadAll(LocalFile()), lesson);
        const QList<Nginx::Request> log = a.Log().mid(before);
        QCOMPARE(log.size(), 1);   // the cut plain request never reached nginx
        QCOMPARE(log[0].scheme, tls ? QStringLiteral("https") : QStringLiteral("http"));
        QCOMPARE(log[0].Param(QStringLiteral("r")), tls ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(log[0].Bytes(), qint64(held));
        QCOMPARE(log[0].status, held > 0 ? 206 : 200);
    }

    // A lesson that is not on the server: the transfer ends with the server's 404 and
    // writes nothing; the engine keeps asking, host after host, and reports no error.
    void missingLesson()
    {
        QVERIFY(Proxy(front.serverPort()));
        const QString name = LessonFileName(QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f11"), false);
        const QString path = QDir(local).filePath(name);
        const QList<double> last = RunTransfer(path, name, 5000);
        QCOMPARE(last.value(1, -99), 404.0);
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        QCOMPARE(a.Log().last().status, 404);

        const int before = a.Log().size();
        LessonMedia m = Media();
        m.id = QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f11");
        Engine e;
        e.decoder.contentPath = ContentPath();
        e.Play(local, m);
        QTRY_VERIFY_WITH_TIMEOUT(a.Log().size() - before >= 2, 10000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        const QList<Nginx::Request> log = a.Log().mid(before, 2);
        QCOMPARE(log[0].host, QStringLiteral("dl0.cdn.orva.test"));
        QCOMPARE(log[1].host, QStringLiteral("dl1.cdn.orva.test"));
        for (const Nginx::Request& r : log)
            QCOMPARE(r.status, 404);
    }

    // Two instances as dl0 and dl1 (one server, two names). dl0 is stopped in the middle of
    // the file; the engine moves on to dl1, which sends the rest as a range, and the file
    // ends exact.
    void failOver()
    {
        QVERIFY(Proxy(front.serverPort()));
        constexpr qint64 kBefore = 300000;
        front.routes.insert(0, {&a, kBefore});
        front.routes.insert(1, {&b, -1});
        const int beforeB = b.Log().size();
        Engine e;
        e.decoder.contentPath = ContentPath();
        e.decoder.targetWidth = 160;
        e.decoder.targetHeight = 90;
        e.Play(local, Media(1));
        QTRY_VERIFY_WITH_TIMEOUT(front.held >= kBefore, 10000);
        a.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!e.downloading.isEmpty() && e.downloading.last()[0].toInt() == 6, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 15000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        QCOMPARE(ReadAll(LocalFile()), lesson);
        const QList<Nginx::Request> log = b.Log().mid(beforeB);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].host, QStringLiteral("dl1.cdn.orva.test"));
        QCOMPARE(log[0].Param(QStringLiteral("r")), QStringLiteral("1"));
        QVERIFY(log[0].Bytes() > 0 && log[0].Bytes() <= kBefore);
        QCOMPARE(log[0].status, 206);
        QCOMPARE(log[0].bodyBytes, lesson.size() - log[0].Bytes());
        QCOMPARE(a.Start(root, caDir, a.run), QString());   // for any test after this one
    }

    void cleanupTestCase()
    {
        a.Stop();
        b.Stop();
    }
};

QTEST_MAIN(TstNginx)
#include "tst_nginx.moc"
