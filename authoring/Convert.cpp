/*
 * Turns a media file into a lesson. Inspect opens the input, reads every packet once and fills a
 * ConvertPlan: per stream, whether to copy, encode or refuse, plus the output picture size, the
 * audio's measured span and the silence padding. PrintPlan writes that plan as tab-separated lines
 * for the dry run. Convert runs Inspect again, throws its refusal if there is one, then opens the
 * input a second time and streams the packets into a KivoSink. Copied streams pass through
 * unchanged, with AAC going through the aac_adtstoasc filter. Other streams go through
 * VideoTranscoder or AudioTranscoder, and each transcoder must be flushed once with a null packet.
 */
#include "Convert.h"

#include "Encode.h"

#include <algorithm>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>

namespace orva {

namespace {

using ParamsPtr = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;

// Copies an opened encoder's settings into newly allocated parameters, so the sink can be told
// about an encoded stream the same way as about a copied one. The deleter frees them when the
// pointer goes out of scope.
ParamsPtr ParamsOf(const AVCodecContext* c) {
  ParamsPtr p(avcodec_parameters_alloc(), [](AVCodecParameters* x) { avcodec_parameters_free(&x); });
  if (!p) throw Error("out of memory");
  Check(avcodec_parameters_from_context(p.get(), c), "stream parameters");
  return p;
}

std::string CodecName(const AVStream* st) { return avcodec_get_name(st->codecpar->codec_id); }

// Cover art in audio files is a one-picture "video" stream; it is not a lesson's video.
int FindVideo(AVFormatContext* in) {
  // The first video stream in file order wins, whereas the audio stream is picked by
  // av_find_best_stream.
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* st = in->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return int(i);
  }
  return -1;
}

// Both callers pass 0 threads, which leaves the thread count to FFmpeg.
CodecPtr OpenDecoder(const AVStream* st, int threads) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) throw Error("there is no decoder for " + CodecName(st));
  CodecPtr c = MakeCodec(codec);
  Check(avcodec_parameters_to_context(c.get(), st->codecpar), "decoder setup");
  // With the packet time base set, the decoder fills best_effort_timestamp in the stream's own
  // units, which both transcoders read.
  c->pkt_timebase = st->time_base;
  c->thread_count = threads;
  Check(avcodec_open2(c.get(), codec, nullptr), "cannot open the " + CodecName(st) + " decoder");
  return c;
}

// Sends packet (null flushes) and passes each decoded frame to use. Damaged packets are
// skipped, as a player would.
template <class Use>
void Decode(AVCodecContext* dec, const AVPacket* packet, AVFrame* frame, Use use) {
  // A full decoder (EAGAIN), a decoder that has already been flushed (EOF) and damaged data are
  // let through. Any other error throws through Check.
  const int sent = avcodec_send_packet(dec, packet);
  if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF && sent != AVERROR_INVALIDDATA)
    Check(sent, "decoding failed");
  // Takes every frame the decoder has ready. EAGAIN means it wants more input; EOF means a flush
  // is complete.
  for (;;) {
    const int ret = avcodec_receive_frame(dec, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return;
    // Skips a frame the decoder reports as damaged and asks for the next one.
    if (ret == AVERROR_INVALIDDATA) continue;
    Check(ret, "decoding failed");
    use(frame);
    // Releases the frame's buffers so the same AVFrame can receive the next picture.
    av_frame_unref(frame);
  }
}

