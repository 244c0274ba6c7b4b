// Reads a lesson file back through the player's reader, for the authoring tests.
#pragma once

#include "Av.h"
#include "media/Kivo.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct DeliveredPacket {
  int stream;
  int64_t pts;
  int size;
  bool key;
  QByteArray data;
};

// The reader's view of one file: the open context and every packet it delivers.
class Lesson {
 public:
  // On failure error() says why and context() is null.
  explicit Lesson(const QString& path, bool findStreamInfo = true) {
    AVIOContext* io = nullptr;
    int ret = avio_open(&io, path.toUtf8().constData(), AVIO_FLAG_READ);
    if (ret < 0) {
      error_ = "avio_open: " + QString::fromStdString(orva::AvErrorText(ret));
      return;
    }
    pb_.reset(io);
    AVFormatContext* raw = nullptr;
    ret = kivo_open_input(&raw, io);
    if (ret < 0) {
      error_ = "kivo_open_input: " + QString::fromStdString(orva::AvErrorText(ret));
      return;
    }
    ctx_.reset(raw);
    if (findStreamInfo && (ret = avformat_find_stream_info(raw, nullptr)) < 0) {
      error_ = "avformat_find_stream_info: " + QString::fromStdString(orva::AvErrorText(ret));
      ctx_.reset();
    }
  }

  AVFormatContext* context() const { return ctx_.get(); }
  const QString& error() const { return error_; }

  // Every packet up to the end; an error other than the end fails the whole read.
  bool readAll(std::vector<DeliveredPacket>& out, QString* why = nullptr) {
    orva::PacketPtr p(av_packet_alloc());
    for (;;) {
      const int ret = av_read_frame(ctx_.get(), p.get());
      if (ret == AVERROR_EOF) return true;
      if (ret < 0) {
        if (why) *why = QString::fromStdString(orva::AvErrorText(ret));
        return false;
      }
      const AVStream* st = ctx_->streams[p->stream_index];
      out.push_back({p->stream_index, av_rescale_q(p->pts, st->time_base, orva::kMicros), p->size,
                     bool(p->flags & AV_PKT_FLAG_KEY), QByteArray(reinterpret_cast<const char*>(p->data), p->size)});
      av_packet_unref(p.get());
    }
  }

 private:
  orva::IoPtr pb_;  // declared first, so it outlives the format context that reads it
  orva::InputPtr ctx_;
  QString error_;
};
