/*
 * Encodes raw frames into H.264 and AAC packets, and writes converted packet streams through one
 * of two sinks that share the same call order: Begin with the audio and video parameters, then
 * Audio and Video for each packet, then Finish. KivoSink hands packets to its writer_. It rewrites
 * Annex B video into length-prefixed form when asked to, and runs a throwaway H.264 decoder until
 * the first picture gives the real pixel format and size. MuxSink writes any container libavformat
 * picks from the file name. It writes to the name Part() gives, syncs that file to disk, and only
 * then hands it to CommitFile.
 */
#include "Encode.h"

#include "H264.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace orva {

// Passing a null frame drains the encoder. Every packet it has ready goes to `out`: EAGAIN means
// it needs more input and EOF means it is fully drained. The one packet is unreferenced after each
// callback, so `out` must take its own reference to keep the data.
void EncodeFrame(AVCodecContext* encoder, const AVFrame* frame, const PacketFn& out) {
  Check(avcodec_send_frame(encoder, frame), "encoding failed");
  PacketPtr packet = MakePacket();
  for (;;) {
    const int ret = avcodec_receive_packet(encoder, packet.get());
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return;
    Check(ret, "encoding failed");
    out(packet.get());
    av_packet_unref(packet.get());
  }
}

// A positive kbps selects bitrate mode with a 1.5x peak and a 2x buffer: 2000 kbps gives bit_rate
// 2,000,000, rc_max_rate 3,000,000 and rc_buffer_size 4,000,000. Otherwise the quality is set by
// crf.
CodecPtr OpenVideoEncoder(const VideoSettings& s) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) throw Error("this FFmpeg build has no libx264 encoder");
  CodecPtr c = MakeCodec(codec);
  c->width = s.width;
  c->height = s.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = s.timeBase;
  c->framerate = s.frameRate;
  c->sample_aspect_ratio = s.sar;
  c->gop_size = s.gop;
  c->max_b_frames = s.bframes;
  if (s.fullRange) c->color_range = AVCOL_RANGE_JPEG;
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // parameter sets go to the extradata
  av_opt_set(c->priv_data, "preset", s.preset.c_str(), 0);
  if (s.kbps > 0) {
    c->bit_rate = int64_t(s.kbps) * 1000;
    c->rc_max_rate = c->bit_rate * 3 / 2;
    c->rc_buffer_size = int(std::min<int64_t>(c->bit_rate * 2, INT32_MAX));
  } else {
    av_opt_set_double(c->priv_data, "crf", s.crf, 0);
  }
  std::string params;
  // keyint_min equal to gop, with scene cuts and open GOPs off, puts keyframes at exactly every
  // gop frames.
  if (s.exactGop) {
    c->keyint_min = s.gop;
    params = "scenecut=0:open-gop=0";
  }
  if (s.bframes > 0) params += params.empty() ? "b-adapt=0" : ":b-adapt=0";  // a fixed B pattern
  if (!params.empty()) av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
  Check(avcodec_open2(c.get(), codec, nullptr), "cannot open the H.264 encoder");
  return c;
}

// The time base is 1/sampleRate, so timestamps count samples.
CodecPtr OpenAudioEncoder(int sampleRate, int channels, int64_t bitRate) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) throw Error("this FFmpeg build has no AAC encoder");
  CodecPtr c = MakeCodec(codec);
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = sampleRate;
  av_channel_layout_default(&c->ch_layout, channels);
  c->bit_rate = bitRate;
  c->time_base = {1, sampleRate};
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(c.get(), codec, nullptr), "cannot open the AAC encoder");
  return c;
}

// Half the side, rounded down to even, never below 2: 1080 gives 540, 721 gives 360, and 3 gives
// 0, which is raised to 2.
int LowSide(int side) { return std::max(2, side / 2 & ~1); }

// ---- KivoSink ----

KivoSink::KivoSink(std::string path, bool annexBToAvcc) : path_(std::move(path)), annexBToAvcc_(annexBToAvcc) {}