// Decodes, scales to square pixels at the planned size, turns the picture upright and
// encodes without B-frames.
class VideoTranscoder {
 public:
  // Fixes every size and rate up front. Frame relies on these values staying the same for the
  // whole stream.
  VideoTranscoder(AVFormatContext* in, AVStream* st, const ConvertOptions& o, const ConvertPlan& plan)
      : dec_(OpenDecoder(st, 0)), turn_(plan.turn.turn) {
    AVRational fps = av_guess_frame_rate(in, st, nullptr);
    // A stream without a usable frame rate is treated as 25 frames per second, both for key-frame
    // spacing and for the step given to frames without a time.
    if (fps.num <= 0 || fps.den <= 0) fps = {25, 1};
    VideoSettings s;
    s.width = plan.outWidth;
    s.height = plan.outHeight;
    if (s.width < 2 || s.height < 2) throw Error("the video has no usable picture size");
    // The scaler works before the turn, so a quarter turn swaps the sides. For example, a
    // 1920x1080 output turned 90 degrees is first scaled to 1080x1920.
    scaledWidth_ = turn_.SwapsSides() ? s.height : s.width;
    scaledHeight_ = turn_.SwapsSides() ? s.width : s.height;
    s.frameRate = fps;
    s.timeBase = st->time_base;
    // Aims for a key frame about every two seconds: 30 fps gives 60. At 0.2 fps, 0.4 rounds to 0
    // and the floor of 1 applies.
    s.gop = std::max(1, int(std::lround(2 * av_q2d(fps))));
    s.exactGop = false;
    // --low raises the CRF by 5 (23 becomes 28), on top of the halved size.
    s.crf = o.low ? o.crf + 5 : o.crf;
    s.preset = o.preset;
    enc_ = OpenVideoEncoder(s);
    // One frame in the stream's time base: at 25 fps with a 1/90000 time base this is 3600. It is
    // at least 1 so that times keep rising.
    step_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(fps), st->time_base));
  }
  const AVCodecContext* Encoder() const { return enc_.get(); }

  // A null packet flushes: the decoder drains its last frames through Frame first, then the
  // encoder is drained.
  void Packet(const AVPacket* p, const PacketFn& out) {
    Decode(dec_.get(), p, decoded_.get(), [&](AVFrame* f) { Frame(f, out); });
    if (!p) EncodeFrame(enc_.get(), nullptr, out);
  }

 private:
  void Frame(AVFrame* f, const PacketFn& out) {
    int64_t pts = f->best_effort_timestamp;
    // A frame without a time gets the previous time plus one frame step; the first such frame gets
    // 0.
    if (pts == AV_NOPTS_VALUE) pts = last_ == AV_NOPTS_VALUE ? 0 : last_ + step_;
    if (last_ != AV_NOPTS_VALUE && pts <= last_) return;  // the encoder needs rising times
    last_ = pts;
    AVFrame* src = f;
    // Scales only when the format or size differs from the planned pre-turn picture, so a matching
    // YUV420P frame goes straight on.
    if (f->format != AV_PIX_FMT_YUV420P || f->width != scaledWidth_ || f->height != scaledHeight_) {
      // release hands the old context to sws_getCachedContext, which either returns it unchanged
      // or frees it and returns a new one. It returns null on failure.
      sws_.reset(sws_getCachedContext(sws_.release(), f->width, f->height, AVPixelFormat(f->format),
                                      scaledWidth_, scaledHeight_, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr));
      if (!sws_) throw Error("cannot convert the video's pictures");
      Allocate(scaled_.get(), scaledWidth_, scaledHeight_);
      sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, scaled_->data, scaled_->linesize);
      src = scaled_.get();
    }
    // The turned buffer takes the encoder's size, which is the size after the turn.
    if (!turn_.Identity()) {
      Allocate(turned_.get(), enc_->width, enc_->height);
      TurnPicture(src, turned_.get(), turn_);
      src = turned_.get();
    }
    // Times stay on the input stream's clock, which the encoder was given as its time base.
    src->pts = pts;
    src->pict_type = AV_PICTURE_TYPE_NONE;  // let the encoder place its own key frames
    EncodeFrame(enc_.get(), src, out);
  }

  // The buffer is made on the first call at the given size, and later calls only make it writable
  // again. This works because the sizes are fixed in the constructor and never change.
  static void Allocate(AVFrame* f, int width, int height) {
    if (!f->data[0]) {
      f->format = AV_PIX_FMT_YUV420P;
      f->width = width;
      f->height = height;
      Check(av_frame_get_buffer(f, 0), "out of memory");
    }
    Check(av_frame_make_writable(f), "out of memory");
  }

  CodecPtr dec_, enc_;
  Turn turn_;
  int scaledWidth_ = 0, scaledHeight_ = 0;  // square pixels, before the turn
  SwsPtr sws_;
  FramePtr decoded_ = MakeFrame(), scaled_ = MakeFrame(), turned_ = MakeFrame();
  // last_ is the time of the last frame passed on; step_ is one frame, for frames that carry no
  // time.
  int64_t last_ = AV_NOPTS_VALUE, step_ = 1;
};

