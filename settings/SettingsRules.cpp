/*
 * Plain functions with no state: the hours a download window may use, and the two-way mapping
 * between Sample Rate texts and numbers.
 */
#include "settings/SettingsRules.h"

#include <algorithm>

namespace SettingsRules {

bool WindowOn(int from)
{
    return from >= 0 && from <= 23;
}

QStringList TillHours(int from)
{
    QStringList hours;
    // A negative from counts as 0, so -1 gives 1..24, 22 gives 23 and 24, and 23 gives 24 alone.
    for (int h = std::max(from, 0) + 1; h <= 24; ++h)
        hours << QString::number(h);
    return hours;
}

int Till(int from, int storedTill)
{
    // Worked case: from 22 with a stored 9 gives 23; a stored 30 gives 24.
    return std::clamp(storedTill, from + 1, 24);
}

QString RateText(int rate)
{
    return rate == 0 ? QStringLiteral("Auto") : QString::number(rate);
}

int RateValue(const QString& text)
{
    return text == QLatin1String("Auto") ? 0 : text.toInt();
}

}  // namespace SettingsRules
