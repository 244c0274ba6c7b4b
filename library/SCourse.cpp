#include "library/SCourse.h"
#include "library/CourseDocument.h"
#include "library/WContent.h"
#include "library/WSegment.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

SCourse::SCourse(QWidget* parent) : WSPane(parent) {}

void SCourse::Course(const QDir& folder, const QJsonObject& summary, const QJsonArray& content,
                     const QJsonObject& user)
{
    document = CourseDocument::Read(summary, content, user);
    const CourseDocument& doc = document;
    title->setText(WSearch::Elide(doc.summary.name));
    NewContent(0, 0, 0, 10, 0);
    rows.clear();
    segments.clear();

    // Rows are made in document order, so a gating exam (always an earlier item) exists
    // before the rows it gates. Items outside any segment come first in the document.
    const QString path = folder.path();
    QVector<WContent*> made(doc.items.size(), nullptr);
    auto make = [&](int i, QWidget* parent, WSegment* segment, QVBoxLayout* into) {
        const CourseItem& item = doc.items[i];
        WContent* row = WContent::Make(item, parent, segment, path);
        if (item.prerequisiteExam >= 0 && item.prerequisiteExam < made.size())
            row->exam = made[item.prerequisiteExam];
        made[i] = row;
        into->addWidget(row);
    };
    for (int i = 0; i < doc.items.size(); ++i)
        if (doc.items[i].segment < 0)
            make(i, this->content, nullptr, layout);
    for (const CourseSegment& s : doc.segments) {
        auto* segment = new WSegment(s, this->content, path);
        layout->addWidget(segment);
        segments << segment;
        for (int i : s.items)
            if (i >= 0 && i < made.size())
                make(i, segment->body, segment, segment->layout);
    }
    for (WContent* row : made)
        if (row)
            rows << row;
    byIndex = made;
    layout->addStretch();
    show();
}

void SCourse::Search(const QString& text)
{
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i)
        if (auto* element = qobject_cast<WSearch*>(layout->itemAt(i)->widget()))
            element->Search(text);
}

WContent* SCourse::Row(int index) const
{
    return byIndex.value(index, nullptr);
}

int SCourse::IndexOf(const WContent* row) const
{
    return row ? byIndex.indexOf(const_cast<WContent*>(row)) : -1;
}

void SCourse::Marks(const Progress::Lessons& lessons, const std::function<bool(int)>& passed)
{
    for (int i = 0; i < document.items.size(); ++i) {
        const CourseItem& item = document.items[i];
        if (WContent* row = Row(i)) {
            const Progress::Lesson lesson = lessons.value(item.mid);
            row->ShowProgress(Progress::Done(item, lesson, item.kind == CourseItem::Exam && passed(i)),
                          Progress::Fraction(item, lesson));
        }
    }
    for (int s = 0; s < segments.size(); ++s) {
        const Progress::Tally tally = Progress::Count(document, lessons, passed, s);
        segments[s]->Tally(tally.done, tally.total);
    }
}

void SCourse::MarkLast(const QByteArray& id)
{
    for (WContent* row : rows)
        row->Last(!id.isEmpty() && row->mid == id);
}