// Decodes the audio and resamples it to float planar at a rate the encoder accepts. The samples
// are queued in a FIFO, and the encoder is fed frames of exactly its frame size, timed in output
// samples counted from the first frame's time.
class AudioTranscoder {
 public:
  // padStartUs/padEndUs (on the input's clock): when pad is set, silence fills the lesson's
  // audio from padStartUs to the first sample and from the last sample to padEndUs.
  AudioTranscoder(AVStream* st, bool pad, int64_t padStartUs, int64_t padEndUs)
      : st_(st), dec_(OpenDecoder(st, 0)), pad_(pad) {
    // Rates outside the listed set become 48000 (96000 and 7350, for example); listed rates are
    // kept.
    int rate = st->codecpar->sample_rate;
    if (rate > 65535 || !(rate == 48000 || rate == 44100 || rate == 32000 || rate == 24000 || rate == 22050 ||
                          rate == 16000 || rate == 12000 || rate == 11025 || rate == 8000))
      rate = 48000;
    // Zero channels become mono, and more than two are reduced to stereo by the resampler. The bit
    // rate is 64 kbit/s per channel.
    const int channels = std::min(2, std::max(1, st->codecpar->ch_layout.nb_channels));
    enc_ = OpenAudioEncoder(rate, channels, 64000 * channels);
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, enc_->frame_size));
    if (!fifo_) throw Error("out of memory");
    chunk_->format = AV_SAMPLE_FMT_FLTP;
    chunk_->sample_rate = rate;
    chunk_->nb_samples = enc_->frame_size;
    Check(av_channel_layout_copy(&chunk_->ch_layout, &enc_->ch_layout), "out of memory");
    Check(av_frame_get_buffer(chunk_.get(), 0), "out of memory");
    // Converts the pad limits from microseconds to output samples: 1.5 s at 48000 Hz is 72000.
    padStart_ = av_rescale_q(padStartUs, kMicros, {1, rate});
    padEnd_ = av_rescale_q(padEndUs, kMicros, {1, rate});
  }
  const AVCodecContext* Encoder() const { return enc_.get(); }

  // The flush runs in order: decoder frames, then samples left in the resampler, then trailing
  // silence, then the last short frame, then the encoder's drain.
  void Packet(const AVPacket* p, const PacketFn& out) {
    Decode(dec_.get(), p, decoded_.get(), [&](AVFrame* f) { Frame(f, out); });
    if (p) return;
    if (swr_) Resample(nullptr, out);
    // next_ plus the queued samples is where the audio currently ends, and silence fills it up to
    // padEnd_. Padding needs at least one decoded frame.
    if (pad_ && started_) Silence(padEnd_ - (next_ + av_audio_fifo_size(fifo_.get())));
    Emit(true, out);
    EncodeFrame(enc_.get(), nullptr, out);
  }

 private:
  void Frame(AVFrame* f, const PacketFn& out) {
    // A stream may change its layout, rate or sample format midway (joined recordings): the
    // old resampler is drained and a new one made for the new configuration.
    if (swr_ && (av_channel_layout_compare(&f->ch_layout, &inLayout_) != 0 || f->sample_rate != inRate_ ||
                 f->format != inFormat_)) {
      Resample(nullptr, out);
      swr_.reset();
    }
    // A resampler is built from this frame's own layout, rate and format to the encoder's layout
    // and rate in float planar. The input settings are remembered to detect the next change.
    if (!swr_) {
      SwrContext* s = nullptr;
      Check(swr_alloc_set_opts2(&s, &enc_->ch_layout, AV_SAMPLE_FMT_FLTP, enc_->sample_rate, &f->ch_layout,
                                AVSampleFormat(f->format), f->sample_rate, 0, nullptr),
            "cannot convert the audio");
      swr_.reset(s);
      Check(swr_init(s), "cannot convert the audio");
      Check(av_channel_layout_copy(&inLayout_, &f->ch_layout), "out of memory");
      inRate_ = f->sample_rate;
      inFormat_ = f->format;
    }
    // The first decoded frame fixes the output clock. A frame at 0.5 s with 48000 Hz output starts
    // next_ at 24000.
    if (!started_) {
      started_ = true;
      const int64_t t = f->best_effort_timestamp;
      next_ = t == AV_NOPTS_VALUE ? 0 : av_rescale_q(t, st_->time_base, {1, enc_->sample_rate});
      // If padding starts earlier, the clock moves back to padStart_ and the gap is queued as
      // silence, so the frame's own samples still land at their time. For example, with padStart_
      // 0 and next_ 24000, 24000 silent samples come first.
      if (pad_ && padStart_ < next_) {
        const int64_t gap = next_ - padStart_;
        next_ = padStart_;
        Silence(gap);
      }
    }
    Resample(f, out);
  }

  // Adds n samples of silence to the queue.
  void Silence(int64_t n) {
    // A zero or negative count, meaning the audio already reaches the limit, adds nothing.
    if (n <= 0) return;
    FramePtr quiet = MakeFrame();
    quiet->format = AV_SAMPLE_FMT_FLTP;
    // One silent buffer of at most 65536 samples is written as often as needed, so a long gap
    // never needs a buffer of its full length.
    quiet->nb_samples = int(std::min<int64_t>(n, 1 << 16));
    Check(av_channel_layout_copy(&quiet->ch_layout, &enc_->ch_layout), "out of memory");
    Check(av_frame_get_buffer(quiet.get(), 0), "out of memory");
    av_samples_set_silence(quiet->extended_data, 0, quiet->nb_samples, quiet->ch_layout.nb_channels,
                           AV_SAMPLE_FMT_FLTP);
    while (n > 0) {
      const int k = int(std::min<int64_t>(n, quiet->nb_samples));
      if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(quiet->extended_data), k) < k)
        throw Error("out of memory");
      n -= k;
    }
  }

  void Resample(const AVFrame* f, const PacketFn& out) {
    // swr_get_out_samples bounds what this call can yield, including samples still held inside the
    // resampler. A null frame flushes those samples.
    const int room = swr_get_out_samples(swr_.get(), f ? f->nb_samples : 0);
    // Nothing can come out; for example, flushing a resampler that holds nothing.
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

  // Sends full encoder frames while the queue holds one. When all is set (only during the flush),
  // the shorter remainder goes too. Times follow next_, so frames are contiguous: with frame_size
  // 1024 from 0, they get 0, 1024, 2048.
  void Emit(bool all, const PacketFn& out) {
    while (av_audio_fifo_size(fifo_.get()) >= enc_->frame_size || (all && av_audio_fifo_size(fifo_.get()) > 0)) {
      // chunk_ is reused for every frame, and av_frame_make_writable gives it its own buffers if
      // another reference to the last one is still held.
      Check(av_frame_make_writable(chunk_.get()), "out of memory");
      const int n = std::min(av_audio_fifo_size(fifo_.get()), enc_->frame_size);
      chunk_->nb_samples = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(chunk_->data), n);
      chunk_->pts = next_;
      next_ += chunk_->nb_samples;
      EncodeFrame(enc_.get(), chunk_.get(), out);
    }
  }

  // Frees whatever the copied input layout allocated. It is declared right after inLayout_, so its
  // destructor runs before inLayout_ goes away.
  struct LayoutFreer {
    AVChannelLayout* layout;
    ~LayoutFreer() { av_channel_layout_uninit(layout); }
  };

  AVStream* st_;
  CodecPtr dec_, enc_;
  SwrPtr swr_;
  AVChannelLayout inLayout_{};
  LayoutFreer inLayoutFreer_{&inLayout_};
  int inRate_ = 0, inFormat_ = -1;
  FifoPtr fifo_;
  FramePtr decoded_ = MakeFrame(), chunk_ = MakeFrame();
  // Output-sample time of the next sample to leave the queue.
  int64_t next_ = 0;
  bool pad_ = false, started_ = false;
  int64_t padStart_ = 0, padEnd_ = 0;  // in output samples
};


