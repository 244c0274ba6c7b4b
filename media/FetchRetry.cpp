/*
 * Maps each answer of a fetch to its next step. The free functions turn the count of requests into
 * a host, a time-out and a pass. Judge tests an answer in a fixed order (complete, 2xx, 416, 3xx,
 * 500, 502-504, other 5xx, anything else), keeping two counts across answers that any byte resets.
 */
#include "media/FetchRetry.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

int HostNumber(const QList<int>& servers, int attempt)
{
    const int n = servers.size();
    // servers must not be empty. With servers [4, 1], attempts 0-3 go to hosts 8, 2, 9, 3.
    return 2 * servers[attempt % n] + (attempt / n) % 2;
}

int TransferTimeout(int attempt, int n)
{
    // With n = 2 and attempt 9: 9 / 4 = 2, so 3000 ms; the 20 s cap is reached from attempt 76.
    return std::min(20000, 1000 * (attempt / (2 * n) + 1));
}

int RetryPass(int attempt, int n)
{
    // With n = 2 and attempt 9 the pass is 2, so RetryTenths(2) = 6 gives a 600 ms pause.
    return std::min(attempt / (2 * std::max(n, 1)), 9);
}

FetchRetry::Decision FetchRetry::Judge(const Answer& a, int attempt, int servers)
{
    if (a.gained > 0) {
        restartedIdle = false;
        transientIdle = 0;
    }
    Decision d;
    const int s = a.status;
    const bool transient = s == 502 || s == 503 || s == 504;
    auto failedRequest = [&] {
        const int pass = RetryPass(attempt, servers);
        d.action = Action::Again;
        d.pauseMs = RetryTenths(pass) * 100;
        d.show = pass >= 5;
        if (transient && a.retryAfterMs > d.pauseMs)
            d.pauseMs = std::min(a.retryAfterMs, kMaxRetryAfterMs);
        return d;
    };
    if (a.complete) {
        d.action = Action::Done;
        return d;
    }
    if (!a.failed && s >= 200 && s <= 299) {
        if (s == 206)   // a range that ended before the file's end: on from there at once
            return a.gained > 0 ? d : failedRequest();
        d.action = Action::Fail;
        d.error = kShort;
        return d;
    }
    if (s == 416) {
        d.action = Action::Fail;
        d.error = kShort;
        return d;
    }
    if (s >= 300 && s <= 399) {
        d.action = Action::Drop;
        return d;
    }
    if (s == 500) {
        if (a.offset == 0 || restartedIdle) {
            restartedIdle = false;
            return failedRequest();
        }
        restartedIdle = true;
        d.action = Action::Restart;
        return d;
    }
    restartedIdle = false;
    if (transient) {
        // With two servers, the fourth 502-504 in a row with no byte between them ends the fetch.
        if (++transientIdle >= 2 * std::max(servers, 1)) {
            d.action = Action::Fail;
            d.error = s;
            return d;
        }
        return failedRequest();
    }
    if (s >= 501) {
        d.action = Action::Fail;
        d.error = s;
        return d;
    }
    return failedRequest();
}

int FetchRetry::RetryAfterMs(const QByteArray& header, qint64 nowUtcMs)
{
    const QByteArray text = header.trimmed();
    if (text.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    qint64 ms = -1;
    if (number) {
        if (seconds < 0)
            return -1;
        // Seconds are capped before the multiply: "120" gives 30000.
        ms = std::min<qint64>(seconds, kMaxRetryAfterMs / 1000) * 1000;
    } else {
        // IMF-fixdate, the form HTTP servers send: "Sun, 06 Nov 1994 08:49:37 GMT".
        QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text),
                                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        if (!when.isValid())
            return -1;
        // The date is parsed as a local time and then marked UTC, since the header's time is GMT;
        // a date already past gives 0.
        when.setTimeSpec(Qt::UTC);
        ms = std::max<qint64>(0, when.toMSecsSinceEpoch() - nowUtcMs);
    }
    return int(std::min<qint64>(ms, kMaxRetryAfterMs));
}
