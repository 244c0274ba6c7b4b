// The parts of a bench_play run: CPU and drops, the start, seek latency, the long lesson.
#include "Parts.h"

#include "media/Decoder.h"
#include "media/Player.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Ratio ceilings for CPUPart: ours/mpv CPU must come out at or below 0.90 and ours/floor CPU at or
// below 1.10, with equality counting as met.
constexpr double kPeerTarget = 0.90, kFloorTarget = 1.10;
// Millisecond ceilings: 100 for the gap between the first and second picture in StartPart, and 120
// (median) and 250 (p95) for seek-to-new-picture in SeekPart.
constexpr double kSecondPictureMs = 100, kSeekMedianMs = 120, kSeekP95Ms = 250;
// Allowed drops at 2x as a fraction of the expected pictures. With 900 expected, the allowance is
// 0.9, so only zero drops meets it.
constexpr double kDropsAt2x = 1.0 / 1000;
// Allowed RSS growth, in MiB, from the first-minute reading to the end of the long run.
constexpr double kRssGrowthMiB = 10;
// Rate passed to the --long child, formatted by Num as "4.0", and also used for the long part's
// expected picture count.
constexpr double kLongRate = 4.0;
// The long lesson's duration is cut into this many equal intervals. A 7200 s lesson gives one
// chapter every 600 s.
constexpr int kChapters = 12;

// Gives the path of this binary so children can re-run it. readlink does not terminate the buffer,
// so the string is built from the returned length; on failure the /proc link itself is used.
std::string Self()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string("/proc/self/exe");
}

// Fixed-point text with `decimals` digits, for example Num(0.9) gives "0.90" and Num(120, 0) gives
// "120".
std::string Num(double v, int decimals = 2)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

const char* Met(bool ok) { return ok ? "met" : "NOT met"; }

// A missing key yields `otherwise`, -1 by default. Checks such as `first >= 0`, `first > 0` or `==
// 1` therefore treat a missing figure as a failure.
double Get(const std::map<std::string, double>& f, const std::string& key, double otherwise = -1)
{
    const auto it = f.find(key);
    return it == f.end() ? otherwise : it->second;
}

// The numbers after `key` on its line of a child's output.
std::vector<double> List(const std::string& out, const std::string& key)
{
    std::vector<double> v;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, key.size() + 1, key + " ") == 0 || line == key) {
            // Parsing starts at the space after the key and stops at the first word that is not a
            // number. Numbers from every matching line are appended in order.
            std::istringstream words(line.substr(key.size()));
            double x;
            while (words >> x) v.push_back(x);
        }
    return v;
}

// Records the verdict and prints it at once, so the detailed output and the summary stay in the
// same order. An empty target prints as "(no target)".
void Add(Summary& s, const std::string& group, const std::string& figure, const std::string& target, bool met)
{
    s.push_back({group, figure, target, met});
    if (target.empty()) std::printf("  %s (no target)\n", figure.c_str());
    else std::printf("  %s (target %s): %s\n", figure.c_str(), target.c_str(), Met(met));
}

// One line of CPUPart's player table. A skipped row prints only its name and note. `load` stays -1
// when the row never ran.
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
        std::printf("%-40s %s\n", r.name.c_str(), r.note.c_str());
        return;
    }
    // Columns: total CPU, user, sys, peak RSS, wall, load. A run that did not complete gets
    // "FAILED, status" and its status appended; the to_string temporary lives until printf
    // returns.
    std::printf("%-40s %7.2f %7.2f %7.2f %9.1f %8.2f %6.2f%s%s\n", r.name.c_str(), r.u.Cpu(), r.u.user, r.u.sys,
                r.u.rssMiB, r.u.wall, r.load, r.u.ran ? "" : "   FAILED, status ",
                r.u.ran ? "" : std::to_string(r.u.status).c_str());
}

// Runs `args` n times; the run with the median CPU is returned, all of them in *all.
Usage MedianRun(const std::vector<std::string>& args, int n, bool capture, std::vector<Usage>* all)
{
    // Every run is appended to *all. Anything already in *all also takes part in the median,
    // because the sort is over all of *all.
    for (int i = 0; i < n; ++i) all->push_back(Measure(args, capture, true));
    std::vector<Usage> sorted = *all;
    std::sort(sorted.begin(), sorted.end(), [](const Usage& a, const Usage& b) { return a.Cpu() < b.Cpu(); });
    // Takes the middle element by CPU. With 3 runs this is index 1; with an even count it is the
    // upper of the two middle ones.
    return sorted[sorted.size() / 2];
}