// ---- decisions shared by Convert and the dry run ----

constexpr double kShortest = 0.999;  // seconds; the slack absorbs millisecond container clocks

// Two decimals, as used in every message and in the dry run's length.
std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", s);
  return buf;
}

std::string ShortMessage(const std::string& in, double seconds) {
  return in + " is only " + Seconds(seconds) + " s long; a lesson must be at least one second long";
}

std::string BFramesMessage(const std::string& in) {
  return "the video of " + in + " has B-frames (frames stored out of display order), which "
         "a lesson cannot carry; use --transcode to re-encode it without them";
}

// Marks the stream refused. Only the first refusal's message becomes the plan's verdict; later
// ones only set their stream's reason.
void Refuse(ConvertPlan& p, StreamPlan& s, const std::string& why, const std::string& message) {
  s.action = "refuse";
  s.why = why;
  if (p.refusal.empty()) p.refusal = message;
}

// The audio length the container announces; below 0 when it does not say or only guesses
// from the bit rate (raw ADTS, some MPEG-TS), which can be off by more than the slack.
double AnnouncedSeconds(const AVFormatContext* in, const AVStream* ast) {
  // A length estimated from the bit rate is not trusted.
  if (in->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return -1;
  // The stream's own duration is preferred over the container's overall duration.
  if (ast->duration != AV_NOPTS_VALUE && ast->duration > 0) return ast->duration * av_q2d(ast->time_base);
  if (in->duration != AV_NOPTS_VALUE && in->duration > 0) return in->duration / double(AV_TIME_BASE);
  return -1;
}

// Fills the plan from the stream headers. The checks that need the packets (B-frames,
// the measured length when the container does not announce one) come later.
void Decide(AVFormatContext* in, int ai, int vi, const ConvertOptions& o, ConvertPlan& p) {
  const std::string& name = p.input;
  AVStream* ast = ai >= 0 ? in->streams[ai] : nullptr;
  AVStream* vst = vi >= 0 ? in->streams[vi] : nullptr;
  if (!ast) {
    Refuse(p, p.audio, "no audio stream", name + " has no audio stream; a lesson needs AAC audio");
  } else {
    p.audio.codec = CodecName(ast);
    p.channels = ast->codecpar->ch_layout.nb_channels;
    p.sampleRate = ast->codecpar->sample_rate;
    if (o.transcode) {
      p.audio.action = "encode";
      p.audio.why = "re-encoded to AAC (--transcode)";
    } else if (ast->codecpar->codec_id != AV_CODEC_ID_AAC) {
      Refuse(p, p.audio, "not AAC; --transcode re-encodes it",
             "the audio of " + name + " is " + p.audio.codec + ", not AAC; use --transcode to re-encode it");
    } else if (p.sampleRate > 65535) {
      Refuse(p, p.audio, "sample rate above 65535 Hz; --transcode resamples it",
             "the audio of " + name + " has " + std::to_string(p.sampleRate) +
                 " samples per second, more than a lesson can announce; use --transcode to resample it");
    } else {
      p.audio.action = "copy";
      p.audio.why = "AAC is copied";
    }
  }

  if (vst) {
    const AVCodecParameters* par = vst->codecpar;
    p.video.codec = CodecName(vst);
    p.width = par->width;
    p.height = par->height;
    p.sar = av_guess_sample_aspect_ratio(in, vst, nullptr);
    p.turn = ReadTurn(vst);
    // A missing or invalid aspect ratio (zero or negative parts) counts as square.
    const bool square = p.sar.num <= 0 || p.sar.den <= 0 || p.sar.num == p.sar.den;
    // Copying is possible only when neither --transcode nor --low asks for re-encoding.
    const bool copy = !o.transcode && !o.low;

    // The lesson's picture: square pixels at the display size, turned upright, even sides.
    int w = par->width & ~1, h = par->height & ~1;
    // Odd stored sides are rounded down to even (1081 gives 1080). Non-square pixels then change
    // only the width to the even display width, capped at 16384: 720 wide at 32:27 gives 426.67,
    // rounded to 427, doubled to 854.
    if (!square) {
      const int64_t display = int64_t(std::llround(double(par->width) * p.sar.num / p.sar.den / 2)) * 2;
      w = int(std::min<int64_t>(display, 16384));
    }
    // The output is described after the turn, so a quarter turn swaps the sides.
    if (p.turn.turn.SwapsSides()) std::swap(w, h);
    if (o.low) {
      w = LowSide(w);
      h = LowSide(h);
    }
    p.outWidth = w;
    p.outHeight = h;

    const std::string sarText = std::to_string(p.sar.num) + ":" + std::to_string(p.sar.den);
    // The first condition that holds decides. A rotation that is not a quarter turn is refused
    // even with --transcode, while the other video refusals apply only when copying.
    if (!p.turn.quarter) {
      char deg[32];
      std::snprintf(deg, sizeof deg, "%g", p.turn.degrees);
      Refuse(p, p.video, std::string("rotation of ") + deg + " degrees, not a quarter turn",
             "the video of " + name + " is meant to be shown rotated " + deg +
                 " degrees, which cannot be made upright: only quarter turns and mirroring are supported");
    } else if (copy && par->codec_id != AV_CODEC_ID_H264) {
      Refuse(p, p.video, "not H.264; --transcode re-encodes it",
             "the video of " + name + " is " + p.video.codec + ", not H.264; use --transcode to re-encode it");
    } else if (copy && !p.turn.turn.Identity()) {
      Refuse(p, p.video, p.turn.turn.Describe() + "; --transcode turns it upright",
             "the video of " + name + " is meant to be shown " + p.turn.turn.Describe() +
                 ", but a lesson cannot carry rotation and would show it turned; use --transcode to "
                 "re-encode it upright");
    } else if (copy && !square) {
      Refuse(p, p.video, "non-square pixels; --transcode scales them",
             "the video of " + name + " has non-square pixels (sample aspect ratio " + sarText +
                 "), which a lesson cannot carry, so it would play with the wrong shape; use --transcode to "
                 "re-encode it at its display size " + std::to_string(p.outWidth) + "x" +
                 std::to_string(p.outHeight));
    } else if (copy) {
      p.video.action = "copy";
      p.video.why = "H.264 is copied";
    } else {
      // The reason lists every change the encoder makes, in the order the flags and picture
      // require.
      p.video.action = "encode";
      std::string why = o.transcode ? "re-encoded to H.264 (--transcode)" : "re-encoded at half size (--low)";
      if (o.transcode && o.low) why += ", at half size (--low)";
      if (!square) why += "; scaled to square pixels";
      if (!p.turn.turn.Identity()) why += "; turned upright (" + p.turn.turn.Describe() + ")";
      p.video.why = why;
    }
  }

  if (ast) {
    // Until the packets are read; then the length is what the audio itself holds.
    p.seconds = AnnouncedSeconds(in, ast);
  }
}

// The name is a local file, whatever it looks like ("intro:part1.mp4", "pipe:0", "http:x"):
// FFmpeg gets it behind the "file:" protocol and may open no other protocol, also not for
// files a playlist inside it might name.
InputPtr OpenInput(const std::string& path) {
  AVFormatContext* raw = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int ret = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
  av_dict_free(&options);
  // The path is given as typed, without the "file:" prefix.
  if (ret < 0) throw Error("cannot open " + path + ": " + AvErrorText(ret));
  InputPtr in(raw);
  // Fills codec parameters that the container headers alone may leave out; Decide reads them.
  Check(avformat_find_stream_info(raw, nullptr), "cannot read the streams of " + path);
  return in;
}

// Tracks one time per video packet, which needs decode order to be display order: the
// presentation times must rise in decode order. A presentation time a constant step after
// the decode time (as some muxers write without any reordering) is fine.
class OrderCheck {
 public:
  // Uses the presentation time, else the decode time. Packets with neither pass without moving
  // last_. An equal time also fails: times 0, 3000, 1000 fail at 1000.
  bool Fine(const AVPacket* p) {
    const int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (t != AV_NOPTS_VALUE && last_ != AV_NOPTS_VALUE && t <= last_) return false;
    if (t != AV_NOPTS_VALUE) last_ = t;
    return true;
  }

 private:
  int64_t last_ = AV_NOPTS_VALUE;
};

// The span a stream's packets cover on the input's clock, and the sum of their durations.
class StreamSpan {
 public:
  // fallback_ is the length given to packets without a duration. For audio it is one frame (1024
  // samples when the codec does not say), so 1024 at 48000 Hz in a 1/48000 time base is 1024. For
  // video it is one frame at the average or real rate, and it stays 0 when neither is known.
  explicit StreamSpan(const AVStream* st) : tb_(st ? st->time_base : AVRational{1, 1}) {
    if (st && st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && st->codecpar->sample_rate > 0) {
      const int frame = st->codecpar->frame_size > 0 ? st->codecpar->frame_size : 1024;
      fallback_ = av_rescale_q(frame, {1, st->codecpar->sample_rate}, tb_);
    } else if (st) {
      const AVRational fps = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
      if (fps.num > 0 && fps.den > 0) fallback_ = av_rescale_q(1, av_inv_q(fps), tb_);
    }
  }
  // first_ is the smallest time, end_ the largest time plus duration, and sum_ the total of the
  // durations. Packets at 0 and 1024, each lasting 1024, span 0 to 2048 with a sum of 2048.
  void Add(const AVPacket* p) {
    const int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (t == AV_NOPTS_VALUE) return;
    const int64_t d = p->duration > 0 ? p->duration : fallback_;
    first_ = first_ == AV_NOPTS_VALUE ? t : std::min(first_, t);
    end_ = end_ == AV_NOPTS_VALUE ? t + d : std::max(end_, t + d);
    sum_ += d;
  }
  bool Empty() const { return first_ == AV_NOPTS_VALUE; }
  // -1 when no packet carried a time, matching AnnouncedSeconds' "unknown".
  double Seconds() const { return Empty() ? -1 : (end_ - first_) * av_q2d(tb_); }
  int64_t StartUs() const { return Empty() ? 0 : av_rescale_q(first_, tb_, kMicros); }
  int64_t EndUs() const { return Empty() ? 0 : av_rescale_q(end_, tb_, kMicros); }
  int64_t ContentUs() const { return av_rescale_q(sum_, tb_, kMicros); }
  int64_t FrameUs() const { return av_rescale_q(fallback_, tb_, kMicros); }

 private:
  AVRational tb_;
  int64_t fallback_ = 0;
  int64_t first_ = AV_NOPTS_VALUE, end_ = AV_NOPTS_VALUE, sum_ = 0;
};

// Notices an AAC configuration that changes midway (recordings joined at another rate or
// channel count): from ADTS headers, and from new decoder configurations between packets.
class AudioConfigWatch {
 public:
  explicit AudioConfigWatch(const AVCodecParameters* par)
      : rate_(par->sample_rate), channels_(par->ch_layout.nb_channels) {}
  bool Changed(const AVPacket* p) {
    size_t size = 0;
    // A parameter-change side datum counts as a change without further checks.
    if (av_packet_get_side_data(p, AV_PKT_DATA_PARAM_CHANGE, &size)) return true;
    // An ADTS header (sync word, layer 0) whose frame length is the packet's own: damaged
    // packets at a seam do not count.
    if (p->size >= 7 && p->data[0] == 0xFF && (p->data[1] & 0xF6) == 0xF0 &&
        ((p->data[3] & 3) << 11 | p->data[4] << 3 | p->data[5] >> 5) == p->size) {
      static const int kRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                     16000, 12000, 11025, 8000,  7350,  0,     0,     0};
      // The 4-bit index picks an entry of kRates. The 3-bit channel field is taken from bytes 2
      // and 3.
      const int rate = kRates[(p->data[2] >> 2) & 0xF];
      const int channels = (p->data[2] & 1) << 2 | p->data[3] >> 6;
      // The first valid header's pair is kept, packed as rate << 3 | channels so one int compares
      // both. A later header with another pair reports a change.
      if (adts_ < 0) adts_ = rate << 3 | channels;
      else if (adts_ != (rate << 3 | channels)) return true;
    }
    return false;
  }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }

 private:
  int rate_, channels_;
  int adts_ = -1;
};

