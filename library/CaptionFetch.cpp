/*
 * Downloads a course's WebVTT caption files from its numbered download hosts into the course
 * folder, one request per job the CaptionQueue hands out. Open and Add fill the queue and map each
 * file to its course. Pump takes jobs, skipping kept files that are not due, and Send asks
 * conditionally, using the validators stored in captionchecks. OnFinished keeps the body, renews
 * the checked time, retries another host after a pause, or gives up; every outcome reaches End,
 * which frees the file and pumps again. Open and Stop raise the generation, so a pausing retry
 * drops its job.
 */
#include "library/CaptionFetch.h"

#include "media/Downloader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

namespace {

// The body is WebVTT text: its first line starts "WEBVTT" (after a byte order mark), then
// ends or goes on after a space or tab.
bool LooksLikeWebVtt(const QByteArray& body)
{
    const QByteArray text = body.startsWith("\xEF\xBB\xBF") ? body.mid(3) : body;
    if (!text.startsWith("WEBVTT"))
        return false;
    // "WEBVTT" alone, or followed by a line break, passes; "WEBVTTX" fails.
    if (text.size() == 6)
        return true;
    const char next = text.at(6);
    return next == ' ' || next == '\t' || next == '\n' || next == '\r';
}

// An HTTP date of a file's modification time, for If-Modified-Since.
QByteArray HttpDate(const QDateTime& time)
{
    // The C locale keeps day and month names in English whatever the user's locale.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

}  // namespace

// pause turns tenths of a second into milliseconds: 15 gives 1500.
CaptionFetch::CaptionFetch(QObject* parent)
    : QObject(parent),
      clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      pause([](int tenths) { return tenths * 100; })
{
}

CaptionFetch::~CaptionFetch()
{
    Stop();
}

QString CaptionFetch::Path(const Course& course, const QString& file) const
{
    // `file` is a checked plain name ("<hex id>.<tag>.vtt"), so the path stays in the folder.
    return QDir(course.folder).filePath(file);
}

qint64 CaptionFetch::Checked(const Course& course, const QString& file)
{
    const QString key = Key(course);
    auto found = checkedOf.find(key);
    // A course's rows are read once and kept until Open forgets it; a file with no row counts as
    // checked at 0. Without the table, or if the query fails, an empty map is kept.
    if (found == checkedOf.end()) {
        // One statement per course for all of its files.
        QHash<QString, qint64> checked;
        if (tableMade) {
            QSqlQuery q;
            q.prepare(QStringLiteral("SELECT file, checked FROM captionchecks WHERE lid=? AND cid=?"));
            q.addBindValue(course.lid);
            q.addBindValue(course.cid);
            if (q.exec())
                while (q.next())
                    checked.insert(q.value(0).toString(), q.value(1).toLongLong());
        }
        found = checkedOf.insert(key, checked);
    }
    return found->value(file, 0);
}

bool CaptionFetch::Skip(const CaptionJob& job)
{
    const auto course = courseOf.constFind(job.file);
    if (course == courseOf.constEnd())
        return true;   // its course was given up meanwhile
    // A file missing from the folder is never skipped; a kept one is fetched only when
    // CaptionQueue::Due says so.
    return QFileInfo::exists(Path(*course, job.file)) && !CaptionQueue::Due(Checked(*course, job.file), clock());
}

void CaptionFetch::Open(const Course& course, const QVector<CaptionJob>& jobs)
{
    // A raised generation makes any retry still pausing drop its job instead of sending it.
    ++generation;
    // Requests for another course are no longer wanted.
    const QString key = Key(course);
    for (auto it = replies.begin(); it != replies.end();) {
        // Replies for the same course keep running. The others leave the map and are disconnected
        // before the abort, so OnFinished never sees them; their files are freed in the queue
        // here.
        if (Key(it->course) != key) {
            QNetworkReply* reply = it.key();
            queue.Done(it->job.file);
            it = replies.erase(it);
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        } else {
            ++it;
        }
    }
    courseOf.clear();
    checkedOf.remove(key);   // read again: another program run may have checked since
    queue.Clear();
    Add(course, jobs);
}

void CaptionFetch::Add(const Course& course, const QVector<CaptionJob>& jobs)
{
    if (!tableMade) {
        QSqlQuery q;
        // tableMade stays false on failure, so creation is tried again on the next Add; store
        // reads and writes are skipped until then.
        tableMade = q.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS captionchecks (lid BLOB, cid BLOB, file TEXT, etag TEXT, "
            "modified TEXT, checked INTEGER, PRIMARY KEY (lid, cid, file))"));
    }
    for (const CaptionJob& job : jobs)
        courseOf.insert(job.file, course);
    queue.Append(jobs);
    Pump();
}

