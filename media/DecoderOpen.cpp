// Opening and ending a playback, the byte source the container reads through, and the
// report of how much of the lesson is present.
#include "media/Decoder.h"

#include "core/Configs.h"
#include "core/Globals.h"
#include "media/Downloader.h"
#include "media/Kivo.h"
#include "media/Player.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <climits>

namespace {
constexpr int kIoBufferSize = 0x20000;     // 128 KiB
constexpr qint64 kReadAhead = 0x1FFFF;     // wait when no more than this lies ahead
constexpr unsigned long kPollMs = 50;      // byte source and Player drain polling
constexpr unsigned long kFetchStopPollMs = 100;
}  // namespace

int ResumeSecond(int availableSec, int durationSec, int s0)
{
    return availableSec > s0 && durationSec - s0 >= 31 ? s0 : 0;
}

void Decoder::START(int id, WMedia* item, const LessonMedia& media, int s0)
{
    playback = id;
    // Stopped while it waited behind the previous playback: nothing is opened or reported.
    if (!Stopping()) {
        try {
            Open(item, media, s0);
            Loop();
        } catch (const EX& ex) {
            if (!Stopping())
                emit Error(ex.kind, ex.code, ex.text, id);
        }
        End();
    }
    playback = 0;
}

void Decoder::Open(WMedia* item, const LessonMedia& media, int s0)
{
    // 1. A fresh playback.
    const int id = playback;
    seekPending = false;
    jumped = false;
    readPos = 0;
    pendingEx.reset();
    {
        QMutexLocker lock(&dlLock);
        scanPos = 0;
        availableSec = -1;
    }
    frameCount = 0;
    lastSecond = -1;
    durationSec = -1;
    // Playing from the start: a pause the user makes while the lesson loads then holds when
    // presentation begins.
    player_->playing = true;
    emit Playing(-1, false, id);

    // 2-3. The variant's file, created when missing.
    const int variant = LessonVariant(media, CONFS->vlow);
    const QString name = LessonFileName(media.id, variant == 1);
    Downloader& dl = *downloader_;
    {
        QMutexLocker lock(&dl.fileLock);
        file.setFileName(QDir(courseDir).filePath(name));
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            throw EX(11, file.error());
    }

    // 4. Reset the fetch.
    dl.error = 0;
    dl.attempt = 0;
    dl.stopRequested = false;
    dl.SetStatusText(QString());
    dl.bytesHeld = file.size();
    mediaSize = media.size[variant];
    dl.expectedSize = mediaSize.load();

    // 5. An incomplete file starts fetching its tail before the container is opened.
    const qint64 missing = mediaSize - dl.bytesHeld;
    if (missing > 0) {
        const QStorageInfo volume(file.fileName());
        const qint64 room = volume.bytesAvailable() - missing;
        if (room < 0)
            throw EX(14, int(std::min<qint64>(-room / 1048576, INT_MAX)), volume.displayName() + QChar(0x200E));
        dl.servers = ServerOrder(media.servers[variant], *QRandomGenerator::global());
        dl.requestPath = dl.contentPath + name;
        dl.active = true;
        QMetaObject::invokeMethod(&dl, [d = &dl] { d->Start(); }, Qt::QueuedConnection);
    }

    // 6.
    if (Stopping())
        throw EX(0);

    // 7. The container, reading through Read/Seek; probing picks the .kivo reader.
    fmt.reset(avformat_alloc_context());
    if (!fmt)
        throw EX(600);
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        AVIOContext* pb = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, this, &Decoder::Read, nullptr,
                                                      static_cast<int64_t (*)(void*, int64_t, int)>(&Decoder::Seek))
                                 : nullptr;
        if (!pb) {
            av_free(buffer);
            throw EX(601);
        }
        io.reset(pb);
    }
    fmt->pb = io.get();
    AVFormatContext* raw = fmt.release();
    int ret = kivo_open_input(&raw, io.get());   // frees the context on failure
    fmt.reset(raw);
    Rethrow();
    if (ret < 0)
        throw EX(602, ret);
    ret = avformat_find_stream_info(fmt.get(), nullptr);
    Rethrow();
    if (ret < 0)
        throw EX(603, ret);
    durationSec = int(fmt->duration / 1000000);

    // 8. One decoder and graph per stream.
    for (unsigned i = 0; i < fmt->nb_streams; i++) {
        if (Stopping())
            throw EX(0);
        AVStream* st = fmt->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            PreAud(st);
        else if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            PreVid(st);
    }
    if (Stopping())
        throw EX(0);

    // 9. Started goes out under the lock that DlTimeEmit reports under, and before `opened`
    // lets it report, so no Downloading of this playback comes before it: Started clears the
    // time line's fetched part.
    {
        QMutexLocker lock(&dlLock);
        emit Started(item, videoCodec ? videoCodec->width : 0, videoCodec ? videoCodec->height : 0, id);
        opened = true;
    }

    // 10. Resume where the lesson was left, when that part is here and enough remains.
    const int t = DlTimeEmit();
    const int start = ResumeSecond(t, durationSec, s0);
    seekTarget = start;
    if (start != 0)
        seekPending.store(true, std::memory_order_release);
}

