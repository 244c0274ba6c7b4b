// The loading panel laid over the player while bytes are awaited: the spinner, a status
// text and, when fetching keeps failing, a "Network Help" button. GUI thread only.
#pragma once
#include <QFrame>

class QLabel;
class QPushButton;
class WLoad;

class MLoad : public QFrame {
    Q_OBJECT   // the style sheet selects the panel by its class name
public:
    explicit MLoad(QWidget* parent);

    // fraction < 1: show the panel with the spinner at that progress; the status label and
    // the help button appear exactly when text is not empty.
    void Show(double fraction, const QString& text);
    // Stops the spinner and hides the panel, once per wait.
    void Stop();

    bool hidden = false;
    WLoad* spinner;
    QLabel* status;
    QPushButton* help;
};
