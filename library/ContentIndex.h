// The course page's questions answered from the course document alone, so that the page can
// build a segment's rows only when the segment is first opened: which items and segments a
// query shows, which exam keeps an item closed, which item holds a lesson id, and how many
// items of each segment are done. No widgets: tests drive it with documents made from JSON.
//
// The search texts are made once, when the index is made: names in lower case, descriptions
// as the plain text a reader sees (tags, style sheets and scripts gone, entities decoded,
// white space runs as one space), in lower case. A query is matched as a plain substring.
//
// Plain values; an index is read on the thread that made it (the GUI thread for the page).
#pragma once
#include "library/CourseDocument.h"
#include "library/Progress.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class ContentIndex {
public:
    ContentIndex() = default;
    explicit ContentIndex(const CourseDocument& doc);

    // What a query shows: per item of the document and per segment, in document order.
    struct Match {
        QVector<bool> items;
        QVector<bool> segments;
    };
    // The lower-cased query: an item shows when the query is empty or its name or its
    // description holds it; a segment when the query is empty, one of its items shows, or its
    // own name or description holds it.
    Match Search(const QString& query) const;

    // The plain text of a description, for matching (not for showing): tags dropped, the
    // contents of style, script and title elements dropped, character references decoded,
    // every run of white space one space, no space at either end. Reads nothing from disk.
    static QString PlainText(const QString& markup);

    // The exam that keeps doc.items[index] closed: its gating exam when that is not passed,
    // else -1 (also for an index outside the document). passed tells whether the exam at an
    // index is passed.
    static int Gate(const CourseDocument& doc, int index, const std::function<bool(int)>& passed);

    // The first item that is not an exam and has this lesson id; -1 when none (or id empty).
    static int Lesson(const CourseDocument& doc, const QByteArray& id);

    // For each segment of the document, how many of its items are done; one pass over the
    // items.
    static QVector<Progress::Tally> Tallies(const CourseDocument& doc, const Progress::Lessons& lessons,
                                            const std::function<bool(int)>& passed);

private:
    struct Texts {
        QString name;
        QString desc;
    };
    QVector<Texts> items;
    QVector<Texts> segments;
    QVector<QVector<int>> members;   // per segment, its items
};
