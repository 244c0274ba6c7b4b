// The loading spinner: a turning arc, with the progress percentage in its middle once
// some progress is known. Only its centred square is repainted on each animation step.
// GUI thread only.
#pragma once
#include <QColor>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

class WLoad : public QWidget {
public:
    WLoad(QWidget* parent, int diameter, int penWidth, int textSize, const QColor& pen);

    // p < 1: start (or keep) spinning, showing p as a percentage when above 0; p >= 1: stop
    // and hide.
    void Show(double p);
    void Animate(const QVariant& value);

    // The arc for animation value v (0..2) at time t (ms within the 2 s loop): start angle
    // and span in sixteenths of a degree, negative meaning clockwise.
    static QPair<int, int> Arc(double v, int t);
    // The text drawn for a progress above 0: "50%".
    static QString Percent(double p);

    QVariantAnimation animation;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void CentreUpdateRect();

    int diameter, penWidth, textSize;
    double progress = 0;
    double value = 0;
    QColor colour;
    QRect updateRect;
};
