// The programs' command lines: the player's option reading as a unit, then the three built
// programs run as a user would (QProcess): --help and --version answer on stdout with exit
// status 0 without a display and without writing anything, an unknown option of the player
// is one line on stderr with exit status 2, and the toolkit's options and a course file
// still start the player.
#include "app/CommandLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(CommandLine::Action)

namespace {
struct Run {
    int code = -1;   // -1: crashed or timed out
    QString out, err;
};

// Runs program with a home of its own below home, no display and the X11 platform forced,
// so that a program that starts the toolkit fails unless its arguments choose another one.
Run Start(const QString& program, const QStringList& arguments, const QString& home, int waitMs = 30000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
}

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        using A = CommandLine::Action;
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<A>("action");
        QTest::addColumn<QByteArray>("error");   // part of the error, for Fail
        QTest::newRow("nothing") << QByteArrayList{} << A::Run << QByteArray();
        QTest::newRow("course file") << QByteArrayList{"c.orvacourse"} << A::Run << QByteArray();
        QTest::newRow("empty argument") << QByteArrayList{""} << A::Run << QByteArray();
        QTest::newRow("-h") << QByteArrayList{"-h"} << A::Help << QByteArray();
        QTest::newRow("--help after a file") << QByteArrayList{"c.orvacourse", "--help"} << A::Help << QByteArray();
        QTest::newRow("--version") << QByteArrayList{"--version"} << A::Version << QByteArray();
        QTest::newRow("the first decides") << QByteArrayList{"--version", "--help"} << A::Version << QByteArray();
        QTest::newRow("unknown before --help") << QByteArrayList{"--bogus", "--help"} << A::Fail << QByteArray("'--bogus'");
        QTest::newRow("toolkit options with values")
            << QByteArrayList{"-platform", "offscreen", "-style", "fusion", "--qwindowtitle", "T", "c.orvacourse"}
            << A::Run << QByteArray();
        QTest::newRow("toolkit options joined and flags")
            << QByteArrayList{"-style=fusion", "--stylesheet=s.qss", "-qmljsdebugger=port:1", "-reverse", "--nograb"}
            << A::Run << QByteArray();
        QTest::newRow("X11 options") << QByteArrayList{"-display", ":9", "-geometry", "10x10", "-name", "n"} << A::Run
                                     << QByteArray();
        // The toolkit takes the next argument as the value, whatever it looks like.
        QTest::newRow("value like an option") << QByteArrayList{"-qwindowtitle", "--version"} << A::Run << QByteArray();
        QTest::newRow("value missing") << QByteArrayList{"c.orvacourse", "-platform"} << A::Fail
                                       << QByteArray("'-platform' needs a value");
        QTest::newRow("unknown long") << QByteArrayList{"--verbose"} << A::Fail << QByteArray("unknown option '--verbose'");
        QTest::newRow("unknown short") << QByteArrayList{"-v"} << A::Fail << QByteArray("unknown option '-v'");
        QTest::newRow("lone dash") << QByteArrayList{"-"} << A::Fail << QByteArray("unknown option '-'");
        QTest::newRow("value on a flag") << QByteArrayList{"--version=2"} << A::Fail << QByteArray("'--version=2'");
        QTest::newRow("toolkit name as a prefix") << QByteArrayList{"-platformx"} << A::Fail << QByteArray("'-platformx'");
        QTest::newRow("after --, files") << QByteArrayList{"--", "--help", "-odd.orvacourse"} << A::Run << QByteArray();
    }
    void read()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QByteArray, error);
        const CommandLine::Request request = CommandLine::Read(arguments);
        QCOMPARE(request.action, action);
        if (action == CommandLine::Action::Fail) {
            QVERIFY2(request.error.contains(error), request.error.constData());
            QVERIFY(!request.error.contains('\n'));
        } else {
            QVERIFY(request.error.isEmpty());
        }
    }

    // Each program's answers; none may start the toolkit (no display here) or write a file.
    void answers_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");   // pattern the whole of stdout matches
        QTest::addColumn<QString>("err");   // pattern the whole of stderr matches
        const QString version = QRegularExpression::escape(QStringLiteral(ORVA_VERSION));
        const QString licence = QStringLiteral("License GPL-3.0-or-later: [^\\n]+\\n[^\\n]+\\n");
        const struct {
            const char* name;
            QString path;
            QString usage;   // how its usage starts
        } programs[] = {
            {"orvaplayer", QStringLiteral(ORVAPLAYER), QStringLiteral("Usage: orvaplayer \\[OPTION\\]\\.\\.\\. \\[COURSE_FILE\\]\\n")},
            {"kivotool", QStringLiteral(KIVOTOOL), QStringLiteral("usage:\\n  kivotool convert ")},
            {"refserver", QStringLiteral(REFSERVER), QStringLiteral("usage: refserver --content DIR ")},
        };
        for (const auto& p : programs) {
            for (const char* help : {"--help", "-h"})
                QTest::addRow("%s %s", p.name, help) << p.path << QStringList{help} << 0
                                                     << p.usage + QStringLiteral("(.|\\n)*--version(.|\\n)*") << QString();
            QTest::addRow("%s --version", p.name)
                << p.path << QStringList{"--version"} << 0
                << QStringLiteral("%1 %2\\n%3").arg(QString::fromLatin1(p.name), version, licence) << QString();
        }
        QTest::newRow("orvaplayer: --help among the toolkit's options")
            << QStringLiteral(ORVAPLAYER) << QStringList{"-platform", "offscreen", "c.orvacourse", "--help"} << 0
            << QStringLiteral("Usage: orvaplayer (.|\\n)*") << QString();
        QTest::newRow("orvaplayer: unknown option")
            << QStringLiteral(ORVAPLAYER) << QStringList{"--bogus", "c.orvacourse"} << 2 << QString()
            << QStringLiteral("orvaplayer: unknown option '--bogus' \\(see 'orvaplayer --help'\\)\\n");
        QTest::newRow("orvaplayer: toolkit option without value")
            << QStringLiteral(ORVAPLAYER) << QStringList{"-style"} << 2 << QString()
            << QStringLiteral("orvaplayer: option '-style' needs a value [^\\n]*\\n");
        // The tools keep their own errors: usage on stderr, exit status 2.
        QTest::newRow("kivotool: no command") << QStringLiteral(KIVOTOOL) << QStringList{} << 2 << QString()
                                              << QStringLiteral("usage:\\n(.|\\n)*");
        QTest::newRow("refserver: unknown option") << QStringLiteral(REFSERVER) << QStringList{"--bogus"} << 2 << QString()
                                                   << QStringLiteral("refserver: unexpected argument '--bogus'\\n(.|\\n)*");
    }
    void answers()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const Run r = Start(program, arguments, home.path());
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1, stderr: %2").arg(r.code).arg(r.err)));
        const auto whole = [](const QString& pattern) {
            return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
        };
        QVERIFY2(whole(out).match(r.out).hasMatch(), qPrintable(r.out));
        QVERIFY2(whole(err).match(r.err).hasMatch(), qPrintable(r.err));
        // Nothing written: no library, no settings, no cache.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The toolkit's options reach the toolkit (here the platform, without which this
    // display-less start would fail) and the course file reaches the window.
    void toolkitOptionsAndCourseFileStart_data()
    {
        QTest::addColumn<QStringList>("arguments");   // run in the folder of "-cl.orvacourse"
        QTest::newRow("one dash") << QStringList{"-platform", "offscreen", "-style", "fusion", "-qwindowtitle", "T",
                                                 "./-cl.orvacourse"};
        QTest::newRow("two dashes, joined, --")
            << QStringList{"--platform", "offscreen", "--style=fusion", "-reverse", "--", "-cl.orvacourse"};
    }
    void toolkitOptionsAndCourseFileStart()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile file(home.filePath(QStringLiteral("-cl.orvacourse")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("orvacourse: 1\n"
                   "lid: 4f0c5e2a9b1d3c7e8f601a2b\n"
                   "cid: 5f2b0c9e8d7a6b5c4d3e2f10\n"
                   "tag: 9a3c51e07b2d48f6\n"
                   "cpath: 0123456789abcdef0123456789abcdef01234567\n"
                   "info: {\"name\":\"Command line course\"}\n");
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orva.coursefile.info=true"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(ORVAPLAYER), arguments);
        const auto stop = qScopeGuard([&p] {
            p.kill();
            p.waitForFinished();
        });
        // The name is shown with a direction mark before it.
        const QRegularExpression shown(QStringLiteral("add-course page: .*Command line course"));
        QByteArray output;
        // Until the line shows or the player ends (a failed start ends it at once).
        QElapsedTimer waited;
        waited.start();
        while (!shown.match(QString::fromUtf8(output)).hasMatch() && p.state() != QProcess::NotRunning
               && waited.elapsed() < 60000) {
            p.waitForReadyRead(500);
            output += p.readAll();
        }
        QVERIFY2(shown.match(QString::fromUtf8(output)).hasMatch(), output.constData());
        QVERIFY2(p.state() == QProcess::Running, output.constData());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
