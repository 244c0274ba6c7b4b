// The learner's flow through a course: the next lesson after a countdown when one ends, the
// progress kept per lesson and shown on the course page, and continuing a course where it
// was left.
#include "app/Win.h"

#include "core/Configs.h"
#include "core/Globals.h"
#include "library/CourseStore.h"
#include "library/PlayOn.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "player/MNext.h"
#include "player/WMain.h"

bool Win::PlayOnAfter(WContent* ended)
{
    SCourse* page = side->course;
    if (!CONFS->pnext || !page || !ended)
        return false;
    const int from = page->IndexOf(ended);
    if (from < 0)
        return false;
    const PlayOn::Next next = PlayOn::After(page->document, from, [this](int i) { return Passed(i); });
    switch (next.step) {
    case PlayOn::Step::Play:
    case PlayOn::Step::Open:
        chainTo = next.index;
        main->next->Count(page->document.items[next.index].name);
        return true;
    case PlayOn::Step::Exam:
        main->next->Notice(tr("Next Exam %1.").arg(page->document.items[next.index].name));
        return false;
    case PlayOn::Step::End:
        main->next->Notice(tr("Course End."));
        return false;
    }
    return false;
}

bool Win::CancelNext()
{
    chainTo = -1;
    return main && main->next && main->next->Cancel();
}

void Win::KeepProgress(WContent* item)
{
    if (!item || spans.isEmpty())
        return;
    Progress::Lesson& lesson = progress[item->mid];
    lesson.watched = Progress::Merge(lesson.watched + spans);
    spans.clear();
    // A failed write loses only this stretch, as a failed position write does.
    CourseStore::StoreProgress(lid, cid, item->mid, lesson);
}

void Win::ShowMarks()
{
    if (!side->course)
        return;
    side->course->Marks(progress, [this](int i) { return Passed(i); });
    KeepSummary();
}

void Win::KeepSummary()
{
    SCourse* page = side->course;
    // A document that was never stored (sync 0) is not what the list would read.
    if (!page || !courseOpen || lid.isEmpty() || docSync == 0)
        return;
    // A failed write only leaves the list to read the document once more.
    CourseStore::StoreSummary(lid, cid,
                              CourseStore::Summarize(page->document, progress, [this](int i) { return Passed(i); },
                                                     CourseStore::ReadLearner(lid, cid).last, docSync));
}

bool Win::Passed(int index) const
{
    return side->course && side->course->Passed(index);
}

void Win::Continue(const QByteArray& lid, const QByteArray& cid)
{
    if (courseOpen)
        return;
    continuing = true;
    Course(lid, cid, false);
}
