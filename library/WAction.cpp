/*
 * Gives the row menus label entries, and gives rows one shared reading of their input: a left
 * click opens, and a right click or a long press shows a menu.
 */
#include "library/WAction.h"

#include <QGesture>
#include <QGestureEvent>
#include <QLabel>
#include <QMouseEvent>

WAction::WAction(const QString& text, QObject* parent) : QWidgetAction(parent)
{
    setText(text);
    // The label takes no mouse events, so a click reaches the menu, which triggers the entry.
    setDefaultWidget(new QLabel(text));
}

bool OpenOrMenu(QEvent* e, const std::function<void()>& open,
                const std::function<void(const QPoint&)>& menu)
{
    switch (e->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            open();
            // Returning true tells the caller the event is used up, so it is not passed on to the
            // widget's own handlers.
            return true;
        }
        if (m->button() == Qt::RightButton) {
            menu(m->globalPos());
            return true;
        }
        return false;
    }
    case QEvent::Gesture: {
        QGesture* hold = static_cast<QGestureEvent*>(e)->gesture(Qt::TapAndHoldGesture);
        // Only the started state counts, so one hold shows one menu rather than one for each
        // update of the gesture.
        if (hold && hold->state() == Qt::GestureStarted) {
            menu(hold->hotSpot().toPoint());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
