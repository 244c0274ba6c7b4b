// Child modes --play and --first-frame: a whole playback, and the time to the first picture.
#include "Child.h"
#include "Harness.h"

#include "media/CpuTune.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/FrameDrain.h"
#include "media/LessonMedia.h"
#include "media/Player.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One look at the audio output: wall time since Start, audio the device reports as played
// and audio written to it, all in ms.
struct ClockSample {
    double wallMs, playedMs, writtenMs;
};

}  // namespace

int PlayLesson(int argc, char** argv, const std::string& course, long long size, int vquality, double rate,
               double stopAfterS)
{
    Rig rig(argc, argv, vquality, course);
    auto& [app, settings, empty, decoder, drain, ok] = rig;
    decoder.rate = rate;  // before the start: the playback's tempo filter is made with it

    QElapsedTimer clock;
    int presented = 0, error = 0;
    qint64 lastPts = -1;
    std::vector<qint64> shown;  // pts of every presented picture, to find where pictures went missing
    bool rewound = false;
    double firstMs = -1, secondMs = -1, endS = -1;
    int underruns = -1;  // when the end was reported
    std::map<std::string, double> threads;
    std::vector<double> paintMs;  // wall time of every picture in the first 3 s
    QObject::connect(&decoder, &Decoder::Paint, &drain, [&](AVFrame* f) {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (now < 3000) paintMs.push_back(now);
        if (firstMs < 0) firstMs = double(clock.nsecsElapsed()) / 1e6;
        else if (secondMs < 0) secondMs = double(clock.nsecsElapsed()) / 1e6;
        // At the end the lesson rewinds and shows its first picture again; that one and
        // anything after it is not part of the playback.
        if (f->pts < lastPts) rewound = true;
        if (!rewound) {
            ++presented;
            lastPts = f->pts;
            shown.push_back(f->pts);
        }
        drain.Take(f);
    });
    QObject::connect(&decoder, &Decoder::Playing, &app, [&](int second, bool, int) {
        if (second != -2 || endS >= 0) return;
        endS = double(clock.nsecsElapsed()) / 1e9;
        underruns = decoder.player()->GetStats().underruns;
        threads = ThreadCpu();  // while the playback's threads still run
        QTimer::singleShot(300, &app, &QCoreApplication::quit);  // frames still on their way
    });
    QObject::connect(&decoder, &Decoder::Error, &app, [&](int kind, int, const QString&, int) {
        error = kind;
        app.quit();
    });

    // The audio clock against wall time while the playback starts: sampled on this thread
    // every 10 ms for the first 2 s.
    std::vector<ClockSample> samples;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(10);
    QObject::connect(&sampler, &QTimer::timeout, &app, [&] {
        const double wall = double(clock.nsecsElapsed()) / 1e6;
        const Player::Stats s = decoder.player()->GetStats();
        const double written = s.opened.isValid() ? double(s.opened.durationForBytes(s.bytesWritten)) / 1e3 : 0;
        samples.push_back({wall, double(s.processedUs) / 1e3, written});
        if (wall > 2050) sampler.stop();
    });
    if (stopAfterS > 0)
        QTimer::singleShot(int(stopAfterS * 1000), &app, [&] {
            underruns = decoder.player()->GetStats().underruns;
            threads = ThreadCpu();
            app.quit();
        });
    QTimer::singleShot(stopAfterS > 0 ? int(stopAfterS * 1000) + 60000 : 600000, &app,
                       &QCoreApplication::quit);  // a playback that never ends

    clock.start();
    sampler.start();
    decoder.Start(nullptr, Media(size), 0);
    app.exec();
    decoder.Shutdown();
    QCoreApplication::processEvents();  // frees frames still queued to us
    std::printf("presented %d\nend_reached %d\nplay_s %.3f\nfirst_paint_ms %.1f\nsecond_paint_ms %.1f\nerror %d\n"
                "width %d\nheight %d\nunderruns %d\n",
                presented, endS >= 0 ? 1 : 0, endS, firstMs, secondMs, error, drain.lastWidth.load(),
                drain.lastHeight.load(), underruns);
    for (const auto& [name, seconds] : threads) std::printf("thread_cpu_s_%s %.2f\n", name.c_str(), seconds);
    const CpuTune::Result tune = CpuTune::Tune();   // made by the Decoder; this returns its result
    std::printf("cputune_measured %d\ncputune_avx2_us %.1f\ncputune_base_us %.1f\ncputune_avx2_off %d\n",
                int(tune.measured), tune.avx2Us, tune.baseUs, int(tune.avx2Off));
    for (const int mark : {50, 100, 200, 300, 500, 1000, 1500, 2000})
        for (const ClockSample& s : samples)
            if (s.wallMs >= mark) {
                std::printf("clock_wall_ms_%d %.1f\nclock_played_ms_%d %.1f\nclock_written_ms_%d %.1f\n", mark,
                            s.wallMs, mark, s.playedMs, mark, s.writtenMs);
                break;
            }
    // Whether motion goes on after the first pictures: how many came by then, and the
    // longest wait between two of them in the first 2 s of wall time.
    for (const int mark : {500, 1000, 2000})
        std::printf("pictures_by_ms_%d %d\n", mark,
                    int(std::count_if(paintMs.begin(), paintMs.end(), [&](double t) { return t <= mark; })));
    double longest = 0;
    size_t after = 0;
    for (size_t i = 1; i < paintMs.size() && paintMs[i - 1] < 2000; ++i)
        if (paintMs[i] - paintMs[i - 1] > longest) longest = paintMs[i] - paintMs[i - 1], after = i;
    std::printf("start_longest_wait_ms %.1f\nstart_longest_wait_after %zu\n", longest, after);
    if (shown.size() > 1) {
        // The frame interval: the median step between presented pictures (gaps are rare).
        std::vector<qint64> steps;
        for (size_t i = 1; i < shown.size(); ++i) steps.push_back(shown[i] - shown[i - 1]);
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        const double step = double(std::max<qint64>(steps[steps.size() / 2], 1));
        const auto missing = [&](size_t i) { return int(double(shown[i] - shown[i - 1]) / step + 0.5) - 1; };
        // Pictures missing while the playback started: before the first shown one, and in
        // the gaps that begin in the first 2 s of the lesson.
        // The lesson's first picture need not be at 0 (the container's time grid).
        const long long firstPts = std::max(0LL, KeyFrameAt(course + "/" + kLessonHex + ".kivo", 0));
        int startMissing = int(double(shown.front() - firstPts) / step + 0.5);
        for (size_t i = 1; i < shown.size() && shown[i - 1] < 2000000; ++i) startMissing += missing(i);
        std::printf("start_missing %d\n", startMissing);
        // Where pictures were dropped: the second after which, and (in brackets) how many.
        std::printf("gaps_at_s");
        for (size_t i = 1; i < shown.size(); ++i)
            if (missing(i) > 0) std::printf(" %.2f(%d)", double(shown[i - 1]) / 1e6, missing(i));
        std::printf("\n");
    }
    return 0;
}

int FirstFrame(int argc, char** argv, const std::string& course, long long size, int port, int vquality,
               const std::string& served)
{
    Rig rig(argc, argv, vquality, course, port, served);
    auto& [app, settings, empty, decoder, drain, ok] = rig;
    if (!ok) return 1;

    QElapsedTimer clock;
    double firstMs = -1;
    long long held = 0;  // bytes of the file present when the first picture came
    int error = 0;
    QObject::connect(&decoder, &Decoder::Paint, &drain, [&](AVFrame* f) {
        if (firstMs < 0) {
            firstMs = double(clock.nsecsElapsed()) / 1e6;
            held = decoder.downloader()->bytesHeld;
            app.quit();
        }
        drain.Take(f);
    });
    QObject::connect(&decoder, &Decoder::Error, &app, [&](int kind, int, const QString&, int) {
        error = kind;
        app.quit();
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);

    clock.start();
    decoder.Start(nullptr, Media(size), 0);
    app.exec();
    decoder.Shutdown();
    QCoreApplication::processEvents();
    std::printf("first_paint_ms %.1f\nheld_bytes %lld\nerror %d\n", firstMs, held, error);
    return firstMs >= 0 ? 0 : 1;
}
