// The sound server goes away in the middle of a playback: this program starts a PulseAudio
// daemon of its own (a private runtime folder, a null sink), plays a lesson on it and kills
// the daemon. The playback must end with an audio Error instead of waiting for the device.
#include "EngineFixture.h"

#include <QAudio>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

using namespace fixture;

class TstAudioLost : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString course;
    LessonMedia media;
    QProcess daemon;

    bool ServerAnswers()
    {
        QProcess info;
        info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        return info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QSKIP("pulseaudio is not installed");
        // Before anything touches audio: the toolkit connects to the server named here.
        const QString runtime = tmp.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qputenv("PULSE_SERVER", ("unix:" + runtime + "/pulse/native").toUtf8());
        daemon.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                      QStringLiteral("--load=module-null-sink sink_name=null"),
                      QStringLiteral("--load=module-native-protocol-unix")});
        QVERIFY(daemon.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(ServerAnswers(), 10000);

        course = tmp.filePath(QStringLiteral("course"));
        QVERIFY(QDir().mkpath(course));
        const QString path = QDir(course).filePath(LessonFileName(LessonId(), false));
        QCOMPARE(MakeLesson(path, {"--duration", "20", "--size", "160x90"}), QString());
        media.id = LessonId();
        media.size[0] = QFileInfo(path).size();
    }

    void cleanupTestCase()
    {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    }

    void serverKilledWhilePlaying()
    {
        ResetSettings();
        Engine e;
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(2), 10000);   // sound is flowing
        QVERIFY(e.decoder.player()->GetStats().bytesWritten > 0);
        ::kill(pid_t(daemon.processId()), SIGKILL);
        QVERIFY(daemon.waitForFinished(5000));

        QTRY_COMPARE_WITH_TIMEOUT(e.error.size(), 1, 5000);
        QCOMPARE(e.error[0][0].toInt(), 4);   // the audio output failed
        QCOMPARE(e.error[0][1].toInt(), int(QAudio::IOError));
        QVERIFY(e.WaitIdle());
        QVERIFY(!e.decoder.player()->isRunning());
        QVERIFY(!e.Reported(-2));   // it failed; it did not run to the end
    }
};

QTEST_GUILESS_MAIN(TstAudioLost)
#include "tst_audiolost.moc"
