// bench_download: the download list's transfer (SDownloader) against `curl -o`, fetching the
// same lesson from the reference server on 127.0.0.1 through the same HTTP proxy setting,
// side by side in one run, at two file sizes. Each fetch is a child process measured with
// wait4: wall time, CPU (user + system) and peak resident memory.
//
//   bench_download [--sizes MB,MB] [--reps N]
//
// Defaults: 200 MB and 20 MB, 3 repetitions (medians printed). The served files are kept in
// MEDIA_DIR (random bytes, made once); the fetched copies go to a scratch folder and are
// compared byte for byte with the served file after every fetch.
//
// Then the same tree is served by stock nginx from the shipped configuration
// (dist/nginx/orva-content.conf, its own instance on loopback ports): the transfer against
// curl again at the largest size, and the engine's fetch of a 60 s lesson through nginx
// against the same through the reference server (time from the start of the playback until
// the whole file is in the course folder).
#include "core/Configs.h"
#include "core/Globals.h"
#include "downloads/SDownloader.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/LessonMedia.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* kPath = "0d3e0c0a5e0d3e0c0a5e0001/0123456789abcdef0123456789abcdef01234567/0d3e0c0a5e0d3e0c0a5e0002";
const char* kLessonId = "5f2b0c9e8d7a6b5c4d3e2f10";   // the 60 s lesson the engine fetches

struct Usage {
    bool ok = false;
    double wall = 0, cpu = 0;   // seconds
    double rssMb = 0;           // peak resident set
    QByteArray out;             // what the child printed
};

// The peak resident set of a running process (VmHWM), in kB; 0 once it is gone.
long PeakKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The child's standard output goes to outFile. Its peak RSS is read from /proc every 5 ms
// while it runs: wait4's ru_maxrss cannot be used, as a child made by posix_spawn (vfork)
// starts its count from this process's own peak.
Usage Measure(const QStringList& args, const QString& outFile)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray outName = QFile::encodeName(outFile);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::fflush(stdout);
    Usage u;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return u;
    int status = 0;
    rusage ru {};
    pid_t r;
    long peakKb = 0;
    for (;;) {
        r = wait4(pid, &status, WNOHANG, &ru);
        if (r != 0 && !(r < 0 && errno == EINTR))
            break;
        peakKb = std::max(peakKb, PeakKb(pid));
        usleep(5000);
    }
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    u.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    u.rssMb = peakKb / 1024.0;
    u.ok = r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile printed(outFile);
    if (printed.open(QIODevice::ReadOnly))
        u.out = printed.readAll();
    return u;
}

QByteArray Digest(const QString& path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
}

// Random bytes in 1 MiB pieces, written once.
bool MakeFile(const QString& path, qint64 mb)
{
    if (QFileInfo(path).size() == mb * 1048576)
        return true;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator rng{quint32(mb)};
    QByteArray piece(1048576, Qt::Uninitialized);
    for (qint64 i = 0; i < mb; ++i) {
        rng.fillRange(reinterpret_cast<quint32*>(piece.data()), piece.size() / 4);
        if (f.write(piece) != piece.size())
            return false;
    }
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Child mode: one transfer through SDownloader, as the download list runs it. Prints the
// seconds from Start to the final report (the transfer alone: the process start and the
// downloader's thread and network manager, made once per application run, are left out)
// and the peak RSS in kB at the end.
int Child(const QString& urlTemplate, const QString& path, qint64 size, quint16 proxyPort)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    int result = 1;
    std::chrono::steady_clock::time_point start, end;
    SDownloader d([&result, &end](double progress, int code, int) {
        if (code != 0 || progress >= 1) {
            end = std::chrono::steady_clock::now();
            result = progress >= 1 ? 0 : 1;
            QMetaObject::invokeMethod(qApp, [] { qApp->quit(); }, Qt::QueuedConnection);
        }
    });
    // The downloader's own initialisation (queued by its constructor) is done before the clock.
    QMetaObject::invokeMethod(&d, [] {}, Qt::BlockingQueuedConnection);
    d.busy = true;
    d.run = true;
    start = std::chrono::steady_clock::now();
    d.Start(urlTemplate, path, size);
    qApp->exec();
    std::printf("%.6f %ld\n", std::chrono::duration<double>(end - start).count(), PeakKb(getpid()));
    return result;
}


