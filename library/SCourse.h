// The course page: the open course's title, a search box and its content as segments of
// numbered lesson rows, rebuilt from the course document each time a course opens. The rows
// are the lesson objects the window plays; they live until the next course is built.
// GUI thread only.
#pragma once
#include "library/CourseDocument.h"
#include "library/Progress.h"
#include "library/WSPane.h"

#include <QList>
#include <QVector>

#include <functional>

class QDir;
class QJsonArray;
class QJsonObject;
class WContent;
class WSegment;

class SCourse : public WSPane {
public:
    explicit SCourse(QWidget* parent = nullptr);

    // Builds the page for one course and shows it: the title, then the rows before the first
    // segment, then each segment with its rows. folder is the course's storage folder.
    void Course(const QDir& folder, const QJsonObject& summary, const QJsonArray& content,
                const QJsonObject& user);
    // Every segment and top-level row searches in page order.
    void Search(const QString& text) override;

    // The row of the document's item at index (null when there is none), and the index of a
    // row (-1 when it is not one of this page's).
    WContent* Row(int index) const;
    int IndexOf(const WContent* row) const;
    // Shows the learner's progress: a tick on done rows, a thin bar on partly watched media
    // rows, "n of m done" on each segment. passed tells whether the exam at an index is
    // passed. Rows of lessons that have no progress show none.
    void Marks(const Progress::Lessons& lessons, const std::function<bool(int)>& passed);
    // Marks the row of the lesson with this id as the one to continue with (none: empty).
    void MarkLast(const QByteArray& id);

    // The open course's document, as the page was built from it.
    CourseDocument document;
    // The rows of the open course in document order, and its segments; replaced (and the
    // old ones deleted later) by the next Course.
    QList<WContent*> rows;
    QList<WSegment*> segments;

private:
    QVector<WContent*> byIndex;   // the rows by index into document.items
};
