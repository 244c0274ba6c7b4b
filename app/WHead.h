// The header bar over the top of the player view: the program's title button, which opens
// the site's home page, and the window buttons a frameless window needs. The window connects
// the buttons to its actions and tells the bar when its state changes.
#pragma once
#include <QCoreApplication>
#include <QFrame>
#include <QIcon>

class BButton;
class QPushButton;

class WHead : public QFrame {
    Q_DECLARE_TR_FUNCTIONS(WHead)

public:
    explicit WHead(QWidget* parent);

    // The site's home page for the help-site base `domain` ("help.example.org/en" gives
    // "https://example.org"): what lies between its first "." and its last three characters.
    static QString Home(const QString& domain);

    // Shows the buttons that make sense in this window state: "norm" while maximised or full
    // screen, "max" unless maximised, "full" unless full screen.
    void State(Qt::WindowStates state);
    // Shows whether the window is kept on top.
    void Pinned(bool pinned);

    QPushButton* title;
    BButton* pin;
    BButton* min;
    BButton* max;
    BButton* norm;
    BButton* full;
    BButton* close;
    const QIcon pinIcon;
    const QIcon pinOnIcon;
};