// Child mode: one playback of the 60 s lesson, missing locally, through the proxy; prints
// the milliseconds from its start until the whole file is in the course folder.
int EngineChild(quint16 proxyPort, qint64 size)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    CONFS = new Configs;
    QTemporaryDir course;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    Decoder decoder;
    decoder.courseDir = course.path();
    decoder.targetWidth = 640;
    decoder.targetHeight = 360;
    decoder.contentPath = QStringLiteral(".cdn.orvaplayer.example/") + QLatin1String(kPath) + QLatin1Char('/');
    LessonMedia media;
    media.id = QByteArray::fromHex(kLessonId);
    media.size[0] = size;
    const auto start = std::chrono::steady_clock::now();
    decoder.Start(nullptr, media, 0);
    const QString file = course.filePath(LessonFileName(media.id, false));
    double ms = -1;
    for (int i = 0; i < 60000; i++) {
        if (decoder.downloader()->bytesHeld.load() >= size) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            break;
        }
        QThread::usleep(500);
    }
    decoder.Shutdown();
    if (ms < 0 || QFileInfo(file).size() != size)
        return 1;
    std::printf("%.1f\n", ms);
    return 0;
}

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// nginx from the shipped configuration over root, in run (its own folder); the HTTP port,
// 0 when it did not come up.
quint16 StartNginx(QProcess& nginx, const QString& root, const QString& run)
{
    QFile shipped(QStringLiteral(NGINX_CONF));
    QProcess ca;
    ca.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA), run + QStringLiteral("/ca")});
    if (!shipped.open(QIODevice::ReadOnly) || !ca.waitForFinished(60000) || ca.exitCode() != 0)
        return 0;
    // The workers run as an ordinary user: the folders must let them through.
    for (QString d = run; d.length() > 1 && d != QDir::tempPath(); d = QFileInfo(d).path())
        QFile::setPermissions(d, QFile::permissions(d) | QFile::ExeOther | QFile::ReadOther);
    const quint16 http = FreePort(), https = FreePort();
    QString text = QString::fromUtf8(shipped.readAll());
    text.replace(QStringLiteral("@ROOT@"), root)
        .replace(QStringLiteral("@DOMAIN@"), QStringLiteral("cdn.orvaplayer.example"))
        .replace(QStringLiteral("@HTTPS@"), QStringLiteral("127.0.0.1:%1").arg(https))
        .replace(QStringLiteral("@HTTP@"), QStringLiteral("127.0.0.1:%1").arg(http))
        .replace(QStringLiteral("@CERT@"), run + QStringLiteral("/ca/content.pem"))
        .replace(QStringLiteral("@KEY@"), run + QStringLiteral("/ca/content.key"))
        .replace(QStringLiteral("@RUN@"), run);
    QFile conf(run + QStringLiteral("/nginx.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(text.toUtf8()) < 0)
        return 0;
    conf.close();
    nginx.start(QStringLiteral("nginx"), {QStringLiteral("-p"), run, QStringLiteral("-c"), conf.fileName(),
                                          QStringLiteral("-g"), QStringLiteral("daemon off;")});
    for (int i = 0; i < 100 && nginx.state() != QProcess::NotRunning; i++) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), http);
        if (s.waitForConnected(100))
            return http;
        QThread::msleep(50);
    }
    return 0;
}

// A 60 s lesson (640x360, 25 frames/s), made once.
bool MakeLesson(const QString& path)
{
    if (QFileInfo(path).size() > 0)
        return true;
    QProcess gen;
    gen.start(QStringLiteral(KIVOTOOL), {QStringLiteral("gen"), QStringLiteral("--duration"), QStringLiteral("60"),
                                         QStringLiteral("--size"), QStringLiteral("640x360"), QStringLiteral("--fps"),
                                         QStringLiteral("25"), path});
    return gen.waitForFinished(600000) && gen.exitCode() == 0;
}

