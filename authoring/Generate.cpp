/*
 * Produces synthetic lessons: Generate checks the options, opens a video encoder, an audio encoder
 * or both, and has Synth draw TestPattern frames and a tone, passing the encoded packets to the
 * sink in timestamp order. The sink sees Begin once, then every packet, then Finish. In loop mode
 * Generate first encodes one cycle into cloned packets, then replays them with rewritten
 * timestamps up to the full length. TestPattern builds its bar row and optional texture and grain
 * tiles once in its constructor, so each Draw only copies rows and adds offsets.
 */
#include "Generate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orva {

namespace {

// Eight Y, U, V triples, one per bar; the pattern picks an entry from the horizontal position.
constexpr uint8_t kBars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                 {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

// Chroma covers rows y/2 to (y+h)/2 and w/2 samples from x/2, so only even x, y, w and h give
// chroma exactly under the luma; callers round with & ~1. Nothing is clipped: the rectangle must
// lie inside the frame.
void FillRect(AVFrame* f, int x, int y, int w, int h, uint8_t luma, uint8_t u = 128, uint8_t v = 128) {
  for (int r = y; r < y + h; ++r) std::memset(f->data[0] + r * f->linesize[0] + x, luma, size_t(w));
  for (int r = y / 2; r < (y + h) / 2; ++r) {
    std::memset(f->data[1] + r * f->linesize[1] + x / 2, u, size_t(w / 2));
    std::memset(f->data[2] + r * f->linesize[2] + x / 2, v, size_t(w / 2));
  }
}

// Sample rates outside this list are refused before the AAC encoder is opened.
bool SupportedRate(int rate) {
  for (int r : {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000})
    if (r == rate) return true;
  return false;
}

}  // namespace

TestPattern::TestPattern(int width, int height, bool corners, bool detail)
    : width_(width), height_(height), corners_(corners), detail_(detail) {
  const int cw = width / 2;
  // Two periods of the bars let Draw copy a window from any offset without wrapping; the bar index
  // is (x % width) * 8 / width, e.g. for width 320, x 0..39 is bar 0 and x 360 is bar 1.
  for (int x = 0; x < 2 * width; ++x) y_.push_back(kBars[(x % width) * 8 / width][0]);
  for (int x = 0; x < 2 * cw; ++x) {
    u_.push_back(kBars[(x % cw) * 8 / cw][1]);
    v_.push_back(kBars[(x % cw) * 8 / cw][2]);
  }
  // Without detail the tiles stay empty; Draw only calls AddDetail when detail_ is set, so they
  // are never read.
  if (!detail) return;
  // Fixed seeds: the same options give the same lesson.
  uint32_t state = 0x9E3779B9u;
  // A 32-bit xorshift generator (shifts 13, 17, 5) from a fixed seed, so the tiles come out the
  // same on every run.
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  const size_t n = size_t(width) * size_t(height);
  std::vector<int> raw(n);
  // Raw values lie in -48..48.
  for (int& v : raw) v = int(next() % 97) - 48;
  // A 3-tap blur across and down leaves detail a few pixels wide, like a textured scene,
  // rather than white noise no encoder could follow.
  texture_.resize(n);
  // The neighbourhood wraps at the edges, so the tile has no seam when it is panned around. Nine
  // values of up to ±48 can sum to ±432, so sum / 4 may reach ±108 before the clamp to ±60.
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dx = -1; dx <= 1; ++dx)
          sum += raw[size_t((r + dr + height) % height) * size_t(width) + size_t((x + dx + width) % width)];
      texture_[size_t(r) * size_t(width) + size_t(x)] = int8_t(std::clamp(sum / 4, -60, 60));
    }
  grain_.resize(n);
  // Grain offsets lie in -6..6.
  for (int8_t& v : grain_) v = int8_t(int(next() % 13) - 6);
}