// Microseconds to a two-decimal seconds text.
std::string Secs(int64_t us) { return Seconds(us / 1e6); }

// The checks that need every packet: the audio's own length and gaps, the video's span
// against the audio's, a changing audio configuration.
void CheckTiming(ConvertPlan& p, const StreamSpan& audio, const StreamSpan& video, bool configChanged,
                 const ConvertOptions& o) {
  const std::string& name = p.input;
  // Without timed audio packets, nothing is measured and the announced length from Decide stands.
  if (audio.Empty()) return;
  p.audioStartUs = audio.StartUs();
  p.audioEndUs = audio.EndUs();
  p.audioContentUs = audio.ContentUs();
  // What the audio packets hold; a container's own figure only when it is smaller (an MP4 edit
  // list that trims the encoder's start-up samples), never when it is larger.
  p.seconds = p.seconds >= 0 ? std::min(p.seconds, p.audioContentUs / 1e6) : p.audioContentUs / 1e6;
  // Joined recordings whose clocks jump: the packets hold far less than the time they span.
  const int64_t span = p.audioEndUs - p.audioStartUs;
  // The span may exceed the content by about 3% plus 0.1 s: 60 s of content tolerates spans up to
  // 60 + 1.82 + 0.1 = 61.92 s.
  if (span > p.audioContentUs + p.audioContentUs / 33 + 100000)
    Refuse(p, p.audio, "gaps in the audio's timeline",
           "the audio of " + name + " holds " + Secs(p.audioContentUs) + " s but spans " + Secs(span) +
               " s: its timeline has gaps (joined recordings?); join or cut them again so that the "
               "timeline runs without jumps");
  // A change only matters when copying; the transcoder builds a new resampler instead.
  if (configChanged && p.audio.action == "copy")
    Refuse(p, p.audio, "configuration changes midway; --transcode re-encodes it",
           "the audio of " + name + " changes its sample rate or channels midway, which a lesson cannot "
           "announce; use --transcode to re-encode it");
  if (!video.Empty()) {
    p.videoStartUs = video.StartUs();
    p.videoEndUs = video.EndUs();
    // Pictures before the first audio packet all get the lesson's first time, so at most one
    // frame may come before it. At the end, a little video past the audio is ordinary (the
    // writer drops the frames that would pile up there), but not more than half a second.
    const int64_t frameUs = std::max<int64_t>(1, video.FrameUs());
    const bool early = p.videoStartUs < p.audioStartUs - frameUs;
    const bool late = p.videoEndUs > p.audioEndUs + 500000;
    if (early || late) {
      // With --transcode the audio is padded to cover both spans, and the lesson's length becomes
      // that combined span.
      if (o.transcode) {
        p.pad = true;
        p.padStartUs = std::min(p.audioStartUs, p.videoStartUs);
        p.padEndUs = std::max(p.audioEndUs, p.videoEndUs);
        p.seconds = (p.padEndUs - p.padStartUs) / 1e6;
        if (p.audio.action == "encode") p.audio.why += "; padded with silence to the video's span";
      } else {
        const std::string where = early && late ? "starts before and runs past"
                                  : early      ? "starts before"
                                               : "runs past";
        Refuse(p, p.video, "video " + where + " the audio; --transcode pads the audio with silence",
               "the video of " + name + " (" + Secs(p.videoStartUs) + " s to " + Secs(p.videoEndUs) + " s) " +
                   where + " its audio (" + Secs(p.audioStartUs) + " s to " + Secs(p.audioEndUs) +
                   " s), so its pictures would pile up at one time in a lesson; use --transcode to pad the "
                   "audio with silence");
      }
    }
  }
  // Checked last, after any padding: a length of 0.9995 s passes, 0.99 s does not.
  if (p.seconds < kShortest) Refuse(p, p.audio, "shorter than one second", ShortMessage(name, p.seconds));
}

}  // namespace

