/*
 * Turns a course's media items into caption jobs and keeps the waiting list and the running set
 * that the fetcher draws from. Jobs makes one job per listed language of a media item, named by
 * its file; Replace and Append fill the waiting list, and the running set keeps a file already in
 * flight from being queued again. Prefer reorders the list, Take moves its head into the running
 * set after dropping any job the caller's skip test rejects, and Done removes a file from the
 * running set. Due is the once-a-day recheck rule on its own.
 */
#include "library/CaptionQueue.h"

#include "core/WebVtt.h"

#include <QJsonArray>
#include <QJsonObject>

QVector<CaptionJob> CaptionQueue::Jobs(const CourseItem& item)
{
    QVector<CaptionJob> jobs;
    if (item.kind != CourseItem::Media)
        return jobs;
    const QString id = QString::fromLatin1(item.mid.toHex());
    for (const QString& lang : item.subs) {
        // An empty name from WebVtt::FileName means that language brings no job.
        const QString file = WebVtt::FileName(id, lang);
        if (!file.isEmpty())
            jobs.append({item.mid, file, item.media.cdn[0]});
    }
    return jobs;
}

QVector<CaptionJob> CaptionQueue::Jobs(const CourseDocument& doc)
{
    QVector<CaptionJob> jobs;
    for (const CourseItem& item : doc.items)
        jobs += Jobs(item);
    return jobs;
}

QVector<CaptionJob> CaptionQueue::Jobs(const QByteArray& content, const QByteArray& mid)
{
    // Only the lesson's own entry is read as a document, not the whole course.
    for (const QJsonValue& v : CourseDocument::ParseArray(content)) {
        const QJsonObject entry = v.toObject();
        if (CourseDocument::IdBytes(CourseDocument::Text(entry.value(QLatin1String("_id")))) != mid)
            continue;
        // Reading the one entry through Read applies its rules too, so an entry with stat 0 or no
        // cdn gives no media item and so no jobs.
        const CourseDocument one = CourseDocument::Read(QJsonObject(), QJsonArray{entry}, QJsonObject());
        for (const CourseItem& item : one.items)
            if (item.kind == CourseItem::Media)
                return Jobs(item);
    }
    return {};
}

bool CaptionQueue::Due(qint64 checkedMs, qint64 nowMs)
{
    // Worked through: checked 0 is due; checked after now is due; now minus checked of 86,400,000
    // is due, 86,399,999 is not.
    return checkedMs <= 0 || checkedMs > nowMs || nowMs - checkedMs >= kRecheckMs;
}

void CaptionQueue::Replace(const QVector<CaptionJob>& jobs)
{
    waiting.clear();
    Append(jobs);
}

void CaptionQueue::Append(const QVector<CaptionJob>& jobs)
{
    // Running files seed the seen set so a file in flight is not queued again; within `jobs` only
    // the first of a repeated file is kept.
    QSet<QString> seen = running;
    for (const CaptionJob& j : qAsConst(waiting))
        seen.insert(j.file);
    for (const CaptionJob& j : jobs)
        if (!seen.contains(j.file)) {
            seen.insert(j.file);
            waiting.append(j);
        }
}

void CaptionQueue::Prefer(const QByteArray& mid)
{
    QList<CaptionJob> first, rest;
    for (const CaptionJob& j : qAsConst(waiting))
        (j.mid == mid ? first : rest).append(j);
    waiting = first + rest;
}

CaptionQueue::Took CaptionQueue::Take(CaptionJob* job, const std::function<bool(const CaptionJob&)>& skip)
{
    // With `parallel` jobs running this returns Nothing even while jobs wait.
    if (running.size() >= parallel)
        return Took::Nothing;
    for (int looked = 0; !waiting.isEmpty(); ++looked) {
        // Skipped jobs are already gone from the list: with 300 skippable jobs the first call
        // drops 256 and returns Later, the next drops 44 and returns Nothing.
        if (looked >= kSkipBudget)
            return Took::Later;
        CaptionJob next = waiting.takeFirst();
        if (skip && skip(next))
            continue;
        running.insert(next.file);
        *job = next;
        return Took::Job;
    }
    return Took::Nothing;
}

void CaptionQueue::Done(const QString& file)
{
    running.remove(file);
}