// Audio is required; video is optional. The sample rate is checked here, before any packet is
// written.
void KivoSink::Begin(const AVCodecParameters* a, AVRational atb, const AVCodecParameters* v, AVRational vtb) {
  if (!a) throw Error("a lesson needs an audio stream");
  audioTb_ = atb;
  audio_.sampleFormat = AV_SAMPLE_FMT_FLTP;  // what the AAC decoder produces
  audio_.extradata.assign(a->extradata, a->extradata + a->extradata_size);
  audio_.channels = a->ch_layout.nb_channels;
  audio_.sampleRate = a->sample_rate;
  // Refused before any work is done: the header has 16 bits for the rate.
  if (audio_.sampleRate > 65535)
    throw Error("a lesson cannot announce " + std::to_string(audio_.sampleRate) +
                " audio samples per second (at most 65535)");
  if (!v) return;
  hasVideo_ = true;
  videoTb_ = vtb;
  video_.pixelFormat = v->format;
  video_.width = v->width;
  video_.height = v->height;
  // Only when conversion was requested and the header really is Annex B are later packets
  // converted too. Video() still checks each packet.
  if (annexBToAvcc_ && IsAnnexB(v->extradata, size_t(v->extradata_size))) {
    video_.extradata = AvccFromAnnexB(v->extradata, size_t(v->extradata_size));
    convertPackets_ = true;
  } else {
    video_.extradata.assign(v->extradata, v->extradata + v->extradata_size);
  }
  if (video_.extradata.empty()) throw Error("the H.264 stream has no parameter sets in its header");

  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!h264) throw Error("this FFmpeg build has no H.264 decoder");
  probe_ = MakeCodec(h264);
  probe_->thread_count = 1;  // a picture per packet, no frame-thread delay
  // FFmpeg decoders read past the end of extradata, so it gets zeroed padding.
  probe_->extradata = static_cast<uint8_t*>(av_mallocz(video_.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!probe_->extradata) throw Error("out of memory");
  std::memcpy(probe_->extradata, video_.extradata.data(), video_.extradata.size());
  probe_->extradata_size = int(video_.extradata.size());
  Check(avcodec_open2(probe_.get(), h264, nullptr), "cannot open the H.264 decoder");
}

// Feeds one packet, or null to flush, to the probe decoder. The first picture it yields replaces
// the format and size taken from the header, and the probe is dropped so later packets skip it.
void KivoSink::LearnFormat(const uint8_t* data, size_t size) {
  PacketPtr packet = MakePacket();
  if (data) {
    Check(av_new_packet(packet.get(), int(size)), "out of memory");
    std::memcpy(packet->data, data, size);
  }
  avcodec_send_packet(probe_.get(), data ? packet.get() : nullptr);  // damaged packets are skipped
  FramePtr frame = MakeFrame();
  if (avcodec_receive_frame(probe_.get(), frame.get()) == 0) {
    video_.pixelFormat = frame->format;
    video_.width = frame->width;
    video_.height = frame->height;
    probe_.reset();
  }
}

// Packets without timestamps are placed right after the previous one: last at 1,000,000 µs with
// 23,220 µs duration gives 1,023,220 µs.
void KivoSink::Audio(AVPacket* p) {
  // ADTS input announces its configuration only with the first converted packet.
  size_t size = 0;
  if (const uint8_t* extra = av_packet_get_side_data(p, AV_PKT_DATA_NEW_EXTRADATA, &size))
    audio_.extradata.assign(extra, extra + size);
  const int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  const int64_t us = t != AV_NOPTS_VALUE ? av_rescale_q(t, audioTb_, kMicros) : lastAudioUs_ + lastAudioDurUs_;
  const int64_t duration = p->duration > 0 ? av_rescale_q(p->duration, audioTb_, kMicros) : 0;
  writer_.AddAudio(p->data, size_t(p->size), us, duration);
  lastAudioUs_ = us;
  // Only a positive duration is kept, so a packet without one does not shrink the next estimate.
  if (duration > 0) lastAudioDurUs_ = duration;
}

void KivoSink::Video(AVPacket* p) {
  const int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  if (t == AV_NOPTS_VALUE) throw Error("a video packet has no timestamp");
  const int64_t us = av_rescale_q(t, videoTb_, kMicros);
  const bool key = p->flags & AV_PKT_FLAG_KEY;
  std::vector<uint8_t> avcc;
  const uint8_t* data = p->data;
  size_t size = size_t(p->size);
  if (convertPackets_ && IsAnnexB(data, size)) {
    avcc = AnnexBToLengthPrefixed(data, size);
    data = avcc.data();
    size = avcc.size();
  }
  writer_.AddVideo(data, size, us, key);
  // The probe gets the same length-prefixed bytes the file gets, matching the converted header.
  if (probe_) LearnFormat(data, size);
}

