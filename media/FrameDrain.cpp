/*
 * Take records each frame's size, format, timestamp and count, then frees it; Reset restores the
 * starting values.
 */
#include "media/FrameDrain.h"

extern "C" {
#include <libavutil/frame.h>
}

void FrameDrain::Take(AVFrame* frame)
{
    lastWidth = frame->width;
    lastHeight = frame->height;
    lastFormat = frame->format;
    lastPts = frame->pts;
    ++frames;
    av_frame_free(&frame);
}

void FrameDrain::Reset()
{
    frames = 0;
    lastWidth = 0;
    lastHeight = 0;
    lastFormat = -1;
    lastPts = -1;
}
