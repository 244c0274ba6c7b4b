/*
 * Builds a text lesson's document and lays it out in the toolkit's rich text. Html gives the
 * markup. Shape runs once on the loaded document: it puts the pictures in centred paragraphs and
 * returns their new positions. Fit then sets the pictures' widths at those positions on every
 * resize. Fit must be given the positions Shape returned, since Shape's paragraph breaks move the
 * pictures; a position that holds no picture is skipped.
 */
#include "lessons/TextLesson.h"
#include "core/Markup.h"
#include "core/Picture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

namespace {

QTextBlockFormat LineHeight()
{
    QTextBlockFormat f;
    f.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
    return f;
}

QTextBlockFormat Centred()
{
    QTextBlockFormat f;
    f.setTopMargin(5);
    f.setBottomMargin(10);
    f.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return f;
}

}  // namespace

namespace TextLesson {

const char* const StyleSheet = "pre {white-space: normal}";

const QRegularExpression& Br()
{
    static const QRegularExpression br(QStringLiteral("<br/?>\\s*<(pre|img)"));
    return br;
}

QString Html(const QString& name, const QString& body, const QString& data)
{
    // Example: a line break, then white space, then <img src=a.png> becomes just <img src=a.png>.
    // A break before plain text stays.
    const QString markup = QStringLiteral("<h2 style='text-align: center;'>") + name.toHtmlEscaped()
                           + QStringLiteral("</h2>") + QString(body).replace(Br(), QStringLiteral("<\\1"));
    return Markup::Lesson(markup, data, QString::fromLatin1(StyleSheet));
}

QList<int> Images(const QTextDocument& doc)
{
    QList<int> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Equal pictures side by side may share one fragment: one entry per character.
            if (f.charFormat().isImageFormat())
                for (int i = 0; i < f.length(); ++i)
                    images << f.position() + i;
        }
    return images;
}

QList<int> Shape(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(LineHeight());

    // From the last picture to the first: a paragraph break only moves what follows it, so
    // the positions of the pictures still to do stay as they were read.
    const QList<int> images = Images(doc);
    for (int i = images.size() - 1; i >= 0; --i) {
        const int at = images[i];
        const bool nextAdjacent = i + 1 < images.size() && images[i + 1] == at + 1;
        const bool previousAdjacent = i > 0 && images[i - 1] == at - 1;
        const QTextBlock block = doc.findBlock(at);
        // block.position() + block.length() - 1 is where the paragraph ends, so text follows the
        // picture when at + 1 lies before it. Example: in "ab", picture, "cd" from 0, the picture
        // is at 2 and the end at 5. A paragraph starts at 3 for "cd", then one at 2 for the
        // picture, giving "ab", the centred picture, then "cd".
        if (!nextAdjacent && at + 1 < block.position() + block.length() - 1) {
            cursor.setPosition(at + 1);
            cursor.insertBlock(LineHeight());
        }
        // In a run of pictures, only the first breaks before it and only the last breaks after it,
        // so the run shares one centred paragraph.
        if (previousAdjacent)
            continue;
        cursor.setPosition(at);
        if (at == block.position())
            cursor.setBlockFormat(Centred());
        else
            cursor.insertBlock(Centred());
    }
    // Read again: each inserted break moved every later picture on by one.
    return Images(doc);
}

int Room(int browserWidth)
{
    // Example: a browser 500 wide gives 458; one 30 wide gives 1, never 0 or less.
    return std::max(1, browserWidth - 42);
}

int DisplayWidth(int natural, int browserWidth)
{
    // Example: at browser width 500, a picture 800 wide shows at 458, one 300 wide stays at 300,
    // and the cached -1 gives 0.
    return natural < 1 ? 0 : std::min(natural, Room(browserWidth));
}

void Fit(QTextDocument& doc, const QList<int>& images, int browserWidth, const QString& data)
{
    QTextCursor cursor(&doc);
    for (const int at : images) {
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        // The format of the character before the cursor's position: the picture's.
        const QTextCharFormat format = cursor.charFormat();
        if (!format.isImageFormat())
            continue;
        QTextImageFormat image = format.toImageFormat();
        // -1 is cached when the name gives no file, so the lookup is not repeated. The property
        // lasts only because setCharFormat writes this copy back.
        if (!image.hasProperty(QTextFormat::UserProperty)) {
            const QString file = Markup::LessonFile(image.name(), data);
            image.setProperty(QTextFormat::UserProperty, file.isEmpty() ? -1 : Picture::Size(file).width());
        }
        const int width = DisplayWidth(image.property(QTextFormat::UserProperty).toInt(), browserWidth);
        image.setQuality(100);
        image.clearProperty(QTextFormat::ImageHeight);
        // With no usable width the width is cleared rather than set to 0.
        if (width > 0)
            image.setWidth(width);
        else
            image.clearProperty(QTextFormat::ImageWidth);
        cursor.setCharFormat(image);
    }
}

}  // namespace TextLesson