// Pictures the decimation rule keeps at `rate` when presentation never starves.
long long Expected(long long pictures, double rate)
{
    long long kept = 0;
    // Adds each keep decision (a bool counting 0 or 1) for picture indices 0 to pictures-1 at
    // `rate`, with the queue limit fixed at the player's constant.
    for (long long c = 0; c < pictures; ++c) kept += KeepVideoFrame(double(c), rate, false, Player::kQueueLimit);
    return kept;
}

}  // namespace

std::vector<std::string> Child(const std::string& mode, const std::vector<std::string>& args)
{
    // argv[0] is this binary, so the child runs the same program in the given mode, followed by
    // the mode's own arguments.
    std::vector<std::string> argv{Self(), mode};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

void CpuPart(const Lesson& l, const Options& o, bool windows, PlayRuns& runs, Summary& summary)
{
    // Runs, in order: the floor (3), the paced floor (1), ours at 1x (3), mpv (3), ffplay (1),
    // then ours once at 2x. After that come the table, the ratios and the drop and underrun
    // verdicts.
    std::printf("\n== CPU and drops: %s lesson, 60 s 1920x1080 30 fps to a 1280x720 picture ==\n", l.name.c_str());
    const std::string group = l.name + " lesson";
    const std::string size = std::to_string(l.size), vq = std::to_string(o.vquality);
    // Indexed by o.vquality, so 1 picks bicubic for both ffmpeg's scaler and our row name. Index 0
    // is empty.
    const char* const method[] = {"", "bicubic", "bilinear", "neighbor"};

    // One player at a time, so no two compete for the two cores. The floor scales with the
    // same method as ours.
    const auto ffmpeg = [&](bool paced) {
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
        // -re makes ffmpeg read the input at its native rate instead of as fast as it can decode.
        if (paced) args.push_back("-re");
        for (const char* a : {"-threads", "1", "-i", l.mp4.c_str(), "-an", "-vf"}) args.push_back(a);
        // For vquality 1 this yields "scale=1280:720:flags=bicubic,format=rgb32", matching our
        // output size and pixel layout.
        args.push_back(std::string("scale=1280:720:flags=") + method[o.vquality] + ",format=rgb32");
        for (const char* a : {"-f", "null", "-"}) args.push_back(a);
        return args;
    };
    std::vector<Usage> floors, mpvs;
    // Aggregate order is name, usage, skipped, note. Without --peers the row is marked skipped and
    // is never measured.
    Row floor{"floor: ffmpeg -threads 1 (median of 3)", {}, !o.peers, "skipped"};
    if (!floor.skipped) {
        floor.u = MedianRun(ffmpeg(false), 3, false, &floors);
        floor.load = Load();
    }
    // The same work paced at 1x: what real-time cadence alone costs (wake-ups, cold caches).
    Row paced{"floor paced at 1x (-re), no target", {}, !o.peers, "skipped"};
    if (!paced.skipped) {
        paced.u = Measure(ffmpeg(true));
        paced.load = Load();
    }
    Row ours{std::string("ours (raster, ") + method[o.vquality] + ", median of 3)", {}, false, "", -1};
    // Child arguments: course, file size, vquality, rate "1", and "0", where StartPart's short
    // playback passes "3". The three outputs are kept in runs.atNormal for the drop checks and for
    // StartPart.
    ours.u = MedianRun(Child("--play", {l.course, size, vq, "1", "0"}), 3, true, &runs.atNormal);
    ours.load = Load();
    // mpv needs peers, an X server and the binary. The note on the next line only explains the
    // case where the binary alone is missing.
    Row mpv{"mpv --vo=x11 sw-fast (median of 3)", {}, !o.peers || !windows || !Installed("mpv"), "skipped"};
    if (o.peers && windows && !Installed("mpv")) mpv.note = "mpv: not installed";
    if (!mpv.skipped) {
        mpv.u = MedianRun({"mpv", "--no-config", "--vo=x11", "--profile=sw-fast", "--geometry=1280x720",
                           "--really-quiet", "--ao=pulse", l.mp4},
                          3, false, &mpvs);
        mpv.load = Load();
    }
    Row ffplay{"ffplay (SDL), no target", {}, !o.peers || !windows || !Installed("ffplay"), "skipped"};
    if (!ffplay.skipped) {
        ffplay.u = Measure({"ffplay", "-x", "1280", "-y", "720", "-autoexit", "-loglevel", "quiet", l.mp4});
        ffplay.load = Load();
    }
    // One captured run at rate 2, measured after the peers so it does not overlap them.
    const Usage twice = Measure(Child("--play", {l.course, size, vq, "2", "0"}), true, true);

    std::printf("%-40s %7s %7s %7s %9s %8s %6s\n", "player", "CPU s", "user", "sys", "RSS MiB", "wall s", "load");
    for (const Row* r : {&floor, &paced, &ours, &mpv, &ffplay}) PrintRow(*r);
    // Spread of CPU across a set of runs. It is only called on sets that are non-empty here, since
    // ours always has its runs.
    const auto range = [](const std::vector<Usage>& v) {
        double lo = 1e9, hi = 0;
        for (const Usage& u : v) lo = std::min(lo, u.Cpu()), hi = std::max(hi, u.Cpu());
        return Num(lo) + " .. " + Num(hi);
    };
    if (!floors.empty()) std::printf("floor CPU over its runs: %s s\n", range(floors).c_str());
    std::printf("ours CPU over its runs:  %s s\n", range(runs.atNormal).c_str());
    if (!mpvs.empty()) std::printf("mpv CPU over its runs:   %s s\n", range(mpvs).c_str());

    // The median run's detail: where its time went and where pictures went missing.
    const auto f = Figures(ours.u.out);
    // A missing "presented" prints 0. A missing "end_reached" is -1, so it prints "NOT reached".
    std::printf("ours (median run): %.0f of %lld frames presented at %.0fx%.0f; end %s after %.2f s; engine error %.0f\n",
                Get(f, "presented", 0), l.pictures, Get(f, "width", 0), Get(f, "height", 0),
                Get(f, "end_reached") == 1 ? "reached" : "NOT reached", Get(f, "play_s"), Get(f, "error"));
    std::printf("ours: CPU s by thread (until the end was reported):");
    const std::string prefix = "thread_cpu_s_";
    for (const auto& [key, seconds] : f)
        if (key.compare(0, prefix.size(), prefix) == 0) std::printf(" %s %.2f", key.c_str() + prefix.size(), seconds);
    std::printf("\n");
    // These lines appear only when the child reports that it timed the scaler at start.
    if (Get(f, "cputune_measured", 0) == 1)
        std::printf("ours: scaler timed once at start: %.0f us with AVX2, %.0f us without; AVX2 %s\n",
                    Get(f, "cputune_avx2_us"), Get(f, "cputune_base_us"),
                    Get(f, "cputune_avx2_off") == 1 ? "left aside (slower here)" : "kept");
    const size_t gaps = ours.u.out.find("gaps_at_s");
    // The key followed straight by a newline means an empty list. Otherwise everything from just
    // past the 9-character key to the end of the output is printed.
    if (gaps != std::string::npos && ours.u.out.compare(gaps, 10, "gaps_at_s\n") != 0)
        std::printf("ours: pictures missing after second (count):%s", ours.u.out.c_str() + gaps + 9);

    if (o.vquality != 1) std::printf("the targets are set for --vquality 1 (bicubic); this run is for comparison only\n");
    // Ratio example: 5.5 s ours over 5.0 s floor gives 1.10, which meets the <= 1.10 target.
    if (ours.u.ran && floor.u.ran) {
        const double r = ours.u.Cpu() / floor.u.Cpu();
        Add(summary, group, "ours/floor CPU " + Num(r) + " (" + Num(ours.u.Cpu()) + " / " + Num(floor.u.Cpu()) + " s)",
            "<= " + Num(kFloorTarget), r <= kFloorTarget);
    }
    if (ours.u.ran && paced.u.ran) std::printf("  ours/paced floor CPU %.2f (no target)\n", ours.u.Cpu() / paced.u.Cpu());
    if (ours.u.ran && mpv.u.ran) {
        const double r = ours.u.Cpu() / mpv.u.Cpu();
        Add(summary, group, "ours/mpv CPU " + Num(r) + " (" + Num(ours.u.Cpu()) + " / " + Num(mpv.u.Cpu()) + " s)",
            "<= " + Num(kPeerTarget), r <= kPeerTarget);
        // Peak-RSS ratio against mpv, printed for information only, next to the CPU verdict.
        std::printf("  ours/mpv peak RSS %.2f (no target)\n", ours.u.rssMiB / mpv.u.rssMiB);
    }
    if (ours.u.ran && ffplay.u.ran) std::printf("  ours/ffplay CPU %.2f (no target)\n", ours.u.Cpu() / ffplay.u.Cpu());

    // Drops at 1x: the worst of the three runs; a run that did not reach the end fails.
    long long worst = 0;
    bool allEnded = true;
    int underruns = 0;
    std::printf("ours 1x runs (dropped, underruns, CPU s):");
    for (const Usage& u : runs.atNormal) {
        const auto g = Figures(u.out);
        allEnded = allEnded && u.ran && Get(g, "end_reached") == 1;
        // Drops are the lesson's pictures minus those presented. For 1800 pictures and 1797
        // presented this is 3; a run without the figure counts all pictures as dropped.
        const long long dropped = l.pictures - (long long)Get(g, "presented", 0);
        worst = std::max(worst, dropped);
        // A run that does not report underruns counts as 1e6, so it fails the zero target.
        underruns = std::max(underruns, int(Get(g, "underruns", 1e6)));
        std::printf("  %lld, %.0f, %.2f%s", dropped, Get(g, "underruns"), u.Cpu(),
                    Get(g, "end_reached") == 1 ? "" : " (end NOT reached)");
    }
    std::printf("\n");
    // Met only if every 1x run reached the end and the worst run dropped nothing.
    Add(summary, group, "dropped at 1x, worst of 3 runs: " + std::to_string(worst) + " of " + std::to_string(l.pictures) +
                            (allEnded ? "" : " (a run did not reach the end)"),
        "0", allEnded && worst == 0);

    // Drops at 2x: against what the decimation rule keeps when presentation never starves.
    const auto g = Figures(twice.out);
    // At 2x the baseline is what the decimation rule keeps, not the full picture count, so
    // intended skips are not counted as drops.
    const long long expected = Expected(l.pictures, 2.0);
    const long long presented = (long long)Get(g, "presented", 0);
    // Presenting more than expected is clamped to 0 dropped rather than a negative count.
    const long long dropped2 = std::max(0LL, expected - presented);
    const bool ended2 = twice.ran && Get(g, "end_reached") == 1;
    std::printf("ours at 2x: %lld presented, %lld expected by the decimation rule; CPU %.2f s, wall %.2f s\n",
                presented, expected, twice.Cpu(), twice.wall);
    const size_t gaps2 = twice.out.find("gaps_at_s");
    if (gaps2 != std::string::npos && twice.out.compare(gaps2, 10, "gaps_at_s\n") != 0)
        std::printf("ours at 2x: pictures missing after second (count):%s", twice.out.c_str() + gaps2 + 9);
    // The per-1000 figure divides by at least 1 so an empty expectation cannot divide by zero.
    // Example: 1 dropped of 900 gives 1.11 per 1000, above the 0.9 allowance, so the target is not
    // met.
    Add(summary, group,
        "dropped at 2x: " + std::to_string(dropped2) + " of " + std::to_string(expected) + " = " +
            Num(1000.0 * double(dropped2) / double(std::max(expected, 1LL)), 2) + " per 1000" +
            (ended2 ? "" : " (did not reach the end)"),
        "<= 1 per 1000", ended2 && double(dropped2) <= kDropsAt2x * double(expected));
    // Folds the 2x run into the worst underrun count from the 1x runs; a missing figure again
    // counts as 1e6.
    underruns = std::max(underruns, int(Get(g, "underruns", 1e6)));
    Add(summary, group, "audio underruns before the end, worst of the 1x and 2x runs: " + std::to_string(underruns),
        "0", underruns == 0);
}

// Reports start-up behaviour from one playback, then time to first picture over o.runs fresh
// processes, first from the local file and then through the reference server.
void StartPart(const Lesson& l, const Options& o, const PlayRuns& runs, Summary& summary)
{
    std::printf("\n== Start: %s lesson ==\n", l.name.c_str());
    const std::string group = l.name + " lesson";
    const std::string size = std::to_string(l.size), vq = std::to_string(o.vquality);
    // The first 1x run of the CPU part, or a 3-second playback of its own.
    Usage play;
    // Reuses CPUPart's first 1x run when there is one, saving a playback. Otherwise it plays for 3
    // s itself.
    if (!runs.atNormal.empty()) {
        play = runs.atNormal.front();
        std::printf("from the first 1x run of the CPU part\n");
    } else {
        play = Measure(Child("--play", {l.course, size, vq, "1", "3"}), true, true);
        std::printf("from a 3 s playback\n");
    }
    const auto f = Figures(play.out);
    // Both default to -1 when missing, which makes `painted` false below.
    const double first = Get(f, "first_paint_ms"), second = Get(f, "second_paint_ms");
    std::printf("first picture %.1f ms after Start, the second %.1f ms\n", first, second);
    // processedUSecs is what the audio output reports as consumed by the device; while the
    // sink has not started it stays at the first fill.
    std::printf("audio clock while starting (ms):  wall   processedUSecs   written to the device\n");
    for (const int mark : {50, 100, 200, 300, 500, 1000, 1500, 2000}) {
        const std::string m = std::to_string(mark);
        // Marks the child did not report are skipped, for example a run that ended before 2000 ms.
        if (!f.count("clock_wall_ms_" + m)) continue;
        std::printf("%36.0f %16.1f %23.1f\n", Get(f, "clock_wall_ms_" + m), Get(f, "clock_played_ms_" + m),
                    Get(f, "clock_written_ms_" + m));
    }
    std::printf("pictures shown by 500 / 1000 / 2000 ms: %.0f / %.0f / %.0f; the longest wait between two pictures in "
                "the first 2 s: %.1f ms, after picture %.0f\n",
                Get(f, "pictures_by_ms_500"), Get(f, "pictures_by_ms_1000"), Get(f, "pictures_by_ms_2000"),
                Get(f, "start_longest_wait_ms"), Get(f, "start_longest_wait_after"));
    // Example: first 180 ms and second 260 ms give 80 ms, within the 100 ms ceiling.
    const bool painted = play.ran && first >= 0 && second >= 0;
    Add(summary, group, "second picture - first: " + (painted ? Num(second - first, 1) + " ms" : std::string("none")),
        "<= " + Num(kSecondPictureMs, 0) + " ms", painted && second - first <= kSecondPictureMs);
    Add(summary, group,
        "longest wait between two pictures in the first 2 s: " + Num(Get(f, "start_longest_wait_ms"), 1) +
            " ms, after picture " + Num(Get(f, "start_longest_wait_after"), 0),
        "", true);
    // A missing figure stays -1, prints as "-1" and fails the zero target.
    const double missing = Get(f, "start_missing", -1);
    Add(summary, group, "pictures dropped in the first 2 s: " + Num(missing, 0), "0", missing == 0);

    // Time to the first picture, each run a fresh engine process.
    const auto firstFrames = [&](int port, double* held) {
        std::vector<double> ms, bytes;
        for (int i = 0; i < o.runs; ++i) {
            const Usage u =
                Measure(Child("--first-frame", {l.course, size, std::to_string(port), vq, l.served}), true, true);
            const auto g = Figures(u.out);
            if (u.ran && g.count("first_paint_ms")) {
                ms.push_back(g.at("first_paint_ms"));
                bytes.push_back(Get(g, "held_bytes"));
            } else {
                std::printf("  run %d failed (status %d, engine error %.0f)\n", i + 1, u.status, Get(g, "error"));
            }
        }
        *held = Median(bytes);
        return Median(ms);
    };
    // Overwritten by each call. Only the fetched call's value is printed, in KiB.
    double held = 0;
    Add(summary, group,
        "first picture, complete local file: " + Num(firstFrames(0, &held), 1) + " ms (median of " +
            std::to_string(o.runs) + ")",
        "", true);
    // A port of 0 or less means the server did not start. StopServer is called in both cases.
    Server server = StartServer(o.dir);
    if (server.port > 0) {
        const double ms = firstFrames(server.port, &held);
        Add(summary, group,
            "first picture, fetched on loopback: " + Num(ms, 1) + " ms (median of " + std::to_string(o.runs) + "), " +
                Num(held / 1024, 0) + " KiB fetched by then",
            "", true);
    } else {
        std::printf("  fetched: the reference server did not start\n");
    }
    StopServer(server);
}

void SeekPart(const Lesson& l, const Options& o, Summary& summary)
{
    std::printf("\n== Seek latency: %s, %d jumps of +10 s at 1x ==\n", l.name.c_str(), o.jumps);
    const std::string group = l.name;
    const std::string size = std::to_string(l.size), vq = std::to_string(o.vquality);
    // Prints one case's jump detail and adds its verdicts. It returns the parsed figures so the
    // fetch case can read the state at the last jump.
    const auto report = [&](const Usage& u, const std::string& where, bool target) {
        const auto f = Figures(u.out);
        const std::vector<double> shown = List(u.out, "shown_ms"), any = List(u.out, "any_ms");
        std::printf("%s: %.0f jumps, %.0f shown, %.0f lost (not shown within 5 s), %.0f refused by Seek, %.0f wrapped "
                    "to the start, engine error %.0f\n",
                    where.c_str(), Get(f, "jumps"), double(shown.size()), Get(f, "lost"), Get(f, "refused"),
                    Get(f, "wraps"), Get(f, "error"));
        std::printf("%s: first Paint of any position after Seek: median %.1f ms, p95 %.1f ms; %.0f pictures of the old "
                    "position came before the new one\n",
                    where.c_str(), Median(any), Percentile(any, 95), Get(f, "stale"));
        const double median = Median(shown), p95 = Percentile(shown, 95);
        // Complete only when the child ran and every jump produced a shown time. Otherwise both
        // verdicts fail and the label carries "(n of jumps shown)".
        const bool complete = u.ran && int(shown.size()) == o.jumps;
        const std::string n = complete ? "" : " (" + std::to_string(shown.size()) + " of " + std::to_string(o.jumps) + " shown)";
        if (target) {
            Add(summary, group, "seek to new picture, " + where + ": median " + Num(median, 1) + " ms" + n,
                "<= " + Num(kSeekMedianMs, 0) + " ms", complete && median <= kSeekMedianMs);
            Add(summary, group, "seek to new picture, " + where + ": p95 " + Num(p95, 1) + " ms" + n,
                "<= " + Num(kSeekP95Ms, 0) + " ms", complete && p95 <= kSeekP95Ms);
        } else {
            Add(summary, group,
                "seek to new picture, " + where + ": median " + Num(median, 1) + " ms, p95 " + Num(p95, 1) + " ms" + n +
                    ", " + Num(Get(f, "refused"), 0) + " refused; the targets are set for a local file",
                "", true);
        }
        return f;
    };
    // Port "0" selects the complete local file, which is the case the targets apply to.
    report(Measure(Child("--seek", {l.course, size, "0", vq, l.served, std::to_string(o.jumps)}), true, true),
           "complete local file", true);

    // During a fetch: the body paced to three times the lesson's own bit rate, so the fetch
    // runs for a third of the lesson's length, well past the jumps; jumps go only to seconds
    // already present.
    Server server = StartServer(o.dir);
    if (server.port <= 0) {
        std::printf("during a fetch: the reference server did not start\n");
        return;
    }
    // Three times the lesson's bytes per second, at least 65536 B/s, with duration floored at 1 s.
    // Example: 120 MB over 1200 s gives 300000 B/s, so the fetch takes 400 s.
    const long long rate = std::max(65536LL, (long long)(3.0 * double(l.size) / std::max(l.durationS, 1.0)));
    // An empty reply from the control path is reported as the rule being refused. The run still
    // goes ahead.
    const std::string rule =
        Control(server.port, "/_ctl/fault?rate=" + std::to_string(rate) + "&count=always&path=" + kLessonHex);
    std::printf("fetch paced to %.2f MB/s (%s)\n", double(rate) / 1e6, rule.empty() ? "rule REFUSED" : "rule set");
    const auto f = report(
        Measure(Child("--seek", {l.course, size, std::to_string(server.port), vq, l.served, std::to_string(o.jumps)}),
                true, true),
        "during a fetch", false);
    // Missing is -1, which falls into "had ENDED". "Still running" needs 0 <= held < file size.
    const double held = Get(f, "held_at_last_jump");
    std::printf("during a fetch: at the last jump %.1f of %.1f MiB were present (%.0f s of the lesson): the fetch %s\n",
                held / 1048576, double(l.size) / 1048576, Get(f, "available_at_last_jump"),
                held >= 0 && held < double(l.size) ? "was still running" : "had ENDED");
    // The pacing rule is cleared before the server stops.
    Control(server.port, "/_ctl/faults/clear");
    StopServer(server);
}

void LongPart(const Lesson& l, const Options& o, Summary& summary)
{
    std::printf("\n== Long lesson: %s ==\n", l.name.c_str());
    const std::string group = l.name;
    // Example: a 7200 s lesson gives 600 s chapters. Lessons shorter than 12 s still get 1 s.
    const int chapterS = std::max(1, int(l.durationS) / kChapters);
    const Usage u = Measure(Child("--long", {l.course, std::to_string(l.size), std::to_string(o.vquality),
                                             Num(kLongRate, 1), std::to_string(chapterS)}),
                            true, true);
    const auto f = Figures(u.out);
    const bool ended = u.ran && Get(f, "end_reached") == 1;
    std::printf("end %s after %.1f s wall, CPU %.1f s, peak RSS %.1f MiB, %.0f pictures presented, %.0f underruns, "
                "engine error %.0f\n",
                ended ? "reached" : "NOT reached", Get(f, "play_s"), u.Cpu(), u.rssMiB, Get(f, "presented"),
                Get(f, "underruns"), Get(f, "error"));
    std::printf("at 4x: %.0f pictures presented, %lld expected by the decimation rule (no target)\n",
                Get(f, "presented"), Expected(l.pictures, kLongRate));
    const double first = Get(f, "rss_first_minute_mib"), end = Get(f, "rss_end_mib");
    // Needs a positive first-minute reading, so a missing figure (-1) fails instead of making the
    // growth look small.
    Add(summary, group,
        "RSS end - after the first minute: " + Num(end - first, 1) + " MiB (" + Num(first, 1) + " -> " + Num(end, 1) +
            ", max " + Num(Get(f, "rss_max_mib"), 1) + ")",
        "<= " + Num(kRssGrowthMiB, 0) + " MiB", ended && first > 0 && end - first <= kRssGrowthMiB);
    // The expected duration is the lesson's rounded to whole seconds. For 7200.4 s this is 7200,
    // and a report of 7201 is still met.
    const double duration = Get(f, "duration_s"), expected = std::round(l.durationS);
    Add(summary, group, "duration reported: " + Num(duration, 0) + " s", "= " + Num(expected, 0) + " s",
        std::abs(duration - expected) <= 1);
    const double last = Get(f, "last_second");
    // The last position must not pass the expected duration and must be at most 1 s short of it.
    Add(summary, group, "last position before the end: " + Num(last, 0) + " s",
        "within 1 s of " + Num(expected, 0) + " s", ended && last <= expected && expected - last <= 1);
    const int chapters = int(Get(f, "chapters")), reached = int(Get(f, "chapter_reached"));
    Add(summary, group,
        "chapters reached in order: " + std::to_string(reached) + " of " + std::to_string(chapters) + " (one every " +
            std::to_string(chapterS) + " s)" + (Get(f, "chapters_in_order") == 1 ? "" : ", NOT in order"),
        "all, in order", ended && chapters > 0 && reached == chapters && Get(f, "chapters_in_order") == 1);
    // A missing figure is -1, so it fails the zero target.
    Add(summary, group, "positions going backwards: " + Num(Get(f, "backwards"), 0), "0", Get(f, "backwards") == 0);
}

namespace {

// One run of the slow part: the link as a multiple of the normal file's bit rate, and where it
// drops to after kDropAfterMs (0: it does not).
struct SlowCase {
    std::string name;
    // Link rate as a multiple of the normal file's bytes per second.
    double times;
    // Multiple the link falls to after kDropAfterMs; 0 keeps the rate fixed.
    double dropTo;
    // Serves the folder that also holds the low-complexity file.
    bool withLow;
    // First-picture ceiling in ms; 0 adds no verdict.
    double firstTarget;       // ms; 0: none
    // With true, any stall fails. With false, the verdict allows at most one stall.
    bool noStall;             // the target says no stall
    // Expected variant: 1 is low, 0 is normal. Cases set to -1 add no variant verdict.
    int variant;              // the variant the target asks for; -1 either
};

// Sent to the server as the rule's "after" value, in milliseconds.
constexpr int kDropAfterMs = 20000;

}  // namespace

// Builds two 60 s lessons, links them into two served folders, then runs each SlowCase with a
// fresh pacing rule and a --slow child. The detail goes into a table and the verdicts into the
// summary.
void SlowPart(const Options& o, Summary& summary)
{
    std::printf("\n== Slow links ==\n");
    // A real-like lesson: 60 s of detailed 854x480 pictures at about 0.6 Mb/s with its sound,
    // and its low-complexity file (half the picture size, a quarter of the video bit rate).
    const std::vector<std::string> common{"--duration", "60", "--fps", "30", "--preset", "veryfast", "--detail"};
    Lesson normal, low;
    normal.name = "slow normal";
    normal.served = "slow-60s-480p-560k";
    low.name = "slow low";
    low.served = "slow-60s-480p-560k-low";
    std::vector<std::string> normalArgs = common, lowArgs = common;
    for (const char* a : {"--size", "854x480", "--bitrate", "560"}) normalArgs.push_back(a);
    for (const char* a : {"--size", "854x480", "--low", "--bitrate", "120"}) lowArgs.push_back(a);
    // Both files must be made before anything is served. If either fails, the part adds no
    // verdicts.
    if (!MakeLesson(normal, o.dir, normalArgs, false) || !MakeLesson(low, o.dir, lowArgs, false)) {
        std::printf("  the lessons could not be made\n");
        return;
    }
    Describe(normal);
    Describe(low);
    // The served folders: the lesson with its low file, and the same lesson without one.
    const std::string both = o.dir + "/slow-both", alone = o.dir + "/slow-alone";
    for (const std::string& d : {both, alone}) {
        // A failed mkdir is ignored, so an existing folder from an earlier run is reused.
        mkdir(d.c_str(), 0755);
        const std::string n = d + "/" + kLessonHex + ".kivo";
        // The old entry is removed first because link fails when the name already exists.
        std::remove(n.c_str());
        // Casting to void lets printf and return share one statement in a void function.
        if (link(normal.kivo.c_str(), n.c_str()) != 0) return (void)std::printf("  cannot link %s\n", n.c_str());
    }
    const std::string l = both + "/" + kLessonHex + "L.kivo";
    std::remove(l.c_str());
    if (link(low.kivo.c_str(), l.c_str()) != 0) return (void)std::printf("  cannot link %s\n", l.c_str());

    // Example: a 4.5 MB file over 60 s gives 75000 B/s, the unit every case's rate is scaled from.
    const double bps = double(normal.size) / normal.durationS;   // the normal file's bytes per second
    std::printf("normal file %.0f kB/s (%.2f Mb/s with sound), low file %.0f kB/s; fixed read-ahead 2 MiB\n",
                bps / 1000, bps * 8 / 1e6, double(low.size) / low.durationS / 1000);
    // The server serves o.dir, so the "slow-both" and "slow-alone" folders are passed to the child
    // by name.
    Server server = StartServer(o.dir);
    if (server.port <= 0) return (void)std::printf("  the reference server did not start\n");

    const std::vector<SlowCase> cases{
        {"0.5x", 0.5, 0, true, 3000, true, 1},   {"0.8x", 0.8, 0, true, 3000, true, 1},
        {"1.2x", 1.2, 0, true, 2500, true, -1},  {"1.5x", 1.5, 0, true, 2000, true, -1},
        {"3x", 3, 0, true, 1500, true, -1},      {"10x", 10, 0, true, 1500, true, -1},
        {"0.8x, no low file", 0.8, 0, false, 0, true, 0},
        {"3x dropping to 0.7x at 20 s", 3, 0.7, true, 1500, false, -1},
    };
    std::printf("%-30s %9s %9s %7s %10s %8s %12s %9s %7s %9s\n", "link", "first ms", "fixed ms", "stalls",
                "stalled ms", "variant", "switched at", "link kB/s", "CPU s", "wall s");
    for (const SlowCase& c : cases) {
        const std::string served = c.withLow ? "slow-both" : "slow-alone";
        // Each case first clears the previous rule, so only its own pacing applies.
        Control(server.port, "/_ctl/faults/clear");
        // Example at 75000 B/s: 0.8x gives 60000. The dropping case starts at 225000 and adds
        // then=52500 after 20000 ms.
        std::string rule = "/_ctl/fault?count=always&rate=" + std::to_string((long long)(c.times * bps));
        if (c.dropTo > 0)
            rule += "&then=" + std::to_string((long long)(c.dropTo * bps)) + "&after=" + std::to_string(kDropAfterMs);
        Control(server.port, rule);
        // The low size is 0 when the folder has no low file; the duration is passed in whole
        // seconds.
        const Usage u = Measure(Child("--slow", {std::to_string(server.port), served, std::to_string(normal.size),
                                                 std::to_string(c.withLow ? low.size : 0),
                                                 std::to_string(int(normal.durationS)), "200"}),
                                true, true);
        const auto f = Figures(u.out);
        const double first = Get(f, "first_paint_ms");
        // The fixed read-ahead started once 2 MiB (or the whole file) had arrived.
        const double fixedMs = double(std::min<long long>(2 * 1048576, normal.size)) / (c.times * bps) * 1000;
        const int stalls = int(Get(f, "stalls")), variant = int(Get(f, "variant"));
        const int switchedAt = int(Get(f, "switched_at"));
        // A missing or negative switch point prints "-". Otherwise it shows the second switched at
        // and the switch time in seconds.
        const std::string when = switchedAt < 0 ? "-" : Num(switchedAt, 0) + " s (" + Num(Get(f, "switch_ms") / 1000, 1) + " s)";
        std::printf("%-30s %9.0f %9.0f %7d %10.0f %8s %12s %9.0f %7.2f %9.1f%s\n", c.name.c_str(), first, fixedMs, stalls,
                    Get(f, "stall_ms"), variant == 1 ? "low" : "normal", when.c_str(), Get(f, "link_bps") / 1000,
                    u.Cpu(), u.wall, Get(f, "ended") == 1 ? "" : "  (did not reach the end)");
        const std::string group = "slow link " + c.name;
        if (c.firstTarget > 0)
            Add(summary, group, "first picture " + Num(first, 0) + " ms", "<= " + Num(c.firstTarget, 0) + " ms",
                first >= 0 && first <= c.firstTarget);
        Add(summary, group, "first picture no later than the fixed read-ahead (" + Num(fixedMs, 0) + " ms)",
            "<= fixed", first >= 0 && first <= fixedMs + 500);
        if (c.noStall)
            Add(summary, group, "stalls " + std::to_string(stalls) + " (" + Num(Get(f, "stall_ms"), 0) + " ms)", "0",
                stalls == 0);
        else
            Add(summary, group, "stalls " + std::to_string(stalls) + ", switched at " + when, "<= 1 or a switch first",
                stalls <= 1 || (switchedAt >= 0 && stalls == 0));
        if (c.variant >= 0)
            Add(summary, group, std::string("variant ") + (variant == 1 ? "low" : "normal"),
                c.variant == 1 ? "low" : "normal", variant == c.variant);
        if (!c.withLow)
            Add(summary, group, "the wait at the start: " + Num(Get(f, "start_wait_ms"), 0) + " ms", "", true);
        Add(summary, group, "CPU " + Num(u.Cpu()) + " s over " + Num(u.wall, 1) + " s", "", true);
    }
    // Stopped after the last case, while its pacing rule is still set.
    StopServer(server);
}
