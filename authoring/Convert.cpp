#include "Convert.h"

#include "Encode.h"

namespace orva {

namespace {

using ParamsPtr = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;

ParamsPtr ParamsOf(const AVCodecContext* c) {
  ParamsPtr p(avcodec_parameters_alloc(), [](AVCodecParameters* x) { avcodec_parameters_free(&x); });
  if (!p) throw Error("out of memory");
  Check(avcodec_parameters_from_context(p.get(), c), "stream parameters");
  return p;
}

std::string CodecName(const AVStream* st) { return avcodec_get_name(st->codecpar->codec_id); }

// Cover art in audio files is a one-picture "video" stream; it is not a lesson's video.
int FindVideo(AVFormatContext* in) {
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* st = in->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return int(i);
  }
  return -1;
}

CodecPtr OpenDecoder(const AVStream* st, int threads) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) throw Error("there is no decoder for " + CodecName(st));
  CodecPtr c = MakeCodec(codec);
  Check(avcodec_parameters_to_context(c.get(), st->codecpar), "decoder setup");
  c->pkt_timebase = st->time_base;
  c->thread_count = threads;
  Check(avcodec_open2(c.get(), codec, nullptr), "cannot open the " + CodecName(st) + " decoder");
  return c;
}

// Sends packet (null flushes) and passes each decoded frame to use. Damaged packets are
// skipped, as a player would.
template <class Use>
void Decode(AVCodecContext* dec, const AVPacket* packet, AVFrame* frame, Use use) {
  const int sent = avcodec_send_packet(dec, packet);
  if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF && sent != AVERROR_INVALIDDATA)
    Check(sent, "decoding failed");
  for (;;) {
    const int ret = avcodec_receive_frame(dec, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return;
    if (ret == AVERROR_INVALIDDATA) continue;
    Check(ret, "decoding failed");
    use(frame);
    av_frame_unref(frame);
  }
}

class VideoTranscoder {
 public:
  VideoTranscoder(AVFormatContext* in, AVStream* st, const ConvertOptions& o) : dec_(OpenDecoder(st, 0)) {
    AVRational fps = av_guess_frame_rate(in, st, nullptr);
    if (fps.num <= 0 || fps.den <= 0) fps = {25, 1};
    VideoSettings s;
    s.width = o.low ? LowSide(st->codecpar->width) : st->codecpar->width & ~1;
    s.height = o.low ? LowSide(st->codecpar->height) : st->codecpar->height & ~1;
    if (s.width < 2 || s.height < 2) throw Error("the video has no usable picture size");
    s.frameRate = fps;
    s.timeBase = st->time_base;
    s.gop = std::max(1, int(std::lround(2 * av_q2d(fps))));
    s.exactGop = false;
    s.crf = o.low ? o.crf + 5 : o.crf;
    s.preset = o.preset;
    enc_ = OpenVideoEncoder(s);
    step_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(fps), st->time_base));
  }
  const AVCodecContext* Encoder() const { return enc_.get(); }

  void Packet(const AVPacket* p, const PacketFn& out) {
    Decode(dec_.get(), p, decoded_.get(), [&](AVFrame* f) { Frame(f, out); });
    if (!p) EncodeFrame(enc_.get(), nullptr, out);
  }

 private:
  void Frame(AVFrame* f, const PacketFn& out) {
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = last_ == AV_NOPTS_VALUE ? 0 : last_ + step_;
    if (last_ != AV_NOPTS_VALUE && pts <= last_) return;  // the encoder needs rising times
    last_ = pts;
    AVFrame* src = f;
    if (f->format != AV_PIX_FMT_YUV420P || f->width != enc_->width || f->height != enc_->height) {
      sws_.reset(sws_getCachedContext(sws_.release(), f->width, f->height, AVPixelFormat(f->format),
                                      enc_->width, enc_->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                      nullptr, nullptr, nullptr));
      if (!sws_) throw Error("cannot convert the video's pictures");
      if (!scaled_->data[0]) {
        scaled_->format = AV_PIX_FMT_YUV420P;
        scaled_->width = enc_->width;
        scaled_->height = enc_->height;
        Check(av_frame_get_buffer(scaled_.get(), 0), "out of memory");
      }
      Check(av_frame_make_writable(scaled_.get()), "out of memory");
      sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, scaled_->data, scaled_->linesize);
      src = scaled_.get();
    }
    src->pts = pts;
    src->pict_type = AV_PICTURE_TYPE_NONE;  // let the encoder place its own key frames
    EncodeFrame(enc_.get(), src, out);
  }

  CodecPtr dec_, enc_;
  SwsPtr sws_;
  FramePtr decoded_ = MakeFrame(), scaled_ = MakeFrame();
  int64_t last_ = AV_NOPTS_VALUE, step_ = 1;
};

