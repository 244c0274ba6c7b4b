#include "library/WAction.h"

#include <QLabel>

WAction::WAction(const QString& text, QObject* parent) : QWidgetAction(parent)
{
    setText(text);
    // The label takes no mouse events, so a click reaches the menu, which triggers the entry.
    setDefaultWidget(new QLabel(text));
}
