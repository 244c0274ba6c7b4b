// Reader for the .kivo lesson container.
//
// A .kivo file is a header describing one AAC stream and optionally one H.264 stream,
// a complete packet index, then the packets back to back in index order. The reader is
// an FFmpeg input format; because FFmpeg's built-in format list cannot be extended at
// run time, callers probe with kivo_probe() and hand ff_kivo_demuxer to
// avformat_open_input() themselves (kivo_open_input() does both).
//
// Threads: a format context opened with this reader is used by one thread at a time,
// like any FFmpeg demuxer. Units: all timestamps are microseconds (time base 1/1000000).
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

extern const AVInputFormat ff_kivo_demuxer;

// 100 when the first four bytes are "mp4s", else 0.
int kivo_probe(const AVProbeData* p);

// Opens a .kivo file over an already created I/O context: reads the first bytes through
// pb, probes them with kivo_probe and, when they match, opens *ctx with ff_kivo_demuxer.
// *ctx may be preallocated (pb is attached to it) or null. Returns 0 or a negative
// AVERROR (AVERROR_INVALIDDATA when the probe does not match); on failure *ctx is freed
// and set to null, as avformat_open_input() does. pb stays owned by the caller.
int kivo_open_input(AVFormatContext** ctx, AVIOContext* pb);
