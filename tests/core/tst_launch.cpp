// The command line's course file and the hand-over between two starts, on a private session
// bus of a dbus-daemon the test starts (each Handover gets its own connection, as two
// processes would).
#include "core/Launch.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {
// A session bus of its own for the test's lifetime.
struct PrivateBus {
    QProcess daemon;
    QString address;
    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    // A new connection: a separate client of the bus with its own unique name.
    QDBusConnection Connect(const QString& name) const { return QDBusConnection::connectToBus(address, name); }
};
}

class TestLaunch : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateBus> bus;

private slots:
    void initTestCase()
    {
        bus = std::make_unique<PrivateBus>();
        QVERIFY2(!bus->address.isEmpty(), "dbus-daemon did not start");
    }
    void cleanupTestCase() { bus.reset(); }

    void courseFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("relative") << QStringList{"c/demo.orvacourse"} << "/home/u/c/demo.orvacourse";
        QTest::newRow("absolute") << QStringList{"/srv/a b.orvacourse"} << "/srv/a b.orvacourse";
        QTest::newRow("dotted") << QStringList{"../x/./demo.orvacourse"} << "/home/x/demo.orvacourse";
        QTest::newRow("options skipped") << QStringList{"-v", "--lang=x", "d.orvacourse"} << "/home/u/d.orvacourse";
        QTest::newRow("only options") << QStringList{"-v", "--x"} << QString();
        QTest::newRow("after --") << QStringList{"--", "-odd.orvacourse"} << "/home/u/-odd.orvacourse";
        QTest::newRow("first of two") << QStringList{"a.orvacourse", "b.orvacourse"} << "/home/u/a.orvacourse";
        QTest::newRow("file URL") << QStringList{"file:///srv/my%20course.orvacourse"} << "/srv/my course.orvacourse";
        QTest::newRow("remote URL refused") << QStringList{"file://host/x.orvacourse"} << QString();
        QTest::newRow("localhost URL") << QStringList{"file://localhost/srv/x.orvacourse"} << "/srv/x.orvacourse";
        QTest::newRow("empty skipped") << QStringList{"", "e.orvacourse"} << "/home/u/e.orvacourse";
    }
    void courseFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(Launch::CourseFile(arguments, QStringLiteral("/home/u")), expected);
    }

    // One name per library folder, a valid bus name.
    void serviceNameFollowsTheLibrary()
    {
        const QString a = Launch::ServiceName(QStringLiteral("/home/u/.local/share/Orvaplayer"));
        QCOMPARE(a, Launch::ServiceName(QStringLiteral("/home/u/.local/share/Orvaplayer/")));
        QVERIFY(a != Launch::ServiceName(QStringLiteral("/tmp/demo-home/Orvaplayer")));
        QVERIFY(QRegularExpression(QStringLiteral("^org\\.orvaplayer\\.Orvaplayer\\.L[0-9a-f]{16}$")).match(a).hasMatch());
    }

    // The first start owns the name; a second one hands its file over (the first reports it
    // once) and so does a third without a file (asking only to come forward). Once the first
    // has ended, the next start owns the name itself.
    void secondStartHandsOver()
    {
        const QString service = Launch::ServiceName(QStringLiteral("/lib/one"));
        auto first = std::make_unique<Handover>(bus->Connect(QStringLiteral("first")), service);
        QSignalSpy opened(first.get(), &Handover::Opened);
        QCOMPARE(first->Start(QString()), Handover::Route::First);

        Handover second(bus->Connect(QStringLiteral("second")), service);
        QCOMPARE(second.Start(QStringLiteral("/srv/demo.orvacourse")), Handover::Route::Handed);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("/srv/demo.orvacourse"));

        Handover third(bus->Connect(QStringLiteral("third")), service);
        QCOMPARE(third.Start(QString()), Handover::Route::Handed);
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.at(1).at(0).toString(), QString());

        // A player on another library is not disturbed.
        Handover other(bus->Connect(QStringLiteral("other")), Launch::ServiceName(QStringLiteral("/lib/two")));
        QSignalSpy otherOpened(&other, &Handover::Opened);
        QCOMPARE(other.Start(QStringLiteral("/srv/b.orvacourse")), Handover::Route::First);

        first.reset();
        QDBusConnection probe = bus->Connect(QStringLiteral("probe"));
        QTRY_VERIFY(!probe.interface()->isServiceRegistered(service).value());
        Handover fourth(bus->Connect(QStringLiteral("fourth")), service);
        QCOMPARE(fourth.Start(QStringLiteral("/srv/c.orvacourse")), Handover::Route::First);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(otherOpened.size(), 0);
    }

    // A file handed over while the running player is still starting (nothing connected to
    // Opened yet) waits for the window instead of being lost.
    void earlyHandOverWaitsForTheWindow()
    {
        const QString service = Launch::ServiceName(QStringLiteral("/lib/early"));
        Handover first(bus->Connect(QStringLiteral("early-first")), service);
        QCOMPARE(first.Start(QString()), Handover::Route::First);
        Handover second(bus->Connect(QStringLiteral("early-second")), service);
        QCOMPARE(second.Start(QStringLiteral("/srv/a.orvacourse")), Handover::Route::Handed);
        QCoreApplication::processEvents();
        QSignalSpy opened(&first, &Handover::Opened);
        first.Deliver();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("/srv/a.orvacourse"));
        first.Deliver();
        QCOMPARE(opened.size(), 1);
    }

    // Without a session bus every start runs on its own.
    void withoutBusStandsAlone()
    {
        QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        Handover alone(none, Launch::ServiceName(QStringLiteral("/lib/one")));
        QCOMPARE(alone.Start(QStringLiteral("/srv/demo.orvacourse")), Handover::Route::Alone);
    }

    // A name held by a client that is not a player (the call is refused): the start stands
    // alone instead of ending without opening the file.
    void silentHolderLeavesTheStartAlone()
    {
        const QString service = Launch::ServiceName(QStringLiteral("/lib/silent"));
        QDBusConnection holder = bus->Connect(QStringLiteral("holder"));
        QVERIFY(holder.registerService(service));
        Handover start(bus->Connect(QStringLiteral("start")), service);
        QCOMPARE(start.Start(QStringLiteral("/srv/demo.orvacourse"), 1000), Handover::Route::Alone);
    }
};

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
