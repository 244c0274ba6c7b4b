#include "library/Shell.h"

#include <QWidget>

Shell* Shell::Of(const QWidget* widget)
{
    // The window implements the interface beside QWidget, so a cross cast finds it.
    return widget ? dynamic_cast<Shell*>(widget->window()) : nullptr;
}