void TestPattern::AddDetail(AVFrame* f, int64_t index) const {
  const int w = width_, h = height_;
  // A slow pan: 3 px right and 1 px down per frame, wrapping around the tile.
  const int dx = int(index * 3 % w), dy = int(index % h);
  // The grain comes from a pseudo-random place of its tile in each frame: beyond any motion
  // search, so every picture carries some new detail.
  const uint64_t mix = uint64_t(index + 1) * 0x9E3779B97F4A7C15ull;
  // Multiplying the index spreads consecutive frames apart; bits from 20 up give the column and
  // bits from 40 up the row of the grain offset.
  const int gx = int((mix >> 20) % uint64_t(w)), gy = int((mix >> 40) % uint64_t(h));
  for (int r = 0; r < h; ++r) {
    uint8_t* row = f->data[0] + r * f->linesize[0];
    // Luma gets texture plus grain, clamped to the limited range 16..235. Because dx and x are
    // both below w, one subtraction wraps tx and g.
    const int8_t* tex = texture_.data() + size_t((r + dy) % h) * size_t(w);
    const int8_t* grain = grain_.data() + size_t((r + gy) % h) * size_t(w);
    for (int x = 0; x < w; ++x) {
      int tx = x + dx;
      if (tx >= w) tx -= w;
      int g = x + gx;
      if (g >= w) g -= w;
      row[x] = uint8_t(std::clamp(int(row[x]) + tex[tx] + grain[g], 16, 235));
    }
  }
  // Chroma gets the panned texture at a quarter of its strength.
  for (int r = 0; r < h / 2; ++r) {
    // Chroma row r sits under luma rows 2r and 2r+1, so it reads texture row 2r and every second
    // texture column.
    const int8_t* tex = texture_.data() + size_t((2 * r + dy) % h) * size_t(w);
    for (int p = 1; p <= 2; ++p) {
      uint8_t* row = f->data[p] + r * f->linesize[p];
      for (int x = 0; x < w / 2; ++x) {
        // The V plane reads the texture shifted by w/3 so that U and V do not move in step; the
        // modulo handles sums up to about 2w.
        const int tx = (2 * x + dx + (p == 2 ? w / 3 : 0)) % w;
        row[x] = uint8_t(std::clamp(int(row[x]) + tex[tx] / 4, 16, 240));
      }
    }
  }
}

void TestPattern::Draw(AVFrame* f, int64_t index) const {
  const int w = width_, h = height_, cw = w / 2;
  // For example, width 320 gives 320/64 = 5, rounded down to 4. Because step and w are both even,
  // shift is even and shift / 2 moves chroma by exactly half the luma distance.
  const int step = std::max(2, w / 64 & ~1);  // pixels per frame, even for the chroma planes
  const int shift = int(index * step % w);
  // Only a band of the bars scrolls: still areas are what makes encoding a big picture
  // cheap, and the band, block and counter still show motion everywhere on the timeline.
  const int top = h / 4 & ~1, bottom = h / 2 & ~1;
  // Copying from offset w - s shows, at pixel x, the bar that belongs at x - s, which moves the
  // band right by s. Since s < w, the w bytes read always stay inside the 2w row. Example: h = 180
  // gives a scrolling band over rows 44..89.
  for (int r = 0; r < h; ++r) {
    const int s = r >= top && r < bottom ? shift : 0;
    std::memcpy(f->data[0] + r * f->linesize[0], y_.data() + (w - s), size_t(w));
  }
  for (int r = 0; r < h / 2; ++r) {
    const int s = 2 * r >= top && 2 * r < bottom ? shift / 2 : 0;
    std::memcpy(f->data[1] + r * f->linesize[1], u_.data() + (cw - s), size_t(cw));
    std::memcpy(f->data[2] + r * f->linesize[2], v_.data() + (cw - s), size_t(cw));
  }
  // For h = 180 the block is 30 pixels, placed at row (180 - 30 - 15) & ~1 = 134. It moves 3 *
  // step per frame and wraps over w - block columns, so it never leaves the picture.
  const int block = std::max(2, h / 6 & ~1);
  const int x = int(index * step * 3 % std::max(2, w - block)) & ~1;
  FillRect(f, x, (h - block - h / 12) & ~1, block, block, 16);
  // Squares of side bit are set 2 * bit apart on row bit, and square b is white when bit b of the
  // index is set. Squares stop at 16 or when the next one would not fit the width: for h = 180,
  // bit is 6 and 16 squares need 192 pixels.
  const int bit = std::max(2, h / 24 & ~1);
  for (int b = 0; b < 16 && (b + 1) * bit * 2 <= w; ++b)
    FillRect(f, b * bit * 2, bit, bit, bit, (index >> b & 1) ? 235 : 16);
  // Detail goes over the bars, block and counter but before the corners, so the corner marks stay
  // flat colours.
  if (detail_) AddDetail(f, index);
  if (corners_) {
    const int side = std::min(w, h) / 4 & ~1;
    FillRect(f, w - side, 0, side, side, 81, 90, 240);      // red
    FillRect(f, w - side, h - side, side, side, 41, 240, 110);  // blue
  }
}

