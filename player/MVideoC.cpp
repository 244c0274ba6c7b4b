#include "player/MVideoC.h"

#include <QImage>
#include <QPainter>

namespace {
// Whether the frame can be read as rows of 0xffRRGGBB words without leaving its plane.
bool Paintable(const AVFrame* f)
{
    return f->format == AV_PIX_FMT_RGB32 && f->data[0] && f->width > 0 && f->height > 0 &&
           f->linesize[0] >= f->width * 4;
}
}

MVideoC::MVideoC(QWidget* parent) : QWidget(parent)
{
    // The picture or black covers the whole widget; the parent's background is never needed.
    setAutoFillBackground(false);
}

void MVideoC::Size(QPoint const& pos, QSize const& size)
{
    move(pos);
    setFixedSize(size);
    area = QRect(QPoint(0, 0), size);
}

void MVideoC::Show(int width, int /*height*/)
{
    if (width <= 0) {
        hide();
        return;
    }
    show();
    Paint(nullptr);
}

void MVideoC::Paint(AVFrame* next)
{
    frame.reset(next);
    repaint();
}

void MVideoC::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pipeline already scaled the picture to this size: copy it, never filter it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (frame && Paintable(frame.get())) {
        const QImage image(static_cast<const uchar*>(frame->data[0]), frame->width,
                           frame->height, frame->linesize[0], QImage::Format_RGB32);
        painter.drawImage(area, image);
    } else {
        painter.fillRect(area, Qt::black);
    }
}
