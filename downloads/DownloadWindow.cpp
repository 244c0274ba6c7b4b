#include "downloads/DownloadWindow.h"

#include <algorithm>

namespace DownloadWindow {

QDateTime Boundary(const QDate& day, int hour)
{
    if (hour >= 24)
        return day.addDays(1).startOfDay();
    const QDateTime at(day, QTime(hour, 0));
    if (at.isValid())
        return at;
    // The clocks jump over this hour (the toolkit gives an invalid time for it): walk on a
    // minute at a time to the first reading that exists. Gaps are whole minutes long and
    // short; a whole day left out of a calendar ends at the next day's start.
    for (int minute = hour * 60 + 1; minute < 24 * 60; ++minute) {
        const QDateTime later(day, QTime(minute / 60, minute % 60));
        if (later.isValid())
            return later;
    }
    return day.addDays(1).startOfDay();
}

Plan Compute(const QDateTime& now, int from, int till)
{
    const QDate today = now.date();
    const QDateTime start = Boundary(today, from);
    const QDateTime end = Boundary(today, till);
    const qint64 toStart = now.msecsTo(start);
    const qint64 toEnd = now.msecsTo(end);

    Plan plan;
    plan.active = toStart < 0 && toEnd > 0;
    if (plan.active)
        plan.delay = toEnd + 1000;
    else if (toStart < 0)   // today's window is over: tomorrow's opening
        plan.delay = now.msecsTo(Boundary(today.addDays(1), from)) + 1000;
    else
        plan.delay = toStart + 1000;
    plan.wake = std::min(plan.delay, kRecheckMs);
    return plan;
}

}  // namespace DownloadWindow
