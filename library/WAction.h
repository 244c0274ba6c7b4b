// A menu entry shown as a label: the entry type of the row menus and the course menu, so
// long names wrap and keep the menu's own look. GUI thread only.
#pragma once
#include <QWidgetAction>

class WAction : public QWidgetAction {
public:
    WAction(const QString& text, QObject* parent);
};