class AudioTranscoder {
 public:
  explicit AudioTranscoder(AVStream* st) : st_(st), dec_(OpenDecoder(st, 0)) {
    int rate = st->codecpar->sample_rate;
    if (rate > 65535 || !(rate == 48000 || rate == 44100 || rate == 32000 || rate == 24000 || rate == 22050 ||
                          rate == 16000 || rate == 12000 || rate == 11025 || rate == 8000))
      rate = 48000;
    const int channels = std::min(2, std::max(1, st->codecpar->ch_layout.nb_channels));
    enc_ = OpenAudioEncoder(rate, channels, 64000 * channels);
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, enc_->frame_size));
    if (!fifo_) throw Error("out of memory");
    chunk_->format = AV_SAMPLE_FMT_FLTP;
    chunk_->sample_rate = rate;
    chunk_->nb_samples = enc_->frame_size;
    Check(av_channel_layout_copy(&chunk_->ch_layout, &enc_->ch_layout), "out of memory");
    Check(av_frame_get_buffer(chunk_.get(), 0), "out of memory");
  }
  const AVCodecContext* Encoder() const { return enc_.get(); }

  void Packet(const AVPacket* p, const PacketFn& out) {
    Decode(dec_.get(), p, decoded_.get(), [&](AVFrame* f) { Frame(f, out); });
    if (p) return;
    if (swr_) Resample(nullptr, out);
    Emit(true, out);
    EncodeFrame(enc_.get(), nullptr, out);
  }

 private:
  void Frame(AVFrame* f, const PacketFn& out) {
    if (!swr_) {
      SwrContext* s = nullptr;
      Check(swr_alloc_set_opts2(&s, &enc_->ch_layout, AV_SAMPLE_FMT_FLTP, enc_->sample_rate, &f->ch_layout,
                                AVSampleFormat(f->format), f->sample_rate, 0, nullptr),
            "cannot convert the audio");
      swr_.reset(s);
      Check(swr_init(s), "cannot convert the audio");
      const int64_t t = f->best_effort_timestamp;
      next_ = t == AV_NOPTS_VALUE ? 0 : av_rescale_q(t, st_->time_base, {1, enc_->sample_rate});
    }
    Resample(f, out);
  }

  void Resample(const AVFrame* f, const PacketFn& out) {
    const int room = swr_get_out_samples(swr_.get(), f ? f->nb_samples : 0);
    if (room <= 0) return;
    FramePtr converted = MakeFrame();
    converted->format = AV_SAMPLE_FMT_FLTP;
    converted->nb_samples = room;
    Check(av_channel_layout_copy(&converted->ch_layout, &enc_->ch_layout), "out of memory");
    Check(av_frame_get_buffer(converted.get(), 0), "out of memory");
    const int got = Check(swr_convert(swr_.get(), converted->data, room,
                                      f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                                      f ? f->nb_samples : 0),
                          "cannot convert the audio");
    if (got > 0 && av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted->data), got) < got)
      throw Error("out of memory");
    Emit(false, out);
  }

  void Emit(bool all, const PacketFn& out) {
    while (av_audio_fifo_size(fifo_.get()) >= enc_->frame_size || (all && av_audio_fifo_size(fifo_.get()) > 0)) {
      Check(av_frame_make_writable(chunk_.get()), "out of memory");
      const int n = std::min(av_audio_fifo_size(fifo_.get()), enc_->frame_size);
      chunk_->nb_samples = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(chunk_->data), n);
      chunk_->pts = next_;
      next_ += chunk_->nb_samples;
      EncodeFrame(enc_.get(), chunk_.get(), out);
    }
  }

  AVStream* st_;
  CodecPtr dec_, enc_;
  SwrPtr swr_;
  FifoPtr fifo_;
  FramePtr decoded_ = MakeFrame(), chunk_ = MakeFrame();
  int64_t next_ = 0;
};

}  // namespace

