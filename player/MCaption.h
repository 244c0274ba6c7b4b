// Captions over the picture: the cues shown at the playing time, each a centred box of white
// text on translucent black, at most two-thirds of the picture's width, wrapped by words, in
// the cue's own direction, sized by the picture's height and the "vcaption" setting. Cues
// without a line setting sit at the bottom of the picture, above the control bar whenever
// it shows; cues that set a line sit there, never below the bar.
//
// The widget covers only the boxes. When the shown cues change it lays them out and draws
// them once into a cached image; painting then copies that image, so a video surface that
// repaints every frame pays one small copy for the captions. GUI thread only.
#pragma once

#include "core/WebVtt.h"

#include <QImage>
#include <QWidget>

class MCaption : public QWidget {
public:
    explicit MCaption(QWidget* parent);

    // The picture's rectangle and the lowest row the boxes may reach, both in the parent's
    // coordinates. Lays the shown cues out again when either changed.
    void Place(const QRect& picture, int bottom);
    // Shows these cues (earliest first); nothing is redrawn when they are the ones shown.
    void Show(const QVector<WebVtt::Cue>& cues);
    // Lays the shown cues out again (the size setting changed).
    void Refresh();

    // Font size in pixels for a picture of this height and a "vcaption" step (0..2).
    static int FontPixels(int pictureHeight, int sizeStep);
    // The layout: one box per cue in the parent's coordinates, and the image of all boxes
    // (covering their bounding rectangle) at the given device pixel ratio.
    struct Drawn {
        QVector<QRect> boxes;
        QRect bounds;
        QImage image;
    };
    static Drawn Draw(const QVector<WebVtt::Cue>& cues, const QRect& picture, int bottom, int sizeStep, qreal dpr);

    const QVector<WebVtt::Cue>& Shown() const { return shown; }
    const QVector<QRect>& Boxes() const { return drawn.boxes; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw();

    QVector<WebVtt::Cue> shown;
    QRect picture;
    int bottom = 0;
    Drawn drawn;
};
