// Child mode --long: a long lesson played fast to its end, for memory that must stay flat
// and for the positions the window would show.
//
// RSS is sampled every second of wall time. Positions are the seconds Playing reports up to
// the end (-2); the chapter at each is found with the footer's rule (the last chapter whose
// start is not after it). Chapters start every `chapterS` seconds from 0.
#include "Child.h"
#include "Harness.h"

#include "media/Decoder.h"
#include "media/FrameDrain.h"
#include "media/LessonMedia.h"
#include "media/Player.h"
#include "player/Chapter.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int LongRun(int argc, char** argv, const std::string& course, long long size, int vquality, double rate,
            int chapterS)
{
    Rig rig(argc, argv, vquality, course);
    auto& [app, settings, empty, decoder, drain, ok] = rig;
    decoder.rate = rate;

    QElapsedTimer clock;
    double rssMinute = -1, rssMax = 0, endS = -1;
    int lastSecond = -1, backwards = 0, error = 0, presented = 0, underruns = -1;
    Chapters chapters;
    int chapter = -1;             // index of the chapter at the last position
    bool chaptersInOrder = true;  // every change went to the next chapter
    QObject::connect(&decoder, &Decoder::Paint, &drain, [&](AVFrame* f) {
        if (endS < 0) ++presented;
        drain.Take(f);
    });
    QObject::connect(&decoder, &Decoder::Playing, &app, [&](int second, bool, int) {
        if (endS >= 0 || second == -1) return;
        if (second == -2) {
            endS = double(clock.nsecsElapsed()) / 1e9;
            underruns = decoder.player()->GetStats().underruns;
            QTimer::singleShot(300, &app, &QCoreApplication::quit);
            return;
        }
        if (chapters.isEmpty()) {  // the duration is known once the playback is open
            const int duration = std::max(decoder.durationSec.load(), 1);
            for (int s = 0; s < duration; s += chapterS)
                chapters.push_back({QStringLiteral("Chapter %1").arg(chapters.size() + 1), s});
            // A playback that never ends: half as long again as it should take, and a minute.
            QTimer::singleShot(int(1.5 * duration / rate * 1000) + 60000, &app, &QCoreApplication::quit);
        }
        if (second < lastSecond) ++backwards;
        lastSecond = second;
        const Chapter* c = ChapterAt(chapters, second);
        int index = -1;
        for (int k = 0; c && k < chapters.size(); ++k)
            if (&chapters[k] == c) index = k;
        if (index != chapter) {
            if (index != chapter + 1) chaptersInOrder = false;
            chapter = index;
        }
    });
    QObject::connect(&decoder, &Decoder::Error, &app, [&](int kind, int, const QString&, int) {
        error = kind;
        app.quit();
    });
    QTimer rss;
    QObject::connect(&rss, &QTimer::timeout, &app, [&] {
        const double now = RssMiB();
        rssMax = std::max(rssMax, now);
        if (rssMinute < 0 && clock.elapsed() >= 60000) rssMinute = now;
    });
    QTimer::singleShot(120000, &app, [&] {  // a playback that never opens
        if (chapters.isEmpty()) app.quit();
    });

    clock.start();
    rss.start(1000);
    decoder.Start(nullptr, Media(size), 0);
    app.exec();
    const double rssEnd = RssMiB();
    rssMax = std::max(rssMax, rssEnd);
    decoder.Shutdown();
    QCoreApplication::processEvents();
    std::printf("end_reached %d\nplay_s %.1f\nerror %d\npresented %d\nunderruns %d\n", endS >= 0 ? 1 : 0, endS,
                error, presented, underruns);
    std::printf("duration_s %d\nlast_second %d\nbackwards %d\n", decoder.durationSec.load(), lastSecond, backwards);
    std::printf("chapters %d\nchapter_reached %d\nchapters_in_order %d\n", int(chapters.size()), chapter + 1,
                chaptersInOrder ? 1 : 0);
    std::printf("rss_first_minute_mib %.1f\nrss_end_mib %.1f\nrss_max_mib %.1f\n", rssMinute, rssEnd, rssMax);
    return 0;
}
