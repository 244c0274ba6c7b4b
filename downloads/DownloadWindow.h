// The daily download window: given the local date and time and the window's hours, whether
// the window is open now and when the schedule's timer is to fire next. Plain code with no
// clock of its own, so callers (and tests) pass the time in.
#pragma once
#include <QDateTime>

namespace DownloadWindow {

struct Plan {
    bool active = false;   // the window [from, till) of today holds now
    qint64 delay = 0;      // ms from now until the timer is to fire
};

// from: 0..23, till: from + 1 .. 24 (24 is the midnight that ends the day). The window never
// spans midnight. The timer fires one second after the next boundary: the window's close
// when it is open, today's opening when it is still ahead, otherwise tomorrow's opening.
// The window opens one millisecond after `from`:00:00.000, so at that very instant it is
// still closed (and the timer is one second away).
Plan Compute(const QDateTime& now, int from, int till);

}  // namespace DownloadWindow