void CaptionFetch::Prefer(const QByteArray& mid)
{
    queue.Prefer(mid);
}

void CaptionFetch::Stop()
{
    ++generation;
    // replies is emptied and each reply disconnected before it aborts, so OnFinished finds none of
    // them.
    const auto running = replies;
    replies.clear();
    for (auto it = running.begin(); it != running.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
        queue.Done(it->job.file);
    }
    queue.Clear();
    courseOf.clear();
}

void CaptionFetch::Pump()
{
    for (;;) {
        CaptionJob next;
        const CaptionQueue::Took took = queue.Take(&next, [this](const CaptionJob& j) { return Skip(j); });
        if (took == CaptionQueue::Took::Later) {
            // Many kept files in a row: the rest is looked at after the events waiting now.
            if (!pumpQueued) {
                // pumpQueued keeps at most one deferred Pump waiting.
                pumpQueued = true;
                QTimer::singleShot(0, this, [this] {
                    pumpQueued = false;
                    Pump();
                });
            }
            return;
        }
        if (took == CaptionQueue::Took::Nothing)
            break;
        Job job;
        job.job = next;
        job.course = courseOf.value(next.file);
        job.servers = ServerOrder(next.servers, *QRandomGenerator::global());
        Send(job);
    }
    if (Idle())
        emit Finished();
}

void CaptionFetch::Send(const Job& job)
{
    if (!net)
        net = new QNetworkAccessManager(this);
    const int n = job.servers.size();
    const int host = HostNumber(job.servers, job.attempt);
    QNetworkRequest request(QUrl(QStringLiteral("http://dl%1").arg(host) + job.course.contentPath + job.job.file));
    request.setTransferTimeout(TransferTimeout(job.attempt, n));
    // Redirects are not followed, so a 3xx reaches OnFinished as a status. AlwaysNetwork keeps the
    // cache from answering, so a 304 comes from the server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const QString path = Path(job.course, job.job.file);
    const QFileInfo kept(path);
    if (kept.exists()) {
        QByteArray etag, modified;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT etag, modified FROM captionchecks WHERE lid=? AND cid=? AND file=?"));
        q.addBindValue(job.course.lid);
        q.addBindValue(job.course.cid);
        q.addBindValue(job.job.file);
        // tableMade is tested before exec, so without the table nothing runs and the file's own
        // time is sent.
        if (tableMade && q.exec() && q.next()) {
            etag = q.value(0).toString().toLatin1();
            modified = q.value(1).toString().toLatin1();
        }
        if (!etag.isEmpty())
            request.setRawHeader("If-None-Match", etag);
        request.setRawHeader("If-Modified-Since", modified.isEmpty() ? HttpDate(kept.lastModified()) : modified);
    }
    QNetworkReply* reply = net->get(request);
    replies.insert(reply, job);
    // A body growing past kMaxBytes is aborted mid-download; Keep checks the whole body's size
    // again.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnFinished(reply); });
}

