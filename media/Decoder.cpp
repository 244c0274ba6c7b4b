#include "media/Decoder.h"

#include "media/CpuTune.h"
#include "media/Downloader.h"
#include "media/Player.h"

#include <QMetaMethod>

Decoder::Decoder()
    : player_(std::make_unique<Player>(this)),
      downloader_(std::make_unique<Downloader>(this, &file)),
      packet(av_packet_alloc()),
      audioFrame(av_frame_alloc()),
      videoFrame(av_frame_alloc())
{
    qRegisterMetaType<WMedia*>("WMedia*");
    qRegisterMetaType<AVFrame*>("AVFrame*");
    av_log_set_level(AV_LOG_QUIET);
    CpuTune::Tune();   // before any decoder or scaler picks its code

    thread.setObjectName(QStringLiteral("Decoder"));
    fetchThread.setObjectName(QStringLiteral("Downloader"));
    downloader_->moveToThread(&fetchThread);
    fetchThread.start();
    moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
}

Decoder::~Decoder()
{
    Shutdown();
}

int Decoder::Start(WMedia* item, const LessonMedia& media, int s0)
{
    ++pendingStarts;
    const int id = ++lastStart;
    QMetaObject::invokeMethod(
        this,
        [this, id, item, media, s0, dir = courseDir, path = contentPath] {
            START(id, item, media, s0, dir, path);
            --pendingStarts;
        },
        Qt::QueuedConnection);
    return id;
}

void Decoder::Stop()
{
    StopUpTo(lastStart);
    player_->Release();
}

void Decoder::StopUpTo(int id)
{
    // Only ever raised: a late stop of an older playback must not revive a newer stop's work.
    int seen = stoppedUpTo;
    while (seen < id && !stoppedUpTo.compare_exchange_weak(seen, id)) {
    }
}

bool Decoder::Seek(int second, int mode)
{
    if (!opened || seekPending.load(std::memory_order_acquire) || second > availableSec)
        return false;
    seekTarget = second;
    seekMode = mode;
    player_->Flush();
    seekPending.store(true, std::memory_order_release);
    return true;
}

void Decoder::Pause()
{
    player_->Pause();
}

void Decoder::Resume()
{
    player_->Resume();
}

void Decoder::Shutdown()
{
    if (quitting.exchange(true))
        return;
    // Stopping() also looks at `quitting`, so a playback that starts while we get here still
    // sees the stop.
    Stop();
    thread.quit();
    thread.wait();
    // The playback's ending has stopped the fetch; free the network objects on their thread.
    if (fetchThread.isRunning()) {
        downloader_->stopRequested = true;
        QMetaObject::invokeMethod(downloader_.get(), [d = downloader_.get()] { d->Close(); },
                                  Qt::BlockingQueuedConnection);
    }
    fetchThread.quit();
    fetchThread.wait();
    player_->Release();
    player_->wait();
}

bool Decoder::PaintConnected() const
{
    static const QMetaMethod paint = QMetaMethod::fromSignal(&Decoder::Paint);
    return isSignalConnected(paint);
}
