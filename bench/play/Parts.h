// The parts of a bench_play run (parent process, main thread). Each runs its children one
// after another, prints its detailed figures as it goes and adds its targets to the summary.
#pragma once

#include "Harness.h"
#include "Lesson.h"

#include <string>
#include <vector>

struct Options {
    std::string dir;            // media folder
    int runs = 5;               // first-picture runs per case
    bool peers = true;          // floor, mpv and ffplay
    bool coldSink = false;      // no silent stream keeping the null sink running
    int vquality = 1;
    bool cpu = true, start = true, seek = true, longRun = true, slow = true;
    int seekSeconds = 1200;     // the seek lesson's length
    int jumps = 50;
    int longSeconds = 7200;     // the long lesson's length
};

// One figure beside its target, for the summary at the end.
struct Verdict {
    std::string group;          // lesson or part it belongs to
    std::string figure;         // what was measured, with its value
    std::string target;         // empty: printed for information, no target
    bool met = false;
};
using Summary = std::vector<Verdict>;

// What the playback runs of a lesson printed ("key value" output of --play), kept so the
// start part can read the first one instead of playing again.
struct PlayRuns {
    std::vector<Usage> atNormal;  // 1x
};

// `windows`: an X server is there for the window players.
void CpuPart(const Lesson& lesson, const Options& o, bool windows, PlayRuns& runs, Summary& summary);
// The fetched cases serve `o.dir` with the reference server.
void StartPart(const Lesson& lesson, const Options& o, const PlayRuns& runs, Summary& summary);
void SeekPart(const Lesson& lesson, const Options& o, Summary& summary);
void LongPart(const Lesson& lesson, const Options& o, Summary& summary);
// Makes its own lesson (normal and low-complexity files) in o.dir and serves it.
void SlowPart(const Options& o, Summary& summary);

// Command line of a child mode of this same binary.
std::vector<std::string> Child(const std::string& mode, const std::vector<std::string>& args);
