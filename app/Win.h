// The program's only top-level window. It is frameless: its own header bar carries the window
// buttons, it is moved by dragging the player view and resized with a size grip. It builds
// and owns everything the user sees (the player view, the sidebar) and the media engine
// behind it, routes the engine's reports to the views and handles keys, mouse gestures,
// focus changes, resizing and closing. GUI thread only.
#pragma once
#include <QFrame>
#include <QPoint>

class Decoder;
class QFontMetrics;
class QGridLayout;
class QKeyEvent;
class QNetworkAccessManager;
class QSizeGrip;
class QSqlError;
class WHead;
class WMain;
class WSide;

class Win : public QFrame {
    Q_OBJECT   // the style sheet selects the window by its class name
public:
    Win();     // builds everything and shows the window
    ~Win() override;

    // Metrics of a font that makes 2300 pixels about 29 average characters on any screen;
    // names in the course page and the sidebar lists are cut to 2300 pixels with them.
    // Made by the first window and kept for the life of the process.
    static QFontMetrics* fmetrics;

    // Reports a failed statement of the library pages: a window-modal dialog with the error
    // and a "Reset APP" button. Returns false, showing nothing, when there was no error;
    // callers stop what they were doing when it returns true.
    bool DbError(const QSqlError& error);

    // Shows the sidebar if hidden, hides it if shown, and updates the sidebar-toggle icons.
    void SideTog();
    // Play/pause from the footer button, Space, the media Play key and a double-click on the
    // player view. Does nothing to a stopped decoder beyond showing the play icon.
    void PlayPause();
    // Moves the open lesson by the given seconds from the last second the decoder reported:
    // backward steps skip backward, forward steps forward. The decoder refuses a step while
    // a seek is pending, while nothing is open, or beyond what has been fetched.
    void Step(int seconds);

    bool pinned = false;     // kept on top of other windows
    bool dragging = false;   // the player view is being dragged to move the window
    bool playing = false;    // a media lesson is playing, not paused
    int lastPos = 0;         // the last second the decoder reported for the open lesson
    int narrow = -1;         // 1 below 651 pixels of width, 0 from there, -1 before the first layout
    QPoint anchor;           // pointer's screen position at the last drag step

    QNetworkAccessManager* net = nullptr;   // course-server requests and update checks share it
    // Lives on its own thread; owned here. Made last, so it also tells that the window is
    // complete: events that arrive while it is being built are left to the toolkit.
    Decoder* decoder = nullptr;

    QSizeGrip* grip = nullptr;
    QGridLayout* grid = nullptr;
    WMain* main = nullptr;
    WHead* head = nullptr;
    WSide* side = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // Whether an exam is running, which keeps the window from closing. The exam screen
    // answers it (showing its notice) once exams can be taken; until then none can run.
    virtual bool examRunning();

private:
    // Construction pieces (Win.cpp).
    QWidget* Logo();
    void Connect();
    void Target(const QSize& viewSize);   // the decoder's picture size for a view this big
    // Window buttons (Win.cpp).
    void Pin();
    void Minimize();
    // Events (WinEvents.cpp).
    bool Key(const QKeyEvent* e);
    bool ViewEvent(QEvent* e);
    void Focus(bool active);
    void Resized();
    void Close();
    // Playback (WinPlayback.cpp).
    bool MediaOpen() const;
    void PlayIcon();
    // The display-sleep rule after every change of `playing`: keeps the display awake while a
    // video plays. The platform's power assertion is wired in with the rest of playback
    // control; until then this applies nothing.
    void SleepRule();

    int clock = 0;              // the one-second timer
    bool closeWaiting = false;  // a close request came while the window was being built
};
