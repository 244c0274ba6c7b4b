/*
 * Renders the named SVGs from the resources into pixmaps and keeps them in the shared Icons hash.
 * Render paints one SVG into a transparent square image of side × ratio device pixels. Pixmap tags
 * that image with the same ratio, so it lays out at side logical pixels yet stays sharp. Build
 * must run before anything reads Icons; until then every lookup finds nothing.
 */
#include "ui/Icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace Icon {
QHash<QString, QPixmap> Icons;

namespace {
QImage Render(const QString& path, int side, qreal ratio)
{
    // Example: side 13 at ratio 1.5 gives qRound(19.5) = 20 device pixels.
    const int px = qRound(side * ratio);
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(path).render(&painter);
    // Painting is ended before the image is returned, so the returned copy holds the finished
    // picture.
    painter.end();
    return image;
}

QPixmap Pixmap(QImage image, qreal ratio)
{
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}
}

void Build()
{
    // QGuiApplication::devicePixelRatio is the highest ratio of any screen, so icons are never
    // upscaled on the sharpest screen.
    const qreal ratio = qApp->devicePixelRatio();
    for (const char* name : {"vid", "aud", "exm", "txt", "dls"})
        Icons.insert(QLatin1String(name),
                     Pixmap(Render(QStringLiteral(":/img/%1.svg").arg(QLatin1String(name)), 13, ratio), ratio));
    // Each arrow comes in one direction only; the other is the same picture turned over.
    const QTransform turn = QTransform().rotate(180);
    const QImage white = Render(QStringLiteral(":/img/arrow.svg"), 15, ratio);
    const QImage dark = Render(QStringLiteral(":/img/arrow_b.svg"), 15, ratio);
    Icons.insert(QStringLiteral("uw"), Pixmap(white, ratio));
    // The images are square, so a half turn gives the opposite arrow at the same size.
    Icons.insert(QStringLiteral("dw"), Pixmap(white.transformed(turn), ratio));
    Icons.insert(QStringLiteral("ub"), Pixmap(dark, ratio));
    Icons.insert(QStringLiteral("db"), Pixmap(dark.transformed(turn), ratio));
}
}
