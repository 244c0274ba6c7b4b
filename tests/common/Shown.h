// What a label, a tool tip or a picture puts on screen. The toolkit shows plain text as it is
// and renders rich text, taking a text in automatic format for rich text when it looks like
// markup; tests compare names and descriptions with what shows, not with the markup held.
// Pictures are single colours, so a grab tells which of them is on screen.
#pragma once
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

inline QString ShownTip(const QString& tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

inline QString ShownText(const QLabel* label)
{
    switch (label->textFormat()) {
    case Qt::PlainText: return label->text();
    case Qt::AutoText: return ShownTip(label->text());
    default: return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    }
}

// An 8 by 8 PNG of one colour.
inline void SavePicture(const QString& path, Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

inline bool HasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}
