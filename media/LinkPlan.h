// LinkPlan: when a playback that fetches while it plays may start or go on, and which variant
// of a lesson plays. Plain rules over plain numbers; the Decoder feeds them what it knows.
//
// Waiting (PlanWait). Playback may start, or resume after it caught up with the fetch, once
//  - the part present covers at least kMinAheadSec of media beyond the position (or the rest
//    of the lesson, when less remains), and
//  - at the link's present speed the rest of the file arrives before playback reaches it,
//    with kMargin to spare: rest / speed * kMargin <= the lesson's time left at the play rate.
// The media bytes are taken as spread evenly over the lesson (its size over its duration);
// the container interleaves sound and pictures by time, so this holds well beyond a second.
// It never waits longer than the fixed read-ahead would: once `bound` bytes are present (the
// position's missing bytes plus "pcache"), or the whole file, it goes whatever the estimate.
// Without an estimate only that bound applies.
//
// Variant (ChooseVariant, SwitchToLow). With the quality setting Normal or Low the choice is
// the user's (Low only when the lesson has a low-complexity file). In Auto:
//  - a lesson without a low-complexity file, or whose normal file is complete, plays normal;
//  - the low-complexity file plays when the machine was measured decoding normal lessons
//    slower than real time, or when the normal file would keep the learner waiting longer
//    than kPromptWaitSec before it can play through while the low file would not wait as
//    long;
//  - once playing, a normal playback that caught up with its fetch changes to the low file at
//    the same position when that wait is shorter than the normal file's (SwitchToLow); a
//    playback changes at most once, and never back;
//  - never to the low file while the link carries kFastLink times the normal file's bit rate
//    (its size over its duration) or more: such a link only looks slow for a moment.
// Before the first picture the running fetch's probe (LinkRate::Probe) may decide, before the
// estimate settles (SwitchNow).
// Units: bytes, seconds, bytes per second; the play rate is a factor (1 = real time).
#pragma once

#include <QtGlobal>

namespace LinkPlan {

constexpr double kMinAheadSec = 2.0;
constexpr double kMargin = 1.2;
constexpr double kPromptWaitSec = 2.0;
constexpr double kFastLink = 1.5;

struct WaitState {
    qint64 held = 0;          // bytes present from the file's start
    qint64 total = 0;         // bytes of the complete file
    qint64 bound = 0;         // held bytes at which the fixed read-ahead lets go
    double position = 0;      // second playback goes on from
    double available = 0;     // seconds present from the start
    double duration = 0;      // seconds of the lesson; <= 0 unknown
    double speed = 1;         // play rate
    double bytesPerSec = -1;  // link estimate; < 0 unknown
};

struct Wait {
    bool go = false;
    double seconds = -1;      // expected wait when !go; < 0 unknown
};

Wait PlanWait(const WaitState& s);

enum class Quality { Auto = 0, Normal = 1, Low = 2 };

struct VariantState {
    Quality quality = Quality::Auto;
    bool hasLow = false;           // a low-complexity file exists and was not found missing
    qint64 normalHeld = 0, normalSize = 0;
    qint64 lowHeld = 0, lowSize = 0;
    double position = 0;           // where the playback starts, seconds
    double duration = 0;           // seconds of the lesson; <= 0 unknown
    double speed = 1;
    double bytesPerSec = -1;       // link estimate; < 0 unknown
    double decodeSpeed = -1;       // normal lessons decode this many times real time; < 0 unknown
};

// 0 normal, 1 low-complexity.
int ChooseVariant(const VariantState& s);

// Expected wait before a file of `size` bytes with `held` present can play through from
// `position` (the bytes held taken as evenly spread); 0 when complete, < 0 when unknown.
double PlayThroughWait(qint64 held, qint64 size, double position, double duration, double speed,
                       double bytesPerSec);

// A normal playback in Auto that caught up with its fetch: whether to go on with the
// low-complexity file. normalWait: PlanWait's expected wait of the normal file.
bool SwitchToLow(const VariantState& s, double normalWait);

// What the link says while a normal playback waits: the running fetch's probe (< 0 none yet),
// whether the estimate is settled, and the estimate (< 0 unknown).
struct LinkReading {
    double probe = -1;
    bool probing = false;     // the fetch is young: only its probe may decide
    bool settled = false;
    double estimate = -1;
};

// A normal playback in Auto waiting for bytes: whether to go on with the low file now. With a
// probe it decides (the normal file's wait taken at the probe's rate); while probing without
// one nothing does; otherwise only a settled estimate does, with normalWait (PlanWait's at the estimate; < 0 unknown). A settled
// estimate of kFastLink times the normal bit rate or more keeps the normal file whatever the
// probe says. s.bytesPerSec is not read.
bool SwitchNow(const VariantState& s, const LinkReading& link, double normalWait);

}  // namespace LinkPlan
