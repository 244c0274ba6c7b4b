// SDownloader: the download list's transfer. It fetches one queued media file at a time into
// the course folder, continuing from the file's current length, moving to the content server
// a 3xx status names, restarting the file on a 400 and retrying transport failures without
// limit, 15 seconds apart, alternating HTTP and HTTPS. A file is complete when its length
// reaches the expected total; it is never renamed or checked beyond its length.
//
// Threads: the object lives on a thread of its own (started with the creator's priority),
// which also owns its network access manager, its file object and every reply. Start is
// queued there; Stop runs on the caller's (GUI) thread and queues the abort. The reports go
// through `report`, called on the download thread (the list posts them on to its own).
// `busy` and `run` are the only state shared with other threads; both are atomic.
//
// Outcome codes of the final report: -1 ended without error before the file was complete
// (interrupted, stopped, or the server sent only part); 0 complete (progress 1); 1 not enough
// free space; 2 open or positioning failure; 3 short write (both with the file error number
// as detail); 4 the server answers without sending the rest of the file (kNoProgress below);
// otherwise the HTTP status (above 400) that ended the transfer.
//
// Answers that fit. A body is written only when it is the file from the offset asked for
// (media/RangeAnswer.h): a 200 from N > 0 must carry exactly the rest of the file, a 206
// must start at N and state the file's size; a 206 that ends before the file's end is
// continued from its end at once. Any other body is refused unwritten (the request is
// aborted). A 416 (the server holds nothing from N on) ends the transfer with code 4.
//
// Answers that bring no byte: a server that answers but never sends the rest (it holds a
// shorter file than the course document says, it keeps naming a server by 3xx, it keeps
// refusing the request with 400, it is overloaded, or its answers do not fit the file) must
// not be asked again at once, for ever. Such an answer (a 2xx that ends without a byte, a
// refused one, a 3xx, a 400, a 502, 503 or 504) is a round without progress:
// - an empty or refused 2xx and a 502, 503 or 504 are retried like a transport failure:
//   after the pause, from the same place, with the next retry count (so the scheme
//   alternates);
// - a 3xx still moves to the server it names at once (so a chain of them is bounded by the
//   cap below);
// - a 400 still empties the file and starts again from its beginning at once, unless the
//   answer before it was a 400 too, with no byte in between: then the pause comes first;
// - after kNoProgressRounds such rounds in a row the transfer ends with code 4, which keeps
//   the item out of the queue until the user resets the errors.
// Transport failures (no answer, a dropped connection, a time-out) are not counted: they are
// retried without limit, as a night without network would otherwise fail the whole queue.
// Any byte written starts the count again. A failed write (the disk is full) ends the
// transfer with code 3 at once.
//
// The file may be deleted while it is being fetched (the user deletes the lesson's file or
// the course's files). A transfer checks that its open file is still the one at its path
// before each request, at every block it writes and before it reports the file complete; a
// file that is gone ends the transfer with code -1 and progress 0, so the item is never taken
// for complete.
#pragma once
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QThread;

class SDownloader : public QObject {
    Q_OBJECT
public:
    // (progress, code, detail): progress is the file position over the expected total.
    using Report = std::function<void(double progress, int code, int detail)>;

    // Starts the thread; report is called on it.
    explicit SDownloader(Report report);
    // Stops a transfer in progress (it reports as usual), then ends the thread.
    ~SDownloader() override;

    // Queues a transfer: the URL template (open "%1" scheme suffix and "%2" server number),
    // the local file and its expected complete size. The caller sets `busy` and `run`
    // together before calling.
    // firstHost: the server number asked first (and again when the file starts over).
    void Start(const QString& urlTemplate, const QString& path, qint64 size, int firstHost = 0);
    // Caller's thread: the transfer is no longer wanted. Clears `run` and queues the abort of
    // the current request; with wait, returns only when the transfer has closed its file,
    // polling `busy` every 10 ms.
    void Stop(bool wait);

    std::atomic<bool> busy{false};   // a transfer is in progress (set by the list, cleared here)
    std::atomic<bool> run{false};    // the transfer is still wanted (set by the list, cleared by Stop)

    // The pause before a retry after a failure: by default up to 150 sleeps of 100 ms, ending
    // early once `run` is cleared. Tests put in a shorter one. Runs on the download thread.
    std::function<void(const std::atomic<bool>& run)> retryWait;
    // The transfer time-out of each request: a request that receives no byte for this long
    // fails (ms). Tests put in a shorter one; set before Start.
    std::atomic<int> transferTimeoutMs{30000};
    // Free bytes on the volume of the path, or -1 when the volume's information is not valid
    // (which does not block the transfer). Tests put in their own figure.
    std::function<qint64(const QString& path)> freeSpace;

    // The outcome code of a transfer stopped after kNoProgressRounds answers in a row that
    // brought no byte.
    static constexpr int kNoProgress = 4;
    static constexpr int kNoProgressRounds = 5;

    // The thread the transfer runs on.
    QThread* Thread() const { return thread; }

private:
    void Begin(const QString& urlTemplate, const QString& path, qint64 size, int firstHost);   // download thread
    void Download(int f, int n, int r);
    void OnReadyRead();
    void OnFinished();
    void End();
    void Abort();
    // An answer of that status without a byte: counts it; true when the transfer is to end
    // (the cap is reached, code set) rather than go on.
    bool NoProgress(int status);
    // The open file is no longer the one at its path (deleted, or replaced).
    bool Removed() const;

    const Report report;
    QThread* thread;
    // Download thread only:
    QNetworkAccessManager* net = nullptr;
    QFile* file = nullptr;
    QNetworkReply* reply = nullptr;
    QString urlTemplate;
    qint64 total = 0;
    int code = -1;
    int f = 3, n = 0, r = 0;   // the open request's layout version, server and retry count
    int firstHost = 0;         // the content host asked first for this transfer
    bool full = false;         // the file reached `total`: what else arrives is not written
    bool gained = false;       // the open request wrote at least one byte
    bool ranged = false;       // the open request's answer fits the file where it asked
    bool refused = false;      // the open request's answer did not fit, and was aborted
    int idle = 0;              // answers in a row that brought no byte
    int idleStatus = 0;        // the status of the last of them
    QString path;              // the file's path, to tell a deleted file
    QByteArray block;          // what is read from the reply on its way to the file
};