// Medians of the engine's fetch time through a proxy port, in ms; -1 when a fetch failed.
double EngineFetch(const QString& self, quint16 port, qint64 size, int reps)
{
    std::vector<double> ms;
    for (int rep = 0; rep < reps; ++rep) {
        QProcess child;
        child.start(self, {QStringLiteral("--engine-child"), QString::number(port), QString::number(size)});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            return -1;
        ms.push_back(QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble());
    }
    return Median(ms);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--engine-child"))
        return EngineChild(quint16(args[2].toUInt()), args[3].toLongLong());
    if (args.size() == 6 && args[1] == QLatin1String("--child"))
        return Child(args[2], args[3], args[4].toLongLong(), quint16(args[5].toUInt()));

    QList<qint64> sizes{200, 20};
    int reps = 3;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& s : args[++i].split(QLatin1Char(',')))
                sizes << s.toLongLong();
        } else if (args[i] == QLatin1String("--reps") && i + 1 < args.size()) {
            reps = qMax(1, args[++i].toInt());
        } else {
            std::fprintf(stderr, "usage: bench_download [--sizes MB,MB] [--reps N]\n");
            return 2;
        }
    }
    QProcess probe;
    probe.start(QStringLiteral("curl"), {QStringLiteral("--version")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        std::fprintf(stderr, "bench_download: curl is needed (apt-get install curl)\n");
        return 1;
    }

    const QString media = QStringLiteral(MEDIA_DIR);
    for (qint64 mb : sizes)
        if (!MakeFile(media + QStringLiteral("/%1/lesson%2.kivo").arg(QLatin1String(kPath)).arg(mb), mb)) {
            std::fprintf(stderr, "bench_download: cannot write the served files into %s\n", qPrintable(media));
            return 1;
        }

    QProcess server;
    server.start(QStringLiteral(REFSERVER), {QStringLiteral("--content"), media, QStringLiteral("--port"),
                                             QStringLiteral("0"), QStringLiteral("--exit-on-eof")});
    quint16 port = 0;
    const QRegularExpression ready(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$"));
    while (port == 0 && server.waitForReadyRead(5000))
        while (server.canReadLine()) {
            const auto m = ready.match(QString::fromUtf8(server.readLine()).trimmed());
            if (m.hasMatch())
                port = quint16(m.captured(1).toUInt());
        }
    if (port == 0) {
        std::fprintf(stderr, "bench_download: the reference server did not start\n");
        return 1;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("bench_download: %d repetitions per size, reference server on 127.0.0.1:%u, load %.2f\n", reps, port, load[0]);
    std::printf("%-6s %-5s %9s %9s %9s %9s %10s %9s\n", "size", "who", "wall s", "xfer s", "MB/s", "CPU s", "CPU s/GB", "RSS MB");

    QTemporaryDir scratch;
    QMap<qint64, double> ourRss;
    bool allOk = true;
    // One size side by side through the proxy on port; our median peak RSS.
    auto runSize = [&](qint64 mb, quint16 proxy, const char* server) {
        const QString served = media + QStringLiteral("/%1/lesson%2.kivo").arg(QLatin1String(kPath)).arg(mb);
        const QByteArray want = Digest(served);
        const qint64 bytes = mb * 1048576;
        const QString urlTemplate = QStringLiteral("http%1://dl%2.cdn.orvaplayer.example/") + QLatin1String(kPath)
                                    + QStringLiteral("/lesson%1.kivo").arg(mb);
        const QString url = QStringLiteral("http://dl0.cdn.orvaplayer.example/") + QLatin1String(kPath)
                            + QStringLiteral("/lesson%1.kivo?r=0&f=3&v=33&bytes=0").arg(mb);
        const QString out = scratch.filePath(QStringLiteral("out.kivo"));
        const QString printed = scratch.filePath(QStringLiteral("printed.txt"));
        const QString label = QStringLiteral("%1MB").arg(mb);
        // Per side: process wall time, the transfer's own time (ours: Start to the final
        // report; curl: its time_total), CPU, peak RSS.
        std::vector<double> wall[2], xfer[2], cpu[2], rss[2];
        for (int rep = 0; rep < reps; ++rep)
            for (int who = 0; who < 2; ++who) {
                QFile::remove(out);
                Usage u = who == 0
                    ? Measure({app.applicationFilePath(), QStringLiteral("--child"), urlTemplate, out,
                               QString::number(bytes), QString::number(proxy)}, printed)
                    : Measure({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-w"),
                               QStringLiteral("%{time_total}\\n"), QStringLiteral("-x"),
                               QStringLiteral("http://127.0.0.1:%1").arg(proxy), QStringLiteral("-o"), out, url}, printed);
                const QList<QByteArray> fields = u.out.trimmed().split(' ');
                bool timed = false;
                const double seconds = fields.value(0).toDouble(&timed);
                if (who == 0)
                    u.rssMb = std::max(u.rssMb, fields.value(1).toLong() / 1024.0);
                const bool same = u.ok && timed && seconds > 0 && Digest(out) == want;
                if (!same) {
                    std::printf("WARNING: %s fetch of %lld MB from %s failed or differs\n", who == 0 ? "our" : "curl",
                                mb, server);
                    allOk = false;
                }
                wall[who].push_back(u.wall);
                xfer[who].push_back(seconds);
                cpu[who].push_back(u.cpu);
                rss[who].push_back(u.rssMb);
                double now[3] = {0, 0, 0};
                getloadavg(now, 3);
                std::printf("  run %d %-4s wall %.3f s, transfer %.3f s, load %.2f\n", rep + 1, who == 0 ? "ours" : "curl",
                            u.wall, seconds, now[0]);
            }
        QFile::remove(out);
        for (int who = 0; who < 2; ++who) {
            const double w = Median(wall[who]), x = Median(xfer[who]), c = Median(cpu[who]);
            std::printf("%-6s %-5s %9.3f %9.3f %9.1f %9.3f %10.3f %9.1f\n", qPrintable(label), who == 0 ? "ours" : "curl", w,
                        x, mb / x, c, c / (mb / 1024.0), Median(rss[who]));
        }
        const double ratio = Median(xfer[1]) / Median(xfer[0]);
        const double whole = Median(wall[1]) / Median(wall[0]);
        std::printf("%-6s throughput ours/curl %.2f (target >= 0.8: %s); whole processes, start included: %.2f\n",
                    qPrintable(label), ratio, ratio >= 0.8 ? "met" : "NOT met", whole);
        return Median(rss[0]);
    };
    for (qint64 mb : sizes)
        ourRss[mb] = runSize(mb, port, "the reference server");
    if (ourRss.size() >= 2) {
        const double small = ourRss.first(), large = ourRss.last();
        std::printf("peak RSS ours: %.1f MB at %lld MB, %.1f MB at %lld MB (ratio %.2f; flat means about 1)\n", small,
                    ourRss.firstKey(), large, ourRss.lastKey(), large / small);
    }

    // The same files from stock nginx, and the engine's fetch through both servers.
    const QString lesson = media + QStringLiteral("/%1/%2.kivo").arg(QLatin1String(kPath), QLatin1String(kLessonId));
    QProcess nginx;
    const quint16 nginxPort = StartNginx(nginx, media, scratch.filePath(QStringLiteral("nginx")));
    if (nginxPort == 0) {
        std::printf("WARNING: nginx did not start (scripts/deps.sh installs nginx-light)\n");
        allOk = false;
    } else {
        std::printf("\nnginx from dist/nginx/orva-content.conf on 127.0.0.1:%u, the same files:\n", nginxPort);
        std::printf("%-6s %-5s %9s %9s %9s %9s %10s %9s\n", "size", "who", "wall s", "xfer s", "MB/s", "CPU s", "CPU s/GB", "RSS MB");
        const qint64 largest = *std::max_element(sizes.begin(), sizes.end());
        const double nginxRss = runSize(largest, nginxPort, "nginx");
        std::printf("peak RSS ours from nginx: %.1f MB (from the reference server %.1f MB)\n", nginxRss,
                    ourRss.value(largest));
        if (!MakeLesson(lesson)) {
            std::printf("WARNING: cannot make the 60 s lesson\n");
            allOk = false;
        } else {
            const qint64 size = QFileInfo(lesson).size();
            const double viaRef = EngineFetch(app.applicationFilePath(), port, size, reps);
            const double viaNginx = EngineFetch(app.applicationFilePath(), nginxPort, size, reps);
            std::printf("\nengine fetch of a 60 s lesson (%.1f MB, missing locally), start to complete, median of %d:\n",
                        size / 1048576.0, reps);
            std::printf("  reference server %9.1f ms\n  nginx            %9.1f ms\n", viaRef, viaNginx);
            allOk = allOk && viaRef > 0 && viaNginx > 0;
        }
        nginx.terminate();
        nginx.waitForFinished(5000);
    }
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return allOk ? 0 : 1;
}
