// The sidebar beside (or, in a narrow window, below) the player view. For now it is the
// empty frame the window lays out and toggles; the course list, the download list and the
// settings page move into it as they are built.
#pragma once
#include <QFrame>

class WSide : public QFrame {
    Q_OBJECT   // the style sheet selects the sidebar by its class name

public:
    explicit WSide(QWidget* parent);
};
