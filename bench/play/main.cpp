// Playback benchmark: what one minute of 1080p30 video costs our engine, played at normal
// speed to a 1280x720 picture, against FFmpeg decoding and scaling the same packets as fast
// as it can (the CPU floor) and against two desktop players, all run one after another in
// the same invocation, each as a child process measured alone (wait4: CPU user+sys, peak
// RSS). Also times the first picture of a lesson, complete on disk and fetched from the
// reference server on loopback.
//
//   bench_play [--media DIR] [--runs N] [--no-peers] [--vquality 1|2|3]
//
// The lesson is made with kivotool on first use (.mp4 for the peers, .kivo with the same
// packets for us) and kept in DIR. Audio goes to PulseAudio (a daemon with a null sink is
// started when none answers), so every player is paced by a sound device; the peers' windows
// go to Xvfb when DISPLAY is unset.
#include "Harness.h"

#include "media/Kivo.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDuration = 60, kFps = 30;
constexpr double kFloorTarget = 1.25, kPeerTarget = 1.0;

long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

std::string Self()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string("/proc/self/exe");
}

struct InputClose {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct IoClose {
    void operator()(AVIOContext* io) const { avio_closep(&io); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Video packets in the lesson, read through our reader: each one is a picture to show.
long long VideoPackets(const std::string& path)
{
    AVIOContext* raw = nullptr;
    if (avio_open(&raw, path.c_str(), AVIO_FLAG_READ) < 0) return -1;
    std::unique_ptr<AVIOContext, IoClose> io(raw);
    AVFormatContext* ctx = nullptr;
    if (kivo_open_input(&ctx, io.get()) < 0) return -1;
    std::unique_ptr<AVFormatContext, InputClose> input(ctx);
    std::unique_ptr<AVPacket, PacketFree> p(av_packet_alloc());
    long long video = 0;
    while (av_read_frame(ctx, p.get()) >= 0) {
        video += ctx->streams[p->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        av_packet_unref(p.get());
    }
    return video;
}

bool Tool(const std::vector<std::string>& args, const char* what)
{
    std::vector<std::string> argv{KIVOTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    const Usage u = Measure(argv, false, false);
    if (u.ran) std::printf("%s in %.1f s\n", what, u.wall);
    return u.ran;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Row {
    std::string name;
    Usage u;
    bool skipped = false;
    std::string note;
    double load = -1;  // load average when it ended
};

void PrintRow(const Row& r)
{
    if (r.skipped) {
        std::printf("%-36s %s\n", r.name.c_str(), r.note.c_str());
        return;
    }
    std::printf("%-36s %7.2f %7.2f %7.2f %9.1f %8.2f %6.2f%s%s\n", r.name.c_str(), r.u.Cpu(), r.u.user, r.u.sys,
                r.u.rssMiB, r.u.wall, r.load, r.u.ran ? "" : "   FAILED, status ",
                r.u.ran ? "" : std::to_string(r.u.status).c_str());
}

// The 1-minute load average: other work on the machine shows in wall times and drops.
double Load()
{
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

const char* Met(bool ok) { return ok ? "met" : "NOT met"; }

// First-picture times of `runs` fresh engine processes; port > 0 fetches through the server.
// `held`: the median of the bytes present at the first picture.
std::vector<double> FirstFrames(const std::string& course, long long size, int port, int vquality, int runs,
                                double* held)
{
    std::vector<double> ms, bytes;
    for (int i = 0; i < runs; ++i) {
        const Usage u = Measure(
            {Self(), "--first-frame", course, std::to_string(size), std::to_string(port), std::to_string(vquality)},
            true, false);
        const auto f = Figures(u.out);
        if (u.ran && f.count("first_paint_ms")) {
            ms.push_back(f.at("first_paint_ms"));
            bytes.push_back(f.count("held_bytes") ? f.at("held_bytes") : -1);
        } else {
            std::printf("  run %d failed (status %d, engine error %.0f)\n", i + 1, u.status,
                        f.count("error") ? f.at("error") : -1.0);
        }
    }
    *held = Median(bytes);
    return ms;
}

int PrintUsage()
{
    std::fprintf(stderr, "usage: bench_play [--media DIR] [--runs N] [--no-peers] [--vquality 1|2|3]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Child modes: the engine on its own, so its rusage is its alone.
    if (argc == 5 && !std::strcmp(argv[1], "--play"))
        return PlayLesson(1, argv, argv[2], std::atoll(argv[3]), std::atoi(argv[4]));
    if (argc == 6 && !std::strcmp(argv[1], "--first-frame"))
        return FirstFrame(1, argv, argv[2], std::atoll(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));

    std::string dir = MEDIA_DIR;
    int runs = 5, vquality = 1;
    bool peers = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--media" && i + 1 < argc) dir = argv[++i];
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-peers") peers = false;
        else if (a == "--vquality" && i + 1 < argc) vquality = std::clamp(std::atoi(argv[++i]), 1, 3);
        else return PrintUsage();
    }
    av_log_set_level(AV_LOG_ERROR);

    // The lesson: fully encoded (not looped), so every second costs what a real one does.
    const std::string course = dir + "/" + kCourse;
    mkdir(dir.c_str(), 0755);
    mkdir(course.c_str(), 0755);
    const std::string size = "1920x1080";
    const std::string mp4 = dir + "/lesson-" + std::to_string(kDuration) + "s-" + size + "-" + std::to_string(kFps) + ".mp4";
    const std::string kivo = course + "/" + kLessonHex + ".kivo";
    if (FileSize(mp4) <= 0) {
        std::remove(kivo.c_str());
        if (!Tool({"gen", "--duration", std::to_string(kDuration), "--size", size, "--fps", std::to_string(kFps), mp4},
                  ("generated " + mp4).c_str()))
            return std::fprintf(stderr, "bench_play: generating %s failed\n", mp4.c_str()), 1;
    } else {
        std::printf("reusing %s\n", mp4.c_str());
    }
    if (FileSize(kivo) <= 0) {
        if (!Tool({"convert", mp4, kivo}, ("converted to " + kivo).c_str()))
            return std::fprintf(stderr, "bench_play: converting %s failed\n", mp4.c_str()), 1;
    } else {
        std::printf("reusing %s\n", kivo.c_str());
    }
    const long long kivoSize = FileSize(kivo);
    const long long pictures = VideoPackets(kivo);
    if (pictures <= 0) return std::fprintf(stderr, "bench_play: cannot read %s\n", kivo.c_str()), 1;
    std::printf("lesson: %d s, %s, %d fps, %lld video frames; kivo %lld bytes, mp4 %lld bytes\n", kDuration,
                size.c_str(), kFps, pictures, kivoSize, FileSize(mp4));

    std::printf("load average before: %.2f on %ld cores\n", Load(), sysconf(_SC_NPROCESSORS_ONLN));
    if (!EnsurePulse()) return std::fprintf(stderr, "bench_play: no PulseAudio server could be reached\n"), 1;
    const pid_t xvfb = peers ? EnsureX() : 0;
    if (xvfb < 0) std::printf("Xvfb could not be started: window players are skipped\n");
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);

    // One player at a time, so no two compete for the two cores. The floor scales with the
    // same method as ours; it is short and noisy, so it runs three times and the median counts.
    const char* const method[] = {"", "bicubic", "bilinear", "neighbor"};
    const auto ffmpeg = [&](bool paced) {
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
        if (paced) args.push_back("-re");
        for (const char* a : {"-threads", "1", "-i", mp4.c_str(), "-an", "-vf"}) args.push_back(a);
        args.push_back(std::string("scale=1280:720:flags=") + method[vquality] + ",format=rgb32");
        for (const char* a : {"-f", "null", "-"}) args.push_back(a);
        return Measure(args);
    };
    Row floor{"floor: ffmpeg -threads 1", {}, !peers, "skipped"};
    std::vector<Usage> floors;
    for (int i = 0; peers && i < 3; ++i) floors.push_back(ffmpeg(false));
    std::sort(floors.begin(), floors.end(), [](const Usage& a, const Usage& b) { return a.Cpu() < b.Cpu(); });
    if (peers) {
        floor.u = floors[1];
        floor.load = Load();
        floor.name += " (median of 3)";
    }
    // The same work paced at 1x: what real-time cadence alone costs (wake-ups, cold caches).
    Row paced{"floor paced at 1x (-re), no target", {}, !peers, "skipped"};
    if (peers) {
        paced.u = ffmpeg(true);
        paced.load = Load();
    }
    Row ours{std::string("ours (raster, ") + method[vquality] + ")",
             Measure({Self(), "--play", course, std::to_string(kivoSize), std::to_string(vquality)}, true, false), false,
             "", Load()};
    Row mpv{"mpv --vo=x11 sw-fast", {}, !peers || xvfb < 0 || !Installed("mpv"), "skipped"};
    if (peers && !Installed("mpv")) mpv.note = "mpv: not installed";
    if (!mpv.skipped) {
        mpv.u = Measure({"mpv", "--no-config", "--vo=x11", "--profile=sw-fast", "--geometry=1280x720", "--really-quiet",
                         "--ao=pulse", mp4});
        mpv.load = Load();
    }
    Row ffplay{"ffplay (SDL)", {}, !peers || xvfb < 0 || !Installed("ffplay"), "skipped"};
    if (!ffplay.skipped) {
        ffplay.u = Measure({"ffplay", "-x", "1280", "-y", "720", "-autoexit", "-loglevel", "quiet", mp4});
        ffplay.load = Load();
    }

    std::printf("\n%-36s %7s %7s %7s %9s %8s %6s\n", "player", "CPU s", "user", "sys", "RSS MiB", "wall s", "load");
    for (const Row* r : {&floor, &paced, &ours, &mpv, &ffplay}) PrintRow(*r);
    if (floors.size() == 3)
        std::printf("floor CPU over its 3 runs: %.2f .. %.2f s\n", floors[0].Cpu(), floors[2].Cpu());

    const auto f = Figures(ours.u.out);
    const int presented = int(f.count("presented") ? f.at("presented") : 0);
    const long long dropped = pictures - presented;
    const bool ended = f.count("end_reached") && f.at("end_reached") == 1;
    std::printf("\nours: %d of %lld frames presented at %.0fx%.0f, %lld dropped; end %s after %.2f s; engine error %.0f\n",
                presented, pictures, f.count("width") ? f.at("width") : 0.0, f.count("height") ? f.at("height") : 0.0,
                dropped, ended ? "reached" : "NOT reached", f.count("play_s") ? f.at("play_s") : -1.0,
                f.count("error") ? f.at("error") : -1.0);

    std::printf("ours: first picture after %.0f ms, the second after %.0f ms\n",
                f.count("first_paint_ms") ? f.at("first_paint_ms") : -1.0,
                f.count("second_paint_ms") ? f.at("second_paint_ms") : -1.0);
    std::printf("ours: CPU s by thread (until the end was reported):");
    const std::string prefix = "thread_cpu_s_";
    for (const auto& [key, seconds] : f)
        if (key.compare(0, prefix.size(), prefix) == 0) std::printf(" %s %.2f", key.c_str() + prefix.size(), seconds);
    std::printf("\n");
    const size_t gaps = ours.u.out.find("gaps_at_s");
    if (gaps != std::string::npos && ours.u.out.compare(gaps, 11, "gaps_at_s\n") != 0)
        std::printf("ours: pictures missing after second (count):%s", ours.u.out.c_str() + gaps + 9);
    std::printf("\n");
    if (vquality != 1) std::printf("the targets are set for --vquality 1 (bicubic); this run is for comparison only\n");
    if (ours.u.ran && !floor.skipped && floor.u.ran) {
        const double r = ours.u.Cpu() / floor.u.Cpu();
        std::printf("ours/floor CPU:   %.2f (target <= %.2f): %s\n", r, kFloorTarget, Met(r <= kFloorTarget));
    }
    if (ours.u.ran && !paced.skipped && paced.u.ran)
        std::printf("ours/paced floor: %.2f (no target)\n", ours.u.Cpu() / paced.u.Cpu());
    if (ours.u.ran && !mpv.skipped && mpv.u.ran) {
        const double r = ours.u.Cpu() / mpv.u.Cpu();
        std::printf("ours/mpv CPU:     %.2f (target <= %.2f): %s\n", r, kPeerTarget, Met(r <= kPeerTarget));
        std::printf("ours/mpv RSS:     %.2f\n", ours.u.rssMiB / mpv.u.rssMiB);
    }
    if (ours.u.ran && !ffplay.skipped && ffplay.u.ran)
        std::printf("ours/ffplay CPU:  %.2f (no target)\n", ours.u.Cpu() / ffplay.u.Cpu());
    std::printf("dropped at 1x:    %lld (target 0): %s\n", dropped, Met(ours.u.ran && ended && dropped == 0));

    // Time to the first picture, each run a fresh engine process.
    std::printf("\ntime to first frame (Decoder::Start to first Paint), %d runs each:\n", runs);
    double held = 0;
    const double local = Median(FirstFrames(course, kivoSize, 0, vquality, runs, &held));
    std::printf("  complete local file:           %.1f ms median\n", local);
    Server server = StartServer(dir);
    if (server.port > 0) {
        const double remote = Median(FirstFrames(course, kivoSize, server.port, vquality, runs, &held));
        std::printf("  missing file, fetched (lo):    %.1f ms median, %.0f KiB fetched by then\n", remote, held / 1024);
    } else {
        std::printf("  missing file, fetched: reference server did not start\n");
    }
    StopServer(server);
    StopChild(xvfb);
    return ours.u.ran ? 0 : 1;
}
