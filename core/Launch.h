// What a start of the player was asked to do, and the hand-over between two starts.
//
// The command line may name a course file (what the desktop entry passes with %f, or a
// file manager opening a ".orvacourse" file); everything else on it is the toolkit's, which
// QApplication has already taken out. One player runs per library: a second start on the
// same library hands its course file (or, without one, just a request to come forward) to
// the running player over the session D-Bus and ends. Without a session bus each start
// stands alone. No widgets: the window connects to Handover::Opened. GUI thread only.
#pragma once
#include <QDBusConnection>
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
        Alone,    // no bus (or the running player did not answer): this start runs on its own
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

public slots:
    // Called over the bus by a later start; Opened follows from the event loop, after the
    // caller has its answer (or from Deliver, when nothing is connected yet).
    Q_SCRIPTABLE void Open(const QString& path);

signals:
    // A later start asked for path ("" only asks to come forward).
    void Opened(const QString& path);

private:
    QDBusConnection bus;
    QString service;
    QStringList pending;       // requests not yet delivered, oldest first
    bool owner = false;        // holds the name
    bool registered = false;   // the object is on the bus
};
