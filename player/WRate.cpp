#include "player/WRate.h"

#include "player/WSlider.h"

#include <QCoreApplication>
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
}

QString WRate::Text(double rate) { return QString::asprintf("%01.1fx", rate); }

void WRate::enterEvent(QEvent*)
{
    setFixedWidth(170);
    slider->show();
}

void WRate::leaveEvent(QEvent*)
{
    slider->hide();
    setFixedWidth(36);
    // Let the bar re-lay out now rather than after the next user event.
    QCoreApplication::processEvents();
}
