// The program's one dialog: a frameless box with a message and a row of buttons, built with
// chained calls:  (new WDialog(this))->Button(tr("Yes"), action)->Button(tr("No"), {})
//                   ->Message(text, true);
// Every button closes the dialog, schedules its deletion and then runs its action, so an
// action never runs while the dialog is still on screen. GUI thread only.
#pragma once
#include <QDialog>
#include <QPoint>

#include <functional>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

class WDialog : public QDialog {
public:
    explicit WDialog(QWidget* parent);

    WDialog* Button(const QString& text, const std::function<void()>& action);
    // Sets the message, rich text: a name or other outside text in it must be escaped with
    // QString::toHtmlEscaped, or it is read as markup. With open, shows the dialog
    // window-modally and returns at once; the dialog's height then fits the wrapped message.
    // Without open the caller runs it with exec() and the layout sizes it.
    WDialog* Message(const QString& text, bool open);

protected:
    bool event(QEvent* e) override;

private:
    QVBoxLayout* column;
    QLabel* head;
    QWidget* body;
    QFrame* btns;
    bool dragging = false;
    QPoint last;
};
