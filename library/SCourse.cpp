#include "library/SCourse.h"
#include "library/CourseDocument.h"
#include "library/WContent.h"
#include "library/WSaid.h"
#include "library/WSegment.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <system_error>
#include <thread>

SCourse::SCourse(QWidget* parent) : WSPane(parent)
{
    spokenPoll = new QTimer(this);
    spokenPoll->setInterval(100);
    connect(spokenPoll, &QTimer::timeout, this, [this] { TakeSpoken(); });
}

void SCourse::Course(const QDir& courseFolder, const QJsonObject& summary, const QJsonArray& content,
                     const QJsonObject& user)
{
    KeepView();
    document = CourseDocument::Read(summary, content, user);
    // The search texts are made beside the page, on a thread of their own with a copy of the
    // document, so neither the opening nor the first keystroke pays for them. The thread is
    // let go: a job for a page replaced meanwhile ends by itself and nobody waits for it (the
    // future of a promise, unlike one of std::async, never waits when dropped).
    index = ContentIndex();
    try {
        std::promise<ContentIndex> made;
        pending = made.get_future();
        std::thread([made = std::move(made), doc = document, make = makeIndex]() mutable {
            made.set_value(make(doc));
        }).detach();
    } catch (const std::system_error&) {
        pending = {};   // no thread to be had: made here
        index = makeIndex(document);
    }
    // What is said is read from the kept caption files; the page does not wait for it. A
    // reading of the course before is given up.
    if (spokenCancel)
        spokenCancel->store(true);
    spoken = CueIndex();
    said.clear();
    query.clear();
    folder = courseFolder.path();
    Captions();
    const CourseDocument& doc = document;
    title->setText(WSearch::Elide(doc.summary.name));
    NewContent(0, 0, 0, 10, 0);
    // Filled while hidden: widgets added to a shown parent each queue their own showing and
    // a new layout pass, which grows with the square of the segments.
    this->content->hide();
    segments.clear();
    folder = courseFolder.path();
    byIndex = QVector<WContent*>(doc.items.size(), nullptr);
    searching = false;
    match = {};
    marksShown = false;
    lessons.clear();
    passed.clear();
    last.clear();

    // Items outside any segment come first in the document and are always on the page.
    for (int i = 0; i < doc.items.size(); ++i)
        if (doc.items[i].segment < 0)
            Make(i, this->content, nullptr, layout);
    for (int s = 0; s < doc.segments.size(); ++s) {
        auto* segment = new WSegment(doc.segments[s], this->content, folder);
        segment->rows = [this, s](WSegment* into) {
            // A segment of a page already replaced (it waits for its deletion) makes nothing:
            // its rows would land in the new page's index and die with the old segment.
            if (segments.value(s) != into)
                return;
            for (int i : document.segments[s].items)
                if (i >= 0 && i < byIndex.size() && !byIndex[i])
                    Make(i, into->body, into, into->layout);
        };
        layout->addWidget(segment);
        segments << segment;
    }
    layout->addStretch();
    this->content->show();
    show();
}

void SCourse::Make(int i, QWidget* parent, WSegment* segment, QVBoxLayout* into)
{
    const CourseItem& item = document.items[i];
    WContent* row = WContent::Make(item, parent, segment, folder);
    byIndex[i] = row;
    // A gating exam is always an earlier item; the items it gates follow it without a break,
    // up to and including the next gating exam.
    if (item.prerequisiteExam >= 0 && item.prerequisiteExam < byIndex.size())
        row->exam = byIndex[item.prerequisiteExam];
    if (item.kind == CourseItem::Exam)
        for (int j = i + 1; j < byIndex.size() && document.items[j].prerequisiteExam == i; ++j)
            if (byIndex[j])
                byIndex[j]->exam = row;
    if (searching && !match.items.value(i))
        row->hide();
    ShowSaid(i, row);
    if (marksShown) {
        const Progress::Lesson lesson = lessons.value(item.mid);
        row->ShowProgress(Progress::Done(item, lesson, passed.value(i)), Progress::Fraction(item, lesson));
    }
    if (!last.isEmpty() && row->mid == last)
        row->Last(true);
    into->addWidget(row);
}