namespace {

// Encodes the pattern and the tone in time order: frame/fps against sample/rate.
class Synth {
 public:
  // o_ is kept as a reference, so the options must outlive the Synth. The picture takes the
  // encoder's size, which is the halved one in the low variant.
  Synth(const GenOptions& o, AVCodecContext* venc, AVCodecContext* aenc) : o_(o), venc_(venc), aenc_(aenc) {
    if (venc) {
      picture_->format = AV_PIX_FMT_YUV420P;
      picture_->width = venc->width;
      picture_->height = venc->height;
      Check(av_frame_get_buffer(picture_.get(), 0), "out of memory");
      pattern_ = std::make_unique<TestPattern>(venc->width, venc->height, o.corners, o.detail);
    }
    if (aenc) {
      sound_->format = AV_SAMPLE_FMT_FLTP;
      sound_->sample_rate = o.sampleRate;
      // The buffer is sized for a full encoder frame; Tone lowers nb_samples only for a short
      // final frame.
      sound_->nb_samples = aenc->frame_size;
      Check(av_channel_layout_copy(&sound_->ch_layout, &aenc->ch_layout), "out of memory");
      Check(av_frame_get_buffer(sound_.get(), 0), "out of memory");
    }
  }

  // Encodes frames [0, frames) and samples [0, samples), then flushes both encoders.
  void Run(int64_t frames, int64_t samples, const PacketFn& toVideo, const PacketFn& toAudio) {
    int64_t frame = 0, sample = 0;
    while (frame < frames || sample < samples) {
      // Whichever stream is behind in time goes next, compared as frame/fps against sample/rate by
      // cross-multiplying integers. Example: at 25 fps and 48000 Hz, frame 1 waits until sample *
      // 25 >= 48000, which is after two 1024-sample audio frames (sample 2048).
      if (frame < frames && (sample >= samples || frame * o_.sampleRate <= sample * o_.fps)) {
        // If the encoder still holds a reference to the previous picture, this gives the frame new
        // buffers rather than drawing into the referenced ones.
        Check(av_frame_make_writable(picture_.get()), "out of memory");
        pattern_->Draw(picture_.get(), frame);
        // pts counts frames, which matches the 1/fps time base passed to Begin.
        picture_->pts = frame++;
        EncodeFrame(venc_, picture_.get(), toVideo);
      } else {
        // Only the last audio frame can be short: 10 s at 48000 Hz is 468 full frames of 1024
        // samples and a final frame of 768.
        const int n = int(std::min<int64_t>(aenc_->frame_size, samples - sample));
        Tone(sample, n);
        sample += n;
        EncodeFrame(aenc_, sound_.get(), toAudio);
      }
    }
    // Flushing comes only after both streams are fully fed, and it emits the packets each encoder
    // still holds.
    if (venc_) EncodeFrame(venc_, nullptr, toVideo);
    if (aenc_) EncodeFrame(aenc_, nullptr, toAudio);
  }

 private:
  // A steady 440 Hz tone, with a short 1 kHz beep at the start of every second.
  void Tone(int64_t first, int n) {
    Check(av_frame_make_writable(sound_.get()), "out of memory");
    sound_->nb_samples = n;
    sound_->pts = first;
    for (int i = 0; i < n; ++i) {
      const int64_t s = first + i;
      // The first sampleRate/20 samples of each second (2400 at 48000 Hz) use 1 kHz. Phase comes
      // from the absolute sample number, so the tone carries on across frame borders. The same
      // value goes to every planar channel.
      const double hz = s % o_.sampleRate < o_.sampleRate / 20 ? 1000.0 : 440.0;
      const float value = float(0.3 * std::sin(2 * M_PI * hz * double(s) / o_.sampleRate));
      for (int c = 0; c < o_.channels; ++c) reinterpret_cast<float*>(sound_->data[c])[i] = value;
    }
  }

