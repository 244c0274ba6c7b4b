// LinkRate: how fast the content servers of a course deliver, measured while the playing
// lesson's missing part is fetched.
//
// Each block that arrives is recorded with its arrival time; the estimate is the bytes that
// arrived in the last kWindowMs divided by that span (or by the time since the fetch began,
// when that is shorter). A fetch that has run for less than kSettleMs gives the estimate it
// had when the previous fetch of the same servers ended, so the next lesson starts with a
// figure; before any measurement it gives one as soon as kFirstMs have passed with bytes.
// A server that stops sending drives the estimate to 0 within one window.
//
// Probe: the running fetch's own throughput from its first block on, for a choice that cannot
// wait a second: the bytes after the first block over the time from the first block to the
// last (to now, when the server has been silent for longer than it took so far). The wait
// for the first block is the server's answer time, not the link's speed, so it is left out.
// Only within the fetch's first window: after that the window no longer holds that wait.
//
// One LinkRate per course's content servers (For(contentPath)), kept for the process's life.
//
// Threads: Begin, Add and End run on the fetch thread; BytesPerSec on any thread (the
// decoder thread asks while it waits). One mutex guards the samples. Units: milliseconds of
// the monotonic clock Now(), bytes, bytes per second.
#pragma once

#include <QMutex>
#include <QString>

#include <deque>
#include <utility>

class LinkRate {
public:
    static constexpr qint64 kWindowMs = 4000;   // the sliding window
    static constexpr qint64 kSettleMs = 1000;   // a fetch's own figure counts from here on
    static constexpr qint64 kFirstMs = 250;     // the very first figure, with nothing carried
    static constexpr qint64 kProbeMs = 200;     // the probe's least span of blocks

    void Begin(qint64 nowMs);                   // a fetch starts
    void Add(qint64 nowMs, qint64 bytes);       // a block arrived
    void End(qint64 nowMs);                     // the fetch ended; its last figure is carried
    double BytesPerSec(qint64 nowMs) const;     // < 0: nothing known yet
    // Whether the figure is more than a first impression: carried from an earlier fetch, or
    // the running fetch has lasted kSettleMs.
    bool Settled(qint64 nowMs) const;
    // The running fetch's throughput once its blocks span kProbeMs; < 0 before, after the
    // fetch's first kWindowMs, or between fetches.
    double Probe(qint64 nowMs) const;

    // Milliseconds of a monotonic clock shared by every user.
    static qint64 Now();
    // The estimate of one course's content servers, made when first asked for.
    static LinkRate& For(const QString& contentPath);

private:
    double Measure(qint64 nowMs, bool& settled) const;   // under lock

    mutable QMutex lock;
    std::deque<std::pair<qint64, qint64>> samples;   // (arrival ms, bytes) within the window
    qint64 begun = -1;                                // the running fetch's start; -1 none
    qint64 firstAt = -1, lastAt = -1;                 // the running fetch's first and last block
    qint64 afterFirst = 0;                            //   and the bytes that came after the first
    double carried = -1;                              // the last settled figure
};
