// The spoken-word hit under a lesson row of the course page's search: the cue's time and the
// cue's text around the match ("1:05  …the zanzibar lesson…"), cut to the row's width. Activating it (click, or Space /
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

protected:
    // The line is cut to the width the row gives it, the time first so it always shows.
    void resizeEvent(QResizeEvent* e) override;

private:
    void Fit();
    WContent* const row;
    QString full;   // the time and the excerpt, before cutting
};
