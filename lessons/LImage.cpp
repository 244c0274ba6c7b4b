/*
 * Loads a picture within byte and pixel limits and keeps its natural size; each resize fixes the
 * label's height to the shown size, and painting scales the pixmap only when that size changes.
 */
#include "lessons/LImage.h"
#include "core/Markup.h"
#include "core/Picture.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

LImage::LImage(const QString& path, QWidget* parent) : QLabel(parent)
{
    if (path.isEmpty())
        return;
    const QImage image = Picture::Read(path, Markup::maxImageBytes, Markup::maxImagePixels);
    if (image.isNull())
        return;
    // A null image returns before this, so both stay 0 and valid() is false.
    naturalWidth = image.width();
    naturalHeight = image.height();
    picture = QPixmap::fromImage(image);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize LImage::Shown(int naturalWidth, int naturalHeight, int width)
{
    if (naturalWidth < 1 || naturalHeight < 1 || width < 1)
        return {};
    // In 64 bits so width times height cannot overflow; e.g. 100×1000 at width 400 gives 4000,
    // above maxHeight, so 120×1200 is returned.
    const qint64 height = qint64(width) * naturalHeight / naturalWidth;
    if (height <= maxHeight)
        return {width, int(std::max<qint64>(1, height))};
    return {int(std::max<qint64>(1, qint64(maxHeight) * naturalWidth / naturalHeight)), maxHeight};
}

void LImage::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    if (valid())
        setFixedHeight(Shown(naturalWidth, naturalHeight, e->size().width()).height());
}

void LImage::paintEvent(QPaintEvent*)
{
    if (!valid())
        return;
    const QSize size = Shown(naturalWidth, naturalHeight, width());
    if (size.isEmpty())
        return;
    // The scaled copy is reused until the shown size changes.
    if (scaled.size() != size)
        scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    // Centred horizontally when capped narrower than the label.
    painter.drawPixmap((width() - size.width()) / 2, 0, scaled);
}