// The flush lets a decoder that holds pictures back still report one. If the probe still exists
// afterwards, no frame ever decoded.
void KivoSink::Finish() {
  if (audio_.extradata.empty()) throw Error("the AAC stream has no decoder configuration");
  if (probe_) LearnFormat(nullptr, 0);
  if (hasVideo_ && probe_) throw Error("the video does not decode");
  writer_.SetAudio(audio_);
  if (hasVideo_) writer_.SetVideo(video_);
  writer_.Write(path_);
}

// ---- MuxSink ----

MuxSink::MuxSink(std::string path) : path_(std::move(path)) {}

// A sink dropped after Begin but before Finish releases its output and deletes the partial file,
// leaving nothing at the final name.
MuxSink::~MuxSink() {
  if (out_ && !finished_) {
    out_.reset();
    std::remove(Part().c_str());
  }
}

void MuxSink::Begin(const AVCodecParameters* a, AVRational atb, const AVCodecParameters* v, AVRational vtb) {
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, nullptr, path_.c_str()) < 0 || !raw)
    throw Error("cannot tell which container to write from the name " + path_);
  out_.reset(raw);
  // codec_tag is cleared so the muxer chooses a tag valid for its own container.
  auto add = [&](const AVCodecParameters* par) {
    AVStream* st = avformat_new_stream(raw, nullptr);
    if (!st) throw Error("out of memory");
    Check(avcodec_parameters_copy(st->codecpar, par), "cannot set up the output stream");
    st->codecpar->codec_tag = 0;
    return st->index;
  };
  if (a) {
    audioIndex_ = add(a);
    audioTb_ = atb;
    raw->streams[audioIndex_]->time_base = atb;
  }
  if (v) {
    videoIndex_ = add(v);
    videoTb_ = vtb;
    AVStream* st = raw->streams[videoIndex_];
    st->time_base = vtb;
    st->sample_aspect_ratio = v->sample_aspect_ratio;
    // The matrix and tags are applied only here, so SetVideoMatrix and SetVideoTag must come
    // before Begin.
    if (!matrix_.empty()) {
      uint8_t* side = av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
      if (!side) throw Error("out of memory");
      std::memcpy(side, matrix_.data(), 9 * sizeof(int32_t));
    }
    for (const auto& [key, value] : tags_) av_dict_set(&st->metadata, key.c_str(), value.c_str(), 0);
  }
  if (!(raw->oformat->flags & AVFMT_NOFILE))
    // Only ever a local file (never a protocol the name might spell), written beside the
    // final name and renamed when finished.
    Check(avio_open(&raw->pb, ("file:" + Part()).c_str(), AVIO_FLAG_WRITE), "cannot create " + Part());
  Check(avformat_write_header(raw, nullptr), "cannot write " + path_);
}

// The header may have changed the stream's time base, so each packet is rescaled from its source
// base to the stream's.
void MuxSink::Write(AVPacket* p, int stream, AVRational tb) {
  p->stream_index = stream;
  av_packet_rescale_ts(p, tb, out_->streams[stream]->time_base);
  Check(av_interleaved_write_frame(out_.get(), p), "cannot write " + path_);
}

// Copies nine values: the 3x3 display matrix Begin attaches as stream side data.
void MuxSink::SetVideoMatrix(const int32_t matrix[9]) { matrix_.assign(matrix, matrix + 9); }
void MuxSink::SetVideoTag(const std::string& key, const std::string& value) { tags_.emplace_back(key, value); }

void MuxSink::Audio(AVPacket* p) { Write(p, audioIndex_, audioTb_); }
void MuxSink::Video(AVPacket* p) { Write(p, videoIndex_, videoTb_); }

// The part file is closed and fsynced before the rename, so the final name never points at
// unflushed data. Containers flagged AVFMT_NOFILE commit nothing here. finished_ stops the
// destructor from deleting.
void MuxSink::Finish() {
  Check(av_write_trailer(out_.get()), "cannot finish " + path_);
  if (!(out_->oformat->flags & AVFMT_NOFILE)) {
    Check(avio_closep(&out_->pb), "cannot write " + path_);
    const int fd = open(Part().c_str(), O_RDONLY);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!synced) throw Error("cannot write " + Part() + " (disk full?)");
    CommitFile(Part(), path_);
  }
  finished_ = true;
}

}  // namespace orva
