#include "downloads/SDownloader.h"
#include "downloads/Transfer.h"
#include "media/RangeAnswer.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>

namespace {
constexpr qint64 kReadBuffer = 1 << 20;
}

SDownloader::SDownloader(Report report) : report(std::move(report))
{
    retryWait = [](const std::atomic<bool>& wanted) {
        for (int i = 0; i < 150 && wanted; ++i)
            QThread::msleep(100);
    };
    freeSpace = [](const QString& path) -> qint64 {
        const QStorageInfo volume(path);
        return volume.isValid() ? volume.bytesAvailable() : -1;
    };
    thread = new QThread;
    thread->setObjectName(QStringLiteral("SDownloader"));
    moveToThread(thread);
    thread->start(QThread::InheritPriority);
    QMetaObject::invokeMethod(this, [this] {
        net = new QNetworkAccessManager(this);
        net->setAutoDeleteReplies(true);
        file = new QFile(this);
    }, Qt::QueuedConnection);
}

SDownloader::~SDownloader()
{
    // A transfer still running ends (and reports) before the thread does; the manager, the
    // file and any reply are freed on the thread that made them.
    run = false;
    QMetaObject::invokeMethod(this, [this] {
        Abort();
        delete net;
        net = nullptr;
        delete file;
        file = nullptr;
        moveToThread(nullptr);
    }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

void SDownloader::Start(const QString& urlTemplate, const QString& path, qint64 size, int firstHost)
{
    QMetaObject::invokeMethod(this, [=] { Begin(urlTemplate, path, size, firstHost); }, Qt::QueuedConnection);
}

void SDownloader::Stop(bool wait)
{
    run = false;
    QMetaObject::invokeMethod(this, [this] { Abort(); }, Qt::QueuedConnection);
    if (wait)
        while (busy)
            QThread::msleep(10);
}

void SDownloader::Abort()
{
    if (reply)
        reply->abort();   // finishes the reply, whose handler ends the transfer
}

void SDownloader::Begin(const QString& urlTemplate_, const QString& path_, qint64 size, int firstHost_)
{
    firstHost = firstHost_;
    code = -1;
    full = false;
    idle = 0;
    if (block.isEmpty())
        block.resize(int(kReadBuffer));
    urlTemplate = urlTemplate_;
    path = path_;
    file->setFileName(path);
    // Unbuffered: every block is in the file as soon as it is written, so a transfer cut
    // short (the player killed) keeps all it wrote and the next one continues from there.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        report(0, 2, int(file->error()));
        file->close();
        busy = false;
        return;
    }
    const qint64 length = file->size();
    total = size;
    if (length >= total) {
        file->close();
        report(1.0, 0, 0);
        busy = false;
        return;
    }
    const double progress = total > 0 ? double(length) / double(total) : 0;
    if (!file->seek(length)) {
        report(progress, 2, int(file->error()));
        file->close();
        busy = false;
        return;
    }
    const qint64 available = freeSpace(path);
    if (available >= 0 && available < total - length) {
        file->close();
        report(progress, 1, 0);
        busy = false;
        return;
    }
    report(progress, 0, 0);   // where it resumes
    Download(3, firstHost, 0);
}

void SDownloader::Download(int f_, int n_, int r_)
{
    f = f_;
    n = n_;
    r = r_;
    gained = false;
    ranged = false;
    refused = false;
    // The file was deleted during the pause before this request: what arrives would go into
    // a file nobody sees.
    if (Removed()) {
        End();
        return;
    }
    const QString url = Transfer::Url(urlTemplate, f, n, r, file->pos());
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(transferTimeoutMs);
    reply = net->get(request);
    // The network thread stops reading once this much waits here, so memory stays flat
    // whatever the file's size when the disk is slower than the network.
    reply->setReadBufferSize(kReadBuffer);
    connect(reply, &QNetworkReply::readyRead, this, &SDownloader::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &SDownloader::OnFinished);
}

void SDownloader::OnReadyRead()
{
    QNetworkReply* current = qobject_cast<QNetworkReply*>(sender());
    if (!current)
        return;
    const int status = current->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Bodies of redirections and refusals are never written, nor anything once the transfer
    // is stopped or the file full. They are still read and dropped as they come: left unread,
    // the toolkit keeps a whole error body in memory (the read-buffer limit does not hold
    // for it), and where the limit does hold it stops reading, so the answer would not end
    // before the transfer time-out.
    if (current != reply || !run || full || current->error() != QNetworkReply::NoError || status > 299) {
        current->skip(current->bytesAvailable());
        return;
    }
    // An answer is written only when it fits the file from where the request asked
    // (media/RangeAnswer.h): a 200 from N > 0 with exactly the rest, a 206 from N that states
    // the file's size. Any other is refused: nothing is written and the request counts as a
    // round without progress. The answer's status and headers do not change during the body,
    // so the first block decides.
    if (!ranged) {
        if (RangeAnswer::Judge(*reply, total) == RangeAnswer::Verdict::Refused) {
            refused = true;
            reply->abort();
            return;
        }
        ranged = true;
    }
    // The file may be deleted at any moment (the user deletes the lesson's files): what
    // arrives then would go into a file nobody sees, so the transfer ends at once.
    if (Removed()) {
        reply->abort();
        return;
    }
    // Nothing beyond the expected total is written: a longer body is cut there and the
    // request ends, as the file is complete. What is waiting goes to the file through one
    // block the downloader keeps, not a new array per read.
    qint64 left = std::min<qint64>(reply->bytesAvailable(), total - file->pos());
    if (left <= 0)
        return;
    while (left > 0) {
        const qint64 got = reply->read(block.data(), std::min<qint64>(left, block.size()));
        if (got <= 0)
            break;
        left -= got;
        qint64 written = file->write(block.constData(), got);
        // A write can stop part way without an error (the volume filled up just then); the
        // rest is tried once more, which either goes through or fails with the error it ran
        // into.
        if (written >= 0 && written < got) {
            const qint64 more = file->write(block.constData() + written, got - written);
            if (more > 0)
                written += more;
        }
        if (written > 0) {
            gained = true;
            idle = 0;
        }
        if (written != got) {
            code = 3;
            reply->abort();
            return;
        }
    }
    if (file->pos() >= total) {
        full = true;
        reply->abort();   // ends the transfer: its final report says complete
        return;
    }
    report(double(file->pos()) / double(total), 0, 0);
}

void SDownloader::OnFinished()
{
    QNetworkReply* done = qobject_cast<QNetworkReply*>(sender());
    if (!done || done != reply)
        return;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply = nullptr;   // deleted by the manager once this handler returns
    // A redirection is followed only to the server it names, never to its Location; the
    // toolkit reports an unfollowed redirection without an error, so its status decides.
    const bool failed = error != QNetworkReply::NoError || (status >= 300 && status <= 399);
    // An answer that ends well but brings nothing (the server has no more of the file) is
    // retried like a failure, after the pause, instead of being asked for again at once.
    const bool empty = !failed && !gained && status > 0 && status < 300;
    // A byte range that ended before the file's end: on from there at once.
    if (!failed && gained && status == 206 && run && !full && file->pos() < total && !Removed()) {
        Download(f, n, r);
        return;
    }
    // A failed write (the disk is full) ends the item with its write error; a file deleted
    // under the transfer ends it too (End reports it as not fetched).
    if (code == 3 || Removed()) {
        End();
        return;
    }
    if (status == 416 && run && !full) {
        // Range Not Satisfiable: the server holds nothing from here on.
        code = kNoProgress;
        End();
        return;
    }
    const bool transient = status == 502 || status == 503 || status == 504;
    if ((failed || empty || transient) && run && !full) {
        if (status >= 300 && status <= 399) {
            if (!NoProgress(status)) {
                Download(f, status - 300, 0);
                return;
            }
        } else if (status < 300 || transient) {
            // Transport failures are retried without limit; an answer refused as not fitting
            // the file, an empty one and an overloaded server's are rounds without progress.
            if (!(empty || refused || transient) || !NoProgress(status)) {
                retryWait(run);
                if (run) {
                    Download(f, n, r + 1);
                    return;
                }
            }
        } else if (status == 400) {
            // The answer before was a 400 too, and nothing came in between.
            const bool again = idle > 0 && idleStatus == 400;
            if (!NoProgress(status)) {
                if (again)
                    retryWait(run);
                if (!run) {
                    End();
                    return;
                }
                if (file->resize(0) && file->seek(0)) {
                    Download(0, firstHost, 0);
                    return;
                }
                code = 400;
            }
        } else {
            code = status;
        }
    }
    End();
}

bool SDownloader::NoProgress(int status)
{
    idleStatus = status;
    if (++idle < kNoProgressRounds)
        return false;
    code = kNoProgress;
    return true;
}

bool SDownloader::Removed() const
{
    // Compared by identity, not by name: a file deleted and made again at the same path (by
    // the player's own fetch) is another file than the one this transfer holds open.
    struct stat open {}, named {};
    if (::fstat(file->handle(), &open) != 0)
        return true;
    if (open.st_nlink == 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return true;
    return open.st_dev != named.st_dev || open.st_ino != named.st_ino;
}

void SDownloader::End()
{
    const qint64 position = file->pos();
    double progress = total > 0 ? double(position) / double(total) : 1.0;
    // A file deleted under the transfer is not complete, however much was written into it:
    // the item stays queued and starts again from an empty file.
    if (Removed())
        progress = 0;
    report(progress, code, int(file->error()));
    file->close();
    busy = false;
}