// An input that cannot be opened comes back with opened false and the open error as its refusal. A
// read error later stops the loop, but the checks still run on what was read.
ConvertPlan Inspect(const std::string& inPath, const ConvertOptions& o) {
  ConvertPlan p;
  p.input = inPath;
  InputPtr in;
  try {
    in = OpenInput(inPath);
  } catch (const Error& e) {
    p.refusal = e.what();
    return p;
  }
  p.opened = true;
  AVFormatContext* raw = in.get();
  const int ai = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const int vi = FindVideo(raw);
  Decide(raw, ai, vi, o, p);

  OrderCheck order;
  // A missing stream gives a span that stays empty.
  StreamSpan audioSpan(ai >= 0 ? raw->streams[ai] : nullptr), videoSpan(vi >= 0 ? raw->streams[vi] : nullptr);
  std::unique_ptr<AudioConfigWatch> watch;
  if (ai >= 0) watch = std::make_unique<AudioConfigWatch>(raw->streams[ai]->codecpar);
  bool bframes = false, configChanged = false;
  PacketPtr packet = MakePacket();
  for (;;) {
    const int ret = av_read_frame(raw, packet.get());
    if (ret == AVERROR_EOF) break;
    if (ret < 0) {
      if (p.refusal.empty()) p.refusal = "cannot read " + inPath + ": " + AvErrorText(ret);
      break;
    }
    if (packet->stream_index == vi) {
      if (!order.Fine(packet.get())) bframes = true;
      videoSpan.Add(packet.get());
    }
    if (packet->stream_index == ai) {
      audioSpan.Add(packet.get());
      // Once a change is seen, the watch is no longer asked.
      configChanged = configChanged || watch->Changed(packet.get());
    }
    av_packet_unref(packet.get());
  }
  if (vi >= 0) {
    p.bframes = bframes ? 1 : 0;
    // B-frames only refuse a copied video; the encoder writes none.
    if (bframes && p.video.action == "copy")
      Refuse(p, p.video, "B-frames; --transcode re-encodes without them", BFramesMessage(inPath));
  }
  if (ai >= 0) CheckTiming(p, audioSpan, videoSpan, configChanged, o);
  return p;
}

