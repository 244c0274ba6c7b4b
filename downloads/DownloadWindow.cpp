#include "downloads/DownloadWindow.h"

namespace DownloadWindow {

Plan Compute(const QDateTime& now, int from, int till)
{
    const QDate today = now.date();
    const QDateTime start(today, QTime(from, 0));
    const QDateTime end = till >= 24 ? QDateTime(today.addDays(1), QTime(0, 0)) : QDateTime(today, QTime(till, 0));
    const qint64 toStart = now.msecsTo(start);
    const qint64 toEnd = now.msecsTo(end);

    Plan plan;
    plan.active = toStart < 0 && toEnd > 0;
    if (plan.active)
        plan.delay = toEnd + 1000;
    else if (toStart < 0)   // today's window is over: tomorrow's opening
        plan.delay = now.msecsTo(start.addDays(1)) + 1000;
    else
        plan.delay = toStart + 1000;
    return plan;
}

}  // namespace DownloadWindow
