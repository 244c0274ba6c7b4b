/*
 * Builds lower-cased search texts for a course's items and segments and answers the course page's
 * questions from them and from the document. PlainText strips markup in one forward scan:
 * character references are decoded as they are met, comments and tags are skipped, tags that part
 * words leave a space, style, script and title contents are dropped, and a final simplified()
 * folds the spaces. The constructor keeps per segment only those member indices that lie inside
 * the item list, which lets Search index its match vector by them unchecked. Gate, Lesson and
 * Tallies are static and read only the document and the callbacks given.
 */
#include "library/ContentIndex.h"

#include <QHash>

namespace {

// Elements whose ends part words, as a reader sees them on separate lines or cells. The name
// is compared in place, in any letter case: no text is made per tag.
bool Breaks(const QStringRef& tag)
{
    static const QLatin1String names[] = {
        QLatin1String("address"), QLatin1String("blockquote"), QLatin1String("br"), QLatin1String("dd"),
        QLatin1String("div"),     QLatin1String("dl"),         QLatin1String("dt"), QLatin1String("h1"),
        QLatin1String("h2"),      QLatin1String("h3"),         QLatin1String("h4"), QLatin1String("h5"),
        QLatin1String("h6"),      QLatin1String("hr"),         QLatin1String("li"), QLatin1String("ol"),
        QLatin1String("p"),       QLatin1String("pre"),        QLatin1String("table"), QLatin1String("td"),
        QLatin1String("th"),      QLatin1String("tr"),         QLatin1String("ul")};
    // The longest listed name, "blockquote", has ten letters, so longer tags are refused without
    // comparing; an empty tag, as from "<!" or "<?", never parts words.
    if (tag.isEmpty() || tag.size() > 10)
        return false;
    for (const QLatin1String& name : names)
        if (name.size() == tag.size() && tag.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A character reference at text[i] ('&'); appends what it stands for and returns the index
// after it, or appends the '&' alone and returns i + 1 when it is none.
int Reference(const QString& text, int i, QString* out)
{
    static const QHash<QString, QChar> named{{"amp", '&'},  {"lt", '<'},   {"gt", '>'},
                                             {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    const int end = text.indexOf(QLatin1Char(';'), i + 1);
    // The ';' must lie within 12 characters of the '&'; otherwise the '&' is kept as text and
    // scanning resumes after it, so in "AT&T rates;" the name "T rates" is no reference and the
    // text stays as written.
    if (end < 0 || end - i > 12) {
        out->append(QLatin1Char('&'));
        return i + 1;
    }
    const QString name = text.mid(i + 1, end - i - 1);
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "&#x41;" reads hex 41 and "&#65;" decimal 65, both the code point 65.
        const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // Zero, values past 0x10FFFF and digits that do not parse fall through to a literal '&'.
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t c = code;
            out->append(QString::fromUcs4(&c, 1));
            return end + 1;
        }
    } else if (named.contains(name)) {
        // The value for nbsp is a plain space, so simplified() folds it with its neighbours.
        out->append(named.value(name));
        return end + 1;
    }
    out->append(QLatin1Char('&'));
    return i + 1;
}

}  // namespace

QString ContentIndex::PlainText(const QString& markup)
{
    QString out;
    out.reserve(markup.size());
    const int n = markup.size();
    int i = 0;
    while (i < n) {
        const QChar c = markup[i];
        if (c == QLatin1Char('&')) {
            i = Reference(markup, i, &out);
            continue;
        }
        const QChar next = i + 1 < n ? markup[i + 1] : QChar();
        // A '<' not followed by a letter, '/', '!' or '?' is text, so "a < b" keeps its '<'.
        if (c != QLatin1Char('<') || !(next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!')
                                       || next == QLatin1Char('?'))) {
            out.append(c);
            ++i;
            continue;
        }
        if (markup.midRef(i, 4) == QLatin1String("<!--")) {
            const int end = markup.indexOf(QLatin1String("-->"), i + 4);
            // A comment without "-->" swallows the rest of the markup.
            i = end < 0 ? n : end + 3;
            continue;
        }
        // A tag: up to the first '>' outside quoted attribute values.
        int j = i + 1;
        QChar quote;
        // If no '>' is found outside quotes, j ends at n and the tag runs to the end of the
        // markup.
        for (; j < n; ++j) {
            const QChar d = markup[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('"') || d == QLatin1Char('\'')) {
                quote = d;
            } else if (d == QLatin1Char('>')) {
                break;
            }
        }
        int k = i + 1;
        const bool closing = k < n && markup[k] == QLatin1Char('/');
        if (closing)
            ++k;
        int nameEnd = k;
        // The name is the run of letters and digits after the optional '/': "<h1 class=x>" gives
        // "h1", "<br/>" gives "br".
        while (nameEnd < j && markup[nameEnd].isLetterOrNumber())
            ++nameEnd;
        const QStringRef tag = markup.midRef(k, nameEnd - k);
        i = j < n ? j + 1 : n;
        if (Breaks(tag))
            out.append(QLatin1Char(' '));
        auto is = [&tag](const char* name) { return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (!closing && (is("style") || is("script") || is("title"))
            && !(j > 0 && j < n && markup[j - 1] == QLatin1Char('/'))) {
            // The search for "</" plus the name ignores case and starts after the opening tag;
            // without one the rest of the markup is dropped.
            const int end = markup.indexOf(QLatin1String("</") + tag.toString(), i, Qt::CaseInsensitive);
            if (end < 0) {
                i = n;
            } else {
                const int close = markup.indexOf(QLatin1Char('>'), end);
                i = close < 0 ? n : close + 1;
            }
        }
    }
    // The spaces added for parting tags and every other white space run become one, ends trimmed:
    // "<p>a</p><p>b</p>" scans to " a  b " and returns "a b".
    return out.simplified();
}

ContentIndex::ContentIndex(const CourseDocument& doc)
{
    items.reserve(doc.items.size());
    for (const CourseItem& item : doc.items)
        items.append({item.name.toLower(), PlainText(item.desc).toLower()});
    segments.reserve(doc.segments.size());
    members.reserve(doc.segments.size());
    for (const CourseSegment& s : doc.segments) {
        segments.append({s.name.toLower(), PlainText(s.desc).toLower()});
        QVector<int> in;
        // Member indices outside the item list are dropped here, so Search can read match.items by
        // them without checks.
        for (int i : s.items)
            if (i >= 0 && i < items.size())
                in.append(i);
        members.append(in);
    }
}

ContentIndex::Match ContentIndex::Search(const QString& query) const
{
    Match match;
    match.items.resize(items.size());
    match.segments.resize(segments.size());
    for (int i = 0; i < items.size(); ++i)
        match.items[i] = query.isEmpty() || items[i].name.contains(query) || items[i].desc.contains(query);
    for (int s = 0; s < segments.size(); ++s) {
        bool shown = query.isEmpty() || segments[s].name.contains(query) || segments[s].desc.contains(query);
        // The loop stops at the first shown member; a segment already shown by its own texts never
        // looks at its items.
        for (int k = 0; !shown && k < members[s].size(); ++k)
            shown = match.items[members[s][k]];
        match.segments[s] = shown;
    }
    return match;
}

int ContentIndex::Gate(const CourseDocument& doc, int index, const std::function<bool(int)>& passed)
{
    if (index < 0 || index >= doc.items.size())
        return -1;
    const int gate = doc.items[index].prerequisiteExam;
    // Only an in-range exam item counts as a gate; any other value of prerequisiteExam means the
    // item is open.
    if (gate < 0 || gate >= doc.items.size() || doc.items[gate].kind != CourseItem::Exam)
        return -1;
    // passed is called only with the index of an exam item in range.
    return passed(gate) ? -1 : gate;
}

int ContentIndex::Lesson(const CourseDocument& doc, const QByteArray& id)
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < doc.items.size(); ++i)
        if (doc.items[i].kind != CourseItem::Exam && doc.items[i].mid == id)
            return i;
    return -1;
}

QVector<Progress::Tally> ContentIndex::Tallies(const CourseDocument& doc, const Progress::Lessons& lessons,
                                               const std::function<bool(int)>& passed)
{
    QVector<Progress::Tally> tallies(doc.segments.size());
    for (int i = 0; i < doc.items.size(); ++i) {
        const CourseItem& item = doc.items[i];
        // Items before the first segment have segment -1 and are counted in no tally.
        if (item.segment < 0 || item.segment >= tallies.size())
            continue;
        Progress::Tally& t = tallies[item.segment];
        ++t.total;
        // An item missing from lessons is judged on the default value; an exam counts as passed
        // only when passed is set and says so for its index.
        if (Progress::Done(item, lessons.value(item.mid), item.kind == CourseItem::Exam && passed && passed(i)))
            ++t.done;
    }
    return tallies;
}
