// The download list: the sidebar page of lessons queued for download ahead of time, fetched
// one at a time, in list order, only inside a daily window of hours. The queue is the
// `downloads` table, so it survives restarts; each queued file has a row (WDownload) that
// shows its progress and its last error. Playing a lesson pauses the queue; the window's hours
// come from the settings through Set.
//
// Threads: everything here runs on the GUI thread except Update, which the transfer
// (SDownloader, on its own thread) calls; Update captures the item being fetched and posts
// the report to the GUI thread. The two share only the transfer's atomic flags `busy` and
// `run`, and `current` (atomic, written here, read by Update).
//
// Outcome codes shown on a row: see SDownloader.h; their tool tips are Transfer::Tooltip.
// A queued item whose course is no longer in the library, or whose course folder is gone,
// fails with code 2 (open failure, detail the file error number) and the rest goes on.
#pragma once
#include "library/WPane.h"

#include <QDateTime>
#include <QIcon>
#include <QSqlQuery>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>
#include <functional>

class BButton;
class CaptionFetch;
class QLabel;
class QVBoxLayout;
class SDownloader;
class WDownload;

class SDownloads : public WPane {
    Q_DECLARE_TR_FUNCTIONS(SDownloads)

public:
    // Builds the page, lists every queued row in table order and starts the transfer's
    // thread. Nothing is fetched until Set opens a window.
    explicit SDownloads(QWidget* parent = nullptr);
    ~SDownloads() override;

    // The window's hours: from 0..23 and till from + 1 .. 24 (24 = midnight), or from = -1
    // for off (till is then ignored). Off stops a running transfer without waiting and shows
    // the "off" notice; otherwise the schedule is recomputed at once. Hours outside those
    // ranges (a damaged store) are read as off (from) or pulled into from + 1 .. 24 (till).
    void Set(int from, int till);
    // Recomputes whether the window is open, re-arms the timer one second after the next
    // boundary (or in a minute, when that is sooner: the window is re-checked against the
    // wall clock at least once a minute) and applies the pause state.
    void Schedule();
    // The learner's pause (true) or resume (false) of the queue. Pausing stops a running
    // transfer; when mid is the file being fetched it returns only once the transfer has
    // closed that file. Resuming inside an open window goes on with the next item, and also
    // ends playback's hold: the learner asked for the queue to run while a lesson plays (the
    // playing lesson's files still stay out of it).
    void Pause(bool paused, const QByteArray& mid);
    // Playback's hold, apart from the learner's pause: a lesson (course lid/cid, lesson mid)
    // starts playing. The queue stops; when the transfer is fetching a file of that lesson
    // (either variant) this returns only once it has closed it. An empty mid: nothing plays
    // any more; the hold ends and the queue goes on unless the learner paused it.
    void Hold(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid);
    // Starts the next eligible item: the first one from the top that has not failed. Does
    // nothing while paused, outside the window, during a transfer or with an empty list.
    void Next();
    // Forgets an item: its row is deleted from the table and hidden. A running transfer of
    // it is stopped, and its final report moves the queue on.
    void Delete(WDownload* item);
    // Clears every item's error and starts the queue again.
    void Reset();
    // Files of a course are about to be deleted: a transfer of one of them (of the lesson mid,
    // either variant, or of any lesson of the course when mid is empty) is stopped, and this
    // returns only once it has closed the file. The queue is not paused: the stopped
    // transfer's report goes on with it, so an item still in the list is fetched again from
    // an empty file (or fails as its folder is gone).
    void Release(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid);
    // The transfer's report; called on the transfer's thread, it takes effect on the GUI
    // thread for the item being fetched at the moment of the call.
    void Update(double progress, int code, int detail);
    // A row just inserted into the table (the course page's "Add to Download List"): appends
    // its item and goes on with the queue.
    WDownload* Append(int id, const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
                      int low, qint64 size, const QString& name);

    // The items in list order (deleted ones are no longer in it).
    QList<WDownload*> Items() const;

    // The local date and time the window is computed from; tests put in their own clock.
    static std::function<QDateTime()> now;

    int from = 0, till = 0;
    bool active = false;   // the window is open now
    bool paused = false;   // paused by the learner (the button)
    bool held = false;     // held by playback while a lesson plays
    QByteArray playingLid, playingCid, playingMid;   // the lesson playing; empty mid: none
    std::atomic<WDownload*> current{nullptr};   // the item Next examined last

    QTimer timer;                 // single shot; fires Schedule
    BButton* reset;               // "Reset Errors", shown after the first error
    BButton* pause;               // toggles the pause; hidden while the window is off
    BButton* help;
    QLabel* off;                  // "Downloads Off." notice
    QLabel* empty;                // "Downloads Empty." notice
    QVBoxLayout* items;           // the item column
    SDownloader* downloader;
    // A lesson's caption files, fetched into its course folder when its transfer starts
    // (on the GUI thread, beside the transfer).
    CaptionFetch* captions;
    // The pause button's icons: paused with the window closed or open, running with it
    // closed or open.
    QIcon play, playOn, pauseIcon, pauseOn;

private:
    // The report on the GUI thread; ended: the transfer's final report.
    void Apply(WDownload* item, double progress, int code, int detail, bool ended);
    void PauseIcon();
    // Whether the item is a file of the lesson playing (one the decoder may be writing).
    bool Playing(const WDownload* item) const;
    // Stops the running transfer; waits until it has closed its file when that is a file of
    // the lesson mid of course lid/cid (any file when lid is empty and mid matches).
    void StopFor(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid);
    // Runs the queue, or stops it (StopFor) while it is paused, held or outside the window.
    void Go(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid);

    QSqlQuery query;
    int starts = 0, ends = 0;   // transfers started by Next, and final reports applied
    // The last progress report carried over (thread of the Update calls only).
    WDownload* reported = nullptr;
    int reportedPercent = -1;
};
