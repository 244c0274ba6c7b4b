// Downloader: fetches the missing tail of the playing lesson's file from the content servers.
//
// Lives on its own thread (the creator's priority), which also owns its network access
// manager. The manager uses the application's proxy settings; nothing is hard-wired.
// A fetch is a chain of ranged GET requests: each asks for the file from `bytesHeld` on,
// every block that arrives is appended to the local file at once, and a failed request is
// followed by the next one on the next host, with growing time-outs and pauses. Servers are
// reached under two host numbers each ("dl<2s>" and "dl<2s+1>" + contentPath). An answer is
// written only when it fits the file from the offset asked for (media/RangeAnswer.h: a 200
// from N > 0 must carry exactly the rest, a 206 must start at N and state the file's size);
// one that does not is a failed request. What follows each answer is FetchRetry's decision.
//
// Threads:
//  - Start, Download, Stop and the reply handlers run on the fetch thread.
//  - The playback (decoder thread) resets the fields below and queues Start before a
//    fetch, queues Stop at its end and polls `active` until the fetch has stopped.
//  - contentPath is set by the playback (decoder thread) from its start request, before it
//    queues Start; the fetch thread reads it only in Start and after.
// Locks: `fileLock` makes each position-then-write here and each position-then-read of the
// byte source (decoder thread) one step; it is never held while the Player's mutex is.
// The status text has a lock of its own.
//
// Every block that arrives is also recorded in the LinkRate of the course's content servers
// (LinkRate::For(contentPath)), whose estimate the playback's waits go by; `notFound` counts
// the 404 answers since the last block, so a playback can tell a variant the servers do not
// hold from a slow link.
#pragma once

#include "media/FetchRetry.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class Decoder;
class LinkRate;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QRandomGenerator;

// The content servers of a variant's mask (bits 0-9; a mask below 1 means server 0) in the
// order they are tried: uniformly shuffled with draws from rng.
QList<int> ServerOrder(int mask, QRandomGenerator& rng);

// "http://dl<host><requestPath>?bytes=<bytes>&r=<attempt>&f=3&v=<build>".
QString RequestUrl(int host, const QString& requestPath, qint64 bytes, int attempt);

class Downloader : public QObject {
    Q_OBJECT   // no signals: the macro gives tr() its "Downloader" translation context
public:
    Downloader(Decoder* decoder, QFile* file);
    ~Downloader() override;

    void Start();       // fetch thread: begins a fetch with the fields as the playback set them
    void EndLink();     // fetch thread: the fetch is over for the link estimate
    void Download();    // fetch thread: issues one request
    void Stop();        // fetch thread: aborts the current request, if any
    void Close();       // fetch thread: frees the request and the network manager (shutdown)

    QString StatusText() const;
    void SetStatusText(const QString& text);

    std::atomic<bool> active{false};          // a fetch is running
    std::atomic<bool> stopRequested{false};
    std::atomic<int> error{0};                // the EX kind that ended the fetch, 0 while none
    std::atomic<qint64> bytesHeld{0};         // bytes of the file present locally
    std::atomic<qint64> expectedSize{0};      // bytes of the complete file, as the course says
    std::atomic<int> attempt{0};              // requests issued in this playback
    std::atomic<int> notFound{0};             // 404 answers in a row, since the last block
    QList<int> servers;                       // server numbers in the order tried
    QString contentPath;                      // content domain + per-course path, ends in "/"
    QString requestPath;                      // contentPath + file name
    QMutex fileLock;                          // one position-then-transfer on `file` at a time

private:
    void OnReadyRead();
    void OnFinished(const QString& host, int k, int n);

    Decoder* const decoder;
    QFile* const file;                        // the Decoder's file object
    QNetworkAccessManager* network = nullptr; // created on the fetch thread when first needed
    QNetworkReply* reply = nullptr;
    FetchRetry retry;                         // the fetch's answers so far (fetch thread)
    bool judged = false;                      // the open request's answer was checked to fit
    bool refused = false;                     //   and did not
    qint64 askedFrom = 0;                     // the open request's offset
    qint64 gained = 0;                        // bytes the open request wrote
    LinkRate* link = nullptr;                 // the estimate this fetch feeds (fetch thread)
    mutable QMutex statusLock;
    QString statusText;                       // shown beside the loading progress
};
