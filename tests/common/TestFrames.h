// Frames whose memory is one counted buffer, so a test sees every release.
#pragma once
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <QPair>
#include <QVector>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

struct TestFrames {
    int freed = 0;

    static void Free(void* opaque, uint8_t* data)
    {
        ++*static_cast<int*>(opaque);
        av_free(data);
    }

    // A frame of `format` whose planes have the given line sizes and row counts, every byte
    // set to `fill`.
    AVFrame* Make(AVPixelFormat format, int width, int height, QVector<QPair<int, int>> planes, uint8_t fill)
    {
        size_t total = 0;
        for (const auto& p : planes)
            total += size_t(p.first) * p.second;
        auto* memory = static_cast<uint8_t*>(av_malloc(std::max<size_t>(total, 1)));
        AVFrame* f = av_frame_alloc();
        if (!memory || !f)
            qFatal("out of memory");
        std::memset(memory, fill, total);
        f->buf[0] = av_buffer_create(memory, total, Free, &freed, 0);
        if (!f->buf[0])
            qFatal("out of memory");
        f->format = format;
        f->width = width;
        f->height = height;
        uint8_t* at = memory;
        for (int i = 0; i < planes.size(); ++i) {
            f->data[i] = at;
            f->linesize[i] = planes[i].first;
            at += size_t(planes[i].first) * planes[i].second;
        }
        return f;
    }
};
