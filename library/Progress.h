// What the learner has done in a course, as plain values: the stretches of a lesson watched,
// merged into disjoint intervals, and the rule that says when a lesson counts as done. The
// course page, the course list and the window read and keep it through CourseStore; tests
// drive it with values alone. No shared state: any thread.
#pragma once
#include "library/CourseDocument.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace Progress {

// Seconds [from, to) of a lesson.
struct Span {
    int from = 0;
    int to = 0;
    bool operator==(const Span& o) const { return from == o.from && to == o.to; }
};
using Spans = QVector<Span>;

// The spans sorted, with empty or reversed ones dropped and overlapping or touching ones
// joined: what is left covers exactly what the input covered.
Spans Merge(Spans spans);
// Seconds covered by merged spans.
int Covered(const Spans& merged);
// The stored form, "0-95,120-300", and back. Reading skips pieces that are not two whole
// numbers joined by "-" (a damaged row loses only those) and merges what it read.
QString Text(const Spans& merged);
Spans Parse(const QString& text);

// One lesson's progress as kept by lesson id.
struct Lesson {
    Spans watched;        // merged
    bool opened = false;  // a text lesson was opened
};
using Lessons = QHash<QByteArray, Lesson>;   // by the lesson's 12 identifier bytes

// A lesson counts as done: a media lesson once 90 % of its length is watched (one without a
// length once anything of it was watched), a text lesson once opened, an exam once passed.
bool Done(const CourseItem& item, const Lesson& lesson, bool passed);
// The part of a media lesson watched, 0..1 (0 without a length).
double Fraction(const CourseItem& item, const Lesson& lesson);

// How many of the document's items are done: all of them, or only those of one segment
// (segment >= 0). passed tells whether the exam at an index of doc.items is passed.
struct Tally {
    int done = 0;
    int total = 0;
};
Tally Count(const CourseDocument& doc, const Lessons& lessons, const std::function<bool(int)>& passed,
            int segment = -1);

}  // namespace Progress
