// Shared pieces of the engine tests: generated lessons (kivotool), the reference server as
// the content servers behind an HTTP proxy setting, and a Decoder with its signals recorded.
#pragma once

#include "core/Configs.h"
#include "core/Globals.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/FrameDrain.h"
#include "media/Player.h"

#include "RefServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace fixture {

// The row pointer is only carried back by Started, never looked into.
inline WMedia* Item()
{
    return reinterpret_cast<WMedia*>(quintptr(0x5eed));
}

inline const QByteArray& LessonId()
{
    static const QByteArray id = QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f10");
    return id;
}

// Runs `kivotool gen` into `path`; empty on success, the tool's complaint otherwise.
inline QString MakeLesson(const QString& path, const QStringList& options)
{
    QProcess tool;
    tool.start(QStringLiteral(KIVOTOOL), QStringList{QStringLiteral("gen")} + options + QStringList{path});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QStringLiteral("kivotool gen failed: ") + QString::fromUtf8(tool.readAllStandardError());
    return QString();
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A Decoder with every signal recorded and the frames going to a FrameDrain.
class Engine {
public:
    Engine()
        : started(&decoder, &Decoder::Started),
          downloading(&decoder, &Decoder::Downloading),
          loading(&decoder, &Decoder::Loading),
          playing(&decoder, &Decoder::Playing),
          error(&decoder, &Decoder::Error)
    {
        QObject::connect(&decoder, &Decoder::Paint, &drain, &FrameDrain::Take);
    }
    ~Engine()
    {
        decoder.Shutdown();
        QCoreApplication::processEvents();   // frames still on their way are freed
    }

    // Starts a playback of the lesson in `dir` and returns at once.
    void Play(const QString& dir, const LessonMedia& media, int s0 = 0)
    {
        decoder.courseDir = dir;
        decoder.Start(Item(), media, s0);
    }

    // Stops and waits until the playback has ended; false when it did not end in time.
    bool StopAndWait(int limitMs = 5000)
    {
        decoder.Stop();
        return WaitIdle(limitMs);
    }

    bool WaitIdle(int limitMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (decoder.pendingStarts > 0 && t.elapsed() < limitMs)
            QTest::qWait(10);
        QCoreApplication::processEvents();
        return decoder.pendingStarts == 0;
    }

    // Seconds reported by Playing so far (including -1 and -2).
    QList<int> Seconds() const
    {
        QList<int> out;
        for (const auto& args : playing)
            out.append(args.at(0).toInt());
        return out;
    }

    bool Reported(int second) const { return Seconds().contains(second); }

    Decoder decoder;
    FrameDrain drain;
    QSignalSpy started, downloading, loading, playing, error;
};

// One Configs for the whole test program, back to defaults for every test.
inline void ResetSettings()
{
    static const Configs defaults;   // no database: built-in defaults
    if (!CONFS)
        CONFS = new Configs(defaults);
    *CONFS = defaults;
}

}  // namespace fixture
