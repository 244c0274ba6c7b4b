#include "core/Markup.h"
#include "core/ImageName.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

// A document that loads nothing. While it reads markup the toolkit asks it for style sheets
// and background images; it answers none and counts the questions.
class Closed : public QTextDocument {
public:
    int asked = 0;

protected:
    QVariant loadResource(int, const QUrl&) override
    {
        ++asked;
        return {};
    }
};

// The image as a "data:" source, or empty when it may not or cannot be shown. budget: the
// picture bytes the description may still embed; what this one takes is deducted.
QString Embedded(const QString& data, QString name, qint64& budget)
{
    if (data.isEmpty())
        return {};
    if (name.startsWith(QLatin1String("/img/")))
        name = name.mid(5);
    const QString path = Markup::DataFile(QDir(data), name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (file.size() > budget || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(budget + 1);
    if (bytes.size() > budget)
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size: a small file may unpack into more memory than the machine has.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || qint64(size.width()) * size.height() > Markup::maxImagePixels)
        return {};
    budget -= bytes.size();
    return QStringLiteral("data:image/") + QString::fromLatin1(reader.format()) + QStringLiteral(";base64,")
           + QString::fromLatin1(bytes.toBase64());
}

template <class Format> bool DropBackground(Format& format)
{
    if (!format.hasProperty(QTextFormat::BackgroundImageUrl))
        return false;
    format.clearProperty(QTextFormat::BackgroundImageUrl);
    return true;
}

void DropFrameBackgrounds(QTextFrame* frame)
{
    QTextFrameFormat format = frame->frameFormat();
    if (DropBackground(format))
        frame->setFrameFormat(format);
    if (auto* table = qobject_cast<QTextTable*>(frame))
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cellFormat = cell.format();
                if (DropBackground(cellFormat))
                    cell.setFormat(cellFormat);
            }
    for (QTextFrame* child : frame->childFrames())
        DropFrameBackgrounds(child);
}

// Every image either given the source that source() makes of its name or, when that is empty,
// gone; and no background image anywhere. source is asked once per image, in document order.
void Rewrite(QTextDocument& doc, const std::function<QString(const QString&)>& source)
{
    struct Run {
        int from, to;
        QTextCharFormat format;
        QString source;   // images: the embedded picture; empty: the image goes
    };
    QList<Run> runs;
    QList<QTextBlock> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        blocks << b;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextCharFormat format = f.charFormat();
            DropBackground(format);
            if (format.isImageFormat()) {
                // One run per image, in document order: each takes its own share of the budget.
                for (int i = 0; i < f.length(); ++i) {
                    const int at = f.position() + i;
                    runs << Run{at, at + 1, format, source(format.toImageFormat().name())};
                }
            } else if (f.charFormat().hasProperty(QTextFormat::BackgroundImageUrl)) {
                runs << Run{f.position(), f.position() + f.length(), format, QString()};
            }
        }
    }
    QTextCursor cursor(&doc);
    for (const QTextBlock& b : blocks) {
        QTextBlockFormat format = b.blockFormat();
        if (DropBackground(format)) {
            cursor.setPosition(b.position());
            cursor.setBlockFormat(format);
        }
    }
    // From the end, so a removed image does not move the runs still to do.
    std::reverse(runs.begin(), runs.end());
    for (Run& run : runs) {
        cursor.setPosition(run.from);
        cursor.setPosition(run.to, QTextCursor::KeepAnchor);
        if (run.format.isImageFormat()) {
            if (run.source.isEmpty()) {
                cursor.removeSelectedText();
                continue;
            }
            QTextImageFormat image = run.format.toImageFormat();
            image.setName(run.source);
            run.format = image;
        }
        cursor.setCharFormat(run.format);
    }
    DropFrameBackgrounds(doc.rootFrame());
}

// Whether rich text would make a label load anything but the images whose names allowed()
// accepts.
bool LoadsNothing(const QString& html, const std::function<bool(const QString&)>& allowed)
{
    Closed doc;
    doc.setHtml(html);
    if (doc.asked != 0)
        return false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && !allowed(format.toImageFormat().name()))
                return false;
        }
    return true;
}

}  // namespace

