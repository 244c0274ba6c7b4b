// What the library pages ask of the main window. The window implements it; a page finds it
// as its top-level widget (Shell::Of), so the pages do not depend on the window's own
// library and a test can stand a small window of its own in its place. GUI thread only.
#pragma once
#include "media/LessonMedia.h"   // first: the opaque WMedia* metatype

#include <QByteArray>

class QSqlError;
class QWidget;
class WContent;
class WMedia;

class Shell {
public:
    virtual ~Shell() = default;

    // The shell of the window the widget is in; null when that window is not one.
    static Shell* Of(const QWidget* widget);

    // Opens a lesson row (media, text or exam). The window decides whether it may open.
    virtual void Start(WContent* item) = 0;
    // Opens a media lesson row and plays it from startMs (a spoken-word search hit); the
    // lesson that plays already jumps there. A window that cannot start at a time opens it.
    virtual void StartAt(WContent* item, qint64 startMs) { (void)startMs; Start(item); }
    // Closes the open lesson, storing where it was left (see Win::Stop).
    virtual void Stop(bool keepView, bool quitting) = 0;
    // Deletes both variants of the lesson's file, stopping it first when it plays.
    virtual void Remove(WMedia* item) = 0;
    // Files of the course (of the lesson mid, or all of them when mid is empty) are about to
    // be deleted: a scheduled download writing one of them lets go of it before this returns.
    virtual void ReleaseFiles(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid) = 0;
    // True, after telling the user, while an exam attempt runs.
    virtual bool ExamActive() = 0;
    // Opens a course: refresh from the course server, then the course page.
    virtual void Course(const QByteArray& lid, const QByteArray& cid, bool) = 0;
    // Opens a course and starts the lesson started last in it, from where it was left.
    virtual void Continue(const QByteArray& lid, const QByteArray& cid) { Course(lid, cid, false); }
    // Reports a failed statement; false (showing nothing) when there was no error.
    virtual bool DbError(const QSqlError& error) = 0;

    // A lesson file was just queued for download as row `id` of the download table (for
    // the open course): the download list shows it and goes on with the queue.
    virtual void Queued(int id, const QByteArray& mid, int low, qint64 size, const QString& name) = 0;

    // Hides the player area's panels and shows its idle panel.
    virtual void Idle() = 0;
    // Shows the sidebar and brings the sidebar toggle buttons up to date.
    virtual void ShowSide() = 0;

    // The open course: set while a course loads or its page is shown.
    virtual bool CourseOpen() const = 0;
    virtual void CloseCourse() = 0;   // marks the course as no longer open
    virtual QByteArray OpenLid() const = 0;   // 12 bytes
    virtual QByteArray OpenCid() const = 0;   // 12 bytes
};
