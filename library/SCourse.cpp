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
    const CourseDocument doc = CourseDocument::Read(summary, content, user);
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
