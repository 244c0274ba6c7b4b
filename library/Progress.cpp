/*
 * Keeps the watched seconds of lessons as sorted, disjoint spans and judges from them and the
 * item's kind whether a lesson is done. Merge is the one normaliser that Parse and callers use, so
 * Covered and Text assume merged input.
 */
#include "library/Progress.h"

#include <QStringList>

#include <algorithm>

namespace Progress {

Spans Merge(Spans spans)
{
    spans.erase(std::remove_if(spans.begin(), spans.end(), [](const Span& s) { return s.to <= s.from; }),
                spans.end());
    // Sorting by start lets one pass join neighbours: (5,10),(0,5),(8,12) with (20,20) dropped
    // sorts to (0,5),(5,10),(8,12). 5 <= 5 joins the first two into (0,10), and 8 <= 10 gives
    // (0,12), which covers 12 seconds.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    Spans out;
    for (const Span& s : spans) {
        if (!out.isEmpty() && s.from <= out.last().to)
            out.last().to = std::max(out.last().to, s.to);
        else
            out << s;
    }
    return out;
}

int Covered(const Spans& merged)
{
    int sum = 0;
    for (const Span& s : merged)
        sum += s.to - s.from;
    return sum;
}

QString Text(const Spans& merged)
{
    QStringList parts;
    for (const Span& s : merged)
        parts << QStringLiteral("%1-%2").arg(s.from).arg(s.to);
    return parts.join(QLatin1Char(','));
}

Spans Parse(const QString& text)
{
    Spans spans;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool a = false, b = false;
        // A negative start such as "-3-4" splits into three pieces and is skipped; "5-2" is read
        // but dropped by Merge as reversed.
        if (ends.size() != 2)
            continue;
        const int from = ends[0].toInt(&a), to = ends[1].toInt(&b);
        if (a && b && from >= 0)
            spans << Span{from, to};
    }
    return Merge(spans);
}

bool Done(const CourseItem& item, const Lesson& lesson, bool passed)
{
    switch (item.kind) {
    case CourseItem::Media: {
        const int covered = Covered(lesson.watched);
        if (item.length <= 0)
            return covered > 0;
        // The 90 % test is done in whole numbers, widened to 64 bits: a 100 s lesson needs 90 s
        // covered, since 90 * 10 >= 100 * 9.
        return qint64(covered) * 10 >= qint64(item.length) * 9;
    }
    case CourseItem::Text: return lesson.opened;
    case CourseItem::Exam: return passed;
    }
    return false;
}

double Fraction(const CourseItem& item, const Lesson& lesson)
{
    if (item.kind != CourseItem::Media || item.length <= 0)
        return 0;
    return std::min(1.0, double(Covered(lesson.watched)) / item.length);
}

Tally Count(const CourseDocument& doc, const Lessons& lessons, const std::function<bool(int)>& passed,
            int segment)
{
    Tally tally;
    for (int i = 0; i < doc.items.size(); ++i) {
        const CourseItem& item = doc.items[i];
        if (segment >= 0 && item.segment != segment)
            continue;
        ++tally.total;
        // A lesson with no stored progress counts as an empty Lesson, and an empty passed function
        // counts every exam as not passed.
        if (Done(item, lessons.value(item.mid), item.kind == CourseItem::Exam && passed && passed(i)))
            ++tally.done;
    }
    return tally;
}

}  // namespace Progress
