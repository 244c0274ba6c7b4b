// The program's only top-level window. It is frameless: its own header bar carries the window
// buttons, it is moved by dragging the player view and resized with a size grip. It builds
// and owns everything the user sees (the player view, the sidebar) and the media engine
// behind it, routes the engine's reports to the views and handles keys, mouse gestures,
// focus changes, resizing and closing. GUI thread only.
#pragma once
#include "media/LessonMedia.h"   // first: the opaque WMedia* metatype of the engine's reports

#include "library/Progress.h"
#include "library/Shell.h"

#include <QByteArray>
#include <QDir>
#include <QFrame>
#include <QPoint>
#include <QVector>

#include <functional>
#include <memory>

class Decoder;
class SleepGuard;
class WContent;
class QFontMetrics;
class QGridLayout;
class QJsonArray;
class QKeyEvent;
class CaptionFetch;
class QNetworkAccessManager;
class QTimer;
class QSizeGrip;
class QTimer;
class SDownloads;
class QSqlError;
class MExam;
class UploadQueue;
class WHead;
class WMain;
class WSide;

// One stretch of a lesson watched without a jump, in units of 5 seconds.
struct VView {
    qint16 start = 0;
    qint16 end = 0;
    // A position in seconds in 5-second units, rounded to the nearest, halves away from zero.
    static qint16 Unit(int seconds);
};

class Win : public QFrame, public Shell {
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
    bool DbError(const QSqlError& error) override;
    // The dialog's reset: the damaged store is set aside and what can be read of it copied
    // into a new one (Database::Recover); a dialog then says how many courses came back and
    // restarts the program. Nothing is deleted.
    void RecoverStore();

    // Shows the sidebar if hidden, hides it if shown, and updates the sidebar-toggle icons.
    void SideTog();
    // Play/pause from the footer button, Space, the media Play key and a double-click on the
    // player view. Does nothing to a stopped decoder beyond showing the play icon.
    void PlayPause();
    // Moves the open lesson by the given seconds from the last second the decoder reported:
    // backward steps skip backward, forward steps forward. The decoder refuses a step while
    // a seek is pending, while nothing is open, or beyond what has been fetched.
    void Step(int seconds);

    // Playback session (WinSession.cpp). All on the GUI thread.
    // Opens a course item: a media lesson goes to the decoder from its stored position. Does
    // nothing for the open item, while a start already waits behind the running one, or while
    // an exam runs.
    void Start(WContent* item) override;
    // Opens a media lesson and plays it from startMs (a spoken-word hit of the course search);
    // the lesson that plays jumps there.
    void StartAt(WContent* item, qint64 startMs) override;
    // Closes the open item, storing where a media lesson was left and reporting what was
    // watched. keepView leaves the panels as they are; quitting is for the program's end: the
    // report is only stored and the decoder's thread ends.
    void Stop(bool keepView, bool quitting) override;
    // The decoder's reports.
    void Started(WMedia* item, int width, int height);
    void Downloading(int seconds);
    void Playing(int position, bool jumped);
    void Error(int kind, int code, const QString& text);
    // The control bar's sliders.
    void Jump(int seconds);
    void Gain(int step);   // 0..100
    // 0..35, 5 is normal speed; the learner's choice: kept for the open course, or, outside a
    // course, the general speed.
    void Rate(int step);
    // Puts the speed control at a step the open course keeps (held to the control's range),
    // without the notice a choice of the learner may bring.
    void CourseRate(int step);
    // Deletes both variants of the lesson's file in the course folder, stopping it first
    // when it was the last lesson started.
    void Remove(WMedia* item) override;
    void ReleaseFiles(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid) override;
    // Where the lesson starts: its stored position while "pcont" is on, else (or without a
    // stored position) 0. The decoder still starts at 0 when too little of it is left or fetched.
    int ResumePosition(const WMedia* item) const;
    // True, with a notice, while an exam is running.
    bool ExamActive() override;

