#include "player/WRate.h"

#include "player/WSlider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

WRate::WRate(QWidget* parent)
    : QWidget(parent), slider(new WSlider(0, 35, 5)), label(new QLabel(QStringLiteral("1.0x")))
{
    setFixedSize(36, 40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 14);
    row->addWidget(slider);
    row->addWidget(label);
    slider->hide();
    label->setAlignment(Qt::AlignRight);
    label->setStyleSheet(QStringLiteral(
        "background: #DDD; color: #111; border-radius: 3px; font-size: 12px; padding: 2px 3px; font-weight: bold"));
    label->setFixedSize(36, 16);
    // The padding leaves 30 of the 36 pixels for the text, which the widest rates already
    // exceed in a 13-pixel font; so the width follows the label's font instead of being fixed.
    label->installEventFilter(this);
    Fit();
}

QString WRate::Text(double rate) { return QString::asprintf("%01.1fx", rate); }

void WRate::Fit()
{
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    int widest = 0;
    // The window's rate for a slider step is step × 0.1 + 0.5.
    for (int step = slider->minimum(); step <= slider->maximum(); ++step)
        widest = qMax(widest, metrics.horizontalAdvance(Text(step * 0.1 + 0.5)));
    // What the style sheet's padding takes from the label's width.
    const int padding = label->width() - label->contentsRect().width();
    closedWidth = qMax(36, widest + padding);
    label->setFixedWidth(closedWidth);
    if (slider->isHidden())
        setFixedWidth(closedWidth);
}

bool WRate::eventFilter(QObject* watched, QEvent* e)
{
    // A new style sheet may change the padding as well as the font.
    if (watched == label && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange))
        Fit();
    return QWidget::eventFilter(watched, e);
}

void WRate::enterEvent(QEvent*)
{
    setFixedWidth(170);
    slider->show();
}

void WRate::leaveEvent(QEvent*)
{
    slider->hide();
    setFixedWidth(closedWidth);
    // Let the bar re-lay out now rather than after the next user event.
    QCoreApplication::processEvents();
}