ConvertResult Convert(const std::string& inPath, const std::string& outPath, const ConvertOptions& o) {
  AVFormatContext* raw = nullptr;
  if (const int ret = avformat_open_input(&raw, inPath.c_str(), nullptr, nullptr); ret < 0)
    throw Error("cannot open " + inPath + ": " + AvErrorText(ret));
  InputPtr in(raw);
  Check(avformat_find_stream_info(raw, nullptr), "cannot read the streams of " + inPath);

  const int ai = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (ai < 0) throw Error(inPath + " has no audio stream; a lesson needs AAC audio");
  const int vi = FindVideo(raw);
  AVStream* ast = raw->streams[ai];
  AVStream* vst = vi >= 0 ? raw->streams[vi] : nullptr;
  const bool copyAudio = !o.transcode && ast->codecpar->codec_id == AV_CODEC_ID_AAC;
  const bool copyVideo = vst && !o.transcode && !o.low;
  if (!o.transcode && !copyAudio)
    throw Error("the audio of " + inPath + " is " + CodecName(ast) + ", not AAC; use --transcode to re-encode it");
  if (copyAudio && ast->codecpar->sample_rate > 65535)
    throw Error("the audio of " + inPath + " has " + std::to_string(ast->codecpar->sample_rate) +
                " samples per second, more than a lesson can announce; use --transcode to resample it");
  if (copyVideo && vst->codecpar->codec_id != AV_CODEC_ID_H264)
    throw Error("the video of " + inPath + " is " + CodecName(vst) + ", not H.264; use --transcode to re-encode it");

  KivoSink sink(outPath, !copyVideo);
  BsfPtr adts;
  std::unique_ptr<AudioTranscoder> audio;
  std::unique_ptr<VideoTranscoder> video;
  ParamsPtr apar(nullptr, nullptr), vpar(nullptr, nullptr);
  const AVCodecParameters* audioParams = nullptr;
  const AVCodecParameters* videoParams = nullptr;
  AVRational audioTb{1, 1}, videoTb{1, 1};

  if (copyAudio) {
    // Strips ADTS headers (from .aac or .ts input); raw frames pass unchanged.
    const AVBitStreamFilter* filter = av_bsf_get_by_name("aac_adtstoasc");
    AVBSFContext* b = nullptr;
    if (!filter) throw Error("this FFmpeg build lacks the aac_adtstoasc filter");
    Check(av_bsf_alloc(filter, &b), "out of memory");
    adts.reset(b);
    Check(avcodec_parameters_copy(b->par_in, ast->codecpar), "audio parameters");
    b->time_base_in = ast->time_base;
    Check(av_bsf_init(b), "cannot read the AAC stream");
    audioParams = b->par_out;
    audioTb = b->time_base_out;
  } else {
    audio = std::make_unique<AudioTranscoder>(ast);
    apar = ParamsOf(audio->Encoder());
    audioParams = apar.get();
    audioTb = audio->Encoder()->time_base;
  }
  if (copyVideo) {
    videoParams = vst->codecpar;
    videoTb = vst->time_base;
  } else if (vst) {
    video = std::make_unique<VideoTranscoder>(raw, vst, o);
    vpar = ParamsOf(video->Encoder());
    videoParams = vpar.get();
    videoTb = video->Encoder()->time_base;
  }
  sink.Begin(audioParams, audioTb, videoParams, videoTb);

  const PacketFn toAudio = [&](AVPacket* p) { sink.Audio(p); };
  const PacketFn toVideo = [&](AVPacket* p) { sink.Video(p); };
  PacketPtr packet = MakePacket();
  auto filterAudio = [&](AVPacket* p) {
    Check(av_bsf_send_packet(adts.get(), p), "damaged AAC stream");
    while (av_bsf_receive_packet(adts.get(), packet.get()) == 0) {
      sink.Audio(packet.get());
      av_packet_unref(packet.get());
    }
  };
  int64_t lastVideo = AV_NOPTS_VALUE;
  PacketPtr input = MakePacket();
  for (;;) {
    const int ret = av_read_frame(raw, input.get());
    if (ret == AVERROR_EOF) break;
    if (ret < 0) throw Error("cannot read " + inPath + ": " + AvErrorText(ret));
    AVPacket* p = input.get();
    if (p->stream_index == ai) {
      copyAudio ? filterAudio(p) : audio->Packet(p, toAudio);
    } else if (p->stream_index == vi && video) {
      video->Packet(p, toVideo);
    } else if (p->stream_index == vi) {
      // One time per packet means decode order must be display order.
      const int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
      if ((p->pts != AV_NOPTS_VALUE && p->dts != AV_NOPTS_VALUE && p->pts != p->dts) ||
          (t != AV_NOPTS_VALUE && lastVideo != AV_NOPTS_VALUE && t <= lastVideo))
        throw Error("the video of " + inPath + " has B-frames (frames stored out of display order), which "
                    "a lesson cannot carry; use --transcode to re-encode it without them");
      if (t != AV_NOPTS_VALUE) lastVideo = t;
      sink.Video(p);
    }
    av_packet_unref(p);
  }
  if (copyAudio) filterAudio(nullptr);
  else audio->Packet(nullptr, toAudio);
  if (video) video->Packet(nullptr, toVideo);
  sink.Finish();

  ConvertResult r;
  r.hasVideo = vst != nullptr;
  r.videoCopied = copyVideo;
  r.audioCopied = copyAudio;
  r.audioPackets = sink.Writer().AudioCount();
  r.videoPackets = sink.Writer().VideoCount();
  r.duration = sink.Writer().Duration();
  r.gridUs = sink.Writer().GridUs();
  return r;
}

}  // namespace orva
