// The raster video surface ("vgpu" off). The pipeline has already scaled each picture to
// the surface's device-pixel size and converted it to FFmpeg's "rgb32" (0xffRRGGBB words,
// the toolkit's 32-bit RGB image format), so painting is a plain, unfiltered copy of the
// frame's memory; nothing is converted or copied on the way.
//
// A frame in any other layout (e.g. a planar YUV picture that arrives because "vgpu" was
// switched on since this surface was created) or with a line size too short for its width
// is kept but painted as black: reading it as RGB words would run past its planes.
#pragma once

#include "player/MVideo.h"

#include <QRect>
#include <QWidget>

class MVideoC : public MVideo, public QWidget {
public:
    explicit MVideoC(QWidget* parent = nullptr);

    void Size(QPoint const& pos, QSize const& size) override;
    void Show(int width, int height) override;
    // Repaints before returning, so no picture waits in the event queue.
    void Paint(AVFrame* frame) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect area;   // where the picture goes, in own coordinates: (0, 0, width, height)
};
