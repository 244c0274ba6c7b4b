// The panel laid over the whole player area that tells the user why a lesson, a course or the
// program cannot go on, with what can be done about it: retry, download the lesson again, go
// to the prerequisite exam, contact support or read a help page.
//
// The window reacts to the panel through its signals, one per button (RetryLesson,
// Redownload, GoExam, RetryCourse), and through the support action it hands over with
// SetSupport; the buttons themselves are public only so that their state can be inspected.
// The help button is handled here (Link).
#pragma once
#include <QFrame>
#include <QPixmap>

#include <functional>

class QLabel;
class QPushButton;

class MError : public QFrame {
    Q_OBJECT   // the application style sheet selects the panel by its class name

public:
    explicit MError(QWidget* parent = nullptr);

    // Shows what a failure reported as (kind, code, text) means; kind 0 is a stopped
    // playback and only hides the panel. Callers hide the player screen's other panels first.
    void Show(int kind, int code, const QString& text);
    // Shows message with the buttons whose ErrorText::Button flags are set and a help button
    // labelled linkText that opens the help page at anchor.
    void Show(const QString& message, const QString& anchor, int buttons, const QString& linkText);
    // A message that asks for a newer version, with the way to the download page.
    void ShowUp(const QString& message);
    // What the support button does: open the support page. Until an action is set, the
    // button stays hidden even for the messages that offer it, since pressing it would do
    // nothing. Setting it while a message is up shows or hides the button at once.
    void SetSupport(std::function<void()> action);

public slots:
    // Opens the help page of the message shown last in the browser.
    void Link();

signals:
    void RetryLesson();   // start the last media lesson again
    void Redownload();    // delete the last media lesson's files, then start it again
    void GoExam();        // start the prerequisite exam
    void RetryCourse();   // open the current course again

public:
    QWidget* foot;        // holds the buttons; hidden when there is nothing to press
    QLabel* label;        // the message
    QLabel* icon;
    QPushButton* retry;   // lesson retry
    QPushButton* redownload;
    QPushButton* exam;
    QPushButton* support;
    QPushButton* help;    // labelled by each message that has a help link
    QPushButton* course;  // course retry

private:
    // Shows the buttons whose flags are set and that have an action; returns their flags.
    int SetButtons(int buttons);

    QString anchor;       // of the message shown last; unreachable while help is hidden
    int offered = 0;      // the button flags of the message shown last
    std::function<void()> supportAction;
    const QPixmap red;
    const QPixmap amber;
};
