#include "core/Markup.h"
#include "core/ImageName.h"
#include "core/Picture.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
    QByteArray format;
    const QImage image = Picture::Read(bytes, Markup::maxImagePixels, &format);
    if (image.isNull())
        return {};
    budget -= bytes.size();
    // The label reads the embedded bytes by their contents: the SVG reader claims any that
    // hold "<svg" or "<!--" in their first eight bytes, whatever comes before. Such bytes are
    // embedded as the picture they decode to.
    if (bytes.left(8).contains('<')) {
        bytes.clear();
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        if (!image.save(&out, "png"))
            return {};
        format = "png";
    }
    return QStringLiteral("data:image/") + QString::fromLatin1(format) + QStringLiteral(";base64,")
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

// One tag of markup read at from ('<'): its lower-case name, whether it closes, whether it
// closes itself ("<br/>"); end is the index after its '>' (or the text's end). Comments,
// declarations and processing instructions come back with an empty name.
struct Tag {
    QString name;
    bool closing = false, selfClosing = false;
    int end = 0;
};

Tag ReadTag(const QString& text, int from)
{
    Tag tag;
    const int n = text.size();
    if (text.midRef(from, 4) == QLatin1String("<!--")) {
        const int close = text.indexOf(QLatin1String("-->"), from + 4);
        tag.end = close < 0 ? n : close + 3;
        return tag;
    }
    int i = from + 1;
    if (i < n && text[i] == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const int start = i;
    while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('-') || text[i] == QLatin1Char(':')))
        ++i;
    tag.name = text.mid(start, i - start).toLower();
    // To the '>' outside quoted attribute values.
    QChar quote;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            tag.selfClosing = i > start && text[i - 1] == QLatin1Char('/');
            break;
        }
    }
    tag.end = i < n ? i + 1 : n;
    return tag;
}

bool IsVoid(const QString& name)
{
    static const QStringList names{"br", "img", "hr", "meta", "link", "input", "col", "area", "base",
                                   "wbr", "param", "source", "embed", "basefont", "frame", "isindex"};
    return name.isEmpty() || names.contains(name);
}

// Elements an opening of the same kind closes: "<li>a<li>b" is two items, not one inside
// the other.
bool ClosesItself(const QString& name)
{
    static const QStringList names{"p", "li", "dt", "dd", "td", "th", "tr", "option", "thead", "tbody", "tfoot"};
    return names.contains(name);
}

QString Entity(const QString& text, int from, int& end)
{
    const int semi = text.indexOf(QLatin1Char(';'), from);
    if (semi < 0 || semi - from > 10)
        return {};
    const QString name = text.mid(from + 1, semi - from - 1);
    end = semi + 1;
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                     : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
            return QString::fromUcs4(&code, 1);
        return {};
    }
    static const QHash<QString, QString> named{{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""},
                                               {"apos", "'"}, {"nbsp", QString(QChar(0xA0))}};
    return named.value(name);
}

}  // namespace

namespace Markup {

bool Bounded(const QString& markup, int maxChars)
{
    if (markup.size() > maxChars)
        return false;
    QStringList open;
    int tables = 0;
    for (int i = markup.indexOf(QLatin1Char('<')); i >= 0; i = markup.indexOf(QLatin1Char('<'), i)) {
        const Tag tag = ReadTag(markup, i);
        i = tag.end;
        if (IsVoid(tag.name) || tag.selfClosing)
            continue;
        if (tag.closing) {
            const int at = open.lastIndexOf(tag.name);
            if (at < 0)
                continue;
            while (open.size() > at) {
                if (open.takeLast() == QLatin1String("table"))
                    --tables;
            }
            continue;
        }
        if (ClosesItself(tag.name) && !open.isEmpty() && open.last() == tag.name)
            continue;   // the same level again
        open << tag.name;
        if (tag.name == QLatin1String("table"))
            ++tables;
        if (open.size() > maxNesting || tables > maxTableNesting)
            return false;
    }
    return true;
}

QString Stripped(const QString& markup, int maxChars)
{
    static const QStringList breaks{"br", "p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                                    "pre", "blockquote", "table", "ul", "ol", "dl", "dt", "dd", "hr"};
    static const QStringList hidden{"style", "script", "head", "title"};
    QString text;
    const int n = markup.size();
    int i = 0;
    while (i < n && text.size() <= maxChars) {
        const QChar c = markup[i];
        if (c == QLatin1Char('<')) {
            const Tag tag = ReadTag(markup, i);
            i = tag.end;
            if (!tag.closing && !tag.selfClosing && hidden.contains(tag.name)) {
                const int close = markup.indexOf(QStringLiteral("</") + tag.name, i, Qt::CaseInsensitive);
                i = close < 0 ? n : ReadTag(markup, close).end;
            } else if (breaks.contains(tag.name) && !text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
                text += QLatin1Char('\n');
            }
        } else if (c == QLatin1Char('&')) {
            int end = i + 1;
            const QString entity = Entity(markup, i, end);
            text += entity.isEmpty() ? QString(c) : entity;
            i = entity.isEmpty() ? i + 1 : end;
        } else {
            // White space runs as the reader would show them: one space.
            if (c.isSpace()) {
                if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char('\n')))
                    text += QLatin1Char(' ');
            } else {
                text += c;
            }
            ++i;
        }
    }
    if (text.size() > maxChars) {
        text.truncate(maxChars);
        text += QChar(0x2026);
    }
    return text.trimmed();
}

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
    if (!Bounded(markup))
        return Qt::convertFromPlainText(Stripped(markup));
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
    if (!Bounded(markup, maxLessonMarkupChars))
        return Qt::convertFromPlainText(Stripped(markup));
    Closed doc;
    doc.setDefaultStyleSheet(styleSheet);
    doc.setHtml(markup);
    qint64 pixels = maxLessonPixels;
    Rewrite(doc, [&](const QString& name) -> QString {
        const QString path = LessonFile(name, data);
        if (path.isEmpty() || QFileInfo(path).size() > maxLessonImageBytes)
            return {};
        const QSize size = Picture::Size(path);
        const qint64 count = qint64(size.width()) * size.height();
        if (!size.isValid() || count > maxImagePixels || count > pixels)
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
    return Picture::Read(path, maxLessonImageBytes, maxImagePixels);
}

QString PlainText(const QString& markup)
{
    if (!Bounded(markup, maxLessonMarkupChars))
        return Stripped(markup, maxLessonMarkupChars);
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
