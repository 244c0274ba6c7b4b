// Set-up shared by the engine's child modes.
#include "Child.h"
#include "Harness.h"
#include "Lesson.h"

#include "core/Configs.h"
#include "core/Globals.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/Av.h"
#include "media/LessonMedia.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QNetworkProxy>
#include <QSqlDatabase>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

// Opens an empty in-memory SQLite database as the default connection before the Configs object is
// created, then overrides only the pipeline and quality fields.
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
    // Only the first size slot is set from the argument; every other LessonMedia field keeps its
    // default.
    m.id = QByteArray::fromHex(kLessonHex);
    m.size[0] = size;
    return m;
}

void Screen(Decoder& d)
{
    d.targetWidth = 1280;
    d.targetHeight = 720;
    // The flag is stored with release ordering after the width and height are written, so a thread
    // that reads the flag with acquire also sees the new size.
    d.scalePending.store(true, std::memory_order_release);
}

void FetchThrough(Decoder& d, int port, const std::string& served)
{
    // The proxy is set application-wide, so every Qt network request in this child goes through
    // the reference server.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(port)));
    d.contentPath = QStringLiteral(".cdn.orva.test/%1/").arg(QString::fromStdString(served));
}

// FFmpeg's filter worker threads carry the name of the thread that made them (the decoder's).
Rig::Rig(int& argc, char** argv, int vquality, const std::string& course, int port, const std::string& served)
    : app(argc, argv), settings((Settings(vquality), true))
{
    // The settings initializer uses a comma expression so Settings runs during member
    // initialization, before the decoder is built, because members are constructed in declaration
    // order. The temporary folder is only needed when fetching, so ok can be false only when port
    // > 0.
    ok = port <= 0 || empty.isValid();
    decoder.courseDir = port > 0 ? empty.path() : QString::fromStdString(course);
    if (port > 0) FetchThrough(decoder, port, served);
    Screen(decoder);
}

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
        // rfind is used because a thread name may itself contain ')' or spaces.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = stat.substr(open + 1, close - open - 1);
        // Spaces become underscores so each name stays a single token in the "key value" output.
        std::replace(name.begin(), name.end(), ' ', '_');
        std::istringstream fields(stat.substr(close + 2));  // from field 3, the state
        std::string skip;
        // Skips fields 3 to 13, leaving utime (14) and stime (15) in clock ticks. For example,
        // with 100 ticks per second, utime 250 and stime 50 add 3.0 s.
        for (int i = 3; i < 14; ++i) fields >> skip;
        double user = 0, sys = 0;
        fields >> user >> sys;
        cpu[name] += (user + sys) / tick;
    }
    closedir(tasks);
    return cpu;
}

double RssMiB()
{
    std::ifstream f("/proc/self/statm");
    long long pages = 0, resident = 0;
    // statm's second field is resident pages, so the result is pages times page size. It returns
    // -1 if the file cannot be read.
    if (!(f >> pages >> resident)) return -1;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

long long KeyFrameAt(const std::string& kivo, int second)
{
    const KivoInput in(kivo);
    if (!in.ctx || in.video < 0) return -1;
    AVFormatContext* const ctx = in.ctx;
    const int video = in.video;
    const AVStream* st = ctx->streams[video];
    // Seconds become stream units as second*den/num; with a 1/90000 time base, 10 s gives 900000.
    // A negative (unknown) duration clamps the target to 0.
    const int64_t t = std::clamp<int64_t>(int64_t(second) * st->time_base.den / st->time_base.num, 0,
                                          std::max<int64_t>(st->duration, 0));
    if (av_seek_frame(ctx, video, t, 0) < 0) return -1;
    const Av::Packet p(av_packet_alloc());
    if (!p) return -1;
    // Non-video packets are unreferenced and skipped, and the same packet is reused for each read.
    while (av_read_frame(ctx, p.get()) >= 0) {
        const bool found = p->stream_index == video;
        const long long pts = p->pts;
        av_packet_unref(p.get());
        if (found) return pts;
    }
    return -1;
}
