#include "ui/BButton.h"

BButton::BButton(const QString& name, const QString& tip, int iconSize, int width, int height,
                 int bottomPadding)
{
    // Tab reaches it; a click leaves the focus where it was, so the window's keys keep working.
    setFocusPolicy(Qt::TabFocus);
    // An icon says nothing to a screen reader: the tip is the button's name too.
    setToolTip(tip);
    setAccessibleName(tip);
    setFixedSize(width, height ? height : width);
    setIcon(QIcon(QStringLiteral(":/img/") + name + QStringLiteral(".svg")));
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    if (bottomPadding)
        setStyleSheet(QStringLiteral("QPushButton {padding-bottom: %1}").arg(bottomPadding));
}
