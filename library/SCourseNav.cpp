// Where the course page opens: at the learner's place, or as the learner left it.
#include "library/ContentIndex.h"
#include "library/ListKeys.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSegment.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// The continue-with id wins only while it still names an item of the document. A stale id falls
// through to the scan, which reads progress as Marks last showed it. QVector::value gives false
// for an index past passed.
int SCourse::Place() const
{
    if (document.items.isEmpty())
        return -1;
    if (!last.isEmpty()) {
        const int at = ContentIndex::Lesson(document, last);
        if (at >= 0)
            return at;
    }
    for (int i = 0; i < document.items.size(); ++i) {
        const CourseItem& item = document.items[i];
        if (!Progress::Done(item, lessons.value(item.mid), passed.value(i)))
            return i;
    }
    return 0;
}

void SCourse::KeepView()
{
    if (folder.isEmpty() || segments.isEmpty())
        return;
    View view;
    view.scroll = scroll->verticalScrollBar()->value();
    for (WSegment* segment : segments)
        view.open << segment->expanded;
    views.insert(folder, view);
}

void SCourse::GoToPlace()
{
    const auto kept = views.constFind(folder);
    const bool again = kept != views.constEnd();
    int scrollTo = 0;
    if (again) {
        // Bounded by both counts, since the document may now have more or fewer segments than when
        // the view was kept.
        for (int s = 0; s < segments.size() && s < kept->open.size(); ++s)
            if (kept->open[s])
                segments[s]->Expand(true);
        scrollTo = kept->scroll;
    }
    // For an empty course Place gives -1 and Row gives null, so no segment opens and nothing takes
    // the focus.
    WContent* row = Row(Place());
    if (row && row->segment)
        row->segment->Expand(true);
    // Guarded, because a new Course may delete the row before the queued call runs.
    const QPointer<WContent> target(row);
    // The call runs from the event loop after GoToPlace returns, once the segments opened above
    // have been laid out.
    QTimer::singleShot(0, this, [this, target, again, scrollTo] {
        // The rows just shown take their places in the layout first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (again)
            scroll->verticalScrollBar()->setValue(scrollTo);
        // A row hidden by a search, or deleted meanwhile, takes no focus.
        if (!target || !target->isVisible())
            return;
        if (again)
            ListKeys::FocusEntry(target, false);
        else
            ListKeys::FocusEntry(target, true);
    });
}