// Keeps each field on one line without tabs: a tab becomes \t, a newline \n, and other control
// bytes \x plus two hex digits (0x01 gives \x01). Bytes from 0x80 up pass unchanged.
std::string EscapeField(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}

// Writes an input line, then, for an opened input, the length, audio and video lines, and finally
// a verdict line. Codec details appear only for a stream that exists.
void PrintPlan(const ConvertPlan& p, std::ostream& out) {
  out << "input\t" << EscapeField(p.input) << "\n";
  if (p.opened) {
    out << "length\t" << (p.seconds >= 0 ? Seconds(p.seconds) : std::string("unknown")) << "\n";
    out << "audio\t" << p.audio.action;
    if (!p.audio.codec.empty())
      out << "\tcodec=" << p.audio.codec << "\tchannels=" << p.channels << "\tsample_rate=" << p.sampleRate;
    out << "\t" << p.audio.why << "\n";
    out << "video\t" << p.video.action;
    if (!p.video.codec.empty()) {
      out << "\tcodec=" << p.video.codec << "\tsize=" << p.width << "x" << p.height << "\tsar=" << p.sar.num << ":"
          << p.sar.den << "\trotation=";
      // A rotation that is not a quarter turn is printed as its raw degrees.
      if (!p.turn.quarter) out << p.turn.degrees;
      else out << p.turn.turn.Degrees() << (p.turn.turn.Mirrored() ? ",mirrored" : "");
      out << "\tb_frames=" << (p.bframes < 0 ? "unknown" : p.bframes ? "yes" : "no");
      if (p.video.action == "encode") out << "\tout=" << p.outWidth << "x" << p.outHeight;
      out << "\t" << p.video.why;
    }
    out << "\n";
  }
  if (p.refusal.empty()) out << "verdict\tconvert\n";
  else out << "verdict\trefuse\t" << EscapeField(p.refusal) << "\n";
}

