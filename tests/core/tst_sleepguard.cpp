// Display-sleep prevention: the rule that keeps exactly one assertion while a video plays,
// and the desktop-session guard talking to a screen-saver service on a private bus.
#include "core/SleepGuard.h"

#include <QTimer>
#include <QtTest>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {
struct InhibitCall {
    QString path, sender, app, reason;
};
struct UnInhibitCall {
    QString path, sender;
    uint cookie;
};

// Stands in for the desktop's screen-saver service. It lives on its own thread: the guard
// blocks the test thread while it waits for the answer.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    enum Mode { Answer, Refuse, Silent, Late };   // Late: answers after lateMs

    QList<InhibitCall> Inhibits()
    {
        QMutexLocker l(&lock);
        return inhibits;
    }
    QList<UnInhibitCall> UnInhibits()
    {
        QMutexLocker l(&lock);
        return uninhibits;
    }
    void SetMode(Mode m)
    {
        QMutexLocker l(&lock);
        mode = m;
    }

public slots:
    uint Inhibit(const QString& app, const QString& reason)
    {
        QMutexLocker l(&lock);
        inhibits.append({message().path(), message().service(), app, reason});
        if (mode == Refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("inhibition refused"));
            return 0;
        }
        if (mode == Silent) {
            setDelayedReply(true);   // and never answer
            return 0;
        }
        if (mode == Late) {
            setDelayedReply(true);
            const QDBusMessage reply = message().createReply(next += 7);
            QTimer::singleShot(lateMs, this, [c = connection(), reply] { QDBusConnection(c).send(reply); });
            return 0;
        }
        return next += 7;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker l(&lock);
        uninhibits.append({message().path(), message().service(), cookie});
    }

private:
    QMutex lock;
    QList<InhibitCall> inhibits;
    QList<UnInhibitCall> uninhibits;
    Mode mode = Answer;
public:
    int lateMs = 600;
private:
    uint next = 1000;
};
}
#endif

class TestSleepGuard : public QObject {
    Q_OBJECT

#ifndef Q_OS_MACOS
    QTemporaryDir busDir;
    QProcess daemon;
    QString address;
    QThread serviceThread;
    int connections = 0;

    // A new connection of its own to the private bus.
    QDBusConnection Connect(const QString& what)
    {
        return QDBusConnection::connectToBus(address, QStringLiteral("%1-%2").arg(what).arg(++connections));
    }

    // Owns the name org.freedesktop.ScreenSaver on the private bus with a fake at `paths`
    // until it goes out of scope.
    struct Service {
        FakeScreenSaver* fake = new FakeScreenSaver;
        QDBusConnection bus;
        Service(QDBusConnection conn, QThread* thread, const QStringList& paths) : bus(conn)
        {
            fake->moveToThread(thread);
            for (const QString& p : paths)
                registered &= bus.registerObject(p, fake, QDBusConnection::ExportAllSlots);
            registered &= bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        }
        ~Service()
        {
            bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
            QDBusConnection::disconnectFromBus(bus.name());
            // Brings the fake back to this thread, then deletes it here.
            QMetaObject::invokeMethod(fake, [f = fake] { f->moveToThread(qApp->thread()); },
                                      Qt::BlockingQueuedConnection);
            delete fake;
        }
        Service(const Service&) = delete;
        Service& operator=(const Service&) = delete;
        bool registered = true;
    };
#endif

private slots:
    // --- The rule, against the recording guard ---------------------------------------------

    // Steps: V/v a video item playing/paused, A/a an audio-only item playing/paused,
    // N/n playing/paused with no item opened yet.
    void rule_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("creates");
        QTest::addColumn<int>("releases");

