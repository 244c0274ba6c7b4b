// What the window does with keys, mouse gestures, focus changes, its timer, resizing and
// closing.
#include "app/Win.h"
#include "app/WHead.h"
#include "library/WSide.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "media/Decoder.h"
#include "media/Player.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/MNext.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QTimerEvent>
#include <QWheelEvent>

namespace {
void SliderStep(QSlider* slider, bool up)
{
    slider->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

void ToggleFullScreen(QWidget* window)
{
    if (window->isFullScreen())
        window->showNormal();
    else
        window->showFullScreen();
}
}

bool Win::event(QEvent* e)
{
    if (!decoder) {
        if (e->type() == QEvent::Resize && side)
            Resized();
        if (e->type() == QEvent::Close) {
            // The set-up lets pending events run once the window is on screen; a close
            // request among them is carried out when the window is complete.
            e->ignore();
            closeWaiting = true;
            return true;
        }
        return QFrame::event(e);
    }
    switch (e->type()) {
    case QEvent::KeyPress:
        main->Controls(true);
        if (Key(static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            Step(button == Qt::BackButton ? -10 : 10);
            return true;
        }
        break;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        Focus(e->type() == QEvent::WindowActivate);
        break;
    case QEvent::Timer:
        if (static_cast<QTimerEvent*>(e)->timerId() != clock)
            break;
        // Keeps the toolkit treating the window as shown.
        setAttribute(Qt::WA_Mapped);
        if (playing)
            main->Controls(false);
        return true;
    case QEvent::Resize:
        Resized();
        break;
    case QEvent::WindowStateChange:
        head->State(windowState());
        main->Controls(true);
        break;
    case QEvent::Close:
        // The window never closes by itself: it quits the program once it has put its state
        // away, so the event loop ends with the window still alive.
        e->ignore();
        Close();
        return true;
    default:
        break;
    }
    return QFrame::event(e);
}

bool Win::Key(const QKeyEvent* e)
{
    if (MoreKeys(e))
        return true;
    switch (e->key()) {
    case Qt::Key_Escape:
        // The first Escape only stops the countdown to the next lesson (full screen stays).
        if (CancelNext())
            return true;
        if (isFullScreen())
            showNormal();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ToggleFullScreen(this);
        return true;
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
        PlayPause();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        Step(e->key() == Qt::Key_Left ? -10 : 10);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        SliderStep(main->foot->gain->slider, e->key() == Qt::Key_Up);
        return true;
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        SliderStep(main->foot->rate->slider, e->key() == Qt::Key_BracketRight);
        return true;
    default:
        return false;
    }
}

bool Win::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == main && decoder)
        return ViewEvent(e);
    return QFrame::eventFilter(watched, e);
}

bool Win::ViewEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) {
            dragging = false;
        } else if (!isFullScreen()) {
            dragging = true;
            anchor = m->globalPos();
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging)
            return false;
        const QPoint now = static_cast<QMouseEvent*>(e)->globalPos();
        move(pos() + now - anchor);
        anchor = now;
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging = false;
        if (static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton)
            ToggleFullScreen(this);
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            return false;
        PlayPause();
        return true;
    case QEvent::Wheel:
        SliderStep(main->foot->gain->slider, static_cast<QWheelEvent*>(e)->angleDelta().y() > 0);
        return true;
    case QEvent::HoverMove:
        main->Controls(true);
        return true;
    case QEvent::Resize:
        Target(static_cast<QResizeEvent*>(e)->size());
        return false;
    default:
        return false;
    }
}

void Win::Focus(bool active)
{
    if (!CONFS->ppause)
        return;
    // The countdown to the next item waits for the learner as the lesson does.
    main->next->Hold(!active);
    main->Controls(true);
    Player* player = decoder->player();
    if (active) {
        // Only what leaving the window paused plays on: not a lesson the learner paused, nor
        // one that ended (rewound and paused) or was replaced meanwhile.
        const bool resume = focusPaused && MediaOpen() && !playing;
        focusPaused = false;
        if (resume) {
            player->Resume();
            playing = true;
            PlayIcon();
        }
    } else {
        if (playing && MediaOpen())
            focusPaused = true;
        if (player->running)
            player->Pause();
        playing = false;
        PlayIcon();
    }
    SleepRule();
}

void Win::Resized()
{
    if (grip)
        grip->move(width() - grip->width(), height() - grip->height());
    const int now = width() < 651;
    if (now == narrow)
        return;
    narrow = now;
    main->narrow = now;
    main->SideIcon();
    grid->removeWidget(side);
    if (narrow) {
        // Below the player at the window's full width.
        side->setMinimumWidth(0);
        side->setMaximumWidth(QWIDGETSIZE_MAX);
        side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        grid->addWidget(side, 1, 0);
    } else {
        // Beside the player. A grid takes the preferred width of a widget that ignores its
        // hints as 0 and would then share the spare width out as if the sidebar could take
        // less than 350, running the player view under it: here its width is fixed outright.
        side->setFixedWidth(350);
        side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        grid->addWidget(side, 0, 1);
    }
}

void Win::Close()
{
    if (ExamActive())
        return;
    hide();
    QCoreApplication::processEvents();
    // The lesson ends for good: its position and watched stretches are stored, the engine's
    // threads stop (also when nothing was open) and nothing reports any more.
    Stop(true, true);
    decoder->Shutdown();
    // Speed and volume are kept in memory while they change and stored only here.
    CONFS->Update(QStringLiteral("prate"), CONFS->prate);
    CONFS->Update(QStringLiteral("pgain"), CONFS->pgain);
    QCoreApplication::quit();
}