void CaptionFetch::OnFinished(QNetworkReply* reply)
{
    // The reply is freed on every path below. One missing from replies was already given up by
    // Open or Stop.
    reply->deleteLater();
    const auto found = replies.find(reply);
    if (found == replies.end())
        return;
    Job job = *found;
    replies.erase(found);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transport failure is an error with no HTTP status, such as a refused connection or a
    // time-out.
    const bool transport = reply->error() != QNetworkReply::NoError && status == 0;
    // k is the index of the host just asked, read before the attempt count moves on.
    const int k = job.attempt % job.servers.size();
    const int n = job.servers.size();
    ++job.attempt;

    if (!transport && status == 304) {
        // A 304 means the kept file is current: only its checked time is renewed.
        Stamp(job, nullptr, nullptr);
        End(job);
        return;
    }
    if (!transport && status >= 200 && status <= 299 && reply->error() == QNetworkReply::NoError) {
        const QByteArray body = reply->readAll();
        if (Keep(job, body, reply))
            emit Kept(Path(job.course, job.job.file));
        End(job);
        return;
    }
    if (!transport && status >= 300 && status <= 399) {
        // Sent elsewhere: that server does not hold it, as for a lesson.
        if (k < job.servers.size())
            job.servers.removeAt(k);
        if (job.servers.isEmpty()) {
            End(job);
            return;
        }
        Send(job);
        return;
    }
    if (!transport && status >= 501) {
        End(job);
        return;
    }
    // A transport failure, a time-out, a 4xx or a 500: the next host after the pause, until
    // every host name was asked once.
    if (job.attempt >= 2 * n) {
        End(job);
        return;
    }
    ++retries;
    const quint64 current = generation;
    QTimer::singleShot(pause(RetryTenths(RetryPass(job.attempt, n))), this, [this, job, current] {
        --retries;
        // Open or Stop ran during the pause: the file is freed in the queue and the queue pumped
        // instead.
        if (current != generation) {
            queue.Done(job.job.file);
            Pump();
            return;
        }
        Send(job);
    });
}

bool CaptionFetch::Keep(const Job& job, const QByteArray& body, QNetworkReply* reply)
{
    if (body.size() > kMaxBytes || !LooksLikeWebVtt(body))
        return false;
    // QSaveFile replaces the kept file only on commit, so a failed write leaves the old one whole.
    QSaveFile out(Path(job.course, job.job.file));
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
        return false;
    // A missing header is stored as an empty string. Send then sends no If-None-Match and falls
    // back to the file's own time.
    const QByteArray etag = reply->rawHeader("ETag");
    const QByteArray modified = reply->rawHeader("Last-Modified");
    Stamp(job, &etag, &modified);
    return true;
}

void CaptionFetch::Stamp(const Job& job, const QByteArray* etag, const QByteArray* modified)
{
    const qint64 now = clock();
    if (tableMade) {
        QSqlQuery q;
        // With validators the whole row is replaced. Without them, a row with empty validators is
        // made only if none exists, then its checked time is set, so an earlier ETag and
        // Last-Modified survive a 304.
        if (etag) {
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO captionchecks (lid, cid, file, etag, modified, checked) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"));
            q.addBindValue(job.course.lid);
            q.addBindValue(job.course.cid);
            q.addBindValue(job.job.file);
            q.addBindValue(QString::fromLatin1(*etag));
            q.addBindValue(QString::fromLatin1(*modified));
            q.addBindValue(now);
        } else {
            q.prepare(QStringLiteral("INSERT OR IGNORE INTO captionchecks (lid, cid, file, etag, modified, checked) "
                                     "VALUES (?, ?, ?, '', '', ?)"));
            q.addBindValue(job.course.lid);
            q.addBindValue(job.course.cid);
            q.addBindValue(job.job.file);
            q.addBindValue(now);
            if (q.exec()) {
                q.prepare(QStringLiteral("UPDATE captionchecks SET checked=? WHERE lid=? AND cid=? AND file=?"));
                q.addBindValue(now);
                q.addBindValue(job.course.lid);
                q.addBindValue(job.course.cid);
                q.addBindValue(job.job.file);
            }
        }
        q.exec();
    }
    // The cached time is updated only for a course already read; otherwise Checked later reads the
    // new row from the store.
    const auto known = checkedOf.find(Key(job.course));
    if (known != checkedOf.end())
        known->insert(job.job.file, now);
}

void CaptionFetch::End(const Job& job)
{
    // Every job ends here: its file is marked done in the queue, then Pump starts whatever comes
    // next.
    queue.Done(job.job.file);
    Pump();
}
