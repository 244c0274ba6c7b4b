#include "library/SCourses.h"
#include "library/WCourse.h"
#include "ui/BButton.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One turn of making entries from the event loop: short enough that input and painting
// stay smooth meanwhile.
constexpr qint64 turnMs = 8;
// Entries made in turns join the column together at most this often.
constexpr qint64 revealMs = 150;

bool Shows(const WCourse* c, const QString& query)
{
    return query.isEmpty() || c->searchName.contains(query) || c->searchText.contains(query);
}

}  // namespace

SCourses::SCourses(QWidget* parent) : WSPane(parent)
{
    back->hide();
    title->setText(tr("Courses List"));
    download = new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30);
    rowLayout->addWidget(download);
    setting = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30);
    rowLayout->addWidget(setting);
    add = new BButton(QStringLiteral("plus"), tr("Add Course"), 18, 30);
    rowLayout->addWidget(add);
    download->hide();
    setting->hide();

    next.setSingleShot(true);
    next.setInterval(0);
    connect(&next, &QTimer::timeout, this, [this] { More(turnMs); });
}

void SCourses::Fill(const QList<CourseStore::Entry>& entries, WSide* side)
{
    next.stop();
    pending = entries;
    made = 0;
    waiting.clear();   // children of the content widget that goes
    owner = side;
    query.clear();
    QVBoxLayout* list = NewContent(15, 15, 15, 15, 15);
    list->addStretch();
    while (made < pending.size() && made < firstMade)
        More(0);
    if (Pending() > 0)
        next.start();
}

void SCourses::More(qint64 budgetMs)
{
    if (!content || !layout)
        return;
    // Hidden (a course page or another page took the sidebar): nothing is made for nobody
    // to see; showing the page again goes on.
    if (budgetMs > 0 && !isVisible())
        return;
    QElapsedTimer clock;
    clock.start();
    do {
        // Made hidden and outside the column: each entry put in at once would lay the whole
        // column out again per turn, a cost growing with the entries already there.
        auto* c = new WCourse(pending.at(made), owner, content);
        c->hide();
        waiting << c;
        ++made;
    } while (made < pending.size() && clock.elapsed() < budgetMs);
    const bool done = made >= pending.size();
    if (budgetMs == 0 || done || !revealed.isValid() || revealed.elapsed() >= revealMs) {
        // A child shown in a shown column lays the whole column out at once; shown while the
        // column is hidden, they cost one layout together when it shows again (nothing is
        // painted in between, and the scroll position stays).
        const bool hideFirst = content->isVisible() && waiting.size() > 1;
        // Hiding the column would push the keyboard's focus out of the list (and scroll it
        // back to the focus): it is put back where it was once the column shows again.
        QWidget* focused = QApplication::focusWidget();
        const bool focusInside = hideFirst && focused && content->isAncestorOf(focused);
        const int scrolled = scroll->verticalScrollBar()->value();
        if (hideFirst)
            content->hide();
        for (WCourse* c : waiting) {
            // Before the stretch, which stays last.
            layout->insertWidget(layout->count() - 1, c);
            c->setVisible(Shows(c, query));
        }
        if (hideFirst)
            content->show();
        if (focusInside) {
            focused->setFocus(Qt::OtherFocusReason);
            scroll->verticalScrollBar()->setValue(scrolled);
        }
        waiting.clear();
        revealed.start();
    }
    if (done) {
        // Every entry made: the values they were made from are not needed any more.
        pending.clear();
        made = 0;
    } else if (budgetMs > 0) {
        next.start();
    }
}

void SCourses::showEvent(QShowEvent* e)
{
    WSPane::showEvent(e);
    if (Pending() > 0 && !next.isActive())
        next.start();
}

void SCourses::Search(const QString& text)
{
    query = text;
    if (!content)
        return;
    // Shown one by one in a shown column, each entry would lay the column out again.
    const bool hideFirst = content->isVisible();
    if (hideFirst)
        content->hide();
    for (WCourse* c : content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly))
        if (!waiting.contains(c))   // those take the query when they join the column
            c->setVisible(Shows(c, text));
    if (hideFirst)
        content->show();
}
