// The program's only top-level window: frameless, black, 900 by 600 at start. It owns
// everything the user sees and the media engine behind it. GUI thread only.
#pragma once
#include <QFrame>

class QSqlError;

class Win : public QFrame {
    Q_OBJECT   // the style sheet selects the window by its class name
public:
    Win();

    // Reports a failed statement of the library pages: a window-modal dialog with the error
    // and a "Reset APP" button. Returns false, showing nothing, when there was no error;
    // callers stop what they were doing when it returns true.
    bool DbError(const QSqlError& error);

protected:
    bool event(QEvent* e) override;
};
