/*
 * Turns key presses on list entries into list actions through one shared event filter: eventFilter
 * sends a search field's keys to SearchKey and every other watched widget's keys to Key. Key tries
 * its cases in a fixed order (window keys, going back, moving, Return, Left/Right, typing) and
 * returns at the first that applies, so an earlier case shadows a later one. Entries and PageOf
 * give the focus order of the page that holds an entry, and FocusEntry moves the focus and scrolls
 * that page's view to it.
 */
#include "library/ListKeys.h"
#include "library/SCourse.h"
#include "library/Shell.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSPane.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "ui/BButton.h"
#include "ui/WLoad.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

ListKeys* ListKeys::Filter()
{
    static ListKeys* one = new ListKeys;   // lives as long as the program
    return one;
}

void ListKeys::Entry(QWidget* entry)
{
    // StrongFocus lets an entry take the focus both by Tab and by a click.
    entry->setFocusPolicy(Qt::StrongFocus);
    // Plain widgets draw the style sheet's focus ring only with a styled background.
    entry->setAttribute(Qt::WA_StyledBackground);
    entry->installEventFilter(Filter());
}

WPane* ListKeys::PageOf(const QWidget* w)
{
    // The walk starts at the parent, so a page passed in itself yields the page around it, not
    // itself.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* page = dynamic_cast<WPane*>(p))
            return page;
    return nullptr;
}

