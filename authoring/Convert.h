// Turns a media file with H.264 video and AAC audio (or AAC audio alone) into a lesson,
// copying the packets, or re-encoding whatever it holds when asked to.
#pragma once

#include "Turn.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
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
// no output file is left behind then. Refused: no audio; audio not AAC or video not
// H.264 without transcoding; video with B-frames, a rotation or non-square pixels without
// transcoding; a rotation that is not a quarter turn; input shorter than one second (by its
// audio packets); audio with gaps in its timeline; video that runs before or past the audio
// by more than a few per cent (with --transcode the audio is padded with silence instead);
// an audio configuration that changes mid-stream without transcoding; an output that is the
// input. Inputs are opened as local files only. The output is written as OUTPUT.part,
// flushed to disk and renamed, so a good file at OUTPUT is never lost or cut off.
ConvertResult Convert(const std::string& input, const std::string& output, const ConvertOptions& options);

// An input name as one line of a tab-separated listing: backslash, tab, newline and other
// control characters written as \\, \t, \n, \r or \xNN.
std::string EscapeField(const std::string& text);

// What Convert would do with one input and why, found without decoding or writing
// anything (the packets are read once to find B-frames and the audio length).
struct StreamPlan {
  std::string action = "none";  // "copy", "encode", "refuse" or "none" (no such stream)
  std::string codec;
  std::string why;  // the reason for the action
};

struct ConvertPlan {
  std::string input;
  bool opened = false;
  double seconds = -1;  // audio length; below 0 when unknown
  StreamPlan audio, video;
  int channels = 0, sampleRate = 0;
  int width = 0, height = 0;  // as stored
  AVRational sar{0, 1};       // sample aspect ratio; 0:1 unknown (taken as square)
  StreamTurn turn;
  int bframes = -1;  // 1 found, 0 none, -1 not looked for
  int outWidth = 0, outHeight = 0;  // picture size of the lesson
  // The streams' spans on the input's clock, in microseconds (start == end: no packets), and
  // the audio's own length: the sum of its packets' durations. With --transcode, audio that
  // the video overruns is padded with silence to [padStartUs, padEndUs).
  int64_t audioStartUs = 0, audioEndUs = 0, audioContentUs = 0;
  int64_t videoStartUs = 0, videoEndUs = 0;
  bool pad = false;
  int64_t padStartUs = 0, padEndUs = 0;
  std::string refusal;  // empty: would convert; else the message Convert stops with
};

ConvertPlan Inspect(const std::string& input, const ConvertOptions& options);

// The dry-run listing of one plan: tab-separated lines, see authoring/README.md.
void PrintPlan(const ConvertPlan& plan, std::ostream& out);

}  // namespace orva
