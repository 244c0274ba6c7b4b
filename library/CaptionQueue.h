// Which caption files of a course to fetch, and in what order: plain rules, no network and no
// disk. The fetcher (library/CaptionFetch.h) feeds it the course's jobs and asks it for the
// next one to start.
//
// Every media lesson of the document brings one job per caption language it lists, in course
// order and, within a lesson, in the publisher's order. The lesson that plays is asked for
// first (Prefer). At most `parallel` jobs run at once. A file already kept is skipped unless
// its last check is a day old or more (or lies in the future: the clock was set back); then
// it is asked for again with a conditional request.
//
// Plain values; one thread (the fetcher's, the GUI thread).
#pragma once
#include "library/CourseDocument.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

struct CaptionJob {
    QByteArray mid;   // the lesson's 12 identifier bytes
    QString file;     // "<id>.<lang>.vtt": a plain file name, checked, never a path
    int servers = 0;  // content-server mask of the lesson's normal file (bits 0-9)

    bool operator==(const CaptionJob& o) const { return file == o.file; }
};

class CaptionQueue {
public:
    static constexpr int kParallel = 4;
    static constexpr qint64 kRecheckMs = 24LL * 3600 * 1000;
    // Jobs looked at (and skipped) per Take before it lets the caller's thread breathe.
    static constexpr int kSkipBudget = 256;

    // The jobs of a document's media lessons in course order, and of one lesson.
    static QVector<CaptionJob> Jobs(const CourseDocument& doc);
    static QVector<CaptionJob> Jobs(const CourseItem& item);
    // The jobs of the one lesson `mid` of a stored content list (JSON text); none when the
    // list does not hold it.
    static QVector<CaptionJob> Jobs(const QByteArray& content, const QByteArray& mid);

    // Whether a kept file last checked at checkedMs (ms since the epoch; <= 0 never) is
    // due for a conditional request at nowMs.
    static bool Due(qint64 checkedMs, qint64 nowMs);

    // The waiting jobs become these (a course opened or refreshed). Running jobs stay
    // counted until Done.
    void Replace(const QVector<CaptionJob>& jobs);
    // Adds jobs after the waiting ones; a file already waiting or running is not added twice.
    void Append(const QVector<CaptionJob>& jobs);
    // Moves the waiting jobs of this lesson to the front, in their order.
    void Prefer(const QByteArray& mid);
    // Forgets every waiting job.
    void Clear() { waiting.clear(); }

    enum class Took { Nothing, Job, Later };
    // The next job to start, marked running: Job. Nothing when none waits or `parallel` run.
    // skip(job) tells a job that needs no request (kept and checked lately); such jobs are
    // dropped, at most kSkipBudget per call: then Later, and the caller asks again soon.
    Took Take(CaptionJob* job, const std::function<bool(const CaptionJob&)>& skip);
    // A running job ended (whatever its outcome).
    void Done(const QString& file);

    int Running() const { return running.size(); }
    int Waiting() const { return waiting.size(); }

    int parallel = kParallel;

private:
    QList<CaptionJob> waiting;
    QSet<QString> running;
};
