// A menu entry shown as a label: the entry type of the row menus and the course menu, so
// long names wrap and keep the menu's own look. GUI thread only.
#pragma once
#include <QWidgetAction>

#include <functional>

class QEvent;
class QPoint;

class WAction : public QWidgetAction {
public:
    WAction(const QString& text, QObject* parent);
};

// The input of a row that opens something on a left click and a menu on a right click or a
// long press: a left release calls open, a right release calls menu at the release point, a
// tap-and-hold gesture in its started state calls menu where it took place. Returns whether
// the event was one of those (other buttons and events are left to the widget).
bool OpenOrMenu(QEvent* e, const std::function<void()>& open,
                const std::function<void(const QPoint&)>& menu);
