#include "player/MCaption.h"
#include "core/Configs.h"
#include "core/Globals.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace {

bool Same(const QVector<WebVtt::Cue>& a, const QVector<WebVtt::Cue>& b)
{
    if (a.size() != b.size())
        return false;
    for (int k = 0; k < a.size(); ++k)
        if (a[k].startMs != b[k].startMs || a[k].endMs != b[k].endMs || a[k].html != b[k].html)
            return false;
    return true;
}

Qt::Alignment TextAlign(const WebVtt::Cue& cue)
{
    switch (cue.align) {
    case WebVtt::Cue::Align::Start: return Qt::AlignLeading;
    case WebVtt::Cue::Align::End: return Qt::AlignTrailing;
    case WebVtt::Cue::Align::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case WebVtt::Cue::Align::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    default: return Qt::AlignHCenter;
    }
}

}  // namespace

MCaption::MCaption(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    hide();
}

int MCaption::FontPixels(int pictureHeight, int sizeStep)
{
    // About 4.5%, 5.5% and 7% of the picture's height: readable from a sofa at medium, never
    // smaller than a label in a small window.
    static const double factor[] = {0.045, 0.055, 0.07};
    return std::max(12, int(std::lround(pictureHeight * factor[std::clamp(sizeStep, 0, 2)])));
}

MCaption::Drawn MCaption::Draw(const QVector<WebVtt::Cue>& cues, const QRect& picture, int bottom, int sizeStep,
                               qreal dpr)
{
    Drawn out;
    if (cues.isEmpty() || picture.width() < 20 || picture.height() < 20)
        return out;
    const int px = FontPixels(picture.height(), sizeStep);
    const int padX = std::max(4, px / 3), padY = std::max(2, px / 8);
    const int maxText = std::max(40, picture.width() * 2 / 3 - 2 * padX);
    const int low = std::min(picture.bottom() + 1 - picture.height() / 20, bottom - px / 2);
    const int lineHeight = px * 4 / 3;
    QFont font = QApplication::font();
    font.setPixelSize(px);

    std::vector<std::unique_ptr<QTextDocument>> docs;
    QVector<QRect> boxes(cues.size());
    int stackBottom = low;
    // The cues placed at the bottom stack upwards, the latest lowest, so earliest is on top.
    for (int k = cues.size() - 1; k >= 0; --k) {
        const WebVtt::Cue& cue = cues[k];
        auto doc = std::make_unique<QTextDocument>();
        doc->setDocumentMargin(0);
        doc->setDefaultFont(font);
        QTextOption option(TextAlign(cue));
        option.setTextDirection(cue.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::WordWrap);
        doc->setDefaultTextOption(option);
        doc->setHtml(QStringLiteral("<div style=\"white-space: pre-wrap\">") + cue.html + QStringLiteral("</div>"));
        doc->setTextWidth(maxText);
        const int textW = std::min(maxText, int(std::ceil(doc->idealWidth())));
        doc->setTextWidth(textW);
        const int textH = int(std::ceil(doc->size().height()));
        const QSize size(textW + 2 * padX, textH + 2 * padY);
        int top;
        if (!cue.lineSet) {
            top = stackBottom - size.height();
            stackBottom = top - px / 4;
        } else if (cue.linePercent) {
            top = picture.top() + int(std::lround(picture.height() * cue.line / 100.0));
        } else if (cue.line >= 0) {
            top = picture.top() + int(cue.line) * lineHeight;
        } else {
            top = picture.bottom() + 1 + int(cue.line + 1) * lineHeight - size.height();
        }
        // Never under the control bar, never above the picture.
        top = std::max(picture.top(), std::min(top, low - size.height()));
        boxes[k] = QRect(QPoint(picture.left() + (picture.width() - size.width()) / 2, top), size);
        docs.push_back(std::move(doc));
    }
    std::reverse(docs.begin(), docs.end());

    for (const QRect& r : boxes)
        out.bounds |= r;
    out.boxes = boxes;
    out.image = QImage(out.bounds.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    out.image.setDevicePixelRatio(dpr);
    out.image.fill(Qt::transparent);
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(-out.bounds.topLeft());
    for (int k = 0; k < boxes.size(); ++k) {
        // 78% black: white text stays above 4.5:1 against the box over a white picture
        // (the box then blends to about #383838, 11:1) and over any darker one.
        QPainterPath path;
        path.addRoundedRect(QRectF(boxes[k]), px / 6.0, px / 6.0);
        p.fillPath(path, QColor(0, 0, 0, 200));
        p.save();
        p.translate(boxes[k].topLeft() + QPoint(padX, padY));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::white);
        docs[size_t(k)]->documentLayout()->draw(&p, context);
        p.restore();
    }
    return out;
}

void MCaption::Place(const QRect& area, int lowest)
{
    if (area == picture && lowest == bottom)
        return;
    picture = area;
    bottom = lowest;
    Redraw();
}

void MCaption::Show(const QVector<WebVtt::Cue>& cues)
{
    if (Same(cues, shown))
        return;
    shown = cues;
    Redraw();
}

void MCaption::Refresh()
{
    Redraw();
}

void MCaption::Redraw()
{
    drawn = Draw(shown, picture, bottom, CONFS ? CONFS->vcaption : 1, devicePixelRatioF());
    if (drawn.boxes.isEmpty()) {
        hide();
        return;
    }
    setGeometry(drawn.bounds);
    show();
    update();
}

void MCaption::paintEvent(QPaintEvent*)
{
    if (drawn.image.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, drawn.image);
}
