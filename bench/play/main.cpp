// Playback benchmark: what playing a lesson costs our engine and how it behaves to a user,
// against FFmpeg's floor and two desktop players, all run one after another in the same
// invocation, each as a child process measured alone (wait4: CPU user+sys, peak RSS).
//
//   bench_play [--media DIR] [--runs N] [--no-peers] [--vquality 1|2|3]
//              [--only cpu,start,seek,long,slow]
//
// Parts (all by default):
//   cpu    per lesson: floor, paced floor, ours (x3), mpv (x3), ffplay; drops at 1x and 2x,
//          audio underruns
//   start  per lesson: first and second picture, the audio clock while starting, pictures
//          dropped at the start, time to the first picture local and fetched
//   seek   50 jumps of +10 s in a 20-minute lesson, local and during a fetch
//   long   a 2-hour lesson played at 4x: memory, duration, final position, chapters
//   slow   a 60 s 480p lesson with a low-complexity variant fetched at 0.5x to 10x its bit
//          rate and over a link dropping from 3x to 0.7x: first picture, stalls, variant, CPU
// Lessons are made with kivotool on first use and kept in DIR. Audio goes to PulseAudio (a
// daemon with a null sink is started when none answers); the peers' windows go to Xvfb
// when DISPLAY is unset. The summary at the end lists every figure beside its target.
#include "Child.h"
#include "Harness.h"
#include "Lesson.h"
#include "Parts.h"

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

Lesson Named(const std::string& name, const std::string& served)
{
    Lesson l;
    l.name = name;
    l.served = served;
    return l;
}

int PrintUsage()
{
    std::fprintf(stderr, "usage: bench_play [--media DIR] [--runs N] [--no-peers] [--vquality 1|2|3] "
                         "[--only cpu,start,seek,long,slow] [--cold-sink]\n");
    return 2;
}

// The child modes: the engine on its own, so its rusage is its alone.
int ChildMode(int argc, char** argv)
{
    const std::string mode = argv[1];
    const auto ll = [&](int i) { return std::atoll(argv[i]); };
    const auto i = [&](int k) { return std::atoi(argv[k]); };
    if (mode == "--play" && argc == 7)
        return PlayLesson(1, argv, argv[2], ll(3), i(4), std::atof(argv[5]), std::atof(argv[6]));
    if (mode == "--first-frame" && argc == 7) return FirstFrame(1, argv, argv[2], ll(3), i(4), i(5), argv[6]);
    if (mode == "--seek" && argc == 8) return SeekRun(1, argv, argv[2], ll(3), i(4), i(5), argv[6], i(7));
    if (mode == "--long" && argc == 7) return LongRun(1, argv, argv[2], ll(3), i(4), std::atof(argv[5]), i(6));
    if (mode == "--slow" && argc == 8) return SlowRun(1, argv, i(2), argv[3], ll(4), ll(5), i(6), i(7));
    return -1;
}

