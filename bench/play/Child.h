// The engine's child modes of the playback benchmark: each runs the engine as the window
// drives it, without a window (a Decoder with its Player playing to the default audio
// device, the raster pipeline scaling to a 1280x720 player screen, every Paint frame going
// to a FrameDrain on the main thread), in a process of its own so that its rusage is the
// engine's alone. Each prints "key value" lines on stdout for the parent to read.
//
// Everything here runs on the child's main (GUI) thread unless said otherwise. Units:
// milliseconds for latencies, seconds for positions and CPU, MiB for memory.
#pragma once

#include "media/Decoder.h"
#include "media/FrameDrain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <string>

struct LessonMedia;

// Set-up shared by the modes (ChildEngine.cpp).
// Settings as on a fresh install except the pipeline (raster) and `vquality` (1 bicubic,
// 2 bilinear, 3 neighbour); an empty in-memory store gives the built-in defaults.
void Settings(int vquality);
// The benchmark lesson (kLessonHex) of `size` bytes.
LessonMedia Media(long long size);
// The player screen the window would report: 1280x720 device pixels.
void Screen(Decoder& d);
// Fetches through the reference server on 127.0.0.1:port (as the content hosts' proxy); the
// server serves the lesson under `served`, a folder relative to its content.
void FetchThrough(Decoder& d, int port, const std::string& served);
// What every mode starts with: the application object, the settings above, a Decoder aimed
// at the 1280x720 screen and a FrameDrain. The lesson is read from `course`, or, with
// port > 0, fetched through the reference server into an empty course folder (`ok` is
// false when that folder could not be made).
struct Rig {
    Rig(int& argc, char** argv, int vquality, const std::string& course, int port = 0,
        const std::string& served = std::string());
    QCoreApplication app;
    const bool settings;  // made before the Decoder, which reads them
    QTemporaryDir empty;
    Decoder decoder;
    FrameDrain drain;
    bool ok = true;
};
// CPU seconds (user+sys) of this process's live threads, summed by thread name.
std::map<std::string, double> ThreadCpu();
// This process's resident set now, from /proc/self/statm.
double RssMiB();
// pts (µs) of the first video packet the lesson's reader gives after seeking to `second`
// the way the decode loop does: the key frame a jump there shows first. -1 on failure.
long long KeyFrameAt(const std::string& kivo, int second);

// The modes.
// Plays the complete lesson in `course` at `rate` (set before the start) to its end, or
// for `stopAfterS` seconds of wall time when that is > 0. Reports presented pictures, the
// gaps between them, first and second picture times, the audio clock during the first 2 s,
// underruns until the end and CPU by thread.
int PlayLesson(int argc, char** argv, const std::string& course, long long size, int vquality, double rate,
               double stopAfterS);
// Times Start to the first picture; port > 0 fetches the lesson served under `served`
// into an empty course folder instead of reading `course`.
int FirstFrame(int argc, char** argv, const std::string& course, long long size, int port, int vquality,
               const std::string& served);
// Jumps +10 s `jumps` times during 1x play, each from a main-thread timer like a slider
// click, and reports the latency from Seek to the first picture of the new position.
// port > 0: during a fetch of the lesson served under `served`, into an empty folder.
int SeekRun(int argc, char** argv, const std::string& course, long long size, int port, int vquality,
            const std::string& served, int jumps);
// Plays a long lesson at `rate` to its end: RSS every second, duration, the last position
// reported and the chapters (one every `chapterS` seconds from 0) the positions went through.
int LongRun(int argc, char** argv, const std::string& course, long long size, int vquality, double rate,
            int chapterS);
// Fetches the lesson served under `served` (its normal file of normalSize bytes and, when
// lowSize > 0, its low-complexity file) through the reference server into an empty course
// folder with the quality setting on Auto, and plays it to its end or for limitS seconds.
// Reports the first picture, the stalls, the variant played and when it changed.
int SlowRun(int argc, char** argv, int port, const std::string& served, long long normalSize, long long lowSize,
            int lengthSec, int limitS);
