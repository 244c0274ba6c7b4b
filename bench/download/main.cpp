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
#include "downloads/SDownloader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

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

struct Usage {
    bool ok = false;
    double wall = 0, cpu = 0;   // seconds
    double rssMb = 0;           // peak resident set
};

Usage Measure(const QStringList& args)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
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
    do r = wait4(pid, &status, 0, &ru);
    while (r < 0 && errno == EINTR);
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    u.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    u.rssMb = ru.ru_maxrss / 1024.0;
    u.ok = r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

// Child mode: one transfer through SDownloader, as the download list runs it.
int Child(const QString& urlTemplate, const QString& path, qint64 size, quint16 proxyPort)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    int result = 1;
    SDownloader d([&result, size](double progress, int code, int) {
        if (code != 0 || progress >= 1) {
            result = progress >= 1 ? 0 : 1;
            QMetaObject::invokeMethod(qApp, [] { qApp->quit(); }, Qt::QueuedConnection);
        }
    });
    d.busy = true;
    d.run = true;
    d.Start(urlTemplate, path, size);
    qApp->exec();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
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
    std::printf("%-6s %-5s %9s %9s %9s %10s %9s\n", "size", "who", "wall s", "MB/s", "CPU s", "CPU s/GB", "RSS MB");

    QTemporaryDir scratch;
    QMap<qint64, double> ourRss;
    bool allOk = true;
    for (qint64 mb : sizes) {
        const QString served = media + QStringLiteral("/%1/lesson%2.kivo").arg(QLatin1String(kPath)).arg(mb);
        const QByteArray want = Digest(served);
        const qint64 bytes = mb * 1048576;
        const QString urlTemplate = QStringLiteral("http%1://dl%2.cdn.orvaplayer.example/") + QLatin1String(kPath)
                                    + QStringLiteral("/lesson%1.kivo").arg(mb);
        const QString url = QStringLiteral("http://dl0.cdn.orvaplayer.example/") + QLatin1String(kPath)
                            + QStringLiteral("/lesson%1.kivo?r=0&f=3&v=33&bytes=0").arg(mb);
        const QString out = scratch.filePath(QStringLiteral("out.kivo"));
        std::vector<double> wall[2], cpu[2], rss[2];
        for (int rep = 0; rep < reps; ++rep)
            for (int who = 0; who < 2; ++who) {
                QFile::remove(out);
                const Usage u = who == 0
                    ? Measure({app.applicationFilePath(), QStringLiteral("--child"), urlTemplate, out,
                               QString::number(bytes), QString::number(port)})
                    : Measure({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-x"),
                               QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("-o"), out, url});
                const bool same = u.ok && Digest(out) == want;
                if (!same) {
                    std::printf("WARNING: %s fetch of %lld MB failed or differs\n", who == 0 ? "our" : "curl", mb);
                    allOk = false;
                }
                wall[who].push_back(u.wall);
                cpu[who].push_back(u.cpu);
                rss[who].push_back(u.rssMb);
            }
        QFile::remove(out);
        for (int who = 0; who < 2; ++who) {
            const double w = Median(wall[who]), c = Median(cpu[who]);
            std::printf("%-6s %-5s %9.3f %9.1f %9.3f %10.3f %9.1f\n", qPrintable(QStringLiteral("%1MB").arg(mb)),
                        who == 0 ? "ours" : "curl", w, mb / w, c, c / (mb / 1024.0), Median(rss[who]));
        }
        const double ratio = Median(wall[1]) / Median(wall[0]);
        std::printf("%-6s throughput ours/curl %.2f (target >= 0.8: %s)\n", qPrintable(QStringLiteral("%1MB").arg(mb)),
                    ratio, ratio >= 0.8 ? "met" : "NOT met");
        ourRss[mb] = Median(rss[0]);
    }
    if (ourRss.size() >= 2) {
        const double small = ourRss.first(), large = ourRss.last();
        std::printf("peak RSS ours: %.1f MB at %lld MB, %.1f MB at %lld MB (ratio %.2f; flat means about 1)\n", small,
                    ourRss.firstKey(), large, ourRss.lastKey(), large / small);
    }
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return allOk ? 0 : 1;
}
