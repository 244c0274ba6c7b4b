/*
 * Runs one fetch as a chain of single GET requests. Start resets the per-fetch state and opens the
 * link estimate, and Download sends one request to the next host. OnReadyRead appends each block
 * at bytesHeld under fileLock, and OnFinished hands the answer to FetchRetry and acts on its
 * decision, usually by calling Download again. Each handler is bound to the reply it was connected
 * for and does nothing once `reply` names another reply or none.
 */
#include "media/Downloader.h"

#include "core/Globals.h"
#include "media/Decoder.h"
#include "media/LinkRate.h"
#include "media/RangeAnswer.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {
constexpr unsigned long kRetrySliceMs = 100;   // retry pauses look at the stop flag this often
}

QList<int> ServerOrder(int mask, QRandomGenerator& rng)
{
    // Only bits 0-9 are read, so a mask with none of them set gives an empty list, which Download
    // turns into kind 580.
    if (mask < 1)
        mask = 1;
    QList<int> list;
    for (int n = 0; n <= 9; n++)
        if (mask & (1 << n))
            list.append(n);
    for (int m = list.size() - 1; m >= 1; m--) {
        const quint64 r = rng.generate();
        // Fisher-Yates shuffle: r is a 32-bit draw, so (m + 1) * r >> 32 lies in 0..m; with m = 3
        // and r = 2^31, j = 2.
        const int j = int((quint64(m) + 1) * r >> 32);
        std::swap(list[m], list[j]);
    }
    return list;
}

QString RequestUrl(int host, const QString& requestPath, qint64 bytes, int attempt)
{
    return QStringLiteral("http://dl%1").arg(host) + requestPath +
           QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4").arg(bytes).arg(attempt).arg(3).arg(App::Build);
}

Downloader::Downloader(Decoder* decoder, QFile* file)
    : decoder(decoder), file(file)
{
}

Downloader::~Downloader() = default;

QString Downloader::StatusText() const
{
    QMutexLocker lock(&statusLock);
    return statusText;
}

void Downloader::SetStatusText(const QString& text)
{
    QMutexLocker lock(&statusLock);
    statusText = text;
}

void Downloader::Start()
{
    // Forgetting any earlier reply makes its late signals fail the r == reply test, and a fresh
    // FetchRetry drops the previous fetch's restart and transient counts; attempt stays as the
    // playback set it.
    reply = nullptr;
    notFound = 0;
    retry = FetchRetry();
    link = &LinkRate::For(contentPath);
    link->Begin(LinkRate::Now());
    Download();
}

void Downloader::EndLink()
{
    if (link)
        link->End(LinkRate::Now());
    link = nullptr;
}

void Downloader::Download()
{
    if (stopRequested) {
        active = false;
        return;
    }
    // An empty list would make old % n divide by zero, so the fetch ends with kind 580 instead.
    if (servers.isEmpty())
        error = 580;
    active = error == 0;
    if (error != 0)
        return;

    const int n = servers.size();
    const int old = attempt;
    // k and n are fixed here and passed to OnFinished, so a Drop removes the server that answered
    // this request. With servers [4, 1] and old = 3: k = 1, host = 2 * 1 + 1 = 3, and the time-out
    // is 1000 ms.
    const int k = old % n;
    const int host = HostNumber(servers, old);
    const QString url = RequestUrl(host, requestPath, bytesHeld, old);
    attempt = old + 1;
    judged = refused = false;
    askedFrom = bytesHeld;
    gained = 0;

    if (!network)
        network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(TransferTimeout(old, n));
    reply = network->get(request);
    const QString hostPart = QStringLiteral("http://dl%1").arg(host);
    QNetworkReply* r = reply;
    // Each lambda compares its captured reply with the current one, so signals from a reply that
    // is no longer current are ignored.
    connect(r, &QNetworkReply::readyRead, this, [this, r] {
        if (r == reply)
            OnReadyRead();
    });
    connect(r, &QNetworkReply::finished, this, [this, r, hostPart, k, n] {
        if (r == reply)
            OnFinished(hostPart, k, n);
    });
}

void Downloader::Stop()
{
    if (reply)
        reply->abort();   // finishes the reply at once, which ends the fetch
}

