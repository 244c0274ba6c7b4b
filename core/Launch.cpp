#include "core/Launch.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QUuid>

#include <utility>
#include <QUrl>

namespace Launch {
QString CourseFile(const QStringList& arguments, const QString& folder)
{
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (argument.isEmpty() || (options && argument.startsWith(QLatin1Char('-'))))
            continue;
        QString path = argument;
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            // Only this machine's files: "file://otherhost/..." is not one.
            const QString host = url.host();
            if (!url.isValid() || !url.isLocalFile() || !(host.isEmpty() || host == QLatin1String("localhost")))
                continue;
            path = url.path(QUrl::FullyDecoded);
        }
        return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    }
    return {};
}

QString ServiceName(const QString& libraryFolder)
{
    const QByteArray digest = QCryptographicHash::hash(QDir::cleanPath(libraryFolder).toUtf8(),
                                                       QCryptographicHash::Sha256);
    // A bus-name element must not start with a digit.
    return QStringLiteral("org.orvaplayer.Orvaplayer.L")
           + QString::fromLatin1(digest.left(8).toHex());
}
}

Handover::Handover(const QDBusConnection& bus, const QString& service) : bus(bus), service(service) {}

Handover::~Handover()
{
    if (owner)
        bus.unregisterService(service);
    if (registered)
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
}

Handover::Route Handover::Start(const QString& path, int timeoutMs)
{
    if (!bus.isConnected() || !bus.interface())
        return Route::Alone;
    if (owner)
        return Route::First;
    // The object is there before the name, so a start that finds the name can call at once.
    const QString objectPath = QString::fromLatin1(ObjectPath);
    if (!registered)
        registered = bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    if (!registered)
        return Route::Alone;
    // One token for every call of this start: a call that timed out may still arrive, and the
    // player acts on the request once.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Two tries: the player holding the name may be ending and give it up meanwhile.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (bus.registerService(service)) {
            owner = true;
            return Route::First;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, QString::fromLatin1(Interface),
                                                           QStringLiteral("OpenOnce"));
        call << path << token;
        QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, timeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage
            && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            // A player from before the tokens.
            QDBusMessage plain = QDBusMessage::createMethodCall(service, objectPath, QString::fromLatin1(Interface),
                                                                QStringLiteral("Open"));
            plain << path;
            reply = bus.call(plain, QDBus::BlockWithGui, timeoutMs);
        }
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Route::Handed;
    }
    bus.unregisterObject(objectPath);
    registered = false;
    return Route::Alone;
}

void Handover::Open(const QString& path)
{
    // Queued: the caller gets its answer at once, also while the window then shows a dialog.
    pending << path;
    QMetaObject::invokeMethod(this, &Handover::Deliver, Qt::QueuedConnection);
}

void Handover::OpenOnce(const QString& path, const QString& token)
{
    if (tokens.contains(token))
        return;
    tokens << token;
    while (tokens.size() > 64)
        tokens.removeFirst();
    Open(path);
}

void Handover::Release()
{
    if (owner)
        bus.unregisterService(service);
    if (registered)
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
    owner = registered = false;
}

void Handover::Deliver()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&Handover::Opened)))
        return;   // kept until the window is there
    const QStringList paths = std::exchange(pending, QStringList());
    for (const QString& path : paths)
        emit Opened(path);
}

LibraryLock::LibraryLock(const QString& libraryFolder)
    : path(QDir(libraryFolder).absoluteFilePath(QStringLiteral("player.lock"))), lock(path)
{
    // Only a holder that is gone counts as stale, never one that has run for long.
    lock.setStaleLockTime(0);
}

bool LibraryLock::Take(int waitMs)
{
    if (lock.isLocked())
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return lock.tryLock(waitMs);
}

namespace Launch {
Outcome Begin(Handover& handover, LibraryLock& lock, const QString& path, int callMs, int lockWaitMs)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (handover.Start(path, callMs) == Handover::Route::Handed)
            return Outcome::Handed;
        if (lock.Take(attempt == 0 ? lockWaitMs : 0))
            return Outcome::Run;
    }
    handover.Release();
    return Outcome::Running;
}
}
