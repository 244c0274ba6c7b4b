#include "core/SleepGuard.h"
#include "core/Globals.h"

#ifdef Q_OS_MACOS
#include <IOKit/pwr_mgt/IOPMLib.h>
#else
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#endif

const char* const SleepGuardReason = "Playing Video";

int SleepGuard::Hold(const QString& reason)
{
    if (held)
        return 0;
    quint32 id = 0;
    r = Acquire(reason, &id);
    held = r == 0;
    aid = held ? id : 0;
    return r;
}

void SleepGuard::Release()
{
    if (!held)
        return;
    held = false;
    Drop(aid);
}

void KeepDisplayAwake(SleepGuard& guard, bool playing, bool haveItem, bool audioOnly)
{
    if (playing && haveItem && !audioOnly)
        guard.Hold(QString::fromLatin1(SleepGuardReason));
    else
        guard.Release();
}

int RecordingSleepGuard::Acquire(const QString& why, quint32* id)
{
    ++creates;
    reason = why;
    if (fail != 0)
        return fail;
    *id = next++;
    return 0;
}

void RecordingSleepGuard::Drop(quint32 id)
{
    ++releases;
    released = id;
}

#ifdef Q_OS_MACOS

namespace {
// The power-management assertion of IOKit: "no display sleep" at level on, with our reason.
class MacSleepGuard final : public SleepGuard {
public:
    ~MacSleepGuard() override { Release(); }

protected:
    int Acquire(const QString& reason, quint32* id) override
    {
        IOPMAssertionID assertion = kIOPMNullAssertionID;
        const CFStringRef name = reason.toCFString();
        const IOReturn res = IOPMAssertionCreateWithName(CFSTR("NoDisplaySleepAssertion"), kIOPMAssertionLevelOn,
                                                         name, &assertion);
        CFRelease(name);
        *id = assertion;
        return res;
    }
    void Drop(quint32 id) override { IOPMAssertionRelease(id); }
};
}

std::unique_ptr<SleepGuard> MakeSleepGuard() { return std::make_unique<MacSleepGuard>(); }

#else

namespace {
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
// Desktops publish the service under one or both of these objects.
const char* const Paths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
}

DBusSleepGuard::DBusSleepGuard(const QDBusConnection& bus, int timeoutMs) : bus(bus), timeout(timeoutMs) {}

int DBusSleepGuard::Acquire(const QString& reason, quint32* id)
{
    if (!bus.isConnected())
        return QDBusError::Disconnected;
    QDBusError::ErrorType err = QDBusError::Other;
    for (const char* object : Paths) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, QString::fromLatin1(object), Interface,
                                                           QStringLiteral("Inhibit"));
        call << QString::fromLatin1(App::Name) << reason;
        // Waited for without running the event loop: no user input may run in the middle of
        // a play/pause change. The call itself lives on past the wait (the bus's own time-out):
        // a desktop that answers late hands out a cookie nobody holds, which is then given
        // straight back.
        QDBusPendingCall pending = bus.asyncCall(call);
        QElapsedTimer waited;
        waited.start();
        while (!pending.isFinished() && waited.elapsed() < timeout)
            QThread::msleep(1);
        if (!pending.isFinished()) {
            auto* watcher = new QDBusPendingCallWatcher(pending);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                             [connection = bus, at = QString::fromLatin1(object)](QDBusPendingCallWatcher* w) {
                                 const QDBusPendingReply<uint> late = *w;
                                 if (late.isValid()) {
                                     QDBusMessage back = QDBusMessage::createMethodCall(
                                         Service, at, Interface, QStringLiteral("UnInhibit"));
                                     back << late.value();
                                     QDBusConnection(connection).send(back);
                                 }
                                 w->deleteLater();
                             });
            return QDBusError::NoReply;
        }
        const QDBusReply<uint> reply = QDBusPendingReply<uint>(pending);
        if (reply.isValid()) {
            *id = reply.value();
            path = QString::fromLatin1(object);
            return 0;
        }
        err = reply.error().type();
        // Only a missing object is worth asking the other one; a missing service, a refusal
        // or a time-out would just repeat.
        if (err != QDBusError::UnknownObject && err != QDBusError::UnknownMethod
            && err != QDBusError::UnknownInterface)
            break;
    }
    return err == QDBusError::NoError ? QDBusError::Other : err;
}

void DBusSleepGuard::Drop(quint32 id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, path, Interface, QStringLiteral("UnInhibit"));
    call << id;
    // Nothing useful can be done if this fails, so pausing never waits for the desktop.
    // Messages of one connection arrive in order, so a later Inhibit cannot overtake it.
    bus.send(call);
}

std::unique_ptr<SleepGuard> MakeSleepGuard() { return std::make_unique<DBusSleepGuard>(); }

#endif
