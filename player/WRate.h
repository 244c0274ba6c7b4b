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

    WSlider* slider;
    QLabel* label;

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
};
