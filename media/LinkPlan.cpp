/*
 * Turns fetch and playback figures into go-or-wait and variant choices. PlanWait does the
 * arithmetic; PlayThroughWait runs it for a whole file by taking the seconds present as
 * proportional to the bytes held. ChooseVariant, SwitchToLow and SwitchNow compare such waits for
 * the normal and the low file, and skip that comparison on a link of kFastLink times the normal
 * file's bit rate or more.
 */
#include "media/LinkPlan.h"

#include <algorithm>

namespace LinkPlan {

Wait PlanWait(const WaitState& s)
{
    if (s.held >= s.total || s.held >= s.bound)
        return {true, 0};
    const double rate = s.bytesPerSec;
    // An unknown rate leaves only the bound, so the wait is unknown too.
    if (rate < 0)
        return {false, -1};
    // Time to reach the bound at the present rate; -1 when the rate is 0, so a stalled link
    // reports an unknown wait.
    const double toBound = rate > 0 ? double(s.bound - s.held) / rate : -1;
    if (s.duration <= 0 || s.total <= 0 || rate <= 0)
        return {false, toBound};
    const double speed = s.speed > 0 ? s.speed : 1;
    const double left = std::max(0.0, s.duration - s.position);
    const double playLeft = left / speed;
    const double ahead = s.available - s.position;
    const double needAhead = std::min(kMinAheadSec, left);
    const double rest = double(s.total - s.held) / rate;
    // Example: total 60e6 bytes over 600 s, held 30e6, rate 50000, position 0: rest is 600 s, and
    // 600 × 1.2 = 720 > 600 s left, so it waits.
    if (ahead >= needAhead && rest * kMargin <= playLeft)
        return {true, 0};
    const double bytesPerMediaSec = double(s.total) / s.duration;
    const double forAhead = std::max(0.0, needAhead - ahead) * bytesPerMediaSec / rate;
    // Continuing the example: 600 − 600 / 1.2 = 100 s, capped by toBound.
    const double forRest = std::max(0.0, rest - playLeft / kMargin);
    return {false, std::min(toBound, std::max(forAhead, forRest))};
}

double PlayThroughWait(qint64 held, qint64 size, double position, double duration, double speed,
                       double bytesPerSec)
{
    if (held >= size)
        return 0;
    if (duration <= 0 || size <= 0 || bytesPerSec < 0)
        return -1;
    WaitState w;
    w.held = held;
    w.total = size;
    w.bound = size;
    w.position = position;
    // Media seconds present, taken as the held share of the duration.
    w.available = double(held) / double(size) * duration;
    w.duration = duration;
    w.speed = speed;
    w.bytesPerSec = bytesPerSec;
    const Wait plan = PlanWait(w);
    // An unknown plan wait (rate 0) becomes 1e9, so callers compare it as a very long wait rather
    // than as unknown.
    return plan.go ? 0 : plan.seconds < 0 ? 1e9 : plan.seconds;
}

namespace {
// Bytes per second of the normal file's media; < 0 unknown.
double NormalBitRate(const VariantState& s)
{
    return s.duration > 0 && s.normalSize > 0 ? double(s.normalSize) / s.duration : -1;
}
}  // namespace

int ChooseVariant(const VariantState& s)
{
    if (s.quality == Quality::Normal || !s.hasLow)
        return 0;
    if (s.quality == Quality::Low)
        return 1;
    // A complete normal file never waits.
    if (s.normalHeld >= s.normalSize)
        return 0;
    if (s.decodeSpeed >= 0 && s.decodeSpeed < 1)
        return 1;
    const double bitRate = NormalBitRate(s);
    if (bitRate > 0 && s.bytesPerSec >= kFastLink * bitRate)
        return 0;
    const double normal =
        PlayThroughWait(s.normalHeld, s.normalSize, s.position, s.duration, s.speed, s.bytesPerSec);
    // An unknown normal wait (< 0) keeps the normal file.
    if (normal < 0 || normal <= kPromptWaitSec)
        return 0;
    const double low = PlayThroughWait(s.lowHeld, s.lowSize, s.position, s.duration, s.speed, s.bytesPerSec);
    return low >= 0 && low < normal ? 1 : 0;
}

bool SwitchToLow(const VariantState& s, double normalWait)
{
    if (s.quality != Quality::Auto || !s.hasLow || normalWait <= kPromptWaitSec)
        return false;
    const double bitRate = NormalBitRate(s);
    if (bitRate > 0 && s.bytesPerSec >= kFastLink * bitRate)
        return false;
    const double low = PlayThroughWait(s.lowHeld, s.lowSize, s.position, s.duration, s.speed, s.bytesPerSec);
    return low >= 0 && low < normalWait;
}

bool SwitchNow(const VariantState& s, const LinkReading& link, double normalWait)
{
    const double bitRate = NormalBitRate(s);
    if (link.settled && bitRate > 0 && link.estimate >= kFastLink * bitRate)
        return false;
    VariantState v = s;
    if (link.probe >= 0) {
        v.bytesPerSec = link.probe;
        // The probe's rate replaces both the link figure and the caller's normalWait.
        normalWait = PlayThroughWait(s.normalHeld, s.normalSize, s.position, s.duration, s.speed, link.probe);
    } else {
        if (link.probing || !link.settled || link.estimate < 0)
            return false;
        v.bytesPerSec = link.estimate;
    }
    return normalWait >= 0 && SwitchToLow(v, normalWait);
}

}  // namespace LinkPlan