    // Learner flow (WinLearner.cpp). All on the GUI thread.
    // After a media lesson ended: the item that follows it in the course (PlayOn::After)
    // starts after a countdown over the player, or a notice says why nothing follows (an
    // exam, the end). Off with "pnext". Returns whether a countdown runs.
    bool PlayOnAfter(WContent* ended);
    // Ends the countdown to the next item, if one runs; returns whether one ran.
    bool CancelNext();
    // Ends the running watched stretch at the second `end` (clipped, like its start, to the
    // open lesson's length): 6 seconds or more become an interval to report; any length goes
    // to the lesson's progress. The next stretch begins at `next`.
    void CloseStretch(int end, int next);
    // Asks the decoder to seek; once it accepts, the stretch watched so far ends where it is,
    // so the part jumped over is never counted as watched.
    void SeekTo(int second, int mode);
    // Folds the open lesson's watched stretches into its stored progress.
    void KeepProgress(WContent* item);
    // Brings the course page's ticks, bars and tallies up to date, and the open course's
    // summary for the course list (KeepSummary).
    void ShowMarks();
    // Keeps the open course's summary (done / total, lesson to continue) as the page knows it.
    void KeepSummary();
    // Whether the exam at an index of the open course's document is passed, as the page
    // knows it (newer than the stored document once an attempt passed).
    bool Passed(int index) const;
    // Opens the course and starts the lesson started last in it where it was left.
    void Continue(const QByteArray& lid, const QByteArray& cid) override;
    // Server services (WinServer.cpp). All on the GUI thread.
    // Queues a report for the course server (UploadQueue): id < 0 is a new payload of report
    // kind id (-1 watched intervals, -2 an exam result) for the open course, stored and, unless
    // deferOnly, sent now; id >= 0 is the stored record of that row, sent unchanged.
    void Upload(int id, const QByteArray& body, bool deferOnly);
    // Opens the open course's support page in the browser.
    void Support();
    // The exam check (WinExam.cpp): asks the course server whether the exam may start; done
    // gets the reply's network error code, or its HTTP status when there was no network error
    // but the status is not 2xx (a 3xx included: redirections are not followed), 0 for a 2xx
    // answer; and its "x-wait" seconds (ExamRules::ServerWait).
    void ExamCheck(const QByteArray& examId, const std::function<void(int, int)>& done);
    // The watched-intervals report: the lesson's 12-byte id, then each interval's start and
    // end as big-endian 16-bit numbers.
    static QByteArray ViewReport(const QByteArray& mid, const QVector<VView>& views);

    // Course synchronisation (WinCourse.cpp). All on the GUI thread.
    // Opens a course: reads its record, asks the course server for a newer document, shows
    // the course page and fetches the images. Does nothing while a course is open or loading.
    void Course(const QByteArray& lid, const QByteArray& cid, bool) override;
    // Shows the add-course page with the course file at path read (a malformed file is
    // reported there), and brings the window forward; "" only brings it forward. The open
    // course is left first; while an exam runs the exam's notice is shown instead. Logs
    // "add-course page: <name>" to the category "orva.coursefile" (info, off by default).
    void OpenCourseFile(const QString& path);
    // Ends a load; a code other than 0 is shown by the error panel and closes the course.
    void CourseLoad(int code, int detail, const QString& text);
    // Makes sure the image is in the course's "data" folder, then calls done (always, also
    // when the name is refused or the request fails).
    void Image(const QString& name, const std::function<void()>& done);
    // Fetches every image of a list of names (a course document's images).
    void Images(const QStringList& names);
    // Starts the background fetch of the open course's caption files.
    void FetchCaptions();
    // A course image fetch has ended: an open text lesson shows the pictures it now finds.
    void PictureArrived();
    // The course page is about to be built anew: closes the open item and drops every
    // pointer into the old rows.
    void ForgetRows();

    // What the library pages ask of the window.
    void Queued(int id, const QByteArray& mid, int low, qint64 size, const QString& name) override;
    void Idle() override;
    void ShowSide() override;   // shows the sidebar with its toggle icons, as after SideTog
    bool CourseOpen() const override { return courseOpen; }
    // Leaving the course also drops what its load still had to do: a continue request, and
    // the answers (load, cover) that are still on their way.
    // (WinCourse.cpp); the general speed comes back on the speed control.
    void CloseCourse() override;
    QByteArray OpenLid() const override { return lid; }
    QByteArray OpenCid() const override { return cid; }

    // The open course.
    bool courseOpen = false;   // set while a course loads or its page is shown
    QByteArray lid, cid;       // 12 bytes each, set when a load starts
    QByteArray tag;            // the course's client tag, sent with its requests
    // The course's own course server and publisher (empty: the built-in ones), set with tag.
    QString courseServer, coursePublisher;
    // The request URL template of the open course's server requests.
    QString CourseApi() const;
    QDir folder;               // the course's storage folder, set when the answer is handled
    qint64 docSync = 0;        // stamp of the open course's stored document (0: never refreshed)

