// Small pictures shared by the course page and the download list, looked up by short name:
// "vid", "aud", "exm", "txt", "dls" (13 by 13) and the section arrows "uw"/"dw" (white, up
// and down) and "ub"/"db" (dark, and the same turned over), 15 by 15. Built once by the main
// window after it is on screen; GUI thread only.
#pragma once
#include <QHash>
#include <QPixmap>
#include <QString>

namespace Icon {
extern QHash<QString, QPixmap> Icons;

// Fills Icons, rendered sharp for the screens' device pixel ratio.
void Build();
}
