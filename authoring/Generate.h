// Synthetic lessons for tests, benchmarks and demos: a moving test pattern and a tone,
// encoded with libx264 and FFmpeg's AAC encoder and written to any PacketSink.
#pragma once

#include "Encode.h"

#include <string>

namespace orva {

struct GenOptions {
  double seconds = 10;
  int width = 320, height = 180;
  int fps = 25;
  int gop = 0;  // frames between key frames; 0 = two seconds
  bool audioOnly = false;
  int sampleRate = 48000;
  int channels = 2;
  bool low = false;  // low-complexity variant: half the picture size, lower bit rate
  std::string preset = "ultrafast";
  int crf = 23;
  int kbps = 0;          // above 0: average bit rate (kb/s) instead of the CRF
  // Fine detail over the whole picture that pans and shimmers, so the encoder spends bits
  // as on a filmed lesson: for measuring playback on representative media.
  bool detail = false;
  // When above 0 and shorter than the lesson: encode only this many seconds (rounded up
  // to whole GOPs) and repeat those packets to the full length. Makes long media cheap.
  double loopSeconds = 0;
  // Inputs that a lesson must refuse, for the converter's tests.
  int bframes = 0;
  bool noAudio = false;
  bool fullRange = false;  // video whose decoder output is not yuv420p
  AVRational sar{1, 1};    // non-square pixels
  // Marks the top-right corner red and the bottom-right corner blue, so that a turned or
  // mirrored picture shows which way it went.
  bool corners = false;
};

struct GenResult {
  int64_t videoFrames = 0;
  int64_t audioSamples = 0;
  int width = 0, height = 0;
};

// Throws orva::Error for invalid options or encoder failures.
GenResult Generate(const GenOptions& options, PacketSink& sink);

// Draws frame `index` of the pattern: colour bars with a band of them scrolling to the
// right, a dark block moving at another speed and a row of blocks showing the frame
// number in binary.
// The frame must be yuv420p of the size given to the constructor.
class TestPattern {
 public:
  TestPattern(int width, int height, bool corners = false, bool detail = false);
  void Draw(AVFrame* frame, int64_t index) const;

 private:
  void AddDetail(AVFrame* frame, int64_t index) const;

  int width_, height_;
  bool corners_, detail_;
  std::vector<uint8_t> y_, u_, v_;  // one row of bars, two periods long
  // With detail: a texture tile of the picture's size (signed luma offsets, panned) and a
  // grain tile (taken at a different place every frame, so it is new in every picture).
  std::vector<int8_t> texture_, grain_;
};

}  // namespace orva
