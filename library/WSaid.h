// The spoken-word hit under a lesson row of the course page's search: the cue's text around
// the match ("…the zanzibar lesson…") and the cue's time. Activating it (click, or Space /
// Enter while it has the focus) plays the lesson from that cue through the window
// (Shell::StartAt). The row owns it; the page shows, fills and hides it. GUI thread only.
#pragma once
#include <QPushButton>

class WContent;

class WSaid : public QPushButton {
    Q_OBJECT   // the style sheet selects it by its class name; tr() context "WSaid"
public:
    WSaid(WContent* row);

    // Shows the excerpt with its cue start in ms.
    void Show(const QString& excerpt, qint64 startMs);

    qint64 startMs = 0;

private:
    WContent* const row;
};
