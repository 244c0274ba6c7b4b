// Small RAII and error helpers around the FFmpeg C API used by the authoring tools.
//
// Every FFmpeg object is owned by a unique_ptr with its own deleter, so an exception
// thrown anywhere in a pipeline releases everything opened so far. Failures are reported
// by throwing orva::Error with a message meant for the user; the command-line program
// catches it, prints it and exits non-zero.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "media/Av.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace orva {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::string AvErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// Throws "<what>: <FFmpeg's text for ret>" when ret is negative; returns ret otherwise.
inline int Check(int ret, const std::string& what) {
  if (ret < 0) throw Error(what + ": " + AvErrorText(ret));
  return ret;
}

struct OutputCloser {  // output contexts own their AVIOContext when the format needs a file
  void operator()(AVFormatContext* c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct BsfFreer {
  void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
struct SwsFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct IoCloser {  // for AVIOContexts opened with avio_open
  void operator()(AVIOContext* io) const { avio_closep(&io); }
};

// The owners the player's engine uses too.
using InputPtr = Av::Input;
using CodecPtr = Av::Codec;
using FramePtr = Av::Frame;
using PacketPtr = Av::Packet;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFreer>;
using IoPtr = std::unique_ptr<AVIOContext, IoCloser>;

inline FramePtr MakeFrame() {
  FramePtr f(av_frame_alloc());
  if (!f) throw Error("out of memory");
  return f;
}
inline PacketPtr MakePacket() {
  PacketPtr p(av_packet_alloc());
  if (!p) throw Error("out of memory");
  return p;
}
inline CodecPtr MakeCodec(const AVCodec* codec) {
  CodecPtr c(avcodec_alloc_context3(codec));
  if (!c) throw Error("out of memory");
  return c;
}

constexpr AVRational kMicros{1, 1000000};

}  // namespace orva
