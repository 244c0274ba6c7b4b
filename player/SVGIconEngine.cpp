/*
 * Keeps the SVG bytes and renders them afresh with a new renderer on every paint, scaled to the
 * given rectangle; pixmap builds an image of the requested size and paints into it. Mode and state
 * are ignored, so every icon mode looks the same.
 */
#include "player/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(const QByteArray& svg) : data(svg) {}

void SVGIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    QSvgRenderer(data).render(painter, rect);
}

QPixmap SVGIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QImage image(size, QImage::Format_ARGB32);
    // Fully transparent, so whatever the SVG leaves undrawn stays see-through.
    image.fill(0x00000000);
    QPixmap out = QPixmap::fromImage(image, Qt::NoFormatConversion);
    QPainter painter(&out);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return out;
}

QIconEngine* SVGIconEngine::clone() const { return new SVGIconEngine(data); }
