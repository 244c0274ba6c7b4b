#include "media/LinkRate.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <memory>

void LinkRate::Begin(qint64 nowMs)
{
    QMutexLocker l(&lock);
    samples.clear();
    begun = nowMs;
    firstAt = lastAt = -1;
    afterFirst = 0;
}

void LinkRate::Add(qint64 nowMs, qint64 bytes)
{
    QMutexLocker l(&lock);
    if (begun < 0)
        begun = nowMs;
    samples.emplace_back(nowMs, bytes);
    if (firstAt < 0)
        firstAt = nowMs;
    else
        afterFirst += bytes;
    lastAt = nowMs;
    while (!samples.empty() && samples.front().first <= nowMs - kWindowMs)
        samples.pop_front();
    bool settled = false;
    const double rate = Measure(nowMs, settled);
    if (settled)
        carried = rate;
}

void LinkRate::End(qint64 nowMs)
{
    QMutexLocker l(&lock);
    bool settled = false;
    const double rate = Measure(nowMs, settled);
    if (settled)
        carried = rate;
    samples.clear();
    begun = -1;
    firstAt = lastAt = -1;
    afterFirst = 0;
}

double LinkRate::BytesPerSec(qint64 nowMs) const
{
    QMutexLocker l(&lock);
    bool settled = false;
    const double rate = Measure(nowMs, settled);
    if (settled || carried < 0)
        return rate;
    return carried;
}

bool LinkRate::Settled(qint64 nowMs) const
{
    QMutexLocker l(&lock);
    return carried >= 0 || (begun >= 0 && nowMs - begun >= kSettleMs);
}

double LinkRate::Probe(qint64 nowMs) const
{
    QMutexLocker l(&lock);
    if (begun < 0 || firstAt < 0 || nowMs - begun >= kWindowMs)
        return -1;
    const qint64 blocks = lastAt - firstAt;
    const qint64 span = nowMs - lastAt > blocks ? nowMs - firstAt : blocks;
    if (span < kProbeMs)
        return -1;
    return double(afterFirst) * 1000.0 / double(span);
}

double LinkRate::Measure(qint64 nowMs, bool& settled) const
{
    settled = false;
    if (begun < 0)
        return carried;
    const qint64 from = std::max(begun, nowMs - kWindowMs);
    const qint64 span = nowMs - from;
    qint64 bytes = 0;
    for (const auto& s : samples)
        if (s.first > from)
            bytes += s.second;
    if (span >= kSettleMs) {
        settled = true;
        return double(bytes) * 1000.0 / double(span);
    }
    if (span >= kFirstMs && bytes > 0)
        return double(bytes) * 1000.0 / double(span);
    return -1;
}

qint64 LinkRate::Now()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

LinkRate& LinkRate::For(const QString& contentPath)
{
    static QMutex mapLock;
    static QHash<QString, std::shared_ptr<LinkRate>> rates;
    QMutexLocker l(&mapLock);
    auto& slot = rates[contentPath];
    if (!slot)
        slot = std::make_shared<LinkRate>();
    return *slot;
}
