// Which item follows the one that just ended, read from the course document alone (not from
// the page's rows, which need not all exist). Plain values: tests drive it without a window.
#pragma once
#include "library/CourseDocument.h"

#include <functional>

namespace PlayOn {

enum class Step {
    Play,   // a media lesson: it plays after the countdown
    Open,   // a text lesson: it opens after the countdown, and the chain ends there
    Exam,   // an exam the learner has to take first: the chain stops with a notice
    End,    // nothing follows: the chain stops with a notice
};

struct Next {
    Step step = Step::End;
    int index = -1;   // into doc.items; -1 for End
};

// The next item after doc.items[from] in document order, across segment boundaries. Hidden
// entries are not in the document, so they are passed over. An exam already passed is
// passed over too; one not passed stops the chain (Exam, at the exam). A lesson whose gating
// exam is not passed stops it as well (Exam, at that gating exam). passed tells whether the
// exam at an index is passed (the page's state may be newer than the stored document's).
Next After(const CourseDocument& doc, int from, const std::function<bool(int)>& passed);

}  // namespace PlayOn