void Downloader::Close()
{
    stopRequested = true;
    if (QNetworkReply* r = reply) {
        reply = nullptr;   // its handlers are not wanted any more
        r->abort();
        delete r;
    }
    delete network;
    network = nullptr;
    active = false;
}

void Downloader::OnReadyRead()
{
    QNetworkReply* r = reply;
    if (stopRequested) {
        r->abort();
        return;
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() != QNetworkReply::NoError || status > 299)
        return;
    if (!judged) {
        // The status and headers do not change during the body: the first block decides.
        judged = true;
        if (RangeAnswer::Judge(*r, expectedSize) == RangeAnswer::Verdict::Refused) {
            refused = true;
            r->abort();   // not the file from the offset asked for: a failed request, retried
            return;
        }
    }
    SetStatusText(QString());
    const QByteArray data = r->readAll();
    if (data.isEmpty())
        return;
    bool written;
    {
        QMutexLocker lock(&fileLock);
        // bytesHeld grows only after a whole block is written, so a failed write leaves it at the
        // end of the last good block.
        written = file->seek(bytesHeld) && file->write(data) == data.size();
        if (written)
            bytesHeld += data.size();
    }
    if (written) {
        gained += data.size();
        notFound = 0;
        if (link)
            link->Add(LinkRate::Now(), data.size());
        decoder->DlTimeEmit();
    } else {
        // A file that cannot be written ends the fetch with kind 13; stopRequested makes
        // OnFinished end without asking FetchRetry.
        stopRequested = true;
        error = 13;
        r->abort();
    }
}

void Downloader::OnFinished(const QString& host, int k, int n)
{
    QNetworkReply* r = reply;
    // The drain comes before `reply` is cleared, since OnReadyRead works on `reply`.
    if (!stopRequested && r->bytesAvailable() > 0)
        OnReadyRead();   // bytes that came with the end of the answer
    reply = nullptr;
    // deleteLater, not delete: this runs inside the reply's own finished signal.
    r->deleteLater();
    const QNetworkReply::NetworkError e = r->error();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (stopRequested) {
        EndLink();
        active = false;
        return;
    }
    FetchRetry::Answer answer;
    answer.status = status;
    answer.failed = e != QNetworkReply::NoError || refused;
    answer.gained = gained;
    answer.offset = askedFrom;
    answer.complete = bytesHeld >= expectedSize && expectedSize > 0;
    answer.retryAfterMs = FetchRetry::RetryAfterMs(r->rawHeader("Retry-After"),
                                                   QDateTime::currentMSecsSinceEpoch());
    // attempt was already advanced by Download, so it counts this request too, as Judge expects.
    const FetchRetry::Decision next = retry.Judge(answer, attempt, n);
    switch (next.action) {
    case FetchRetry::Action::Done:
        EndLink();
        active = false;
        return;
    case FetchRetry::Action::Fail:
        // A server that holds less than the course says ends the wait in an error, and what
        // was fetched stays in the file; a status that ends the fetch is its kind.
        error = next.error;
        EndLink();
        active = false;
        return;
    case FetchRetry::Action::Drop:
        // This server will not serve the file; the others may.
        if (k < servers.size())
            servers.removeAt(k);
        Download();
        break;
    case FetchRetry::Action::Restart: {
        // The server rejects the bytes we hold: start the file again from its first byte.
        bool truncated;
        {
            // bytesHeld and the file are emptied together under fileLock, the same lock the byte
            // source's reads take.
            QMutexLocker lock(&fileLock);
            bytesHeld = 0;
            truncated = file->resize(0);
        }
        if (!truncated) {
            error = 13;
            active = false;
        } else {
            Download();
        }
        break;
    }
    case FetchRetry::Action::Again:
        if (status == 404)
            ++notFound;
        if (next.show)
            SetStatusText(tr("Error %1 while downloading from %2").arg(int(e)).arg(host));
        // The pause is slept in 100 ms slices so a stop is noticed within one slice; a pauseMs of
        // 600 gives six sleeps (i = 0..5). The fetch thread handles no other events meanwhile.
        for (int i = 0; i * int(kRetrySliceMs) < next.pauseMs && !stopRequested; i++)
            QThread::msleep(kRetrySliceMs);
        Download();
        break;
    }
    if (error != 0)
        active = false;
}
