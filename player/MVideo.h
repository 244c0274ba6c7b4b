// The video surface: the widget inside the player screen that shows decoded pictures.
//
// Two surfaces implement it and the setting "vgpu" picks one when a course is opened:
// MVideoC paints the pipeline's ready-scaled 32-bit RGB pictures with the raster painter,
// MVideoG uploads the decoder's planar YUV pictures and converts and scales them on the GPU.
// The player screen only talks to this interface. Everything runs on the GUI thread.
//
// Frames handed to Paint belong to the surface from then on: it keeps at most one and frees
// it when the next one arrives, on Paint(nullptr) and when the surface is destroyed.
#pragma once

#include "media/Av.h"

#include <QPoint>
#include <QSize>

class MVideo {
public:
    virtual ~MVideo() = default;

    // Moves the widget to `pos` (in the player screen's coordinates) and fixes its size.
    virtual void Size(QPoint const& pos, QSize const& size) = 0;
    // width > 0: shows the widget and drops the held frame, so the new lesson starts blank.
    // Otherwise hides it and keeps the frame.
    virtual void Show(int width, int height) = 0;
    // Takes `frame` (may be null), frees the previous one and redraws.
    virtual void Paint(AVFrame* frame) = 0;

protected:
    Av::Frame frame;   // the picture on screen; null when the surface is blank
};