        QTest::newRow("audio-only keeps none") << "AaA" << 0 << 0;
        QTest::newRow("no item keeps none") << "Nn" << 0 << 0;
        QTest::newRow("video playing holds one") << "V" << 1 << 0;
        QTest::newRow("pausing a video releases it") << "Vv" << 1 << 1;
        QTest::newRow("playing again creates exactly one") << "VvV" << 2 << 1;
        QTest::newRow("repeated playing updates create no second") << "VVVV" << 1 << 0;
        QTest::newRow("stopping releases once") << "Vvvv" << 1 << 1;
        QTest::newRow("pausing with nothing held releases nothing") << "vav" << 0 << 0;
        QTest::newRow("video then audio item releases") << "VA" << 1 << 1;
        QTest::newRow("audio then video item holds one") << "AV" << 1 << 0;
        QTest::newRow("long session") << "VvVVvVavAV" << 4 << 3;
    }
    void rule()
    {
        QFETCH(QString, steps);
        QFETCH(int, creates);
        QFETCH(int, releases);

        RecordingSleepGuard guard;
        for (int i = 0; i < steps.size(); ++i) {
            const QChar s = steps[i];
            const bool playing = s.isUpper();
            const bool haveItem = s.toLower() != 'n';
            const bool audioOnly = s.toLower() == 'a';
            KeepDisplayAwake(guard, playing, haveItem, audioOnly);
            // After every step: held exactly while a video plays, and never more than one.
            const bool video = s == 'V';
            QVERIFY2(guard.Held() == video, qPrintable(QStringLiteral("step %1").arg(i)));
            QCOMPARE(guard.creates - guard.releases, video ? 1 : 0);
        }
        QCOMPARE(guard.creates, creates);
        QCOMPARE(guard.releases, releases);
    }

    void holdKeepsIdentifierAndReason()
    {
        RecordingSleepGuard guard;
        KeepDisplayAwake(guard, true, true, false);
        QCOMPARE(guard.reason, QStringLiteral("Playing Video"));
        QCOMPARE(guard.Result(), 0);
        const quint32 first = guard.Aid();
        QVERIFY(first != 0);

        // A second Hold neither creates nor changes the identifier.
        QCOMPARE(guard.Hold(QStringLiteral("other")), 0);
        QCOMPARE(guard.creates, 1);
        QCOMPARE(guard.Aid(), first);

        // The release hands back the identifier that was created.
        KeepDisplayAwake(guard, false, true, false);
        QCOMPARE(guard.released, first);
        KeepDisplayAwake(guard, true, true, false);
        QVERIFY(guard.Aid() != first);
    }

    void failedCreationHoldsNothingAndIsRetried()
    {
        RecordingSleepGuard guard;
        guard.fail = 5;
        QCOMPARE(guard.Hold(QString::fromLatin1(SleepGuardReason)), 5);
        QCOMPARE(guard.Result(), 5);
        QVERIFY(!guard.Held());
        QCOMPARE(guard.Aid(), 0u);

        // Nothing is held, so pausing releases nothing.
        KeepDisplayAwake(guard, false, true, false);
        QCOMPARE(guard.releases, 0);

        // The next play tries again; success resets the result.
        guard.fail = 0;
        KeepDisplayAwake(guard, true, true, false);
        QCOMPARE(guard.creates, 2);
        QVERIFY(guard.Held());
        QCOMPARE(guard.Result(), 0);
    }

