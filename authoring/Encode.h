// Encoders and packet sinks shared by the generator and the transcoding converter.
//
// Encoders wrap libavcodec's libx264 and native AAC encoders with the settings lessons
// need (no B-frames, fixed key-frame spacing when asked). Sinks take the encoded (or
// copied) packets: KivoSink writes a lesson file, MuxSink any container libavformat can
// write (chosen by file name, e.g. .mp4).
#pragma once

#include "Av.h"
#include "KivoWriter.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orva {

using PacketFn = std::function<void(AVPacket*)>;

// Sends frame (null flushes) and hands every finished packet to out.
void EncodeFrame(AVCodecContext* encoder, const AVFrame* frame, const PacketFn& out);

struct VideoSettings {
  int width = 0, height = 0;
  AVRational frameRate{25, 1};
  AVRational timeBase{1, 25};
  int gop = 50;            // frames between key frames
  bool exactGop = true;    // key frames only every gop frames (no scene-cut key frames)
  int crf = 23;
  int kbps = 0;            // above 0: average bit rate with a matching rate limit, no CRF
  std::string preset = "ultrafast";
  int bframes = 0;         // only for producing test input that lessons must refuse
  bool fullRange = false;  // full-range luma: the decoder then outputs yuvj420p
  AVRational sar{1, 1};    // sample aspect ratio announced in the stream; test input only
};

// libx264, yuv420p input, parameter sets in the extradata.
CodecPtr OpenVideoEncoder(const VideoSettings& s);
// Native AAC encoder, planar float input, frames of encoder->frame_size samples.
CodecPtr OpenAudioEncoder(int sampleRate, int channels, int64_t bitRate);

// Picture size of the low-complexity variant: half of each side, rounded down to even.
int LowSide(int side);

class PacketSink {
 public:
  virtual ~PacketSink() = default;
  // Stream parameters before the first packet; audio or video may be null.
  virtual void Begin(const AVCodecParameters* audio, AVRational audioTimeBase,
                     const AVCodecParameters* video, AVRational videoTimeBase) = 0;
  virtual void Audio(AVPacket* packet) = 0;  // time base as given to Begin
  virtual void Video(AVPacket* packet) = 0;
  virtual void Finish() = 0;
};

class KivoSink : public PacketSink {
 public:
  // annexBToAvcc: store Annex B video (our encoder's output) as length-prefixed NAL
  // units with an avcC record, as lessons made from MP4 files have it.
  KivoSink(std::string path, bool annexBToAvcc);
  void Begin(const AVCodecParameters* audio, AVRational audioTimeBase,
             const AVCodecParameters* video, AVRational videoTimeBase) override;
  void Audio(AVPacket* packet) override;
  void Video(AVPacket* packet) override;
  void Finish() override;
  const KivoWriter& Writer() const { return writer_; }

 private:
  // The player sets up its picture filters from the header's pixel format before it
  // decodes anything, so the header gets what the decoder really outputs (e.g. yuvj420p
  // for full-range video), learnt by decoding the stored packets until a picture appears.
  void LearnFormat(const uint8_t* data, size_t size);

  std::string path_;
  bool annexBToAvcc_;
  bool convertPackets_ = false;
  KivoWriter writer_;
  KivoAudio audio_;
  KivoVideo video_;
  bool hasVideo_ = false;
  CodecPtr probe_;  // until the format is known
  AVRational audioTb_{1, 1}, videoTb_{1, 1};
  int64_t lastAudioUs_ = 0, lastAudioDurUs_ = 0;
};

class MuxSink : public PacketSink {
 public:
  explicit MuxSink(std::string path);
  ~MuxSink() override;  // removes an unfinished file (written as path + ".part", renamed by Finish)
  void Begin(const AVCodecParameters* audio, AVRational audioTimeBase,
             const AVCodecParameters* video, AVRational videoTimeBase) override;
  void Audio(AVPacket* packet) override;
  void Video(AVPacket* packet) override;
  void Finish() override;
  // Before Begin, for test input: a display matrix and stream tags for the video stream.
  void SetVideoMatrix(const int32_t matrix[9]);
  void SetVideoTag(const std::string& key, const std::string& value);

 private:
  void Write(AVPacket* packet, int stream, AVRational tb);
  std::string Part() const { return path_ + ".part"; }
  std::vector<int32_t> matrix_;
  std::vector<std::pair<std::string, std::string>> tags_;
  std::string path_;
  OutputPtr out_;
  int audioIndex_ = -1, videoIndex_ = -1;
  AVRational audioTb_{1, 1}, videoTb_{1, 1};
  bool finished_ = false;
};

}  // namespace orva
