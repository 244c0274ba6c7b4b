#include "library/CueIndex.h"

#include "core/WebVtt.h"

#include <QDir>
#include <QFile>
#include <QStringView>

#include <algorithm>

namespace {

// Caption files are small; anything far larger is not one to search.
constexpr qint64 kMaxFile = 8 * 1024 * 1024;

QString OneLine(const QString& text)
{
    return text.simplified();
}

}  // namespace

CueIndex::CueIndex(const CourseDocument& doc, const QString& folder, const std::atomic<bool>* cancel)
{
    const QDir dir(folder);
    for (int i = 0; i < doc.items.size() && !(cancel && cancel->load()); ++i) {
        const CourseItem& item = doc.items[i];
        if (item.kind != CourseItem::Media || item.subs.isEmpty())
            continue;
        const int first = starts.size();
        const QString id = QString::fromLatin1(item.mid.toHex());
        for (const QString& lang : item.subs) {
            const QString name = WebVtt::FileName(id, lang);
            if (name.isEmpty())
                continue;
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFile)
                continue;
            const WebVtt::Track track = WebVtt::Parse(file.readAll());
            for (const WebVtt::Cue& cue : track.cues) {
                const QString line = OneLine(cue.text);
                if (line.isEmpty())
                    continue;
                offsets << text.size();
                starts << cue.startMs;
                itemOf << i;
                shownAt << shown.size();
                shown += line;
                text += line.toLower();
                text += QLatin1Char('\n');
            }
        }
        itemEnd.resize(starts.size());
        std::fill(itemEnd.begin() + first, itemEnd.end(), text.size());
    }
    shownAt << shown.size();
    counts = QVector<int>(0x10000, 0);
    for (const QChar c : qAsConst(text))
        ++counts[c.unicode()];
    text.squeeze();
    shown.squeeze();
}

int CueIndex::Find(const QString& query, int anchor, int from, int end) const
{
    // The query's rarest letter is looked for with the text's own fast single-letter scan,
    // and the whole query compared where it is found.
    const QChar letter = query.at(anchor);
    const int n = query.size();
    for (int at = from + anchor; at < end;) {
        at = text.indexOf(letter, at);
        if (at < 0 || at >= end)
            return -1;
        const int start = at - anchor;
        if (start + n <= end && QStringView(text).mid(start, n) == QStringView(query))
            return start;
        ++at;
    }
    return -1;
}

QVector<CueIndex::Hit> CueIndex::Search(const QString& query) const
{
    QVector<Hit> hits;
    if (query.isEmpty() || text.isEmpty() || query.contains(QLatin1Char('\n')))
        return hits;
    int anchor = 0;
    for (int k = 1; k < query.size(); ++k)
        if (counts.value(query.at(k).unicode()) < counts.value(query.at(anchor).unicode()))
            anchor = k;

    // Typing on narrows the query: a lesson can only hold it from where it held the query
    // before (nothing earlier in it did), so only those lessons are looked at, from there.
    QVector<int> found;
    const auto take = [&](int at) {
        found << at;
        // The cue that holds the match: the last one starting at or before it.
        const int cue = int(std::upper_bound(offsets.begin(), offsets.end(), at) - offsets.begin()) - 1;
        Hit hit;
        hit.item = itemOf[cue];
        hit.startMs = starts[cue];
        hit.line = shown.mid(shownAt[cue], shownAt[cue + 1] - shownAt[cue]);
        hit.at = at - offsets[cue];
        hits << hit;
        return itemEnd[cue];   // one hit per lesson
    };
    if (!lastQuery.isEmpty() && query.startsWith(lastQuery)) {
        for (int before : qAsConst(lastFound)) {
            const int cue = int(std::upper_bound(offsets.begin(), offsets.end(), before) - offsets.begin()) - 1;
            const int at = Find(query, anchor, before, itemEnd[cue]);
            if (at >= 0)
                take(at);
        }
    } else {
        for (int from = 0;;) {
            const int at = Find(query, anchor, from, text.size());
            if (at < 0)
                break;
            from = take(at);
        }
    }
    lastQuery = query;
    lastFound = found;
    return hits;
}

QString CueIndex::Excerpt(const Hit& hit, int queryLength, int width)
{
    const QString& line = hit.line;
    if (hit.at > line.size())   // lower case of a few letters is longer: show the start
        return Excerpt(Hit{hit.item, hit.startMs, line, 0}, 0, width);
    if (line.size() <= width)
        return QStringLiteral("\u2026") + line + QStringLiteral("\u2026");
    const int room = std::max(0, width - queryLength);
    int begin = std::max(0, hit.at - room / 2);
    int end = std::min<int>(line.size(), begin + std::max(width, queryLength));
    begin = std::max(0, end - std::max(width, queryLength));
    // Cut at spaces, so no word is halved where a space is near.
    if (begin > 0) {
        const int space = line.indexOf(QLatin1Char(' '), begin);
        if (space >= 0 && space < hit.at)
            begin = space + 1;
    }
    if (end < line.size()) {
        const int space = line.lastIndexOf(QLatin1Char(' '), end);
        if (space > hit.at + queryLength)
            end = space;
    }
    return QStringLiteral("\u2026") + line.mid(begin, end - begin) + QStringLiteral("\u2026");
}
