// Audio output that cannot work: this program runs with PULSE_SERVER pointing at a socket
// that does not exist, so the sound server is really unreachable and the system has no
// usable output device. A playback must end with an Error, never crash or hang.
#include "EngineFixture.h"

using namespace fixture;

class TstAudioFail : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString course;
    LessonMedia media;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY2(qEnvironmentVariable("PULSE_SERVER").contains(QLatin1String("nonexistent")),
                 "run with PULSE_SERVER=unix:/nonexistent");
        course = tmp.filePath(QStringLiteral("course"));
        QVERIFY(QDir().mkpath(course));
        const QString path = QDir(course).filePath(LessonFileName(LessonId(), false));
        QCOMPARE(MakeLesson(path, {"--duration", "2", "--audio-only"}), QString());
        media.id = LessonId();
        media.size[0] = QFileInfo(path).size();
    }

    void init() { ResetSettings(); }

    void outputFailure_data()
    {
        QTest::addColumn<int>("arate");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        // With a rate of its own the format is complete, the device fails to open and the
        // Player reports it (the toolkit's OpenError is 1) at the first audio frame.
        QTest::newRow("device fails to open") << 48000 << 4 << 1;
        // Without one the absent device offers no rate at all, so the audio graph cannot
        // be built for it.
        QTest::newRow("no device, automatic rate") << 0 << 652 << int(AVERROR(EINVAL));
    }
    void outputFailure()
    {
        QFETCH(int, arate);
        QFETCH(int, kind);
        QFETCH(int, code);
        CONFS->arate = arate;
        Engine e;
        e.Play(course, media);
        QTRY_COMPARE_WITH_TIMEOUT(e.error.size(), 1, 5000);
        QCOMPARE(e.error[0][0].toInt(), kind);
        QCOMPARE(e.error[0][1].toInt(), code);
        QCOMPARE(e.error[0][2].toString(), QString());
        // The failure stops the playback by itself, and nothing else is reported.
        QVERIFY(e.WaitIdle());
        QTest::qWait(200);
        QCOMPARE(e.error.size(), 1);
        QVERIFY(!e.decoder.player()->isRunning());
    }
};

QTEST_GUILESS_MAIN(TstAudioFail)
#include "tst_audiofail.moc"
