// The command line's course file and the hand-over between two starts, on a private session
// bus of a dbus-daemon the test starts (each Handover gets its own connection, as two
// processes would).
#include "core/Launch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Launch::Outcome)

namespace {
// A lock file as a player that was killed leaves it: the lock's own format, naming a process
// that has ended.
void WriteStaleLock(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray contents;
    {
        QLockFile probe(path);
        QVERIFY(probe.tryLock(0));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(gone.waitForStarted());
    const QByteArray pid = QByteArray::number(gone.processId());
    gone.kill();
    QVERIFY(gone.waitForFinished());
    const int end = contents.indexOf('\n');
    QVERIFY(end > 0);
    contents = pid + contents.mid(end);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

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

    // A start that cannot hand over runs only when it takes the library's lock: a name
    // holder that does not answer (a player still starting or busy, or a client that is not
    // a player at all) keeps a second player off the store only while it holds the lock; a
    // lock left by a process that is gone is taken over; without a bus the lock alone decides.
    void lockDecidesWhenNoOneAnswers_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QString>("lock");   // "held", "stale" or "free"
        QTest::addColumn<Launch::Outcome>("outcome");
        QTest::newRow("silent holder with the lock") << true << "held" << Launch::Outcome::Running;
        QTest::newRow("silent holder without it") << true << "free" << Launch::Outcome::Run;
        QTest::newRow("silent holder, stale lock") << true << "stale" << Launch::Outcome::Run;
        QTest::newRow("no bus, lock held") << false << "held" << Launch::Outcome::Running;
        QTest::newRow("no bus, stale lock") << false << "stale" << Launch::Outcome::Run;
    }
    void lockDecidesWhenNoOneAnswers()
    {
        QFETCH(bool, bus);
        QFETCH(QString, lock);
        QFETCH(Launch::Outcome, outcome);
        QTemporaryDir library;
        const QString folder = library.filePath(QStringLiteral("Orvaplayer"));   // made by Take
        const QString service = Launch::ServiceName(folder);
        QDBusConnection holder = this->bus->Connect(QStringLiteral("holder-") + QTest::currentDataTag());
        QVERIFY(holder.registerService(service));
        std::unique_ptr<LibraryLock> running;
        if (lock == QLatin1String("held")) {
            running = std::make_unique<LibraryLock>(folder);
            QVERIFY(running->Take(0));
        } else if (lock == QLatin1String("stale")) {
            WriteStaleLock(folder + QStringLiteral("/player.lock"));
        }
        Handover start(bus ? this->bus->Connect(QStringLiteral("start-") + QTest::currentDataTag())
                           : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")),
                       service);
        LibraryLock mine(folder);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(Launch::Begin(start, mine, QStringLiteral("/srv/demo.orvacourse"), 300, 300), outcome);
        QCOMPARE(mine.Held(), outcome == Launch::Outcome::Run);
        if (outcome == Launch::Outcome::Running) {
            QVERIFY(waited.elapsed() >= 300);   // it waited for the holder before giving up
            QVERIFY(running->Held());
        }
        holder.unregisterService(service);
    }

    // A start that does not get the lock (a player holds it but not the bus name: its bus
    // went away, or it runs without one) gives the name up again, so later starts never hand
    // their files to a start that is about to end; a start that runs keeps it.
    void nameOnlyWithTheLock()
    {
        QTemporaryDir library;
        const QString folder = library.filePath(QStringLiteral("Orvaplayer"));
        const QString service = Launch::ServiceName(folder);
        auto running = std::make_unique<LibraryLock>(folder);
        QVERIFY(running->Take(0));
        QDBusConnection probe = bus->Connect(QStringLiteral("name-probe"));
        {
            Handover start(bus->Connect(QStringLiteral("name-start")), service);
            LibraryLock mine(folder);
            QCOMPARE(Launch::Begin(start, mine, QString(), 300, 300), Launch::Outcome::Running);
            QVERIFY(!probe.interface()->isServiceRegistered(service).value());
            // A later start, while this one still shows its notice, finds nobody to hand to.
            Handover later(bus->Connect(QStringLiteral("name-later")), service);
            QCOMPARE(later.Start(QStringLiteral("/srv/a.orvacourse"), 300), Handover::Route::First);
        }
        running.reset();
        QTRY_VERIFY(!probe.interface()->isServiceRegistered(service).value());
        Handover start(bus->Connect(QStringLiteral("name-runs")), service);
        LibraryLock mine(folder);
        QCOMPARE(Launch::Begin(start, mine, QString(), 300, 300), Launch::Outcome::Run);
        QVERIFY(probe.interface()->isServiceRegistered(service).value());
    }

    // A request asked again with the same token (the first call timed out but still arrived)
    // is acted on once; another token is another request; the plain call still works.
    void repeatedCallActedOnOnce()
    {
        const QString service = Launch::ServiceName(QStringLiteral("/lib/once"));
        Handover first(bus->Connect(QStringLiteral("once-first")), service);
        QSignalSpy opened(&first, &Handover::Opened);
        QCOMPARE(first.Start(QString()), Handover::Route::First);
        QDBusConnection caller = bus->Connect(QStringLiteral("once-caller"));
        auto call = [&](const QString& method, const QVariantList& args) {
            QDBusMessage m = QDBusMessage::createMethodCall(service, QString::fromLatin1(Handover::ObjectPath),
                                                            QString::fromLatin1(Handover::Interface), method);
            m.setArguments(args);
            return caller.call(m, QDBus::BlockWithGui, 5000).type() == QDBusMessage::ReplyMessage;
        };
        QVERIFY(call(QStringLiteral("OpenOnce"), {QStringLiteral("/srv/a.orvacourse"), QStringLiteral("t1")}));
        QVERIFY(call(QStringLiteral("OpenOnce"), {QStringLiteral("/srv/a.orvacourse"), QStringLiteral("t1")}));
        QVERIFY(call(QStringLiteral("OpenOnce"), {QStringLiteral("/srv/a.orvacourse"), QStringLiteral("t2")}));
        QVERIFY(call(QStringLiteral("Open"), {QStringLiteral("/srv/b.orvacourse")}));
        QTRY_COMPARE(opened.size(), 3);
        QTest::qWait(100);
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(2).at(0).toString(), QStringLiteral("/srv/b.orvacourse"));
    }

    // While one player holds the lock, a second lock on the same library fails and one on
    // another library succeeds; once released, the next start takes it.
    void lockIsPerLibrary()
    {
        QTemporaryDir a, b;
        auto first = std::make_unique<LibraryLock>(a.path());
        QVERIFY(first->Take(0));
        LibraryLock second(a.path()), other(b.path());
        QVERIFY(!second.Take(100));
        QVERIFY(other.Take(0));
        first.reset();
        QVERIFY(second.Take(0));
        QCOMPARE(second.Path(), a.path() + QStringLiteral("/player.lock"));
    }
};

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
