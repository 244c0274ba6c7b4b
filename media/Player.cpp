#include "media/Player.h"

#include "media/Av.h"
#include "media/Decoder.h"

#include <QAudioOutput>

#include <algorithm>
#include <vector>

namespace {
// The shortest and longest sleep of the write loop while the device is full (µs). It sleeps
// for as long as the device needs to play what is missing of a period, so it wakes about
// once per period instead of polling.
constexpr qint64 kMinWaitUs = 1000;
constexpr qint64 kMaxWaitUs = 20000;
}

Player::Player(Decoder* decoder)
    : decoder(decoder)
{
    setObjectName(QStringLiteral("Player"));
}

Player::~Player()
{
    Release();
    wait();
}

void Player::Push(AVFrame* frame)
{
    if (!running) {
        av_frame_free(&frame);
        return;
    }
    QMutexLocker lock(&mutex);
    if (queue.size() >= size_t(kQueueLimit))
        spaceAvailable.wait(&mutex);
    if (running)
        queue.push_back(frame);
    else
        av_frame_free(&frame);
    frameAvailable.wakeAll();
}

void Player::Flush()
{
    primed = false;
    rearm = true;
    QMutexLocker lock(&mutex);
    for (AVFrame* f : queue)
        av_frame_free(&f);
    queue.clear();
    spaceAvailable.wakeAll();
}

void Player::Pause()
{
    playing = false;
    primed = false;
    rearm = true;
}

void Player::Resume()
{
    playing = true;
    QMutexLocker lock(&mutex);
    resume.wakeAll();
}

void Player::Step()
{
    step = true;
    QMutexLocker lock(&mutex);
    resume.wakeAll();
}

void Player::Release()
{
    running = false;
    playing = true;   // a paused run() must not go back to waiting for resume
    {
        QMutexLocker lock(&mutex);
        frameAvailable.wakeAll();
        spaceAvailable.wakeAll();
        resume.wakeAll();
    }
    Flush();
}

void Player::Start(const QAudioDeviceInfo& dev, const QAudioFormat& fmt)
{
    wait();
    device = dev;
    format = fmt;
    running = true;   // `playing` is the playback's: set when it began, paused since by the user
    start(QThread::TimeCriticalPriority);
}

int Player::Queued() const
{
    QMutexLocker lock(&mutex);
    return int(queue.size());
}

Player::Stats Player::GetStats() const
{
    QMutexLocker lock(&mutex);
    return stats;
}

void Player::Fail(int code)
{
    const int id = decoder->playback;
    decoder->StopUpTo(id);
    Release();
    emit decoder->Error(4, code, QString(), id);
}

void Player::run()
{
    step = false;
    primed = false;
    rearm = true;
    QAudioOutput out(device, format);
    out.setBufferSize(format.bytesPerFrame() * format.sampleRate() / 10);
    QIODevice* sink = out.start();
    const int period = out.periodSize();
    const int bytesPerFrame = format.bytesPerFrame();
    const qint64 bytesPerSecond = qint64(std::max(bytesPerFrame, 1)) * std::max(format.sampleRate(), 1);
    // Since the start, the last flush or the last pause: whether the device has been given a
    // whole buffer (only then does finding it empty mean it ran dry), and the bytes written.
    bool filled = false;
    qint64 sinceRearm = 0;
    bool lost = false;   // the device stopped existing under us
    {
        QMutexLocker lock(&mutex);
        stats = Stats();
        stats.opened = out.format();
    }
    Av::Fifo fifo(av_fifo_alloc2(size_t(std::max(2 * out.bufferSize(), 1)), 1, 0));
    std::vector<char> scratch(size_t(std::max(period, 1)));

    auto fatal = [&out] {
        const QAudio::Error e = out.error();
        return e != QAudio::NoError && e != QAudio::UnderrunError;
    };
    // Writes whole periods while the FIFO holds them; false when the output failed. While the
    // device is full it sleeps until a period's worth of it has been played.
    auto drain = [&]() -> bool {
        while (period > 0 && sink && av_fifo_can_read(fifo.get()) >= size_t(period)) {
            av_fifo_read(fifo.get(), scratch.data(), size_t(period));
            if (rearm.exchange(false)) {
                // Also undoes a `primed` set below by an iteration that a flush overtook.
                primed = false;
                filled = false;
                sinceRearm = 0;
            }
            int free = out.bytesFree();
            const bool dry = filled && free >= out.bufferSize();
            while (free < period) {
                if (!running)
                    return true;   // released: what is left is not played
                if (fatal())
                    return false;
                // A stream the sound server dropped (the server died, or the stream was
                // killed) has no free space to report: the toolkit gives -1, and its own
                // error reaches only threads with an event loop. Waiting on would be forever.
                if (free < 0) {
                    lost = true;
                    return false;
                }
                filled = true;
                QThread::usleep(
                    (unsigned long)std::clamp(qint64(period - free) * 1000000 / bytesPerSecond, kMinWaitUs, kMaxWaitUs));
                free = out.bytesFree();
            }
            sink->write(scratch.data(), period);
            sinceRearm += period;
            // What the device still holds has not been played yet (the toolkit's own
            // "processed" time counts what was written).
            const qint64 held = std::max(0, out.bufferSize() - std::max(out.bytesFree(), 0));
            QMutexLocker lock(&mutex);
            stats.bytesWritten += period;
            stats.processedUs = std::max<qint64>(0, stats.bytesWritten - held) * 1000000 / bytesPerSecond;
            stats.underruns += dry;
            // Primed once the decoder has got well ahead of the device (half the queue waits
            // behind a full buffer), or after a second of sound when it cannot get ahead.
            if (filled && (queue.size() >= size_t(kPrimedQueue) || sinceRearm >= bytesPerSecond))
                primed = true;
        }
        return true;
    };

    while (running) {
        QMutexLocker lock(&mutex);
        while (running && !playing && !step)
            resume.wait(&mutex);
        if (queue.empty()) {
            if (!running)
                continue;
            frameAvailable.wait(&mutex);
            if (queue.empty())
                continue;
        }
        if (!running)
            continue;
        AVFrame* frame = queue.front();
        queue.pop_front();
        spaceAvailable.wakeAll();
        lock.unlock();

        if (frame->width != 0) {
            if (decoder->PaintConnected())
                emit decoder->Paint(frame);   // the receiver frees it
            else
                av_frame_free(&frame);
            step = false;
            continue;
        }
        if (step) {
            av_frame_free(&frame);   // silent until the picture of the new position is up
            continue;
        }
        if (fatal() || !fifo) {
            av_frame_free(&frame);
            Fail(lost ? int(QAudio::IOError) : int(out.error()));
            return;
        }
        {
            QMutexLocker statsLock(&mutex);
            stats.frameFormat = frame->format;
            stats.frameRate = frame->sample_rate;
            stats.frameChannels = frame->ch_layout.nb_channels;
        }
        const uint8_t* data = frame->data[0];
        size_t left = size_t(frame->nb_samples) * size_t(bytesPerFrame);
        bool ok = true;
        while (left > 0 && ok && running) {
            const size_t n = std::min(left, av_fifo_can_write(fifo.get()));
            if (n == 0 && (period <= 0 || av_fifo_can_read(fifo.get()) < size_t(period)))
                break;   // cannot happen with a FIFO of two device buffers; never spin
            av_fifo_write(fifo.get(), data, n);
            data += n;
            left -= n;
            ok = drain();
        }
        av_frame_free(&frame);
        if (!ok) {
            Fail(lost ? int(QAudio::IOError) : int(out.error()));
            return;
        }
    }
}
