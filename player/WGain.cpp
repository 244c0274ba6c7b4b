#include "player/WGain.h"

#include "player/SVGIconEngine.h"
#include "player/WSlider.h"
#include "ui/BButton.h"

#include <QFile>
#include <QHBoxLayout>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Opacity(double value) { return QStringLiteral("opacity: %1;").arg(value).toLatin1(); }
}

WGain::WGain(QWidget* parent)
    : QWidget(parent),
      mute(new BButton(QStringLiteral("volume"), tr("Mute/Unmute"), 24, 42, 0, 14)),
      slider(new WSlider(0, 100, 50)),
      svg(ReadAll(QStringLiteral(":/img/volume.svg")))
{
    setFixedSize(42, 42);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(mute);
    row->addWidget(slider, 0, Qt::AlignTop);
    slider->setFixedHeight(28);
    slider->hide();
    connect(mute, &QPushButton::clicked, this, [this] { Toggle(); });
    connect(slider, &QSlider::valueChanged, this, [this](int v) { Change(v); });
}

QByteArray WGain::IconText(const QByteArray& svg, int v)
{
    // The order matters: at volume 0 the first pass writes "opacity: 0;", which the second
    // pass then takes for the outer wave and drives below zero, so both waves vanish.
    QByteArray text = svg;
    text.replace("opacity: 1;", Opacity(v * 0.02));
    text.replace("opacity: 0;", Opacity((v - 50) * 0.02));
    return text;
}

void WGain::Toggle() { slider->setValue(slider->value() > 0 ? 0 : 50); }

void WGain::Change(int v) { mute->setIcon(QIcon(new SVGIconEngine(IconText(svg, v)))); }

void WGain::enterEvent(QEvent*)
{
    setFixedWidth(170);
    slider->show();
}

void WGain::leaveEvent(QEvent*)
{
    slider->hide();
    setFixedWidth(42);
    // Let the bar re-lay out now rather than after the next user event.
    QCoreApplication::processEvents();
}