void SCourse::Search(const QString& text)
{
    if (!layout)
        return;
    searching = !text.isEmpty();
    if (searching && pending.valid())
        index = pending.get();
    match = searching ? index.Search(text) : ContentIndex::Match{};
    query = text;
    said.clear();
    if (searching) {
        for (const CueIndex::Hit& hit : spoken.Search(text)) {
            said.insert(hit.item, hit);
            if (hit.item < match.items.size())
                match.items[hit.item] = true;
            const int s = document.items.value(hit.item).segment;
            if (s >= 0 && s < match.segments.size())
                match.segments[s] = true;
        }
    }
    for (int i = 0; i < byIndex.size(); ++i)
        if (WContent* row = byIndex[i]) {
            row->setVisible(!searching || match.items.value(i));
            ShowSaid(i, row);
        }
    for (int s = 0; s < segments.size(); ++s)
        segments[s]->setVisible(match.segments.value(s, true));
}

WContent* SCourse::Row(int i)
{
    if (i < 0 || i >= byIndex.size())
        return nullptr;
    if (!byIndex[i]) {
        const int s = document.items[i].segment;
        if (s >= 0 && s < segments.size())
            segments[s]->Fill();
    }
    return byIndex[i];
}

WContent* SCourse::Made(int i) const
{
    return byIndex.value(i, nullptr);
}

int SCourse::IndexOf(const WContent* row) const
{
    return row ? byIndex.indexOf(const_cast<WContent*>(row)) : -1;
}

QList<WContent*> SCourse::Rows() const
{
    QList<WContent*> rows;
    for (WContent* row : byIndex)
        if (row)
            rows << row;
    return rows;
}

bool SCourse::Passed(int i) const
{
    if (i < 0 || i >= document.items.size() || document.items[i].kind != CourseItem::Exam)
        return false;
    if (const WContent* row = Made(i))
        return static_cast<const WExam*>(row)->passed;
    return document.items[i].exam.passed;
}

WContent* SCourse::Gate(const WContent* row)
{
    const int gate = ContentIndex::Gate(document, IndexOf(row), [this](int i) { return Passed(i); });
    return gate < 0 ? nullptr : Row(gate);
}

void SCourse::Marks(const Progress::Lessons& now, const std::function<bool(int)>& isPassed)
{
    marksShown = true;
    lessons = now;
    passed = QVector<bool>(document.items.size(), false);
    for (int i = 0; i < passed.size(); ++i)
        passed[i] = document.items[i].kind == CourseItem::Exam && isPassed && isPassed(i);
    for (int i = 0; i < byIndex.size(); ++i) {
        if (WContent* row = byIndex[i]) {
            const CourseItem& item = document.items[i];
            const Progress::Lesson lesson = lessons.value(item.mid);
            row->ShowProgress(Progress::Done(item, lesson, passed[i]), Progress::Fraction(item, lesson));
        }
    }
    const QVector<Progress::Tally> tallies =
        ContentIndex::Tallies(document, lessons, [this](int i) { return passed.value(i); });
    for (int s = 0; s < segments.size() && s < tallies.size(); ++s)
        segments[s]->Tally(tallies[s].done, tallies[s].total);
}

void SCourse::MarkLast(const QByteArray& id)
{
    last = id;
    for (WContent* row : byIndex)
        if (row)
            row->Last(!id.isEmpty() && row->mid == id);
}

void SCourse::Captions()
{
    if (spokenPending.valid()) {
        // Read again once the reading under way ends.
        spokenStale = true;
        return;
    }
    spokenStale = false;
    spokenCancel = std::make_shared<std::atomic<bool>>(false);
    try {
        spokenPending = std::async(std::launch::async, [doc = document, dir = folder, cancel = spokenCancel] {
            return CueIndex(doc, dir, cancel.get());
        });
    } catch (const std::system_error&) {
        spokenPending = {};
        spoken = CueIndex(document, folder);
        return;
    }
    spokenPoll->start();
}

void SCourse::TakeSpoken()
{
    if (!spokenPending.valid()) {
        spokenPoll->stop();
        return;
    }
    if (spokenPending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    spokenPoll->stop();
    CueIndex read = spokenPending.get();
    if (spokenCancel && spokenCancel->load()) {
        // Given up for a newer course: that course's reading starts now.
        Captions();
        return;
    }
    spoken = std::move(read);
    if (spokenStale)
        Captions();
    if (searching)
        Search(query);
}

void SCourse::ShowSaid(int i, WContent* row)
{
    WSaid* line = row->findChild<WSaid*>(QString(), Qt::FindDirectChildrenOnly);
    const auto hit = said.constFind(i);
    if (hit == said.constEnd()) {
        if (line)
            line->hide();
        return;
    }
    if (!line) {
        line = new WSaid(row);
        if (auto* column = qobject_cast<QVBoxLayout*>(row->layout()))
            column->insertWidget(1, line);   // right under the row's line
    }
    line->Show(CueIndex::Excerpt(*hit, query.size()), hit->startMs);
}