  const GenOptions& o_;
  AVCodecContext* venc_;
  AVCodecContext* aenc_;
  FramePtr picture_ = MakeFrame(), sound_ = MakeFrame();
  std::unique_ptr<TestPattern> pattern_;
};

// Loop mode keeps the cycle's packets after the callback returns, so each one is cloned; a null
// result can only mean the allocation failed.
PacketPtr Clone(const AVPacket* p) {
  PacketPtr c(av_packet_clone(p));
  if (!c) throw Error("out of memory");
  return c;
}

}  // namespace

GenResult Generate(const GenOptions& o, PacketSink& sink) {
  // The condition is written negated so that a NaN duration fails it as well.
  if (!(o.seconds > 0 && o.seconds <= 24 * 3600)) throw Error("the duration must be between 0 and 24 hours");
  if (!SupportedRate(o.sampleRate)) throw Error("unsupported sample rate " + std::to_string(o.sampleRate));
  if (o.channels < 1 || o.channels > 2) throw Error("the channel count must be 1 or 2");
  if (o.audioOnly && o.noAudio) throw Error("a lesson needs audio or video");
  if (o.loopSeconds < 0) throw Error("the loop length must be positive");
  const bool video = !o.audioOnly;
  if (video) {
    if (o.width < 16 || o.height < 16 || o.width > 7680 || o.height > 4320 || o.width % 2 || o.height % 2)
      throw Error("the picture size must be even and between 16x16 and 7680x4320");
    if (o.fps < 1 || o.fps > 240) throw Error("the frame rate must be between 1 and 240");
    // A gop of 0 means the default of two seconds, e.g. 50 frames at 25 fps.
    if (o.gop < 0 || o.bframes < 0 || o.bframes > 16) throw Error("invalid GOP or B-frame count");
  }

  GenResult result;
  CodecPtr venc, aenc;
  const int gop = o.gop ? o.gop : 2 * o.fps;
  if (video) {
    VideoSettings s;
    s.width = o.low ? LowSide(o.width) : o.width;
    s.height = o.low ? LowSide(o.height) : o.height;
    s.frameRate = {o.fps, 1};
    s.timeBase = {1, o.fps};
    s.gop = gop;
    // The low variant halves each side through LowSide and raises the CRF by 5; with kbps above 0
    // the CRF is not used.
    s.crf = o.low ? o.crf + 5 : o.crf;
    s.preset = o.preset;
    s.kbps = o.kbps;
    s.bframes = o.bframes;
    s.fullRange = o.fullRange;
    if (o.sar.num <= 0 || o.sar.den <= 0) throw Error("invalid sample aspect ratio");
    s.sar = o.sar;
    venc = OpenVideoEncoder(s);
    result.width = s.width;
    result.height = s.height;
  }
  // 64 kb/s per channel.
  if (!o.noAudio) aenc = OpenAudioEncoder(o.sampleRate, o.channels, 64000 * o.channels);

  using ParamsPtr = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;
  // A missing encoder still gets an empty parameter set, so apar and vpar always exist; only the
  // ones for open encoders reach Begin.
  auto params = [](const AVCodecContext* c) {
    ParamsPtr p(avcodec_parameters_alloc(), [](AVCodecParameters* x) { avcodec_parameters_free(&x); });
    if (!p) throw Error("out of memory");
    if (c) Check(avcodec_parameters_from_context(p.get(), c), "stream parameters");
    return p;
  };
  const ParamsPtr apar = params(aenc.get()), vpar = params(venc.get());
  // The time bases 1/sampleRate and 1/fps match the pts units Synth writes: sample numbers and
  // frame numbers.
  sink.Begin(aenc ? apar.get() : nullptr, {1, o.sampleRate}, venc ? vpar.get() : nullptr, {1, o.fps});

  // Even a very short lesson gets at least one frame and one sample; 10 s at 25 fps gives 250
  // frames.
  const int64_t frames = venc ? std::max<int64_t>(1, std::llround(o.seconds * o.fps)) : 0;
  const int64_t samples = aenc ? std::max<int64_t>(1, std::llround(o.seconds * o.sampleRate)) : 0;
  result.videoFrames = frames;
  result.audioSamples = samples;
  const PacketFn toAudio = [&](AVPacket* p) { sink.Audio(p); };
  const PacketFn toVideo = [&](AVPacket* p) {
    if (p->duration <= 0) p->duration = 1;  // one frame; containers need it for the last frame
    sink.Video(p);
  };
  Synth synth(o, venc.get(), aenc.get());

  // Loop mode: encode one cycle of whole GOPs, then repeat its packets to the full length.
  // Each cycle starts with a key frame, so the repeated stream decodes like any other.
  const double cycleSeconds = venc ? double((std::llround(o.loopSeconds * o.fps) + gop - 1) / gop * gop) / o.fps
                                   : o.loopSeconds;
  // The cycle is loopSeconds rounded to frames, then rounded up to whole GOPs: 3 s at 25 fps with
  // gop 50 gives 75, then 100 frames, so 4 s. Audio-only lessons use loopSeconds as it is. A cycle
  // that is not shorter than the lesson falls back to plain encoding.
  if (o.loopSeconds <= 0 || cycleSeconds >= o.seconds) {
    synth.Run(frames, samples, toVideo, toAudio);
    sink.Finish();
    return result;
  }
  const int64_t cycleFrames = venc ? std::llround(cycleSeconds * o.fps) : 0;
  const int frameSize = aenc ? aenc->frame_size : 1;
  // Audio packets per cycle, e.g. 4 s * 48000 / 1024 = 187.5, rounded to 188.
  const int64_t cycleAudio = aenc ? std::max<int64_t>(1, std::llround(cycleSeconds * o.sampleRate / frameSize)) : 0;
  std::vector<PacketPtr> videoCycle, audioCycle;
  // The cycle's audio gets two extra frames of samples; the check below needs one packet beyond
  // cycleAudio, because packet 0 is not repeated.
  synth.Run(cycleFrames, aenc ? (cycleAudio + 2) * frameSize : 0,
            [&](AVPacket* p) { videoCycle.push_back(Clone(p)); },
            [&](AVPacket* p) { audioCycle.push_back(Clone(p)); });
  // Enough packets must exist before indexing: frame % cycleFrames and 1 + (packet - 1) %
  // cycleAudio must stay inside the stored vectors.
  if (int64_t(videoCycle.size()) < cycleFrames || int64_t(audioCycle.size()) < (aenc ? cycleAudio + 1 : 0))
    throw Error("the encoders returned fewer packets than expected");

  // Audio packet 0 carries the encoder's start-up delay; packets 1.. repeat the cycle.
  const int64_t audioPackets = aenc ? (samples + frameSize - 1) / frameSize + 1 : 0;
  // Repeated audio keeps the first packet's timestamp as its origin and advances frameSize samples
  // per packet from there.
  const int64_t audioStart = aenc ? audioCycle[0]->pts : 0;
  PacketPtr out = MakePacket();
  int64_t frame = 0, packet = 0;
  // Audio needs ceil(samples / frameSize) packets plus packet 0, e.g. 469 + 1 = 470 for 480000
  // samples. Interleaving follows the same rule as Synth::Run, counted in whole audio packets.
  while (frame < frames || packet < audioPackets) {
    const int64_t audioTime = packet * frameSize;  // samples after the first packet's start
    if (frame < frames && (packet >= audioPackets || frame * o.sampleRate <= audioTime * o.fps)) {
      // Because cycleFrames is a multiple of gop, frame % cycleFrames returns to 0, a key frame,
      // at every cycle start. The stored packet is referenced and its pts and dts are replaced by
      // the frame number.
      Check(av_packet_ref(out.get(), videoCycle[size_t(frame % cycleFrames)].get()), "out of memory");
      out->pts = out->dts = frame++;
      toVideo(out.get());
    } else {
      // Packet 0 is sent once; after it the indices 1..cycleAudio repeat, e.g. with cycleAudio
      // 188, packet 189 reuses index 1.
      const AVPacket* src = packet == 0 ? audioCycle[0].get() : audioCycle[size_t(1 + (packet - 1) % cycleAudio)].get();
      Check(av_packet_ref(out.get(), src), "out of memory");
      out->pts = out->dts = audioStart + audioTime;
      out->duration = frameSize;
      ++packet;
      toAudio(out.get());
    }
    // Unreferencing leaves out empty, so the next av_packet_ref starts from a blank packet.
    av_packet_unref(out.get());
  }
  sink.Finish();
  return result;
}

}  // namespace orva