namespace Markup {

QString DataFile(const QDir& data, const QString& name)
{
    if (!ImageName::Safe(name))
        return {};
    const QString root = QFileInfo(data.absolutePath()).canonicalFilePath();
    if (root.isEmpty())
        return {};
    // Not a FIFO, device or folder: only a regular file (links followed) is ever opened.
    const QFileInfo file(data.absoluteFilePath(name));
    if (!file.isFile())
        return {};
    const QString real = file.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return {};
    return real;
}

QString Html(const QString& markup, const QString& data)
{
    Closed doc;
    doc.setHtml(markup);
    qint64 budget = maxImageBytes;
    Rewrite(doc, [&](const QString& name) { return Embedded(data, name, budget); });
    // The label reads the text anew; the fragment form leaves out the document's own default
    // font, so the label's font and style sheet still apply. Its two markers go: read back,
    // the start marker drops the first paragraph's format (its line height). Text of the
    // markup cannot hold them, it is escaped.
    QString html = QTextDocumentFragment(&doc).toHtml();
    html.remove(QStringLiteral("<!--StartFragment-->")).remove(QStringLiteral("<!--EndFragment-->"));
    if (LoadsNothing(html, [](const QString& name) { return name.startsWith(QLatin1String("data:image/")); }))
        return html;
    return Qt::convertFromPlainText(doc.toPlainText());
}

QString LessonFile(const QString& source, const QString& data)
{
    if (data.isEmpty() || source.isEmpty())
        return {};
    const QDir folder(data);
    QString path;
    if (source.startsWith(QLatin1String("/img/")))
        return DataFile(folder, source.mid(5));
    if (source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(source);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
            return {};
        path = url.toLocalFile();
    } else if (source.startsWith(QLatin1Char('/'))) {
        path = source;
    } else {
        return DataFile(folder, source);
    }
    // Below data as the course page wrote it, or as its real path.
    for (const QString& root : {folder.absolutePath(), QFileInfo(folder.absolutePath()).canonicalFilePath()}) {
        if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
            return DataFile(folder, path.mid(root.size() + 1));
    }
    return {};
}

QString Lesson(const QString& markup, const QString& data, const QString& styleSheet)
{
    Closed doc;
    doc.setDefaultStyleSheet(styleSheet);
    doc.setHtml(markup);
    qint64 pixels = maxLessonPixels;
    Rewrite(doc, [&](const QString& name) -> QString {
        const QString path = LessonFile(name, data);
        if (path.isEmpty() || QFileInfo(path).size() > maxLessonImageBytes)
            return {};
        QImageReader reader(path);
        const QSize size = reader.size();
        const qint64 count = qint64(size.width()) * size.height();
        if (!reader.canRead() || !size.isValid() || count > maxImagePixels || count > pixels)
            return {};
        pixels -= count;
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    });
    QString html = QTextDocumentFragment(&doc).toHtml();
    html.remove(QStringLiteral("<!--StartFragment-->")).remove(QStringLiteral("<!--EndFragment-->"));
    const auto allowed = [&](const QString& name) {
        return name.startsWith(QLatin1String("file:")) && !LessonFile(name, data).isEmpty();
    };
    if (LoadsNothing(html, allowed))
        return html;
    return Qt::convertFromPlainText(doc.toPlainText());
}

QImage LessonImage(const QString& source, const QString& data)
{
    if (!source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return {};
    const QString path = LessonFile(source, data);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (file.size() > maxLessonImageBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(maxLessonImageBytes + 1);
    if (bytes.size() > maxLessonImageBytes)
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxImagePixels)
        return {};
    return reader.read();
}

QString PlainText(const QString& markup)
{
    Closed doc;
    doc.setHtml(markup);
    return doc.toPlainText();
}

bool Open(const QString& link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

QString Tip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

}  // namespace Markup
