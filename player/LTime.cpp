#include "player/LTime.h"

#include <QTime>

LTime::LTime(QWidget* parent) : QLabel(parent) {}

QString LTime::Format(int duration)
{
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

void LTime::Duration(int seconds)
{
    duration = seconds;
    format = Format(seconds);
}

void LTime::Playing(int s)
{
    last = s;
    setText(Text(s, duration, format, remaining));
}

void LTime::mouseReleaseEvent(QMouseEvent*)
{
    remaining = !remaining;
    Playing(last);
}
