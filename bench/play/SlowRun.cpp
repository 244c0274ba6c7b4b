// The slow-link child mode: one lesson fetched through the reference server's rate rule and
// played to its end (or a wall-time limit), as the window would play it with the quality
// setting on Auto.
#include "Child.h"
#include "Harness.h"

#include "media/Downloader.h"
#include "media/LessonMedia.h"
#include "media/LinkRate.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

// Exit codes and the printed figures both depend on this order: the picture, start, playback and
// error handlers are connected first, then the wall-time limit is armed, then the decoder is
// started. A run that hits the limit still reports whatever these handlers gathered.
int SlowRun(int argc, char** argv, int port, const std::string& served, long long normalSize, long long lowSize,
            int lengthSec, int limitS)
{
    Rig rig(argc, argv, 1, std::string(), port, served);
    auto& [app, settings, empty, decoder, drain, ok] = rig;
    if (!ok) return 1;

    QElapsedTimer clock;
    // Both stay at -1 (printed as -1.0) when no picture is painted or no second open happens.
    double firstMs = -1, switchMs = -1;
    int opened = 0, error = 0, last = -1;
    bool ended = false;
    QObject::connect(&decoder, &Decoder::Paint, &drain, [&](AVFrame* f) {
        if (firstMs < 0) firstMs = double(clock.nsecsElapsed()) / 1e6;
        drain.Take(f);
    });
    QObject::connect(&decoder, &Decoder::Started, &app, [&](WMedia*, int, int, int) {
        // Each Started is counted, and the second one is taken as the variant switch. A third open
        // does not move switchMs.
        if (++opened == 2) switchMs = double(clock.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&decoder, &Decoder::Playing, &app, [&](int second, bool, int) {
        // A second of -2 marks the lesson's end. Other negative values are ignored, so last keeps
        // the latest non-negative second.
        if (second == -2) {
            ended = true;
            app.quit();
        } else if (second >= 0) {
            last = second;
        }
    });
    QObject::connect(&decoder, &Decoder::Error, &app, [&](int kind, int, const QString&, int) {
        error = kind;
        app.quit();
    });
    // The limit quits without setting ended, so "ended 0" in the output tells a cut-off run from
    // one that reached its end.
    QTimer::singleShot(limitS * 1000, &app, &QCoreApplication::quit);

    LessonMedia media = Media(normalSize);
    // Slot 1 gets the low-complexity variant's size; everything else comes from Media(normalSize).
    media.size[1] = lowSize;
    media.lengthSec = lengthSec;
    clock.start();
    decoder.Start(nullptr, media, 0);
    app.exec();
    const Decoder::Stats s = decoder.GetStats();
    const double link = LinkRate::For(decoder.contentPath).BytesPerSec(LinkRate::Now());
    decoder.Shutdown();
    QCoreApplication::processEvents();
    std::printf("first_paint_ms %.1f\nstart_wait_ms %lld\nstalls %d\nstall_ms %lld\nvariant %d\nswitched_at %d\n"
                "switch_ms %.1f\nended %d\nlast_second %d\nlink_bps %.0f\nerror %d\n",
                firstMs, (long long)s.startWaitMs, s.stalls, (long long)s.stallMs, s.variant, s.switchedAt, switchMs,
                ended ? 1 : 0, last, link, error);
    // Success needs only a painted picture and no Error. Reaching the end is not required, so a
    // run stopped by the limit can still return 0.
    return firstMs >= 0 && error == 0 ? 0 : 1;
}