    bool pinned = false;     // kept on top of other windows
    bool dragging = false;   // the player view is being dragged to move the window
    bool playing = false;    // a media lesson is playing, not paused
    int lastPos = 0;         // the last second the decoder reported for the open lesson
    bool posReported = false;   // the open lesson reported a position: only then is it stored
    // While a lesson plays its position is stored whenever it has moved this many seconds
    // from the one stored last, so a crash loses little.
    int positionEvery = 10;
    int storedPos = -1;         // the position stored last for the open lesson
    // Speed and volume are stored a moment after they last changed (not at every step of a
    // slider's drag), and when the window closes.
    QTimer* controlsSave = nullptr;
    // Shows the update check's notice (UpdateCheck::Newer or Required) in the error panel,
    // after stopping a lesson that plays under it; an unsupported build also loses its sidebar.
    void UpdateNotice(int verdict);
    // Number of the playback this window started last and has not stopped; the decoder's
    // reports of any other playback are late and are dropped.
    int playback = 0;
    bool focusPaused = false;   // leaving the window paused the open lesson (until it stops)
    int viewStart = 0;       // where the running watched stretch began, seconds
    // A seek was accepted and its first report has not come: reports from before it still
    // on their way are not watching.
    bool seeking = false;
    // Rows of the course page: they die with the page, so ForgetRows clears these (and the
    // control bar's chapters) before the page is built anew.
    WContent* current = nullptr;   // the item Start opened; null after Stop
    WMedia* lastMedia = nullptr;   // the media lesson started last; stays after Stop
    WContent* examItem = nullptr;  // the current item's gating exam, or the exam being taken
    QVector<VView> views;          // stretches of the open lesson watched without a jump
    Progress::Spans spans;         // the same stretches in seconds, short ones too, for progress
    Progress::Lessons progress;    // the open course's progress by lesson id
    int chainTo = -1;              // index in the open course's document the countdown leads to
    bool chained = false;          // the playback starting was started by the countdown
    // The course load running or shown: its number, raised by every load and by leaving the
    // course, so an answer (refresh, cover) for a load that is no longer current does nothing.
    int courseLoad = 0;
    // The current load starts the course's last lesson, from its position, once its cover is
    // up; dropped when the learner starts anything first or leaves the course.
    bool continuing = false;
    bool resuming = false;         // the start being made is that continue: its position is used
    // Holds the display awake while a video plays; tests put a recording guard in.
    std::unique_ptr<SleepGuard> guard;
    int narrow = -1;         // 1 below 651 pixels of width, 0 from there, -1 before the first layout
    QPoint anchor;           // pointer's screen position at the last drag step

    QNetworkAccessManager* net = nullptr;   // course-server requests and update checks share it
    UploadQueue* uploads = nullptr;         // reports waiting for the course server
    MExam* exam = nullptr;                  // the exam screen, laid over the player area
    // Lives on its own thread; owned here. Made last, so it also tells that the window is
    // complete: events that arrive while it is being built are left to the toolkit.
    Decoder* decoder = nullptr;

    QSizeGrip* grip = nullptr;
    QGridLayout* grid = nullptr;
    WMain* main = nullptr;
    WHead* head = nullptr;
    WSide* side = nullptr;
    SDownloads* downloads = nullptr;   // the download list, a page of the sidebar
    // The open course's caption files, fetched in the background once it opens (WinCourse.cpp).
    CaptionFetch* captions = nullptr;
    QTimer* captionsArrived = nullptr;   // gathers the files that come in a row for the page
    // A spoken-word hit's lesson and the second it plays from once it has started; null and
    // -1 while none waits.
    WContent* cueItem = nullptr;
    int cueSecond = -1;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // Whether the exam item is being taken. ExamActive asks it before any item opens and
    // before the window closes.
    virtual bool examRunning();

private:
    // Construction pieces (Win.cpp).
    QWidget* Logo();
    void Connect();
    void Target(const QSize& viewSize);   // the decoder's picture size for a view this big
    // Server services and the exam screen, set up once the window has its network manager
    // (WinServer.cpp, WinExam.cpp): stored uploads go out, the update check is asked.
    void Services();
    void ExamScreen();
    void CheckUpdate();
    // Window buttons (Win.cpp).
    void Pin();
    void Minimize();
    // Events (WinEvents.cpp).
    bool Key(const QKeyEvent* e);
    // Keys beyond the basic table, asked first (WinKeys.cpp): Ctrl+Q, M, N, F, Ctrl+Left and
    // Ctrl+Right, Home and End on the player, F1 and "?", F6, Escape on a sidebar page.
    bool MoreKeys(const QKeyEvent* e);
    // N: the item after the open one (or the last media lesson) starts now.
    void PlayNext();
    // F6 and Shift+F6: the focus moves between the sidebar and the player view.
    void FocusPane(bool forward);
    bool ViewEvent(QEvent* e);
    void Focus(bool active);
    void Resized();
    void Close();
    // Playback (WinPlayback.cpp).
    bool MediaOpen() const;
    void PlayIcon();
    // The display-sleep rule after every change of `playing`: keeps the display awake while a
    // video plays.
    void SleepRule();

    int clock = 0;              // the one-second timer
    void StorePosition(const QByteArray& mid, int position);
    int updateWaiting = 0;      // an update notice that came during an exam attempt, shown at its end
    bool closeWaiting = false;  // a close request came while the window was being built
};
