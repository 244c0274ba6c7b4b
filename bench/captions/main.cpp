// Caption benchmark: reads a 3-hour caption file of about 3,000 cues (two lines each, as
// lecture captions come: ids, cue settings on some, italics, voices, entities, a CRLF file
// from a Windows tool) with WebVtt::Parse, and times WebVtt::ActiveAt at every frame time
// of a 30 fps playback.
//
//   bench_captions [--reps N] [--cues N] [--save FILE]
//
// Prints the file size and cue count, the best and median read time over N repetitions
// (default 21), and the mean look-up time per frame.
#include "core/WebVtt.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray Stamp(qint64 ms)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return buf;
}

QByteArray MakeFile(int cues, qint64 lengthMs)
{
    static const char* const kLines[] = {
        "So the next thing we look at is how the buffer grows",
        "when the reader falls behind the writer &amp; why that matters.",
        "<i>This is the part most people skip,</i> but don't.",
        "<v Teacher>Let me write that on the board for a second.",
        "We had 3 &lt; 4 in the last example &ndash; here it's reversed.",
        "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\x20\xD8\xA8\xD9\x87\x20\xD9\x87\xD9\x85\xD9\x87",
        "<b>Remember:</b> the index is read once, at the start.",
        "and then <c.highlight>every packet</c> follows in order.",
    };
    const int kinds = int(sizeof kLines / sizeof *kLines);
    QByteArray f("\xEF\xBB\xBFWEBVTT\r\nKind: captions\r\nLanguage: en\r\n\r\nNOTE made for the benchmark\r\n\r\n");
    const qint64 step = lengthMs / cues;
    for (int k = 0; k < cues; ++k) {
        const qint64 start = k * step;
        f += QByteArray::number(k + 1) + "\r\n" + Stamp(start) + " --> " + Stamp(start + step - 120);
        if (k % 7 == 0)
            f += " align:start line:85%";
        f += "\r\n";
        f += kLines[k % kinds];
        f += "\r\n";
        f += kLines[(k * 3 + 1) % kinds];
        f += "\r\n\r\n";
    }
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    int reps = 21;
    int cues = 3000;
    const char* save = nullptr;
    for (int a = 1; a < argc; ++a) {
        if (!std::strcmp(argv[a], "--reps") && a + 1 < argc)
            reps = std::max(1, std::atoi(argv[++a]));
        else if (!std::strcmp(argv[a], "--cues") && a + 1 < argc)
            cues = std::max(1, std::atoi(argv[++a]));
        else if (!std::strcmp(argv[a], "--save") && a + 1 < argc)
            save = argv[++a];
        else {
            std::fprintf(stderr, "usage: bench_captions [--reps N] [--cues N] [--save FILE]\n");
            return 2;
        }
    }
    const qint64 lengthMs = 3 * 3600 * 1000;
    const QByteArray file = MakeFile(cues, lengthMs);
    if (save) {
        QFile out(QString::fromLocal8Bit(save));
        if (out.open(QIODevice::WriteOnly))
            out.write(file);
    }

    std::vector<double> times;
    int kept = 0, problems = 0;
    for (int r = 0; r < reps; ++r) {
        const auto t0 = Clock::now();
        const WebVtt::Track t = WebVtt::Parse(file);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        kept = t.cues.size();
        problems = t.problems.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("file: %d bytes, 3 h, %d cues written, %d kept, %d problems\n", file.size(), cues, kept, problems);
    std::printf("read: best %.2f ms, median %.2f ms over %d runs (target <= 20 ms)\n", times.front(),
                times[times.size() / 2], reps);

    const WebVtt::Track t = WebVtt::Parse(file);
    const auto t0 = Clock::now();
    qint64 shown = 0;
    int frames = 0;
    for (qint64 ms = 0; ms < lengthMs; ms += 33, ++frames)
        shown += WebVtt::ActiveAt(t, ms).size();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / frames;
    std::printf("look-up: %.2f us per frame over %d frames at 30 fps (%lld cues shown in all)\n", us, frames, shown);
    return kept == cues && problems == 0 ? 0 : 1;
}