QList<QWidget*> ListKeys::Entries(const WPane* page)
{
    QList<QWidget*> out;
    if (!page || !page->content)
        return out;
    for (QWidget* w : page->content->findChildren<QWidget*>()) {
        // Skipped are widgets Tab cannot reach, widgets hidden inside the content (such as rows of
        // a collapsed segment) and disabled ones.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(page->content) || !w->isEnabled())
            continue;
        // Only widgets a list is made of: rows, headers, entries, and the controls of the
        // pages that hold controls (settings, downloads).
        out << w;
    }
    const QWidget* content = page->content;
    // The order is by position in the content, top to bottom and then left to right; stable_sort
    // keeps findChildren's order for widgets at the same point.
    std::stable_sort(out.begin(), out.end(), [content](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(content, QPoint(0, 0)), pb = b->mapTo(content, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

void ListKeys::FocusEntry(QWidget* entry, bool centred)
{
    if (!entry)
        return;
    entry->setFocus(Qt::OtherFocusReason);
    const WPane* page = PageOf(entry);
    if (!page)
        return;
    const int view = page->scroll->viewport()->height();
    // Centred with a 600 px view and a 40 px entry gives a margin of (600 - 40) / 2 = 280, which
    // puts the entry mid-view; an entry taller than the view gets 0.
    const int margin = centred ? std::max(0, (view - entry->height()) / 2) : 10;
    page->scroll->ensureWidgetVisible(entry, 0, margin);
}

bool ListKeys::FocusFirst(const WPane* page)
{
    const QList<QWidget*> entries = Entries(page);
    if (entries.isEmpty())
        return false;
    FocusEntry(entries.first());
    return true;
}

bool ListKeys::eventFilter(QObject* watched, QEvent* e)
{
    // Anything but a key press goes on to the widget untouched.
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(e);
    // A page's search field has its own keys; see SearchKey.
    if (qobject_cast<QLineEdit*>(w))
        return SearchKey(w, key);
    return w && Key(w, key);
}

namespace {
bool RightToLeft(const QWidget* w)
{
    return w->layoutDirection() == Qt::RightToLeft;
}

// Keys the window's table answers from any list.
bool WindowKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaNext:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaStop:
        return true;
    default:
        return false;
    }
}

bool Pass(QWidget* from, QKeyEvent* e)
{
    // The same event goes straight to the top-level window, and returning true keeps the entry
    // from acting on it a second time.
    QCoreApplication::sendEvent(from->window(), e);
    return true;
}
}

bool ListKeys::Key(QWidget* entry, QKeyEvent* e)
{
    // The keypad flag is dropped, so keypad arrows and Enter act like the main ones.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    WPane* page = PageOf(entry);
    auto* row = qobject_cast<WContent*>(entry);
    auto* head = dynamic_cast<WSegHead*>(entry);
    auto* course = qobject_cast<WCourse*>(entry);

    // Shift is let through for these keys, so Shift+Space or a shifted bracket still reaches the
    // window.
    if (WindowKey(e) && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))
        return Pass(entry, e);

    // Going back: the course page leaves its course, the other pages go to the list.
    if ((e->key() == Qt::Key_Escape && mods == Qt::NoModifier)
        || (e->key() == Qt::Key_Left && mods == Qt::AltModifier)) {
        // Escape leaves full screen first.
        if (e->key() == Qt::Key_Escape && entry->window()->isFullScreen())
            return Pass(entry, e);
        // A hidden back button means the page has nowhere to go back to, so the key goes to the
        // window instead.
        if (page && page->back && !page->back->isHidden()) {
            page->back->click();
            return true;
        }
        return Pass(entry, e);
    }

    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        const QList<QWidget*> entries = Entries(page);
        const int at = entries.indexOf(entry);
        int to = -1;
        // Rows per page come from the viewport and the focused entry's height: 600 / 40 = 15, so
        // Page Down from entry 3 goes to entry 18, clamped to the last. Without a page, 10 is
        // used.
        const int pageRows = page ? std::max(1, page->scroll->viewport()->height() / std::max(1, entry->height())) : 10;
        switch (e->key()) {
        case Qt::Key_Up: to = at - 1; break;
        case Qt::Key_Down: to = at + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = entries.size() - 1; break;
        case Qt::Key_PageUp: to = std::max(0, at - pageRows); break;
        case Qt::Key_PageDown: to = std::min(int(entries.size()) - 1, at + pageRows); break;
        default: break;
        }
        // Up or Down at either end, or from an entry not in the list (at is -1), is still taken so
        // it does not scroll the view; End on an empty list gives -1 and falls through.
        if (to != -1 || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            if (at >= 0 && to >= 0 && to < entries.size())
                FocusEntry(entries[to]);
            return true;   // at either end the focus stays
        }
    }

    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (head) {
            // Return on a header that cannot collapse is taken but changes nothing.
            if (head->collapsible)
                head->segment->Expand(!head->segment->expanded);
            return true;
        }
        if (row) {
            if (Shell* shell = Shell::Of(row))
                shell->Start(row);
            // The list stays where the learner is.
            if (row->isVisible())
                row->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (course) {
            if (Shell* shell = Shell::Of(course))
                shell->Course(course->lid, course->cid, false);
            return true;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(entry)) {
            button->click();
            return true;
        }
        return false;
    }

    if ((e->key() == Qt::Key_Right || e->key() == Qt::Key_Left) && mods == Qt::NoModifier) {
        // Right means forward unless the entry is laid out right to left, where Left does.
        const bool forward = (e->key() == Qt::Key_Right) != RightToLeft(entry);
        if (head) {
            if (forward && !head->segment->expanded)
                head->segment->Expand(true);
            else if (!forward && head->segment->expanded && head->collapsible)
                head->segment->Expand(false);
            return true;
        }
        if (row)
            return Pass(entry, e);   // seeking from the list
        return false;
    }

    // Typing searches.
    auto* searching = dynamic_cast<SCourse*>(page);
    if (searching && !searching->searchButton->isHidden()) {
        // Typing opens the search only on a course page whose search button shows. A single letter
        // or digit, bare or shifted, is put into the field so that first keystroke is not lost;
        // Find opens it empty.
        const bool find = e->matches(QKeySequence::Find);
        const QString text = e->text();
        const bool letter = !find && (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && text.size() == 1
                            && text[0].isLetterOrNumber();
        if (find || letter) {
            searching->searchButton->click();
            if (letter)
                searching->edit->setText(text);
            searching->edit->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

bool ListKeys::SearchKey(QWidget* edit, QKeyEvent* e)
{
    auto* page = dynamic_cast<WSPane*>(PageOf(edit));
    if (!page || page->edit != edit)
        return false;
    // Only the page's own search field is handled here; other line edits keep their keys.
    if (e->key() == Qt::Key_Escape) {
        // Cleared and closed at once, the list back in view with the focus in it.
        page->Search(QString());
        page->CloseSearch();
        page->timer.stop();
        // After the search is cleared and closed, the timer is stopped so it does not fire later.
        page->spinner->Show(1);
        page->scroll->show();
        FocusFirst(page);
        return true;
    }
    // A plain Down leaves the field for the first entry of the list.
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier) {
        FocusFirst(page);
        return true;
    }
    return false;
}
