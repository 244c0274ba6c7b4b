// The control bar's volume control: a mute button whose speaker icon shows the volume with two
// sound waves, and a volume slider that opens beside it while the pointer is over the control.
#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QWidget>

class BButton;
class WSlider;

class WGain : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(WGain)

public:
    explicit WGain(QWidget* parent = nullptr);

    // The volume icon's SVG text for volume v (0..100): the inner wave fades in from 0 to 50,
    // the outer one from 50 to 100. Opacities outside 0..1 are left for the renderer to clamp.
    static QByteArray IconText(const QByteArray& svg, int v);

    // Mute, or unmute to the middle volume (not to the volume before muting).
    void Toggle();
    void Change(int v);

    BButton* mute;
    WSlider* slider;
    const QByteArray svg;

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
};
