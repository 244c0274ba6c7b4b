#include "app/Win.h"
#include "app/WDialog.h"
#include "app/core/Configs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSqlError>

Win::Win()
{
    hide();
    setWindowModality(Qt::NonModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);
    setWindowTitle(QCoreApplication::applicationName());
    show();
}

bool Win::DbError(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    (new WDialog(this))
        ->Button(tr("Reset APP"), &Configs::Reset)
        ->Message(tr("DB %1 Error.").arg(int(error.type())) + QStringLiteral("<br>") + error.driverText(),
                  true);
    return true;
}

bool Win::event(QEvent* e)
{
    if (e->type() == QEvent::Close) {
        // The window never closes by itself: it quits the program once it has put its state
        // away, so the event loop ends with the window still alive.
        e->ignore();
        hide();
        QCoreApplication::quit();
        return true;
    }
    return QFrame::event(e);
}
