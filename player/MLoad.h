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
    // How long the wait is expected to last and how fast the link is, shown under the
    // spinner while the panel shows (cleared by Stop); see WaitText.
    void Hint(double seconds, double bytesPerSec, bool resuming);
    // "Starting in 4 s · 120 KB/s" ("Resuming in ..." once the lesson had begun); only the
    // speed when the wait is not known, nothing when the speed is not known either. Seconds
    // are rounded up (at least 1); KB are 1000 bytes.
    static QString WaitText(double seconds, double bytesPerSec, bool resuming);

    bool hidden = false;
    WLoad* spinner;
    QLabel* status;
    QLabel* eta;
    QPushButton* help;
};
