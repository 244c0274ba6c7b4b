// A segment of the course page: a header that opens and closes it and a body that holds
// its description and its lesson rows. Built collapsed and empty: the body's contents are
// made the first time the segment opens or one of its rows is asked for, so a course of
// thousands of rows costs only its headers until it is explored. GUI thread only.
#pragma once
#include "library/WSearch.h"

#include <QWidget>

#include <functional>

struct CourseSegment;
class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
class WSegment;

// The clickable header: the segment's name and an arrow that tells whether it is open.
class WSegHead : public QWidget {
public:
    WSegHead(WSegment* segment, const QString& name);

    // False while a row of the segment is the lesson in progress: the segment stays open.
    bool collapsible = true;
    QLabel* arrow;
    QLabel* tally;   // "n of m done"; empty until the page shows the progress
    WSegment* segment;
    QGraphicsOpacityEffect* effect;   // fades the arrow while the header is locked

    // The arrow for an open ("db") or a closed ("ub") segment.
    void Expand(bool expanded);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class WSegment : public WSearch {
    Q_OBJECT   // the style sheet selects the header's name through the class name

public:
    // folder: the course's storage folder; the description's images come from its "data"
    // folder only (none when it is empty).
    WSegment(const CourseSegment& segment, QWidget* parent = nullptr, const QString& folder = QString());

    bool expanded = false;
    WSegHead* head;
    QWidget* body;        // the description and the rows; shown while expanded
    QVBoxLayout* layout;  // the body's column: rows are appended here
    QLabel* desc = nullptr;   // made with the body's contents; null while unmade or without text
    // Appends the segment's rows to layout; called once, by Fill, after the description.
    std::function<void(WSegment*)> rows;
    bool filled = false;   // the body's contents are made

    // Makes the body's contents once: the description, then the rows.
    void Fill();
    // Opens or closes the body and turns the arrow; opening fills the body first.
    void Expand(bool on);
    // Shows how many of the segment's items are done.
    void Tally(int done, int total);
    // "7 of 12 done", as the segments and the course list show it.
    static QString TallyText(int done, int total);

private:
    const QString folder;   // the course's storage folder, for the description's pictures
};
