#include "player/WSlider.h"

#include "core/Markup.h"
#include "player/SClickable.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <cmath>

namespace {
// An empty range still draws a line; everything then sits at its left end.
int Span(int maximum) { return maximum <= 0 ? 1 : maximum; }
int Round(double v) { return int(std::lround(v)); }
}

WSlider::WSlider(int minimum, int maximum, int value) : QSlider(Qt::Horizontal)
{
    setRange(minimum, maximum);
    setValue(value);
    // Owned by the slider: the widget only keeps a guarded pointer to its style, so it falls
    // back to the application style while its children are being deleted.
    auto* style = new SClickable;
    style->setParent(this);
    setStyle(style);
    // A click must leave the keyboard with the window: a focused slider would take the arrow
    // keys for itself, so Left/Right would nudge it instead of stepping through the lesson.
    setFocusPolicy(Qt::NoFocus);
}

QVector<WSlider::Fill> WSlider::Fills(int width, int maximum, int value, double available,
                                      const Chapters* chapters)
{
    const double k = double(width) / Span(maximum);
    const int reachPx = Round(available * width);
    const int playedPx = Round(value * k);
    QVector<Fill> out;
    const auto segment = [&](int from, int to) {
        const Fill runs[] = {{from, to, Track},
                             {from, qMin(reachPx - 1, to), Reachable},
                             {from, qMin(playedPx - 1, to), Played}};
        for (const Fill& f : runs)
            if (f.to >= f.from)
                out.append(f);
    };
    int u = 0;
    if (chapters)
        for (const Chapter& c : *chapters) {
            const int b = Round(c.start * k);
            segment(u, b - 2);
            u = b + 1;
        }
    segment(u, width - 1);
    return out;
}

int WSlider::TipAt(const Chapters& chapters, int width, int maximum, int x)
{
    int kept = -1;
    for (int i = 0; i < chapters.size(); ++i) {
        const qint64 place = qint64(chapters[i].start) * (width - 2) / Span(maximum);
        if (place > x)
            break;
        kept = i;
    }
    return kept;
}

bool WSlider::PressReaches(double reach, double x) { return reach > std::lround(x); }

bool WSlider::MoveBeyond(double reach, double x) { return reach < std::lround(x); }

void WSlider::Fetched(int seconds)
{
    available = maximum() == 0 ? 0.0 : double(seconds) / maximum();
    update();
}

bool WSlider::event(QEvent* e)
{
    if (e->type() != QEvent::ToolTip || !chapters || chapters->isEmpty())
        return QSlider::event(e);
    const auto* help = static_cast<QHelpEvent*>(e);
    // A blank tip first, so a tip already on screen follows the pointer even where no chapter
    // has started yet.
    QToolTip::showText(help->globalPos(), QStringLiteral(" "));
    const int i = TipAt(*chapters, width(), maximum(), help->x());
    if (i >= 0)
        QToolTip::showText(help->globalPos(), Markup::Tip(chapters->at(i).name));
    return true;
}

void WSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int y = height() / 2 - 1;
    const QColor* colours[] = {&track, &reachable, &played};
    for (const Fill& f : Fills(width(), maximum(), value(), available, chapters))
        painter.fillRect(f.from, y, f.to - f.from + 1, 2, *colours[f.part]);

    // Only the handle comes from the style; the line above replaces its groove.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderHandle;
    option.activeSubControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void WSlider::mousePressEvent(QMouseEvent* e)
{
    if (PressReaches(available * width(), e->localPos().x()))
        QSlider::mousePressEvent(e);
    else
        e->ignore();
}

void WSlider::mouseMoveEvent(QMouseEvent* e)
{
    const double reach = available * width();
    if (!MoveBeyond(reach, e->localPos().x())) {
        QSlider::mouseMoveEvent(e);
        return;
    }
    QMouseEvent held(e->type(), QPointF(reach, 0), e->windowPos(), e->screenPos(), e->button(), e->buttons(),
                     e->modifiers(), e->source());
    QSlider::mouseMoveEvent(&held);
    e->setAccepted(held.isAccepted());
}
