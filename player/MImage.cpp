#include "player/MImage.h"
#include "core/Markup.h"
#include "core/Picture.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>

MImage::MImage(QWidget* parent) : QFrame(parent) {}

void MImage::Show(const QString& name)
{
    // Only what the image fetch could have written: a name it refuses ("/abs/x.png", "../x")
    // never reaches the disk, nor does anything but a regular file inside the folder.
    const QString file = Markup::DataFile(folder, name);
    if (file.isEmpty()) {
        hide();
        return;
    }
    picture = QPixmap::fromImage(Picture::Read(file, Markup::maxLessonImageBytes, Markup::maxImagePixels));
    if (picture.width() == 0) {
        hide();
        return;
    }
    // The blur is made once here, not on every paint: the toolkit's blur at radius 60, fast.
    QGraphicsScene scene;
    auto* item = scene.addPixmap(picture);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(60);
    blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    item->setGraphicsEffect(blur);
    blurred = QPixmap(picture.size());
    blurred.fill(Qt::transparent);
    QPainter painter(&blurred);
    scene.render(&painter, QRectF(blurred.rect()), QRectF(picture.rect()));
    painter.end();
    show();
    update();
}

MImage::Layout MImage::Place(int w, int h)
{
    const int s = std::max(w, h), d = s / 60;
    const int l = std::min(w, h), m = l / 3;
    return {QRect((w - s) / 2 - d, (h - s) / 2, s + d, s + 2 * d),
            QRect((w - l + m) / 2, (h - l + m) / 2, l - m, l - m)};
}

void MImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const Layout layout = Place(width(), height());
    painter.setOpacity(0.8);
    painter.drawPixmap(layout.backdrop, blurred);
    painter.setOpacity(1);
    painter.drawPixmap(layout.picture, picture);
}