namespace {

// True when both names are the same file (also through links or another spelling).
bool SameFile(const std::string& a, const std::string& b) {
  // Compares device and inode. The result is false when either name cannot be stat'ed, for example
  // when the output does not exist yet.
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

ConvertResult Convert(const std::string& inPath, const std::string& outPath, const ConvertOptions& o) {
  // The output name with ".part" appended must not be the input either.
  if (outPath == inPath || SameFile(inPath, outPath) || SameFile(inPath, outPath + ".part"))
    throw Error("the output " + outPath + " is the input; name another output file");
  // One reading pass first: the timing and configuration checks need every packet, and
  // nothing is written for an input that would be refused.
  const ConvertPlan plan = Inspect(inPath, o);
  if (!plan.refusal.empty()) throw Error(plan.refusal);
  // The input is opened again because Inspect read its copy to the end.
  InputPtr in = OpenInput(inPath);
  AVFormatContext* raw = in.get();
  const int ai = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const int vi = FindVideo(raw);
  // Inspect refuses any input without audio, so ai names a stream here.
  AVStream* ast = raw->streams[ai];
  AVStream* vst = vi >= 0 ? raw->streams[vi] : nullptr;
  const bool copyAudio = plan.audio.action == "copy";
  const bool copyVideo = plan.video.action == "copy";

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
    // The sink is told about the filter's output parameters and time base, not the input's.
    audioParams = b->par_out;
    audioTb = b->time_base_out;
  } else {
    audio = std::make_unique<AudioTranscoder>(ast, plan.pad, plan.padStartUs, plan.padEndUs);
    apar = ParamsOf(audio->Encoder());
    audioParams = apar.get();
    audioTb = audio->Encoder()->time_base;
  }
  if (copyVideo) {
    videoParams = vst->codecpar;
    videoTb = vst->time_base;
  } else if (vst) {
    video = std::make_unique<VideoTranscoder>(raw, vst, o, plan);
    vpar = ParamsOf(video->Encoder());
    videoParams = vpar.get();
    videoTb = video->Encoder()->time_base;
  }
  // The sink learns both streams before any packet reaches it. A missing video stream leaves
  // videoParams null.
  sink.Begin(audioParams, audioTb, videoParams, videoTb);

  const PacketFn toAudio = [&](AVPacket* p) { sink.Audio(p); };
  const PacketFn toVideo = [&](AVPacket* p) { sink.Video(p); };
  PacketPtr packet = MakePacket();
  // Passes a packet through the filter (null flushes it) and hands each filtered packet to the
  // sink, reusing one packet buffer.
  auto filterAudio = [&](AVPacket* p) {
    Check(av_bsf_send_packet(adts.get(), p), "damaged AAC stream");
    while (av_bsf_receive_packet(adts.get(), packet.get()) == 0) {
      sink.Audio(packet.get());
      av_packet_unref(packet.get());
    }
  };
  OrderCheck order;
  // The checks run again while writing. A copied stream cannot adapt to a change or to B-frames,
  // so finding one here stops the conversion.
  AudioConfigWatch watch(ast->codecpar);
  PacketPtr input = MakePacket();
  for (;;) {
    const int ret = av_read_frame(raw, input.get());
    if (ret == AVERROR_EOF) break;
    if (ret < 0) throw Error("cannot read " + inPath + ": " + AvErrorText(ret));
    AVPacket* p = input.get();
    if (p->stream_index == ai) {
      if (copyAudio && watch.Changed(p))
        throw Error("the audio of " + inPath + " changes its sample rate or channels midway, which a lesson "
                    "cannot announce; use --transcode to re-encode it");
      copyAudio ? filterAudio(p) : audio->Packet(p, toAudio);
    } else if (p->stream_index == vi && video) {
      video->Packet(p, toVideo);
    } else if (p->stream_index == vi) {
      if (!order.Fine(p)) throw Error(BFramesMessage(inPath));
      sink.Video(p);
    }
    av_packet_unref(p);
  }
  // Audio is flushed before video, and Finish comes only after both.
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
