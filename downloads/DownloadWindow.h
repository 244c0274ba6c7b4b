// The daily download window: given the local date and time and the window's hours, whether
// the window is open now and when the schedule's timer is to fire next. Plain code with no
// clock of its own, so callers (and tests) pass the time in.
//
// Days with a clock change: an hour that does not exist on that day (the clocks jump over
// it) stands for the first instant that does exist after it, so a window 2-4 on a day whose
// clocks go from 2:00 to 3:00 opens at 3:00; the midnight that ends the day (till = 24) is
// the next day's start of day, even when that day starts later than 0:00. A day with an
// hour twice is 25 hours long and a window on it lasts as long as the hours say in real
// time: the distances are computed between instants, never between wall-clock readings.
#pragma once
#include <QDateTime>

namespace DownloadWindow {

// The timer never waits longer than this: the window is checked against the wall clock at
// least once a minute, so a machine that wakes from sleep past the window's close (the
// timer's own clock stands still while it sleeps) stops its transfer within a minute.
constexpr qint64 kRecheckMs = 60000;

struct Plan {
    bool active = false;   // the window [from, till) of today holds now
    qint64 delay = 0;      // ms from now until one second after the next boundary
    qint64 wake = 0;       // ms from now until the timer is to fire: delay, at most kRecheckMs
};

// The instant at which the given hour of the day begins: hour 24 is the next day's start of
// day; an hour inside a clock change's gap is the first valid instant after the gap.
QDateTime Boundary(const QDate& day, int hour);

// from: 0..23, till: from + 1 .. 24 (24 is the midnight that ends the day). The window never
// spans midnight. The timer fires one second after the next boundary: the window's close
// when it is open, today's opening when it is still ahead, otherwise tomorrow's opening.
// The window opens one millisecond after its opening instant, so at that very instant it is
// still closed (and the timer is one second away).
Plan Compute(const QDateTime& now, int from, int till);

}  // namespace DownloadWindow
