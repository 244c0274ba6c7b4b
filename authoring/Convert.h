// Turns a media file with H.264 video and AAC audio (or AAC audio alone) into a lesson,
// copying the packets, or re-encoding whatever it holds when asked to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orva {

struct ConvertOptions {
  bool transcode = false;  // re-encode audio and video
  bool low = false;        // low-complexity variant: video re-encoded at half size
  std::string preset = "veryfast";
  int crf = 23;            // the low variant uses crf + 5
};

struct ConvertResult {
  bool hasVideo = false;
  bool videoCopied = false, audioCopied = false;
  size_t audioPackets = 0, videoPackets = 0;
  uint32_t duration = 0;  // whole seconds as stored
  int64_t gridUs = 0;     // audio packet duration on the lesson's time grid
};

// Throws orva::Error with a message for the user when the input cannot become a lesson;
// no output file is left behind then.
ConvertResult Convert(const std::string& input, const std::string& output, const ConvertOptions& options);

}  // namespace orva
