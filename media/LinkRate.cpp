/*
 * Keeps one throughput figure per course from timestamped blocks. Every public method takes the
 * one mutex and, except Probe and the flag queries, goes through Measure. Add and End store
 * Measure's figure in `carried` once it is settled, and BytesPerSec falls back to it while the
 * running fetch is still young.
 */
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
    firstAt = -1;
    // Snapshot taken because Add overwrites `carried` during this fetch, while Probe wants the
    // figure from before it.
    before = carried;
}

void LinkRate::Add(qint64 nowMs, qint64 bytes)
{
    QMutexLocker l(&lock);
    // An Add without a Begin starts the fetch at this block.
    if (begun < 0)
        begun = nowMs;
    samples.emplace_back(nowMs, bytes);
    if (firstAt < 0)
        firstAt = nowMs;
    // Drops samples at or before the window's start, matching Measure's strict `>`.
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
    firstAt = -1;
}

double LinkRate::BytesPerSec(qint64 nowMs) const
{
    QMutexLocker l(&lock);
    bool settled = false;
    const double rate = Measure(nowMs, settled);
    // This may return -1 when nothing is carried and the fetch is under kFirstMs.
    if (settled || carried < 0)
        return rate;
    return carried;
}

bool LinkRate::Probing(qint64 nowMs) const
{
    QMutexLocker l(&lock);
    return begun >= 0 && nowMs - begun < kWindowMs;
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
    // Example: first block at 1000 ms, now 2100: windows = 2, covering (1000, 1500] and (1500,
    // 2000]. The first block itself falls outside, since each window's start is exclusive.
    const qint64 windows = (nowMs - firstAt) / kProbeWindowMs;
    if (windows < kProbeWindows)
        return -1;
    // The link is taken for slow only when it stayed so over the last windows: the larger of
    // their rates counts, and nothing while the rate still climbs from one window to the
    // next, as it does while a fresh connection opens its congestion window.
    double rate = 0, previous = -1;
    for (qint64 w = windows - kProbeWindows; w < windows; ++w) {
        const qint64 from = firstAt + w * kProbeWindowMs, to = from + kProbeWindowMs;
        qint64 bytes = 0;
        for (const auto& s : samples)
            if (s.first > from && s.first <= to)
                bytes += s.second;
        const double r = double(bytes) * 1000.0 / double(kProbeWindowMs);
        // Example: 100000 then 160000 bytes/s is a 1.6 ratio, still climbing, so no figure. A zero
        // window never counts as climbing.
        if (previous >= 0 && r > 0 && r >= kClimb * previous)
            return -1;
        previous = r;
        rate = std::max(rate, r);
    }
    return std::max(rate, before);
}

double LinkRate::Measure(qint64 nowMs, bool& settled) const
{
    settled = false;
    if (begun < 0)
        return carried;
    // The span starts no earlier than the fetch's Begin.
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
    // Under kSettleMs only a provisional figure, which is never carried.
    if (span >= kFirstMs && bytes > 0)
        return double(bytes) * 1000.0 / double(span);
    return -1;
}

qint64 LinkRate::Now()
{
    // Started on first use; the static's initialisation is thread-safe in C++11.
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
    // The shared_ptr is never removed, so the returned reference outlives rehashing of the map.
    auto& slot = rates[contentPath];
    if (!slot)
        slot = std::make_shared<LinkRate>();
    return *slot;
}
