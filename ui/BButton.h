// The icon button used throughout the interface: flat, never focused, a fixed size and
// the SVG ":/img/<name>.svg" as its icon. Created without a parent; the layout that
// receives it adopts it.
#pragma once
#include <QPushButton>

class BButton : public QPushButton {
public:
    // height 0 means square; a non-zero bottom padding lifts the icon inside the button.
    BButton(const QString& name, const QString& tip, int iconSize, int width, int height = 0,
            int bottomPadding = 0);
};
