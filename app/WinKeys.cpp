// The window's keys beyond the basic table: quitting, mute, the next lesson, full screen,
// 5-second steps, the ends of a lesson, the key sheet, moving between the sidebar and the
// player, and Escape on a sidebar page.
#include "app/KeySheet.h"
#include "app/Win.h"
#include "library/ListKeys.h"
#include "library/PlayOn.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSegment.h"
#include "library/WPane.h"
#include "library/WSide.h"
#include "media/Decoder.h"
#include "player/MNext.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "ui/BButton.h"
#include "ui/WDialog.h"

#include <QApplication>
#include <QKeyEvent>

#include <QPointer>

namespace {
// Where the focus was in the sidebar when F6 left it: F6 comes back there.
QPointer<QWidget> sideFocus;

bool Inside(const QWidget* w, const QWidget* area)
{
    return w && area && (w == area || area->isAncestorOf(w));
}
}

bool Win::MoreKeys(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    QWidget* focus = QApplication::focusWidget();
    const bool onPlayer = Inside(focus, main) || !focus || focus == this;
    switch (e->key()) {
    case Qt::Key_Q:
        if (mods != Qt::ControlModifier)
            return false;
        close();
        return true;
    case Qt::Key_M:
        if (mods != Qt::NoModifier)
            return false;
        main->foot->gain->Toggle();
        return true;
    case Qt::Key_N:
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
            return false;
        PlayNext();
        return true;
    case Qt::Key_F:
        if (mods != Qt::NoModifier)
            return false;
        if (isFullScreen())
            showNormal();
        else
            showFullScreen();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (mods != Qt::ControlModifier)
            return false;
        Step(e->key() == Qt::Key_Left ? -5 : 5);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (mods != Qt::NoModifier || !onPlayer)
            return false;
        if (current != lastMedia || !lastMedia)
            return true;
        Jump(e->key() == Qt::Key_Home ? 0 : std::max(0, lastMedia->duration - 5));
        return true;
    }
    case Qt::Key_F1:
    case Qt::Key_Question:
        if (e->key() == Qt::Key_F1 && mods != Qt::NoModifier)
            return false;
        KeySheet::Show(this);
        return true;
    case Qt::Key_F6:
    case Qt::Key_Backtab:
        if (e->key() == Qt::Key_Backtab)
            return false;
        FocusPane(!(mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape: {
        // A sidebar page goes back to the course list (the course page leaves its course);
        // full screen and the countdown come first.
        if (mods != Qt::NoModifier || isFullScreen() || !Inside(focus, side) || (main->next && main->next->isVisible()))
            return false;
        WPane* page = ListKeys::PageOf(focus);
        if (!page || !page->back || page->back->isHidden())
            return false;
        page->back->click();
        return true;
    }
    default:
        return false;
    }
}

void Win::PlayNext()
{
    // A countdown that runs is cut short.
    if (chainTo >= 0 && main->next) {
        emit main->next->Go();
        return;
    }
    SCourse* page = side->course;
    WContent* from = current ? current : lastMedia;
    if (!page || !from || !courseOpen)
        return;
    const int at = page->IndexOf(from);
    if (at < 0)
        return;
    const PlayOn::Next next = PlayOn::After(page->document, at, [this](int i) { return Passed(i); });
    switch (next.step) {
    case PlayOn::Step::Play:
    case PlayOn::Step::Open:
        if (WContent* row = page->Row(next.index)) {
            Start(row);
            if (row->segment)
                row->segment->Expand(true);
        }
        return;
    case PlayOn::Step::Exam:
        main->next->Notice(tr("Next Exam %1.").arg(page->document.items[next.index].name));
        return;
    case PlayOn::Step::End:
        main->next->Notice(tr("Course End."));
        return;
    }
}

void Win::FocusPane(bool forward)
{
    // Two stops: the sidebar's page (its focused entry, else its first) and the player view.
    QWidget* focus = QApplication::focusWidget();
    const bool inSide = Inside(focus, side);
    const bool toSide = side->isVisible() && !inSide;
    Q_UNUSED(forward)   // with two stops both ways lead to the other one
    if (!toSide) {
        if (inSide)
            sideFocus = focus;
        main->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (sideFocus && sideFocus->isVisible() && sideFocus->isEnabled()) {
        ListKeys::FocusEntry(sideFocus);
        return;
    }
    for (WPane* page : side->findChildren<WPane*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!page->isVisible())
            continue;
        if (!ListKeys::FocusFirst(page))
            page->setFocus(Qt::OtherFocusReason);
        return;
    }
}
