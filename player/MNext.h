// The panel laid over the player when a lesson has ended and another follows: "Next: <name>
// in 5" counting down once a second, with "Play now" and "Cancel"; or, when the chain stops
// (an exam, the end of the course), a short notice that goes away by itself. It only tells
// the window (Go); what follows is the window's decision. GUI thread only.
#pragma once
#include <QFrame>
#include <QTimer>

class QLabel;
class QPushButton;

class MNext : public QFrame {
    Q_OBJECT

public:
    explicit MNext(QWidget* parent);

    // Shows the countdown for the item called name (plain text): Go follows once, when it
    // reaches 0 or on "Play now". A countdown or notice shown before is replaced.
    void Count(const QString& name, int seconds = 5);
    // Shows text (plain) for a few seconds, without buttons; a click hides it sooner.
    void Notice(const QString& text);
    // Ends the countdown without Go and hides the panel; returns whether one was running.
    bool Cancel();
    bool Counting() const { return left > 0; }
    // Holds the countdown where it is (the window lost the focus), or lets it go on; a
    // countdown that begins while held waits too.
    void Hold(bool hold);

    int left = 0;   // seconds still to count; 0 while no countdown runs
    QString name;
    bool held = false;   // the countdown waits (Hold)
    QLabel* text;
    QPushButton* now;
    QPushButton* cancel;
    QTimer tick;     // once a second while counting
    QTimer linger;   // hides a notice

signals:
    void Go();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Show();
};
