// What a start of the player was asked to do, and the hand-over between two starts.
//
// The command line may name a course file (what the desktop entry passes with %f, or a
// file manager opening a ".orvacourse" file); everything else on it is the toolkit's, which
// QApplication has already taken out. One player runs per library: a second start on the
// same library hands its course file (or, without one, just a request to come forward) to
// the running player over the session D-Bus and ends. What decides who runs is a lock file
// in the library's folder (LibraryLock): a start that can neither hand over (no bus, or the
// running player does not answer in time because it is still starting or busy) nor take the
// lock must not open the store (Launch::Begin says so, and the caller tells the user). No
// widgets: the window connects to Handover::Opened. GUI thread only.
#pragma once
#include <QDBusConnection>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Launch {
// The course file the arguments (without the program's name) name: the first argument that
// is not an option ("-x"; "--" ends the options), as an absolute path resolved against
// folder; a "file:" URL gives its local path (one naming another host is skipped). Empty when there is none. Later arguments
// are ignored: the player opens one course file at a time.
QString CourseFile(const QStringList& arguments, const QString& folder);
// The bus name of the player that serves the library in libraryFolder: the application's
// identifier plus a digest of the folder, so that players on separate libraries (the demo's,
// a test's) do not take each other's files.
QString ServiceName(const QString& libraryFolder);
}

class Handover : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvaplayer.Orvaplayer")

public:
    enum class Route {
        Alone,    // no bus, or the name's holder did not answer: the library lock decides
        First,    // this start owns the name; later starts' files arrive through Opened
        Handed,   // a running player took the file: this start ends
    };

    static constexpr const char* ObjectPath = "/org/orvaplayer/Orvaplayer";
    static constexpr const char* Interface = "org.orvaplayer.Orvaplayer";   // as in Q_CLASSINFO

    Handover(const QDBusConnection& bus, const QString& service);
    ~Handover() override;   // gives the name up and takes the object off the bus

    // Claims the name, or hands path ("" to only bring the running player forward) to the
    // player that holds it. The call waits at most timeoutMs for that player's answer; while
    // it waits, this thread's events are processed.
    Route Start(const QString& path, int timeoutMs = 5000);

    // Emits Opened for the requests that arrived while nothing was connected to it (a later
    // start during this one's start-up); the window calls it once it is connected.
    void Deliver();
    // Gives the name up and takes the object off the bus: a start that may not run (another
    // player holds the library) must not be the one later starts hand their files to.
    void Release();

public slots:
    // Called over the bus by a later start; Opened follows from the event loop, after the
    // caller has its answer (or from Deliver, when nothing is connected yet).
    Q_SCRIPTABLE void Open(const QString& path);
    // The same, once per token: a start that asks again after its first call timed out (that
    // call may still arrive) uses the same token, so the request is acted on once.
    Q_SCRIPTABLE void OpenOnce(const QString& path, const QString& token);

signals:
    // A later start asked for path ("" only asks to come forward).
    void Opened(const QString& path);

private:
    QDBusConnection bus;
    QString service;
    QStringList pending;       // requests not yet delivered, oldest first
    QStringList tokens;        // tokens of the requests taken, newest last (a few kept)
    bool owner = false;        // holds the name
    bool registered = false;   // the object is on the bus
};

// The lock of one library: the file "player.lock" in its folder, held by the one player that
// uses the store there for as long as it runs. A lock whose holder no longer runs (the
// player crashed or was killed) is taken over; a running holder is never pushed out, however
// long it runs. Released by the destructor (or when the process ends).
class LibraryLock {
public:
    explicit LibraryLock(const QString& libraryFolder);
    // Takes the lock (creating the folder when missing), waiting up to waitMs for a holder
    // that is ending. True when this start holds it.
    bool Take(int waitMs);
    bool Held() const { return lock.isLocked(); }
    QString Path() const { return path; }

private:
    QString path;
    QLockFile lock;
};

namespace Launch {
enum class Outcome {
    Handed,    // a running player took the request: this start ends
    Run,       // this start holds the library's lock: it opens the store and runs
    Running,   // another player holds the lock and did not take the request: do not run
};
// Decides what this start does: hand path over (Handover::Start, each call waiting at most
// callMs), else take the lock (waiting at most lockWaitMs for a player that is ending); a
// player that holds the lock but did not answer may have finished starting meanwhile, so the
// hand-over is tried once more before giving up. A start that does not get the lock gives the
// bus name up again (Handover::Release), should it have taken it.
Outcome Begin(Handover& handover, LibraryLock& lock, const QString& path, int callMs = 5000,
              int lockWaitMs = 5000);
}
