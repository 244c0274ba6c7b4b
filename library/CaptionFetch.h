// CaptionFetch: keeps a course's caption files in its folder, fetched in the background.
//
// The order and the skipping are CaptionQueue's; this is the network and the disk. Each job
// is a plain GET of "http://dl<host>" + contentPath + "<id>.<lang>.vtt" (no byte offset),
// tried on the lesson's content servers by the same host numbers, time-outs and pauses as
// the playing lesson's fetch (media/Downloader.h). Unlike a lesson, a caption file is not
// worth waiting for: a job gives up after one pass over every host name of its servers
// (and at once on a status of 501 or more, or when every server sent it elsewhere), and is
// tried again the next time the course opens.
//
// A kept file is asked for again at most once a day, with If-None-Match / If-Modified-Since
// from what the last answer said (or the file's own time when nothing was stored); 304 keeps
// it. A new or changed file is written to a temporary name in the folder and renamed over
// the kept one, so a reader never sees part of a file; a body that is not WebVTT text, or
// larger than kMaxBytes, is not kept. The validators and the time of the last check live in
// the table `captionchecks` (made when missing; losing it only costs one request per file):
//   lid, cid BLOB, file TEXT, PRIMARY KEY (lid, cid, file)
//   etag TEXT, modified TEXT   the last 200 answer's ETag and Last-Modified, as sent
//   checked INTEGER            ms since the epoch of the last answer (200 or 304)
//
// GUI thread only: the requests go through a network access manager of its own, the table
// through the default database connection.
#pragma once
#include "library/CaptionQueue.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class CaptionFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    // Where a course's captions come from and go to.
    struct Course {
        QByteArray lid, cid;     // 12 bytes each
        QString folder;          // the course's storage folder
        QString contentPath;     // content domain + per-course path, ends in "/"
    };

    explicit CaptionFetch(QObject* parent = nullptr);
    ~CaptionFetch() override;

    // A course opened or refreshed: its jobs replace every waiting one, and requests for
    // another course are given up.
    void Open(const Course& course, const QVector<CaptionJob>& jobs);
    // Adds jobs of a course (the one open or another) after the waiting ones.
    void Add(const Course& course, const QVector<CaptionJob>& jobs);
    // The lesson that plays: its captions come next.
    void Prefer(const QByteArray& mid);
    // Gives up every request and forgets every job.
    void Stop();

    // Nothing waits and nothing runs.
    bool Idle() const { return queue.Waiting() == 0 && replies.isEmpty() && retries == 0; }

    // The time (ms since the epoch) checks are stamped with and compared to; tests put in
    // their own clock.
    std::function<qint64()> clock;
    // The pause in ms before a retry, given the tenths of a second the fetch rules ask for.
    // Tests shorten it.
    std::function<int(int tenths)> pause;

    CaptionQueue queue;

signals:
    // A caption file was written (new or changed): its full path.
    void Kept(const QString& path);
    // The last job ended: nothing waits and nothing runs.
    void Finished();

private:
    struct Job {
        CaptionJob job;
        Course course;
        QList<int> servers;   // in the order tried
        int attempt = 0;
    };
    void Pump();                       // starts jobs while the queue gives some
    void Send(const Job& job);         // one request of a job
    void OnFinished(QNetworkReply* reply);
    void End(const Job& job);          // the job ended, kept file or not
    bool Skip(const CaptionJob& job);  // kept and checked lately
    qint64 Checked(const Course& course, const QString& file);
    QString Path(const Course& course, const QString& file) const;
    bool Keep(const Job& job, const QByteArray& body, QNetworkReply* reply);
    void Stamp(const Job& job, const QByteArray* etag, const QByteArray* modified);
    static QString Key(const Course& c) { return QString::fromLatin1(c.lid.toHex() + c.cid.toHex()); }

    QNetworkAccessManager* net = nullptr;
    QHash<QNetworkReply*, Job> replies;
    QHash<QString, Course> courseOf;          // file -> its course, for waiting jobs
    QHash<QString, QHash<QString, qint64>> checkedOf;   // course key -> file -> checked
    bool tableMade = false;
    bool pumpQueued = false;
    int retries = 0;                         // jobs waiting for their retry pause
    quint64 generation = 0;                  // bumped by Stop/Open: late retries are dropped
};
