// The course page: the open course's title, a search box and its content as segments of
// numbered lesson rows, rebuilt from the course document each time a course opens. The rows
// are the lesson objects the window plays; they live until the next course is built.
// GUI thread only.
#pragma once
#include "library/WSPane.h"

#include <QList>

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

    // The rows of the open course in document order, and its segments; replaced (and the
    // old ones deleted later) by the next Course.
    QList<WContent*> rows;
    QList<WSegment*> segments;
};