#ifndef Q_OS_MACOS
    // --- The desktop-session guard on a private bus ------------------------------------------

    void initTestCase()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (exe.isEmpty())
            QFAIL("dbus-daemon is missing (Debian package dbus)");
        QVERIFY(busDir.isValid());
        daemon.start(exe, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                           QStringLiteral("--address=unix:dir=") + busDir.path()});
        QVERIFY2(daemon.waitForStarted(5000), qPrintable(daemon.errorString()));
        while (!daemon.canReadLine())
            QVERIFY2(daemon.waitForReadyRead(5000), qPrintable(daemon.readAllStandardError()));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        // The platform guard uses the session bus: make it ours, and leave any real desktop alone.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        serviceThread.start();
    }

    void cleanupTestCase()
    {
        serviceThread.quit();
        serviceThread.wait();
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }

    void holdAndReleaseReachTheService_data()
    {
        QTest::addColumn<QString>("object");
        QTest::newRow("freedesktop object") << "/org/freedesktop/ScreenSaver";
        QTest::newRow("short object only") << "/ScreenSaver";
    }
    void holdAndReleaseReachTheService()
    {
        QFETCH(QString, object);
        Service service(Connect("service"), &serviceThread, {object});
        QVERIFY(service.registered);
        QDBusConnection client = Connect("client");
        QVERIFY(client.isConnected());
        FakeScreenSaver* fake = service.fake;

        DBusSleepGuard guard(client);
        KeepDisplayAwake(guard, true, true, false);
        QCOMPARE(guard.Result(), 0);
        QVERIFY(guard.Held());
        QList<InhibitCall> in = fake->Inhibits();
        QCOMPARE(in.size(), 1);
        QCOMPARE(in[0].app, QStringLiteral("Orvaplayer"));
        QCOMPARE(in[0].reason, QStringLiteral("Playing Video"));
        QCOMPARE(in[0].path, object);
        QCOMPARE(in[0].sender, client.baseService());   // really came over the bus from the guard
        QCOMPARE(guard.Aid(), 1007u);                   // the cookie the service handed out

        // Further "playing" updates send nothing.
        KeepDisplayAwake(guard, true, true, false);
        QCOMPARE(fake->Inhibits().size(), 1);

        // Pausing hands the cookie back to the object that issued it.
        KeepDisplayAwake(guard, false, true, false);
        QVERIFY(!guard.Held());
        QTRY_COMPARE(fake->UnInhibits().size(), 1);
        QList<UnInhibitCall> un = fake->UnInhibits();
        QCOMPARE(un[0].cookie, 1007u);
        QCOMPARE(un[0].path, object);
        QCOMPARE(un[0].sender, client.baseService());

        // A second pause sends nothing; playing again creates exactly one. The Inhibit answer
        // comes after the service has handled everything sent before it, so the count of
        // UnInhibit calls is final here.
        KeepDisplayAwake(guard, false, true, false);
        KeepDisplayAwake(guard, true, true, false);
        QCOMPARE(fake->Inhibits().size(), 2);
        QCOMPARE(fake->UnInhibits().size(), 1);
        QCOMPARE(guard.Aid(), 1014u);

        // Switching to an audio-only item releases the new cookie.
        KeepDisplayAwake(guard, true, true, true);
        QTRY_COMPARE(fake->UnInhibits().size(), 2);
        QCOMPARE(fake->UnInhibits()[1].cookie, 1014u);
        QDBusConnection::disconnectFromBus(client.name());
    }

    void destroyedGuardReleases()
    {
        Service service(Connect("service"), &serviceThread, {QStringLiteral("/org/freedesktop/ScreenSaver")});
        QVERIFY(service.registered);
        QDBusConnection client = Connect("client");
        {
            DBusSleepGuard guard(client);
            QCOMPARE(guard.Hold(QString::fromLatin1(SleepGuardReason)), 0);
        }
        QTRY_COMPARE(service.fake->UnInhibits().size(), 1);
        QCOMPARE(service.fake->UnInhibits()[0].cookie, 1007u);
        QDBusConnection::disconnectFromBus(client.name());
    }

    // Without a usable service nothing is held, the result names the failure, and the window
    // is not kept waiting.
    void failures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("error");
        QTest::newRow("no service on the bus") << "none" << int(QDBusError::ServiceUnknown);
        QTest::newRow("no bus") << "nobus" << int(QDBusError::Disconnected);
        QTest::newRow("service refuses") << "refuse" << int(QDBusError::AccessDenied);
        QTest::newRow("service never answers") << "silent" << int(QDBusError::NoReply);
    }
    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(int, error);

        std::unique_ptr<Service> service;
        if (setup == "refuse" || setup == "silent") {
            service = std::make_unique<Service>(Connect("service"), &serviceThread,
                                                QStringList{QStringLiteral("/org/freedesktop/ScreenSaver")});
            QVERIFY(service->registered);
            service->fake->SetMode(setup == "refuse" ? FakeScreenSaver::Refuse : FakeScreenSaver::Silent);
        }
        QDBusConnection client = setup == "nobus"
                                     ? QDBusConnection::connectToBus(
                                           QStringLiteral("unix:path=") + busDir.path() + QStringLiteral("/absent"),
                                           QStringLiteral("nobus"))
                                     : Connect("client");
        QCOMPARE(client.isConnected(), setup != "nobus");

        DBusSleepGuard guard(client, 300);
        QElapsedTimer clock;
        clock.start();
        KeepDisplayAwake(guard, true, true, false);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(guard.Result(), error);
        QVERIFY(!guard.Held());
        if (service) {
            // One attempt only: a refusal or silence is not worth asking the other object.
            QCOMPARE(service->fake->Inhibits().size(), 1);
            QCOMPARE(service->fake->Inhibits()[0].path, QStringLiteral("/org/freedesktop/ScreenSaver"));
        }

        // Pausing then has nothing to give back.
        KeepDisplayAwake(guard, false, true, false);
        if (service) {
            service->fake->SetMode(FakeScreenSaver::Answer);
            // A round trip after the pause: anything the pause sent would be recorded by now.
            QCOMPARE(guard.Hold(QString::fromLatin1(SleepGuardReason)), 0);
            QCOMPARE(service->fake->UnInhibits().size(), 0);
            QVERIFY(guard.Held());   // and the next play succeeds once the service answers
        }
        QDBusConnection::disconnectFromBus(client.name());
    }

    // An answer that comes after the guard stopped waiting holds nothing for the player: the
    // cookie it hands out is given straight back, to the object that gave it, and the next
    // play holds one of its own.
    void lateAnswerIsGivenBack()
    {
        Service service(Connect("service"), &serviceThread, QStringList{QStringLiteral("/org/freedesktop/ScreenSaver")});
        QVERIFY(service.registered);
        service.fake->lateMs = 700;
        service.fake->SetMode(FakeScreenSaver::Late);
        QDBusConnection client = Connect("client");
        {
            DBusSleepGuard guard(client, 200);
            KeepDisplayAwake(guard, true, true, false);
            QCOMPARE(guard.Result(), int(QDBusError::NoReply));
            QVERIFY(!guard.Held());
            QCOMPARE(service.fake->UnInhibits().size(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(service.fake->UnInhibits().size(), 1, 5000);
            QCOMPARE(service.fake->UnInhibits()[0].cookie, 1007u);
            QCOMPARE(service.fake->UnInhibits()[0].path, QStringLiteral("/org/freedesktop/ScreenSaver"));

            service.fake->SetMode(FakeScreenSaver::Answer);
            KeepDisplayAwake(guard, true, true, false);
            QVERIFY(guard.Held());
            QCOMPARE(guard.Aid(), 1014u);
        }
        // The guard's own release: two given back in all, the late one and its own.
        QTRY_COMPARE_WITH_TIMEOUT(service.fake->UnInhibits().size(), 2, 5000);
        QCOMPARE(service.fake->UnInhibits()[1].cookie, 1014u);
        QDBusConnection::disconnectFromBus(client.name());
    }

    void platformGuardUsesTheSessionBus()
    {
        Service service(Connect("service"), &serviceThread, {QStringLiteral("/ScreenSaver")});
        QVERIFY(service.registered);
        std::unique_ptr<SleepGuard> guard = MakeSleepGuard();
        KeepDisplayAwake(*guard, true, true, false);
        QCOMPARE(guard->Result(), 0);
        const QList<InhibitCall> in = service.fake->Inhibits();
        QCOMPARE(in.size(), 1);
        QCOMPARE(in[0].app, QStringLiteral("Orvaplayer"));
        QCOMPARE(in[0].reason, QStringLiteral("Playing Video"));
        QCOMPARE(in[0].sender, QDBusConnection::sessionBus().baseService());
        guard.reset();
        QTRY_COMPARE(service.fake->UnInhibits().size(), 1);
    }
#endif
};

QTEST_GUILESS_MAIN(TestSleepGuard)
#include "tst_sleepguard.moc"
