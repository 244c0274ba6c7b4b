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
// Probe: the running fetch's own throughput, for a choice that cannot wait for the window.
// It counts in consecutive windows of kProbeWindowMs from the fetch's first block on (the
// wait for that block is the server's answer time, not the link's speed, so it is left out)
// and gives the larger rate of the last kProbeWindows windows, or the figure carried from an
// earlier fetch when that is larger; while the last window still carries kClimb times the
// one before it, it gives none yet. On a fresh connection TCP's slow start doubles the
// sending rate every round trip: at 150-300 ms round trips the first few hundred
// milliseconds carry a small part of what the link can, so a shorter look takes a fast link
// for a slow one. Only within the fetch's first kWindowMs: after that the window no longer
// holds that wait.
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
    static constexpr qint64 kProbeWindowMs = 500;   // one window of the probe
    static constexpr int kProbeWindows = 2;         // the probe's windows, all below to be slow
    static constexpr double kClimb = 1.5;           // a window this much above the one before: still climbing

    void Begin(qint64 nowMs);                   // a fetch starts
    void Add(qint64 nowMs, qint64 bytes);       // a block arrived
    void End(qint64 nowMs);                     // the fetch ended; its last figure is carried
    double BytesPerSec(qint64 nowMs) const;     // < 0: nothing known yet
    // Whether the figure is more than a first impression: carried from an earlier fetch, or
    // the running fetch has lasted kSettleMs.
    bool Settled(qint64 nowMs) const;
    // The running fetch's throughput once kProbeWindows windows passed since its first
    // block and the rate stopped climbing; < 0 before, after the fetch's first kWindowMs, or
    // between fetches.
    double Probe(qint64 nowMs) const;
    // Whether a fetch runs and is within its first kWindowMs, where the probe is the figure
    // to go by.
    bool Probing(qint64 nowMs) const;

    // Milliseconds of a monotonic clock shared by every user.
    static qint64 Now();
    // The estimate of one course's content servers, made when first asked for.
    static LinkRate& For(const QString& contentPath);

private:
    double Measure(qint64 nowMs, bool& settled) const;   // under lock

    mutable QMutex lock;
    std::deque<std::pair<qint64, qint64>> samples;   // (arrival ms, bytes) within the window
    qint64 begun = -1;                                // the running fetch's start; -1 none
    qint64 firstAt = -1;                              // the running fetch's first block
    double carried = -1;                              // the last settled figure
    double before = -1;                               // carried when the running fetch began
};
