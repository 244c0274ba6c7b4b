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
// as detail); otherwise the HTTP status (above 400) that ended the transfer.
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
    void Start(const QString& urlTemplate, const QString& path, qint64 size);
    // Caller's thread: the transfer is no longer wanted. Clears `run` and queues the abort of
    // the current request; with wait, returns only when the transfer has closed its file,
    // polling `busy` every 10 ms.
    void Stop(bool wait);

    std::atomic<bool> busy{false};   // a transfer is in progress (set by the list, cleared here)
    std::atomic<bool> run{false};    // the transfer is still wanted (set by the list, cleared by Stop)

    // The pause before a retry after a failure: by default up to 150 sleeps of 100 ms, ending
    // early once `run` is cleared. Tests put in a shorter one. Runs on the download thread.
    std::function<void(const std::atomic<bool>& run)> retryWait;
    // Free bytes on the volume of the path, or -1 when the volume's information is not valid
    // (which does not block the transfer). Tests put in their own figure.
    std::function<qint64(const QString& path)> freeSpace;

    // The thread the transfer runs on.
    QThread* Thread() const { return thread; }

private:
    void Begin(const QString& urlTemplate, const QString& path, qint64 size);   // download thread
    void Download(int f, int n, int r);
    void OnReadyRead();
    void OnFinished();
    void End();
    void Abort();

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
    bool full = false;         // the file reached `total`: what else arrives is not written
};
