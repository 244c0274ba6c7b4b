/*
 * Draws a spinner whose arc is driven by a looping 2 s animation whose value runs from 0 to 2.
 * Animate stores each value and repaints only the centred square. paintEvent turns the value and
 * the loop time into an arc through Arc, then adds the percentage text. Show stores the progress
 * and either starts the spinner or stops and hides it.
 */
#include "ui/WLoad.h"

#include <QPainter>

#include <cmath>

WLoad::WLoad(QWidget* parent, int diameter, int penWidth, int textSize, const QColor& pen)
    : QWidget(parent), diameter(diameter), penWidth(penWidth), textSize(textSize), colour(pen)
{
    hide();
    // The diameter plus the pen width keeps the half of the stroke outside the circle inside the
    // widget, with 2 pixels to spare.
    const int side = diameter + penWidth + 2;
    setFixedSize(side, side);
    updateRect = QRect(0, 0, side, side);
    animation.setStartValue(0.0);
    animation.setEndValue(2.0);
    animation.setDuration(2000);
    // A loop count of -1 repeats until Show(1 or more) stops the animation.
    animation.setLoopCount(-1);
    connect(&animation, &QVariantAnimation::valueChanged, this, &WLoad::Animate);
}

void WLoad::CentreUpdateRect()
{
    updateRect.moveTo((width() - updateRect.width()) / 2, (height() - updateRect.height()) / 2);
}

void WLoad::Animate(const QVariant& v)
{
    value = v.toDouble();
    CentreUpdateRect();
    repaint(updateRect);
}

void WLoad::Show(double p)
{
    progress = p;
    // Hides the widget and stops the animation at completion.
    if (p >= 1) {
        animation.stop();
        hide();
        return;
    }
    // The animation is started only when stopped, so repeated Show calls do not reset the arc's
    // phase.
    if (animation.state() == QAbstractAnimation::Stopped)
        animation.start();
    CentreUpdateRect();
    show();
    repaint(updateRect);
}

QPair<int, int> WLoad::Arc(double v, int t)
{
    // First second: the arc grows from 45 to 315 degrees while its start turns 225 degrees;
    // second second: it shrinks back while the start turns on to 720 degrees.
    const double a = v <= 1 ? 225 * v : 495 * v - 270;
    // Both formulas meet at v = 1 (a = 225, b = 315), so the arc never jumps. At v = 2, a = 720
    // and b = 45, matching the start at v = 0 modulo 360.
    const double b = v <= 1 ? 45 + 270 * v : 585 - 270 * v;
    // Qt takes angles in sixteenths of a degree, counter-clockwise when positive, so negation
    // turns clockwise. t / 2 adds up to about 62 degrees of extra turn over each loop.
    return {-int(std::trunc(16 * a)) - t / 2, -int(std::trunc(16 * b))};
}

// Example: 0.5 gives "50%", and 0.999 rounds to "100%".
QString WLoad::Percent(double p) { return QStringLiteral("%1%").arg(std::lround(p * 100)); }

void WLoad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRect arcRect((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    // currentTime counts across loops, so the remainder gives the time within the current 2 s
    // loop.
    const auto [start, span] = Arc(value, animation.currentTime() % 2000);
    painter.drawArc(arcRect, start, span);
    if (progress > 0) {
        painter.setPen(QPen(QColor(QStringLiteral("#FFF")), penWidth));
        QFont font = painter.font();
        font.setPixelSize(textSize);
        font.setWeight(75);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, Percent(progress));
    }
}
