#include "lessons/LImage.h"
#include "core/Markup.h"

#include <QFileInfo>
#include <QImageReader>
#include <QResizeEvent>

LImage::LImage(const QString& path, QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    if (path.isEmpty() || QFileInfo(path).size() > Markup::maxImageBytes)
        return;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > Markup::maxImagePixels)
        return;
    const QImage image = reader.read();
    if (image.isNull())
        return;
    naturalWidth = image.width();
    naturalHeight = image.height();
    setPixmap(QPixmap::fromImage(image));
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void LImage::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    if (valid())
        setFixedHeight(int(qint64(e->size().width()) * naturalHeight / naturalWidth));
}
