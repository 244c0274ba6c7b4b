/*
 * Walks doc.items forward from one item, passing over passed exams and stopping at the first
 * unpassed exam, gated lesson or playable item.
 */
#include "library/PlayOn.h"

namespace PlayOn {

Next After(const CourseDocument& doc, int from, const std::function<bool(int)>& passed)
{
    if (from < 0)
        return {};
    for (int i = from + 1; i < doc.items.size(); ++i) {
        const CourseItem& item = doc.items[i];
        if (item.kind == CourseItem::Exam) {
            if (passed(i))
                continue;
            return {Step::Exam, i};
        }
        const int gate = item.prerequisiteExam;
        // A gate index outside doc.items is ignored, and the lesson follows.
        if (gate >= 0 && gate < doc.items.size() && !passed(gate))
            return {Step::Exam, gate};
        return {item.kind == CourseItem::Media ? Step::Play : Step::Open, i};
    }
    return {};
}

}  // namespace PlayOn
