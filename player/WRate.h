// The control bar's speed control: the rate label ("1.0x"), with a speed slider that opens
// beside it while the pointer is over the control.
#pragma once
#include <QWidget>

class QLabel;
class WSlider;

class WRate : public QWidget {
public:
    explicit WRate(QWidget* parent = nullptr);

    // The label text for a playback rate, e.g. "1.5x".
    static QString Text(double rate);

    // Widens the label, and the control while its slider is closed, so that every rate the
    // slider can set shows whole in the label's font and padding; never narrower than 36
    // pixels. Runs again whenever the label's font or style changes.
    void Fit();

    WSlider* slider;
    QLabel* label;

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int closedWidth = 36;   // pixels, the label's width
};
