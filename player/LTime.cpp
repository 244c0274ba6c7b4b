/*
 * A clickable label that shows the playing time over the lesson's length, such as "1:05/9:30", or
 * the time left, "-8:25/9:30". Duration fixes the format and the minimum width once per lesson.
 * Playing redraws the text each second and keeps that second, so a click can redraw at once.
 */
#include "player/LTime.h"

#include <QFontMetrics>
#include <QTime>

#include <algorithm>

LTime::LTime(QWidget* parent) : QLabel(parent)
{
    setMinimumWidth(baseWidth);
}

QString LTime::Format(int duration)
{
    // Chosen by length: 45 s gives "ss", 570 s gives "m:ss", 3600 s and more give "h:mm:ss".
    if (duration < 60)
        return QStringLiteral("ss");
    if (duration < 600)
        return QStringLiteral("m:ss");
    if (duration < 3600)
        return QStringLiteral("mm:ss");
    return QStringLiteral("h:mm:ss");
}

QString LTime::Text(int s, int duration, const QString& format, bool remaining)
{
    const QTime midnight(0, 0);
    const QString shown = remaining ? QLatin1Char('-') + midnight.addSecs(duration - s).toString(format)
                                    : midnight.addSecs(s).toString(format);
    return shown + QLatin1Char('/') + midnight.addSecs(duration).toString(format);
}

int LTime::Widest(int duration, const QString& format, const QFontMetrics& metrics)
{
    // The remaining form is the longer one; every digit as the font's widest.
    QChar widest = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(c);
    // At second 0 the remaining form holds the whole duration twice plus the minus sign, so it is
    // the longest text. It is measured with every digit set to the widest one.
    QString text = Text(0, duration, format, true);
    for (QChar& c : text)
        if (c.isDigit())
            c = widest;
    return metrics.horizontalAdvance(text) + 2;
}

void LTime::Duration(int seconds)
{
    duration = seconds;
    format = Format(seconds);
    // Polishes first so that fontMetrics reflects the style's font before the width is measured.
    ensurePolished();
    // Never narrower than it was made, and wide enough for every text of this lesson.
    setMinimumWidth(std::max(baseWidth, Widest(seconds, format, fontMetrics())));
}

void LTime::Playing(int s)
{
    last = s;
    setText(Text(s, duration, format, remaining));
}

void LTime::mouseReleaseEvent(QMouseEvent*)
{
    // Any mouse release flips the mode and redraws right away with the last second.
    remaining = !remaining;
    Playing(last);
}