void Decoder::End()
{
    player_->Release();

    Downloader& dl = *downloader_;
    dl.stopRequested = true;
    QMetaObject::invokeMethod(&dl, [d = &dl] { d->Stop(); }, Qt::QueuedConnection);
    while (dl.active)
        QThread::msleep(kFetchStopPollMs);

    {
        QMutexLocker lock(&dl.fileLock);
        file.close();
    }
    {
        QMutexLocker lock(&dlLock);
        opened = false;
        audioStream = nullptr;
        videoStream = nullptr;
    }
    audioCodec.reset();
    audioGraph.reset();
    ain = aout = nullptr;
    videoCodec.reset();
    videoGraph.reset();
    vin = vout = nullptr;
    // The container first: it must not outlive the I/O context it was opened over.
    fmt.reset();
    io.reset();
    av_packet_unref(packet.get());
    av_frame_unref(audioFrame.get());
    av_frame_unref(videoFrame.get());
}

void Decoder::Rethrow()
{
    if (pendingEx) {
        const EX ex = *pendingEx;
        pendingEx.reset();
        throw ex;
    }
}

int Decoder::Fail(const EX& ex)
{
    if (!pendingEx)
        pendingEx = ex;
    return AVERROR_EXIT;
}

int Decoder::Read(void* opaque, uint8_t* buf, int size)
{
    return static_cast<Decoder*>(opaque)->ReadBytes(buf, size);
}

int64_t Decoder::Seek(void* opaque, int64_t offset, int whence)
{
    return static_cast<Decoder*>(opaque)->SeekBytes(offset, whence);
}

int Decoder::ReadBytes(uint8_t* buf, int size)
{
    if (Stopping())
        return Fail(EX(0));
    Downloader& dl = *downloader_;
    const qint64 pos = readPos;
    // Wait only while bytes are still missing: near the end of a complete file less than the
    // read-ahead lies ahead by nature, and draining presentation there would stall the
    // picture and sound for nothing.
    if (dl.bytesHeld < mediaSize && dl.bytesHeld - pos <= kReadAhead) {
        // Let presentation use up what is decoded before the loading state shows.
        while (player_->Queued() > 0 && player_->running)
            QThread::msleep(kPollMs);
        if (Stopping())
            return Fail(EX(0));
        const qint64 a0 = dl.bytesHeld;
        const qint64 need =
            std::min<qint64>(mediaSize - a0, std::max<qint64>(0, pos - a0) + qint64(CONFS->pcache) * 1048576);
        while (!seekPending.load(std::memory_order_acquire) && dl.bytesHeld - a0 < need) {
            if (const int kind = dl.error) {
                QMutexLocker lock(&dl.fileLock);
                return Fail(EX(kind, file.error()));
            }
            emit Loading(std::max(0.0, double(dl.bytesHeld - a0) / double(std::max<qint64>(need, 1))),
                         dl.StatusText(), playback);
            QThread::msleep(kPollMs);
            if (Stopping())
                return Fail(EX(0));
        }
        emit Loading(1.0, QString(), playback);
        if (seekPending.load(std::memory_order_acquire))
            return AVERROR(EAGAIN);   // the loop carries out the seek instead
    }
    qint64 n;
    {
        QMutexLocker lock(&dl.fileLock);
        if (!file.seek(pos))
            return Fail(EX(12, file.error()));
        n = file.read(reinterpret_cast<char*>(buf), size);
        if (n < 0)
            return Fail(EX(12, file.error()));
    }
    readPos = pos + n;
    return n ? int(n) : AVERROR_EOF;
}

int64_t Decoder::SeekBytes(int64_t offset, int whence)
{
    if (Stopping())
        return Fail(EX(0));
    if (whence & AVSEEK_SIZE)
        return mediaSize;
    readPos = offset;   // the container only seeks to absolute positions
    return 0;
}

int Decoder::DlTimeEmit()
{
    QMutexLocker lock(&dlLock);
    const qint64 held = downloader_->bytesHeld;
    int t;
    if (!opened) {
        t = -1;
    } else if (held < mediaSize && audioStream) {
        int j = std::max(scanPos, 0);
        while (j < audioEntries && avformat_index_get_entry(audioStream, j)->pos < held)
            j++;
        if (j < audioEntries) {
            scanPos = j - 1;
            t = j == 0 ? 0
                       : int(int64_t(audioTb.num) * avformat_index_get_entry(audioStream, j - 1)->timestamp /
                             audioTb.den);
        } else {
            t = durationSec;
        }
    } else {
        t = durationSec;
    }
    if (t > availableSec) {
        availableSec = t;
        emit Downloading(t, playback);
    }
    return availableSec;
}
