// Owning pointers for the FFmpeg objects of the media engine.
//
// Every FFmpeg object the engine allocates sits in one of these from the moment it exists,
// so an EX thrown half-way through opening a lesson releases whatever was set up so far.
// No thread rules of their own: each object belongs to the thread that uses it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/fifo.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <memory>

namespace Av {

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct GraphFree {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
// An input opened over our own I/O context: avformat_close_input leaves the I/O alone.
struct InputClose {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// A custom I/O context and its buffer; FFmpeg may have swapped the buffer for a larger
// one while probing, so the one to free is whatever the context holds now.
struct IoFree {
    void operator()(AVIOContext* io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FifoFree {
    void operator()(AVFifo* f) const { av_fifo_freep2(&f); }
};
struct BufferFree {
    void operator()(void* p) const { av_free(p); }
};

using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Graph = std::unique_ptr<AVFilterGraph, GraphFree>;
using Input = std::unique_ptr<AVFormatContext, InputClose>;
using Io = std::unique_ptr<AVIOContext, IoFree>;
using Fifo = std::unique_ptr<AVFifo, FifoFree>;
using Buffer = std::unique_ptr<uint8_t, BufferFree>;

}  // namespace Av
