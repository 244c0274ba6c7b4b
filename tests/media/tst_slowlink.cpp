// Playbacks over slow and uneven links, against the reference server's rate rule: the start
// waits only as long as the link needs, Auto plays the low-complexity file when the link
// cannot carry the normal one, a collapsing link changes files once at the position reached,
// and a low-complexity file the servers do not hold gives way to the normal one.
#include "EngineFixture.h"

#include "media/LinkRate.h"

using namespace fixture;

class TstSlowLink : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    RefServer server;
    QString content, local;
    QByteArray normal, low;
    int course = 0;   // each case its own course folder, so no estimate carries over
    // Each case its own lesson, so nothing the engine learnt about one (a low file the
    // servers lack) carries over to the next.
    QByteArray lessonId;
    int lessons = 0;

    // Serves the lesson in a fresh course folder; `withLow`: its low-complexity file too.
    LessonMedia Serve(Engine& e, bool withLow)
    {
        const QString name = QStringLiteral("slow%1").arg(++course);
        const QDir folder(QDir(content).filePath(name));
        folder.mkpath(QStringLiteral("."));
        WriteAll(folder.filePath(LessonFileName(lessonId, false)), normal);
        if (withLow)
            WriteAll(folder.filePath(LessonFileName(lessonId, true)), low);
        e.decoder.contentPath = QStringLiteral(".cdn.orva.test/%1/").arg(name);
        e.decoder.targetWidth = 160;
        e.decoder.targetHeight = 90;
        LessonMedia m;
        m.id = lessonId;
        m.size[0] = normal.size();
        m.size[1] = low.size();   // the course names a low file even where the server lacks it
        m.lengthSec = kSeconds;
        return m;
    }
    // The normal file's bytes per second of media, times `times`.
    QString Rate(double times) const { return QString::number(qint64(times * normal.size() / kSeconds)); }
    int LowRequests(int status) const
    {
        int n = 0;
        for (const auto& r : const_cast<RefServer&>(server).Log())
            n += r.path.endsWith(LessonFileName(lessonId, true)) && r.status == status;
        return n;
    }
    // Only the lesson's two files are ever written, and only into the course folder.
    void OnlyLessonFiles()
    {
        const QStringList files = QDir(local).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& f : files)
            QVERIFY2(f == LessonFileName(lessonId, false) || f == LessonFileName(lessonId, true), qPrintable(f));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 2);
    }

    // Whether the last Loading report ended its wait: no spinner left behind.
    static bool SpinnerGone(const Engine& e)
    {
        return e.loading.isEmpty() || e.loading.last().at(0).toDouble() >= 1.0;
    }

    static constexpr int kSeconds = 30;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        content = tmp.filePath(QStringLiteral("content"));
        local = tmp.filePath(QStringLiteral("local"));
        QVERIFY(QDir().mkpath(content));
        const QString n = tmp.filePath(QStringLiteral("n.kivo")), l = tmp.filePath(QStringLiteral("l.kivo"));
        const QStringList common{"--duration", QString::number(kSeconds), "--size", "320x180", "--fps", "25",
                                 "--gop", "25", "--preset", "veryfast", "--detail"};
        QCOMPARE(MakeLesson(n, common + QStringList{"--bitrate", "400"}), QString());
        QCOMPARE(MakeLesson(l, common + QStringList{"--bitrate", "100", "--low"}), QString());
        normal = ReadAll(n);
        low = ReadAll(l);
        QVERIFY2(low.size() * 2 < normal.size(), qPrintable(QStringLiteral("%1 / %2").arg(low.size()).arg(normal.size())));
        QFile::remove(n);
        QFile::remove(l);
        QVERIFY(server.Start(content));
    }
    void init()
    {
        lessonId = LessonId();
        lessonId[11] = char(++lessons);
        ResetSettings();
        QVERIFY(server.Reset());
        QDir(local).removeRecursively();
        QVERIFY(QDir().mkpath(local));
    }
    void cleanupTestCase() { server.Stop(); }

    // Auto on a link at half the normal file's rate: the low-complexity file plays from the
    // start, before any picture of the normal one, and plays on without a stall.
    void slowLinkPlaysLow()
    {
        Engine e;
        const LessonMedia media = Serve(e, true);
        QVERIFY(server.Fault(QStringLiteral("rate=%1&count=always").arg(Rate(0.5))));
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(6), 30000);
        const Decoder::Stats s = e.decoder.GetStats();
        QCOMPARE(s.variant, 1);
        QCOMPARE(s.switchedAt, 0);
        QCOMPARE(s.stalls, 0);
        QCOMPARE(e.started.size(), 1);   // opened once, in the low file
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        QVERIFY(LowRequests(200) >= 1);
        OnlyLessonFiles();
    }

    // A change to the low file while the normal one still opens starts where the normal file
    // would have: the lesson was left 20 s into its 30 s, fewer than 31 s remain, so by the
    // resume rule it starts from the beginning, in whichever file.
    void switchWhileOpeningFollowsResumeRule()
    {
        Engine e;
        const LessonMedia media = Serve(e, true);
        QVERIFY(server.Fault(QStringLiteral("rate=%1&count=always").arg(Rate(0.5))));
        e.Play(local, media, 20);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(2), 30000);
        const Decoder::Stats s = e.decoder.GetStats();
        QCOMPARE(s.variant, 1);
        QCOMPARE(s.switchedAt, 0);
        QList<int> played;
        for (int second : e.Seconds())
            if (second >= 0)
                played << second;
        QVERIFY2(!played.isEmpty() && played.first() <= 1, qPrintable(QString::number(played.value(0, -1))));
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // A fast link plays the normal file and starts long before the fixed read-ahead would.
    void fastLinkPlaysNormal()
    {
        Engine e;
        const LessonMedia media = Serve(e, true);
        QVERIFY(server.Fault(QStringLiteral("rate=%1&count=always").arg(Rate(4))));
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(3), 30000);
        const Decoder::Stats s = e.decoder.GetStats();
        QCOMPARE(s.variant, 0);
        QCOMPARE(s.switchedAt, -1);
        QCOMPARE(s.stalls, 0);
        // The first picture came with far less than "pcache" (2 MiB) or the whole file here.
        QVERIFY2(e.decoder.downloader()->bytesHeld < normal.size() || s.startWaitMs < 5000,
                 qPrintable(QString::number(s.startWaitMs)));
        QVERIFY(e.StopAndWait());
        QCOMPARE(LowRequests(200), 0);
        QCOMPARE(e.error.size(), 0);
    }

    // The link collapses from 3x to 0.3x a couple of seconds in: the playback goes on in the
    // low-complexity file at the position it had reached (as a seek does), once.
    void collapseSwitchesOnce()
    {
        Engine e;
        const LessonMedia media = Serve(e, true);
        QVERIFY(server.Fault(QStringLiteral("rate=%1&then=%2&after=2500&count=always").arg(Rate(3), Rate(0.3))));
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.decoder.GetStats().switchedAt > 0, 40000);
        const int at = e.decoder.GetStats().switchedAt;
        const int reports = e.playing.size();
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(at + 3), 60000);   // three seconds at 0.3x, on a busy machine
        // After the change, playback went on from the position, not from the start.
        for (int i = reports; i < e.playing.size(); i++)
            QVERIFY2(e.playing[i][0].toInt() >= at - 1, qPrintable(QString::number(e.playing[i][0].toInt())));
        const Decoder::Stats s = e.decoder.GetStats();
        QCOMPARE(s.variant, 1);
        QCOMPARE(s.switchedAt, at);
        QCOMPARE(e.started.size(), 2);   // the normal file, then the low one
        QVERIFY(s.stalls <= 1);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        // The low file was fetched from its first byte, the normal file's bytes stay.
        const QList<RefServer::Request> log = server.Log();
        bool lowFromStart = false;
        for (const auto& r : log)
            if (r.path.endsWith(LessonFileName(lessonId, true)))
                lowFromStart = lowFromStart || r.Bytes() == 0;
        QVERIFY(lowFromStart);
        QVERIFY(QFileInfo(QDir(local).filePath(LessonFileName(lessonId, false))).size() > 0);
        OnlyLessonFiles();
    }

    // The server falls silent for 20 s mid-lesson, then sends again at the same speed: the
    // playback catches up with the fetch and waits with the spinner, the fetch goes on by its
    // own rules (each silent request times out and the next goes to the other host number
    // from the bytes held), and once bytes flow the playback resumes by the estimate and
    // plays to the end: no endless spinner, no going back and forth between the files, and
    // the fetched file is exact.
    void serverStallsForTwentySeconds()
    {
        Engine e;
        const LessonMedia media = Serve(e, true);
        QVERIFY(server.Fault(QStringLiteral("rate=%1&hold=20000&after=3000&count=always").arg(Rate(3))));
        QElapsedTimer clock;
        clock.start();
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(2), 15000);
        // Caught up with what came in the first three seconds: a stall while the server is silent.
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() > 4000 && !SpinnerGone(e), 20000);
        const int stalledAt = e.Seconds().last();
        // The stall is the silence's: the file holds no more than the server's first three
        // seconds (and a request's start) could bring, however long the machine took to get here.
        const qint64 heldAtStall = QFileInfo(QDir(local).filePath(LessonFileName(lessonId, false))).size();
        QVERIFY2(heldAtStall <= Rate(3).toLongLong() * 4 && heldAtStall < normal.size(),
                 qPrintable(QString::number(heldAtStall)));
        // Silence ends 23 s after the rule; the playback goes on past the stall, then to the end.
        QTRY_VERIFY_WITH_TIMEOUT(e.Seconds().last() > stalledAt + 2, 60000);
        QVERIFY2(clock.elapsed() >= 22000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(-2), 90000);
        QVERIFY(SpinnerGone(e));
        const Decoder::Stats s = e.decoder.GetStats();
        QVERIFY(s.stalls >= 1);
        QVERIFY2(s.stallMs >= 5000, qPrintable(QString::number(s.stallMs)));
        QVERIFY(e.started.size() <= 2);   // at most one change of file
        QCOMPARE(e.started.size() == 2, s.switchedAt >= 0);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        // The fetch's rules held through the silence: retries from the bytes held, numbered in
        // order, each on the other host number of the one server.
        QList<RefServer::Request> normalAsks;
        for (const auto& r : server.Log())
            if (r.path.endsWith(LessonFileName(lessonId, false)))
                normalAsks.append(r);
        QVERIFY2(normalAsks.size() >= 3, qPrintable(QString::number(normalAsks.size())));
        for (int i = 1; i < normalAsks.size(); i++) {
            QCOMPARE(normalAsks[i].Attempt(), normalAsks[i - 1].Attempt() + 1);
            QCOMPARE(normalAsks[i].host, 1 - normalAsks[i - 1].host);
            QVERIFY(normalAsks[i].Bytes() >= normalAsks[i - 1].Bytes());
        }
        const QString played = LessonFileName(lessonId, s.variant == 1);
        QCOMPARE(ReadAll(QDir(local).filePath(played)), s.variant == 1 ? low : normal);
        OnlyLessonFiles();
    }

    // The course gives a wrong size for the lesson's file on a slow link. Larger than the
    // server's file: the answer ends short and no request can bring the rest, but every byte
    // of the lesson's media is there, so it plays to its end, never into an endless spinner.
    // Smaller: the file is complete by the course's count before the server's answer ends,
    // and the lesson plays to its end too. Either way the bytes that came are the server's,
    // in the course folder only.
    void wrongSizeOnSlowLink_data()
    {
        QTest::addColumn<int>("sizeError");
        QTest::addColumn<int>("kind");   // the playback's error; 0: it plays to the end
        QTest::newRow("course says 50 kB more") << 50000 << 0;
        QTest::newRow("course says 50 kB less") << -50000 << 0;
    }
    void wrongSizeOnSlowLink()
    {
        QFETCH(int, sizeError);
        QFETCH(int, kind);
        Engine e;
        LessonMedia media = Serve(e, false);
        media.size[0] += sizeError;
        media.size[1] = 0;
        QVERIFY(server.Fault(QStringLiteral("rate=%1&count=always").arg(Rate(1.5))));
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(!e.error.isEmpty() || e.Reported(-2), 90000);
        if (kind) {
            QCOMPARE(e.error.size(), 1);
            QCOMPARE(e.error[0][0].toInt(), kind);
        } else {
            QCOMPARE(e.error.size(), 0);
            QVERIFY(e.Reported(-2));
            QVERIFY(SpinnerGone(e));
        }
        QVERIFY(e.StopAndWait());
        const QByteArray held = ReadAll(QDir(local).filePath(LessonFileName(lessonId, false)));
        QVERIFY(!held.isEmpty());
        QCOMPARE(held, normal.left(held.size()));
        OnlyLessonFiles();
    }

    // The course names a low-complexity file the server does not hold (404 while the normal
    // file is there): one pass of 404s, then the normal file plays; no endless spinner, and
    // the low file is not asked for again.
    void missingLowGivesWay_data()
    {
        QTest::addColumn<bool>("autoQuality");
        QTest::newRow("Low chosen by the user") << false;
        QTest::newRow("Auto on a slow link") << true;
    }
    void missingLowGivesWay()
    {
        QFETCH(bool, autoQuality);
        CONFS->vauto = autoQuality;
        CONFS->vlow = !autoQuality;
        Engine e;
        const LessonMedia media = Serve(e, false);
        QVERIFY(server.Fault(QStringLiteral("rate=%1&count=always").arg(Rate(autoQuality ? 0.5 : 3))));
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(2), 60000);
        const Decoder::Stats s = e.decoder.GetStats();
        QCOMPARE(s.variant, 0);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        // The low file was asked for (chosen by the user, or by Auto for the slow link) and
        // given up after one full pass of 404s: one server, two host numbers.
        QCOMPARE(LowRequests(404), 2);
        // A second playback of the lesson goes to the normal file at once.
        QVERIFY(server.Reset());
        QVERIFY(server.Log().isEmpty());
        e.Play(local, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 60000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(LowRequests(404), 0);
        OnlyLessonFiles();
    }
};

QTEST_MAIN(TstSlowLink)
#include "tst_slowlink.moc"
