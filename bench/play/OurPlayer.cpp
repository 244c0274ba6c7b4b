// The engine as the window drives it, without a window: a Decoder with its Player playing
// to the default audio device, the raster pipeline scaling to a 1280x720 player screen,
// and every Paint frame going to a FrameDrain on the main thread.
#include "Harness.h"

#include "app/core/Configs.h"
#include "app/core/Globals.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/FrameDrain.h"
#include "media/LessonMedia.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Settings as on a fresh install, except the two this benchmark is about. An empty
// in-memory store gives the built-in defaults.
void Settings(int vquality)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    CONFS = new Configs;
    CONFS->vgpu = false;  // raster pipeline: the decode thread scales and converts to RGB
    CONFS->vquality = vquality;
}

LessonMedia Media(long long size)
{
    LessonMedia m;
    m.id = QByteArray::fromHex(kLessonHex);
    m.size[0] = size;
    return m;
}

// The player screen the window would report: 1280x720 device pixels.
void Screen(Decoder& d)
{
    d.targetWidth = 1280;
    d.targetHeight = 720;
    d.scalePending.store(true, std::memory_order_release);
}

// CPU seconds (user+sys) of this process's live threads, summed by thread name. FFmpeg's
// filter worker threads carry the name of the thread that made them (the decoder's).
std::map<std::string, double> ThreadCpu()
{
    std::map<std::string, double> cpu;
    const double tick = double(sysconf(_SC_CLK_TCK));
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return cpu;
    while (const dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), {});
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = stat.substr(open + 1, close - open - 1);
        std::replace(name.begin(), name.end(), ' ', '_');
        std::istringstream fields(stat.substr(close + 2));  // from field 3, the state
        std::string skip;
        for (int i = 3; i < 14; ++i) fields >> skip;
        double user = 0, sys = 0;
        fields >> user >> sys;
        cpu[name] += (user + sys) / tick;
    }
    closedir(tasks);
    return cpu;
}

}  // namespace

int PlayLesson(int argc, char** argv, const std::string& course, long long size, int vquality)
{
    QCoreApplication app(argc, argv);
    Settings(vquality);
    Decoder decoder;
    FrameDrain drain;
    decoder.courseDir = QString::fromStdString(course);
    Screen(decoder);

    QElapsedTimer clock;
    int presented = 0, error = 0;
    qint64 lastPts = -1;
    std::vector<qint64> shown;  // pts of every presented picture, to find where pictures went missing
    bool rewound = false;
    double firstMs = -1, secondMs = -1, endS = -1;
    std::map<std::string, double> threads;
    QObject::connect(&decoder, &Decoder::Paint, &drain, [&](AVFrame* f) {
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
    QObject::connect(&decoder, &Decoder::Playing, &app, [&](int second, bool) {
        if (second != -2 || endS >= 0) return;
        endS = double(clock.nsecsElapsed()) / 1e9;
        threads = ThreadCpu();  // while the playback's threads still run
        QTimer::singleShot(300, &app, &QCoreApplication::quit);  // frames still on their way
    });
    QObject::connect(&decoder, &Decoder::Error, &app, [&](int kind, int, const QString&) {
        error = kind;
        app.quit();
    });
    QTimer::singleShot(300000, &app, &QCoreApplication::quit);  // a playback that never ends

    clock.start();
    decoder.Start(nullptr, Media(size), 0);
    app.exec();
    decoder.Shutdown();
    QCoreApplication::processEvents();  // frees frames still queued to us
    std::printf("presented %d\nend_reached %d\nplay_s %.3f\nfirst_paint_ms %.1f\nsecond_paint_ms %.1f\nerror %d\n"
                "width %d\nheight %d\n",
                presented, endS >= 0 ? 1 : 0, endS, firstMs, secondMs, error, drain.lastWidth.load(),
                drain.lastHeight.load());
    for (const auto& [name, seconds] : threads) std::printf("thread_cpu_s_%s %.2f\n", name.c_str(), seconds);
    // A gap of more than 1.6 mean frame intervals between presented pictures is where pictures
    // were dropped: the second after which, and (in brackets) about how many.
    if (shown.size() > 1) {
        const double mean = double(shown.back() - shown.front()) / double(shown.size() - 1);
        std::printf("gaps_at_s");
        for (size_t i = 1; i < shown.size(); ++i)
            if (double(shown[i] - shown[i - 1]) > 1.6 * mean)
                std::printf(" %.2f(%d)", double(shown[i - 1]) / 1e6,
                            int(double(shown[i] - shown[i - 1]) / mean + 0.5) - 1);
        std::printf("\n");
    }
    return 0;
}

int FirstFrame(int argc, char** argv, const std::string& course, long long size, int port, int vquality)
{
    QCoreApplication app(argc, argv);
    Settings(vquality);
    QTemporaryDir empty;  // the course folder of a lesson not fetched yet
    if (port > 0 && !empty.isValid()) return 1;
    Decoder decoder;
    FrameDrain drain;
    decoder.courseDir = port > 0 ? empty.path() : QString::fromStdString(course);
    if (port > 0) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         quint16(port)));
        decoder.downloader()->contentPath = QStringLiteral(".cdn.orva.test/%1/").arg(QLatin1String(kCourse));
    }
    Screen(decoder);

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
    QObject::connect(&decoder, &Decoder::Error, &app, [&](int kind, int, const QString&) {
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
