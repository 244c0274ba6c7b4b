// Child mode --seek: how long a jump takes to show, during 1x play.
//
// Each jump is what a slider click or the 10 s step does: Decoder::Seek(second, 0) from a
// timer on the main thread, to the whole second 10 s after the picture shown last. The
// jump counts as shown at the first Paint at the new position: a picture whose pts lies
// between the key frame the reader lands on for that second (a jump shows from there) and
// 3 s after the second. Paints in between are pictures of the old position still on their
// way ("stale"); the time to the first Paint of any kind is reported too. The next jump
// comes 300 ms after the previous one showed, so each starts from normal play. Near the end
// of the lesson (or of the part fetched so far) the jump wraps to a second near the start.
#include "Child.h"
#include "Harness.h"

#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/FrameDrain.h"
#include "media/LessonMedia.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {
constexpr int kStepS = 10;
constexpr int kSettleMs = 300;     // normal play between a jump shown and the next jump
constexpr int kGiveUpMs = 5000;    // a jump not shown by then counts as lost
constexpr int kFetchLeadS = 30;    // seconds present before jumping during a fetch

void PrintList(const char* key, const std::vector<double>& v)
{
    std::printf("%s", key);
    for (const double x : v) std::printf(" %.1f", x);
    std::printf("\n");
}
}  // namespace

int SeekRun(int argc, char** argv, const std::string& course, long long size, int port, int vquality,
            const std::string& served, int jumps)
{
    Rig rig(argc, argv, vquality, course, port, served);
    auto& [app, settings, empty, decoder, drain, ok] = rig;
    if (!ok) return 1;
    // The complete file, read here only to find the key frame each jump lands on.
    const std::string kivo = course + "/" + kLessonHex + ".kivo";

    QElapsedTimer clock;
    std::vector<double> shownMs, anyMs;  // per jump: to the new picture, to any picture
    int issued = 0, refused = 0, lost = 0, stale = 0, wraps = 0, error = 0;
    bool waiting = false, anySeen = false, started = false;
    qint64 t0 = 0;
    long long keyPts = -1, targetUs = 0, lastPts = -1;
    long long heldAtLast = -1;
    int availableAtLast = -1;
    QTimer jump, giveUp;
    jump.setSingleShot(true);
    giveUp.setSingleShot(true);
    giveUp.setInterval(kGiveUpMs);

    const auto finishOrNext = [&] {
        if (issued >= jumps) QTimer::singleShot(kSettleMs, &app, &QCoreApplication::quit);
        else jump.start(kSettleMs);
    };
    QObject::connect(&decoder, &Decoder::Paint, &drain, [&](AVFrame* f) {
        lastPts = f->pts;
        if (!started) {
            started = true;
            jump.start(1000);  // a second of normal play first
        }
        if (waiting) {
            const double ms = double(clock.nsecsElapsed() - t0) / 1e6;
            if (!anySeen) anyMs.push_back(ms);
            anySeen = true;
            if (f->pts >= keyPts && f->pts <= targetUs + 3000000) {
                shownMs.push_back(ms);
                waiting = false;
                giveUp.stop();
                finishOrNext();
            } else {
                ++stale;
            }
        }
        drain.Take(f);
    });
    QObject::connect(&jump, &QTimer::timeout, &app, [&] {
        const int available = decoder.availableSec;
        if (port > 0 && available < kFetchLeadS) return jump.start(100);
        const int limit = port > 0 ? available - 1 : decoder.durationSec - 2 * kStepS;
        int target = int(lastPts / 1000000) + kStepS;
        if (target > limit) {
            target = 5 + issued % 5;
            ++wraps;
        }
        keyPts = KeyFrameAt(kivo, target);
        targetUs = (long long)target * 1000000;
        t0 = clock.nsecsElapsed();
        if (!decoder.Seek(target, 0)) {
            ++refused;
            if (refused > 10 * jumps) return app.quit();
            return jump.start(kSettleMs);
        }
        ++issued;
        waiting = true;
        anySeen = false;
        heldAtLast = decoder.downloader()->bytesHeld;
        availableAtLast = available;
        giveUp.start();
    });
    QObject::connect(&giveUp, &QTimer::timeout, &app, [&] {
        ++lost;
        waiting = false;
        finishOrNext();
    });
    QObject::connect(&decoder, &Decoder::Error, &app, [&](int kind, int, const QString&, int) {
        error = kind;
        app.quit();
    });
    QTimer::singleShot(60000 + jumps * (kGiveUpMs + 2000), &app, &QCoreApplication::quit);

    clock.start();
    decoder.Start(nullptr, Media(size), 0);
    app.exec();
    const long long heldAtEnd = decoder.downloader()->bytesHeld;
    decoder.Shutdown();
    QCoreApplication::processEvents();
    std::printf("jumps %d\nrefused %d\nlost %d\nstale %d\nwraps %d\nerror %d\n", issued, refused, lost, stale, wraps,
                error);
    std::printf("held_at_last_jump %lld\navailable_at_last_jump %d\nheld_at_end %lld\nsize %lld\n", heldAtLast,
                availableAtLast, heldAtEnd, size);
    PrintList("shown_ms", shownMs);
    PrintList("any_ms", anyMs);
    return shownMs.empty() ? 1 : 0;
}
