// Keeps the display from sleeping while a video plays.
//
// A guard holds at most one assertion of the operating system at a time: Hold creates one
// only when none is held, Release gives the held one back once and does nothing otherwise.
// The platform classes below only create and release; the "exactly one" bookkeeping lives
// in the base so every platform behaves the same. Everything runs on the GUI thread.
#pragma once
#include <QString>
#include <QtGlobal>

#include <memory>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#endif

class SleepGuard {
public:
    virtual ~SleepGuard() = default;   // concrete guards release what they hold in their own destructor

    // Creates the assertion unless one is held. Returns the result of this attempt (0 on
    // success); when one is already held nothing happens and 0 is returned.
    int Hold(const QString& reason);
    // Releases the held assertion; does nothing when none is held.
    void Release();

    bool Held() const { return held; }
    quint32 Aid() const { return aid; }   // identifier of the held assertion
    int Result() const { return r; }      // result of the last creation attempt, 0 on success

protected:
    // Asks the system for the assertion. Returns 0 and stores its identifier in *id on
    // success, any other value on failure (nothing is held then).
    virtual int Acquire(const QString& reason, quint32* id) = 0;
    // Gives back an assertion that Acquire created.
    virtual void Drop(quint32 id) = 0;

private:
    bool held = false;
    quint32 aid = 0;
    int r = 0;
};

// The reason the system shows for the assertion (also in the system's power reports).
extern const char* const SleepGuardReason;   // "Playing Video"

// The display-sleep rule, applied after every change of "playing": while a video plays
// (playing, an item was opened and it is not audio-only) one assertion is held, otherwise
// none. Repeated calls with the same state change nothing.
void KeepDisplayAwake(SleepGuard& guard, bool playing, bool haveItem, bool audioOnly);

// The guard of this platform.
std::unique_ptr<SleepGuard> MakeSleepGuard();

// A guard that asks the operating system nothing and records what reached it, for the
// window's tests and anything else that checks the rule.
class RecordingSleepGuard : public SleepGuard {
public:
    ~RecordingSleepGuard() override { Release(); }

    int creates = 0;        // creation attempts that reached the "system"
    int releases = 0;       // releases that reached it
    QString reason;         // reason of the last creation attempt
    quint32 released = 0;   // identifier of the last release
    int fail = 0;           // when non-zero, creation attempts fail with this code

protected:
    int Acquire(const QString& why, quint32* id) override;
    void Drop(quint32 id) override;

private:
    quint32 next = 1;
};

#ifndef Q_OS_MACOS
// Asks the desktop session not to blank the screen, through its org.freedesktop.ScreenSaver
// service. Without a bus or without the service nothing is held and the result is the
// D-Bus error type (never 0). Calls wait at most `timeoutMs`, so a stuck service cannot
// freeze the window for long.
class DBusSleepGuard : public SleepGuard {
public:
    static constexpr int DefaultTimeout = 500;   // ms

    explicit DBusSleepGuard(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                            int timeoutMs = DefaultTimeout);
    ~DBusSleepGuard() override { Release(); }

protected:
    int Acquire(const QString& reason, quint32* id) override;
    void Drop(quint32 id) override;

private:
    QDBusConnection bus;
    int timeout;
    QString path;   // object that handed out the held cookie; it takes it back
};
#endif
