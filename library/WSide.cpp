#include "app/WSide.h"
#include "app/core/Configs.h"
#include "app/core/Globals.h"

WSide::WSide(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("side"));
    setMinimumHeight(0);
    // The grid gives the sidebar whatever the player view leaves; its own hints never push
    // the window past its minimum size. (Beside the player the window fixes its width.)
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The window itself runs left-to-right; the sidebar's pages follow the interface language.
    if (!CONFS->ltr)
        setLayoutDirection(Qt::RightToLeft);
}
