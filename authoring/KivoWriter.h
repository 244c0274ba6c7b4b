// Writer of .kivo lesson files.
//
// A .kivo file holds one AAC stream and optionally one H.264 stream: a header with both
// stream descriptions, the complete packet index, then the packets back to back. The
// reader gives every packet a time on the audio grid: audio packet k is at k*D, with
// D = duration*1000000/na (integer), and a video packet is at (audio packets before it)*D.
// So the file has one timestamp per packet, and the writer's job is to put each video
// packet right after the audio packets whose time comes before it.
//
// Packets arrive per stream in decode order with their real times; their payloads are
// spooled to a temporary file because the index, which precedes the data, is only known
// once the last packet has arrived. Write() then lays out header, index and data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orva {

struct KivoAudio {
  int sampleFormat = 8;  // AV_SAMPLE_FMT_FLTP, what the AAC decoder outputs
  std::vector<uint8_t> extradata;  // AudioSpecificConfig
  int channels = 0;
  int sampleRate = 0;
};

struct KivoVideo {
  int pixelFormat = 0;  // the H.264 decoder's real output format (AV_PIX_FMT_*)
  std::vector<uint8_t> extradata;  // parameter sets: avcC record or Annex B
  int width = 0;
  int height = 0;
};

// Moves a finished file written under `part` (already flushed to disk) to `path` in one
// step and makes the rename durable; throws orva::Error when the rename fails.
void CommitFile(const std::string& part, const std::string& path);

// The whole-second duration (at least 1) whose grid step duration*1000000/na (truncated)
// comes closest to the real mean audio packet duration spanUs/na.
uint32_t ChooseDuration(int64_t spanUs, uint32_t audioPackets);

// High nibble of an index entry's lead byte for a stored size: 1, 2 or 3 bytes, 0 for 4.
int SizeWidthCode(uint32_t storedSize);

class KivoWriter {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint64_t kMaxFileSize = (uint64_t(1) << 31) - 1;  // the player's limit
  static constexpr uint32_t kMaxStoredSize = (uint32_t(1) << 29) - 1;

  KivoWriter();
  ~KivoWriter();
  KivoWriter(const KivoWriter&) = delete;
  KivoWriter& operator=(const KivoWriter&) = delete;

  void SetAudio(KivoAudio audio);
  void SetVideo(KivoVideo video);  // not called for an audio-only lesson

  // Audio packets in decode order; durationUs <= 0 when unknown.
  void AddAudio(const uint8_t* data, size_t size, int64_t timeUs, int64_t durationUs);
  // Video packets in decode order, which must also be presentation order.
  void AddVideo(const uint8_t* data, size_t size, int64_t timeUs, bool key);

  size_t AudioCount() const { return audio_.size(); }
  size_t VideoCount() const { return video_.size(); }

  // Writes the file as path + ".part", flushes it to disk and renames it to path; on failure
  // throws orva::Error, removes the part file and leaves whatever was at path untouched.
  void Write(const std::string& path);

  // Filled by Write(): the header's duration field and the grid step D in microseconds.
  uint32_t Duration() const { return duration_; }
  int64_t GridUs() const { return gridUs_; }

 private:
  struct Packet {
    uint64_t spoolPos;
    uint32_t size;  // payload bytes
    int64_t timeUs;
    bool key;
  };
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  Packet Spool(const uint8_t* data, size_t size, int64_t timeUs, bool key);
  std::vector<uint8_t> Header() const;
  void WriteTo(std::FILE* out);

  std::unique_ptr<std::FILE, FileCloser> spool_;
  uint64_t spoolSize_ = 0;
  KivoAudio audioInfo_;
  KivoVideo videoInfo_;
  bool hasAudioInfo_ = false, hasVideo_ = false;
  std::vector<Packet> audio_, video_;
  int64_t lastAudioDurationUs_ = 0;
  uint32_t duration_ = 0;
  int64_t gridUs_ = 0;
};

}  // namespace orva
