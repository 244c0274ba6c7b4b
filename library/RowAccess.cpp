/*
 * Gives the library's rows, segment headers and course entries an accessible interface of their
 * own through a factory that the toolkit asks for each widget. The interface answers the name by
 * calling RowAccess's name builders and the state from the widget's current fields, so both are
 * made fresh each time a tool asks. Its one action replays the Return key on the widget.
 */
#include "library/RowAccess.h"
#include "library/ContentIndex.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSegment.h"
#include "ui/Spoken.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>

namespace {
// Walks up from the parent to the nearest course page; null when the row is not on one.
const SCourse* PageOf(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* page = dynamic_cast<SCourse*>(p))
            return page;
    return nullptr;
}

// Without the direction mark the lists put before names.
QString Plain(const QString& text)
{
    QString out = text;
    // U+200E and U+200F are the left-to-right and right-to-left marks.
    out.remove(QChar(0x200E)).remove(QChar(0x200F));
    return out.trimmed();
}

class EntryAccessible : public QAccessibleWidget {
public:
    explicit EntryAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ListItem) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (auto* row = qobject_cast<const WContent*>(widget()))
            return RowAccess::RowName(row);
        if (auto* head = dynamic_cast<const WSegHead*>(widget()))
            return RowAccess::HeadName(head);
        if (auto* course = qobject_cast<const WCourse*>(widget()))
            return RowAccess::CourseName(course);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* head = dynamic_cast<const WSegHead*>(widget())) {
            s.expandable = true;
            s.expanded = head->segment->expanded;
            s.collapsed = !head->segment->expanded;
        }
        if (auto* row = qobject_cast<const WContent*>(widget())) {
            s.checkable = true;
            s.checked = row->done;
            s.selected = row->marked;
        }
        // Every entry reports itself selectable; headers add expanded or collapsed, and rows add
        // checked for done and selected for the marked row.
        s.selectable = true;
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction())
            return;
        // As Return on the focused entry does.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &press);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (qobject_cast<WContent*>(w) || dynamic_cast<WSegHead*>(w) || qobject_cast<WCourse*>(w))
        return new EntryAccessible(w);
    // For any other widget null is returned, so the toolkit builds its usual interface for it.
    return nullptr;
}
}

namespace RowAccess {

void Install()
{
    // The flag keeps the factory from being installed twice by repeated calls.
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(Factory);
    installed = true;
}

QString RowName(const WContent* row)
{
    Spoken::Kind kind = Spoken::Kind::Video;
    // Text and exam rows are named by their kind first, and only a remaining row is audio or
    // video, by its media flag.
    if (row->kind == WContent::TEXT)
        kind = Spoken::Kind::Text;
    else if (row->kind == WContent::EXAM)
        kind = Spoken::Kind::Exam;
    else if (row->item.media.audio)
        kind = Spoken::Kind::Audio;
    Spoken::RowState state;
    state.done = row->done;
    state.watched = row->watched;
    state.playing = row->marked;
    state.last = row->last;
    // On a course page a row is locked when ContentIndex::Gate finds an unpassed gating exam for
    // its index; away from a page, the linked exam row's passed flag decides.
    if (const SCourse* page = PageOf(row)) {
        const int index = page->IndexOf(row);
        state.locked = index >= 0
                       && ContentIndex::Gate(page->document, index, [page](int i) { return page->Passed(i); }) >= 0;
    } else if (auto* exam = static_cast<const WExam*>(row->exam)) {
        state.locked = !exam->passed;
    }
    return Spoken::Row(row->item.number, row->item.name, kind, row->length, state);
}

QString HeadName(const WSegHead* head)
{
    return Spoken::Head(head->segment->searchName, head->tally->text(), head->segment->expanded);
}

QString CourseName(const WCourse* course)
{
    // A hidden tally or continue line gives an empty part, and the continue text's "&&" is read as
    // a single "&".
    return Spoken::Course(Plain(course->name->text()), course->tally->isHidden() ? QString() : course->tally->text(),
                          course->resume->isHidden() ? QString()
                                                     : Plain(course->resume->text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

}  // namespace RowAccess