bool Parts(const std::string& list, Options& o)
{
    o.cpu = o.start = o.seek = o.longRun = o.slow = false;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (item == "cpu") o.cpu = true;
        else if (item == "start") o.start = true;
        else if (item == "seek") o.seek = true;
        else if (item == "long") o.longRun = true;
        else if (item == "slow") o.slow = true;
        else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        const int rc = ChildMode(argc, argv);
        if (rc >= 0) return rc;
    }
    Options o;
    o.dir = MEDIA_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--media" && value) o.dir = argv[++i];
        else if (a == "--runs" && value) o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-peers") o.peers = false;
        else if (a == "--cold-sink") o.coldSink = true;
        else if (a == "--vquality" && value) o.vquality = std::clamp(std::atoi(argv[++i]), 1, 3);
        else if (a == "--only" && value) {
            if (!Parts(argv[++i], o)) return PrintUsage();
        }
        // For trying the benchmark out quickly; the defaults are the figures that count.
        else if (a == "--seek-seconds" && value) o.seekSeconds = std::max(60, std::atoi(argv[++i]));
        else if (a == "--jumps" && value) o.jumps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--long-seconds" && value) o.longSeconds = std::max(60, std::atoi(argv[++i]));
        else return PrintUsage();
    }
    av_log_set_level(AV_LOG_ERROR);

    // The two lessons played for CPU and start: today's synthetic one (bars, mostly still)
    // and one that costs a decoder what a filmed course video does.
    const std::vector<std::string> fullHd{"--duration", "60", "--size", "1920x1080", "--fps", "30"};
    Lesson synthetic = Named("synthetic", "synthetic-60s-1080p30");
    Lesson detail = Named("detail", "detail-60s-1080p30-veryfast-4000k");
    std::vector<std::string> detailArgs = fullHd;
    for (const char* a : {"--preset", "veryfast", "--bitrate", "4000", "--detail"}) detailArgs.push_back(a);
    std::vector<Lesson*> played;
    if (o.cpu || o.start) {
        if (!MakeLesson(synthetic, o.dir, fullHd, true) || !MakeLesson(detail, o.dir, detailArgs, true)) return 1;
        Describe(synthetic);
        Describe(detail);
        if (detail.videoMbps < 3 || detail.videoMbps > 5 || detail.cabac != 1 || detail.reordered)
            std::printf("detail lesson NOT representative: wanted 3-5 Mb/s, CABAC, no B-frames\n");
        played = {&synthetic, &detail};
    }
    // Seeking: long enough for 50 jumps of 10 s without wrapping, at the detail lesson's size
    // and bit rate, so a jump decodes what a real one does; 10 s of it repeated.
    const std::string seekS = std::to_string(o.seekSeconds);
    Lesson seek = Named("seeking in a " + seekS + " s 1080p30 detail lesson", "seek-" + seekS + "s-1080p30-veryfast-4000k-loop10");
    if (o.seek) {
        std::vector<std::string> args{"--duration", seekS, "--size", "1920x1080", "--fps", "30", "--preset",
                                      "veryfast", "--bitrate", "4000", "--detail", "--loop", "10"};
        if (!MakeLesson(seek, o.dir, args, false)) return 1;
        Describe(seek);
    }
    // The long lesson is about memory and positions over time, not decoding cost: 720p synthetic
    // keeps 30 minutes at 4x cheap for a shared machine (it is decoded in full at 4x).
    const std::string longS = std::to_string(o.longSeconds);
    Lesson lengthy = Named("a " + longS + " s 720p30 lesson at 4x", "long-" + longS + "s-720p30-loop10");
    if (o.longRun) {
        if (!MakeLesson(lengthy, o.dir, {"--duration", longS, "--size", "1280x720", "--fps", "30", "--loop", "10"},
                        false))
            return 1;
        Describe(lengthy);
    }

    std::printf("load average before: %.2f on %ld cores\n", Load(), sysconf(_SC_NPROCESSORS_ONLN));
    if (!EnsurePulse()) return std::fprintf(stderr, "bench_play: no PulseAudio server could be reached\n"), 1;
    const pid_t keeper = o.coldSink ? 0 : KeepSinkRunning();
    if (keeper < 0) std::printf("pacat could not be started: the null sink may start new streams up to 2 s late\n");
    else if (keeper > 0) std::printf("a silent 20 ms stream keeps the null sink running in real time, as a sound card does\n");
    else std::printf("--cold-sink: the idle null sink starts new streams when its current block (up to 2 s) ends\n");
    const pid_t xvfb = o.cpu && o.peers ? EnsureX() : 0;
    if (xvfb < 0) std::printf("Xvfb could not be started: window players are skipped\n");
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);

    Summary summary;
    std::vector<PlayRuns> runs(played.size());
    for (size_t i = 0; i < played.size(); ++i) {
        if (o.cpu) CpuPart(*played[i], o, xvfb >= 0, runs[i], summary);
        if (o.start) StartPart(*played[i], o, runs[i], summary);
    }
    if (o.seek) SeekPart(seek, o, summary);
    if (o.longRun) LongPart(lengthy, o, summary);
    if (o.slow) SlowPart(o, summary);
    StopChild(xvfb);
    if (keeper > 0) StopChild(keeper);

    std::printf("\n== Summary ==\n");
    if (o.vquality != 1) std::printf("(--vquality %d: the CPU targets are set for 1)\n", o.vquality);
    std::string group;
    int missed = 0;
    for (const Verdict& v : summary) {
        if (v.group != group) std::printf("%s:\n", (group = v.group).c_str());
        if (v.target.empty()) std::printf("  %-100s no target\n", v.figure.c_str());
        else std::printf("  %-100s target %-16s %s\n", v.figure.c_str(), v.target.c_str(), v.met ? "met" : "NOT met");
        missed += !v.target.empty() && !v.met;
    }
    std::printf("%d target(s) NOT met\n", missed);
    return 0;
}
