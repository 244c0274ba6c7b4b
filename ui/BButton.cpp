#include "ui/BButton.h"

BButton::BButton(const QString& name, const QString& tip, int iconSize, int width, int height,
                 int bottomPadding)
{
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tip);
    setFixedSize(width, height ? height : width);
    setIcon(QIcon(QStringLiteral(":/img/") + name + QStringLiteral(".svg")));
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    if (bottomPadding)
        setStyleSheet(QStringLiteral("QPushButton {padding-bottom: %1}").arg(bottomPadding));
}
