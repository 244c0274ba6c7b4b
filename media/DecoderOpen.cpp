// Opening and ending a playback, the byte source the container reads through, and the
// report of how much of the lesson is present.
#include "media/Decoder.h"

#include "core/Configs.h"
#include "core/Globals.h"
#include "media/Downloader.h"
#include "media/Kivo.h"
#include "media/LinkPlan.h"
#include "media/LinkRate.h"
#include "media/Player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <climits>

namespace {
constexpr int kIoBufferSize = 0x20000;     // 128 KiB
constexpr qint64 kReadAhead = 0x1FFFF;     // the fixed read-ahead's least part ahead of a read
constexpr qint64 kLeastAhead = 0x4000;     // the least part ahead of a read, whatever the lesson
constexpr double kAheadSec = 2.0;          // the part ahead of a read, in seconds of media
constexpr unsigned long kPollMs = 50;      // byte source and Player drain polling
constexpr unsigned long kFetchStopPollMs = 10;
constexpr unsigned long kDrainPollMs = 10;   // presentation drains while bytes may still come
constexpr int kWaitReportEvery = 5;        // Waiting goes out every fifth poll (250 ms)

// Lessons whose low-complexity file the servers answered 404 for: not chosen again in this
// process (decoder thread only).
QSet<QByteArray>& LowMissing()
{
    static QSet<QByteArray> ids;
    return ids;
}

LinkPlan::Quality QualitySetting()
{
    if (CONFS->vauto)
        return LinkPlan::Quality::Auto;
    return CONFS->vlow ? LinkPlan::Quality::Low : LinkPlan::Quality::Normal;
}
}  // namespace

struct Decoder::LinkNow {
    LinkPlan::WaitState state;
    bool settled = false;
};

int ResumeSecond(int availableSec, int durationSec, int s0)
{
    return availableSec > s0 && durationSec - s0 >= 31 ? s0 : 0;
}

void Decoder::START(int id, WMedia* item, const LessonMedia& media, int s0, const QString& dir,
                    const QString& contentPath)
{
    playback = id;
    playDir = dir;
    // No fetch runs between playbacks, and the fetch thread reads the path only in a Start
    // queued after this.
    downloader_->contentPath = contentPath;
    // Stopped while it waited behind the previous playback: nothing is opened or reported.
    if (!Stopping()) {
        {
            QMutexLocker lock(&statsLock);
            stats = Stats();
        }
        lesson = media;
        switched = false;
        afterPicture = false;
        variantNow = QualityVariant(media, s0);
        int position = s0;
        bool switching = false;
        for (;;) {
            try {
                Open(item, media, position, switching);
                Loop();
            } catch (const EX& ex) {
                if (ex.kind == EX::kSwitch && !Stopping()) {
                    // The other file, at the same position; the pause state stays as it was.
                    keepPaused = !player_->playing;
                    // A change after the first picture: the wait for the other file is a stall.
                    afterPicture = afterPicture || (gatePassed && lastSecond >= 0);
                    End();
                    variantNow = switchTo;
                    position = switchPos;
                    switching = true;
                    switched = true;
                    continue;
                }
                if (!Stopping() && ex.kind != EX::kSwitch)
                    emit Error(ex.kind, ex.code, ex.text, id);
            }
            End();
            break;
        }
    }
    playback = 0;
}

Decoder::Stats Decoder::GetStats() const
{
    QMutexLocker lock(&statsLock);
    return stats;
}

int Decoder::QualityVariant(const LessonMedia& media, int position) const
{
    const QDir dir(playDir);
    LinkPlan::VariantState v;
    v.quality = QualitySetting();
    v.hasLow = media.size[1] != 0 && !LowMissing().contains(media.id);
    v.normalHeld = QFileInfo(dir.filePath(LessonFileName(media.id, false))).size();
    v.normalSize = media.size[0];
    v.lowHeld = v.hasLow ? QFileInfo(dir.filePath(LessonFileName(media.id, true))).size() : 0;
    v.lowSize = media.size[1];
    v.position = position;
    v.duration = media.lengthSec;
    v.speed = rate;
    const LinkRate& link = LinkRate::For(downloader_->contentPath);
    const qint64 now = LinkRate::Now();
    // A first impression of a fetch that has just begun decides nothing.
    v.bytesPerSec = link.Settled(now) ? link.BytesPerSec(now) : -1;
    v.decodeSpeed = DecodeSpeed();
    return LinkPlan::ChooseVariant(v);
}

int Decoder::SwitchSecond(int position) const
{
    // A seek the user asked for and that is not done yet, or done with nothing decoded since,
    // is where the playback is: the other file goes on there, and the seek is not lost.
    if (seekPending.load(std::memory_order_acquire) || jumped)
        return seekTarget;
    return position;
}

int Decoder::OpeningSecond() const
{
    // While the first file opens its index is not read yet: the part present is taken as
    // spread evenly over the lesson, and the resume rule decides as it will once it is open.
    if (switched || lesson.lengthSec <= 0 || mediaSize <= 0)
        return startSecond;
    const int present = int(double(heldAtOpen) / double(mediaSize) * lesson.lengthSec);
    return ResumeSecond(present, int(lesson.lengthSec), startSecond);
}

bool Decoder::SwitchDue(int position, double normalWait, EX& out)
{
    Downloader& dl = *downloader_;
    // The servers do not hold the low-complexity file: one full pass of 404s with nothing
    // arrived. The normal file plays instead, also after a change to the low file; the low
    // file is then never chosen again, so this cannot go back and forth.
    if (variantNow == 1 && lesson.size[0] != 0 && dl.bytesHeld == heldAtOpen &&
        dl.notFound >= 2 * std::max(1, serverCount)) {
        LowMissing().insert(lesson.id);
        switchTo = 0;
        switchPos = SwitchSecond(position);
        out = EX(EX::kSwitch);
        return true;
    }
    if (switched || variantNow != 0 || QualitySetting() != LinkPlan::Quality::Auto || lesson.size[1] == 0 ||
        LowMissing().contains(lesson.id))
        return false;
    const LinkRate& link = LinkRate::For(dl.contentPath);
    const qint64 now = LinkRate::Now();
    // Before the first picture the normal file's first blocks decide (their throughput, the
    // probe), so a slow link goes to the low file about a second after the first block
    // instead of after the estimate settles, and a link that carries the normal file is not
    // taken for a slower one while the window still counts the wait for the server's answer
    // or the connection's slow start. Once a picture showed, only a settled estimate may
    // change the file.
    LinkPlan::LinkReading reading;
    reading.probe = gatePassed ? -1 : link.Probe(now);
    reading.probing = !gatePassed && link.Probing(now);
    reading.settled = link.Settled(now);
    reading.estimate = link.BytesPerSec(now);
    LinkPlan::VariantState v;
    v.quality = LinkPlan::Quality::Auto;
    v.hasLow = true;
    v.normalHeld = dl.bytesHeld;
    v.normalSize = mediaSize;
    v.lowHeld = QFileInfo(QDir(playDir).filePath(LessonFileName(lesson.id, true))).size();
    v.lowSize = lesson.size[1];
    v.position = position;
    v.duration = durationSec > 0 ? durationSec.load() : lesson.lengthSec;
    v.speed = rate;
    if (!LinkPlan::SwitchNow(v, reading, normalWait))
        return false;
    switchTo = 1;
    switchPos = SwitchSecond(position);
    out = EX(EX::kSwitch);
    return true;
}

qint64 Decoder::AheadFloor() const
{
    // kAheadSec of the playing file's media, taken as spread evenly over the lesson, but no
    // more than the fixed read-ahead kept: a low file of a quarter of the bit rate starts after
    // a quarter of the bytes.
    const double duration = lesson.lengthSec > 0 ? lesson.lengthSec : durationSec.load();
    if (duration <= 0 || mediaSize <= 0)
        return kReadAhead;
    const qint64 bytes = qint64(double(mediaSize) / duration * kAheadSec);
    return std::clamp<qint64>(bytes, kLeastAhead, kReadAhead);
}

qint64 Decoder::ReadAheadBound(qint64 pos, qint64 a0) const
{
    return std::min<qint64>(mediaSize.load(),
                            a0 + std::max<qint64>(0, pos - a0) + qint64(CONFS->pcache) * 1048576);
}

Decoder::LinkNow Decoder::LinkState(int position)
{
    LinkNow n;
    const Downloader& dl = *downloader_;
    const LinkRate& link = LinkRate::For(dl.contentPath);
    const qint64 now = LinkRate::Now();
    n.state.held = dl.bytesHeld;
    n.state.total = mediaSize;
    n.state.position = position;
    n.state.available = PresentSeconds(n.state.held);
    n.state.duration = durationSec;
    n.state.speed = rate;
    n.state.bytesPerSec = link.BytesPerSec(now);
    n.settled = link.Settled(now);
    // Before the start the running fetch's own probe is the better figure: the window's
    // first second still counts the wait for the server's answer as a slow link.
    if (!gatePassed) {
        const double probe = link.Probe(now);
        if (probe >= 0)
            n.state.bytesPerSec = probe;
    }
    return n;
}

void Decoder::WaitToStart(int position)
{
    Downloader& dl = *downloader_;
    // The read position after opening: the next read continues there, so the rule's part
    // must reach the byte source's read-ahead beyond it, or the first read would wait at once.
    const qint64 a0 = heldAtOpen;
    const qint64 from = PositionBytes(position);
    // The fixed read-ahead waited only when less than its 128 KiB lay ahead of where reading
    // began; with more present it started at once, and so does this.
    const qint64 bound = a0 - from > kReadAhead ? a0 : ReadAheadBound(std::max<qint64>(readPos, from), a0);
    const qint64 g0 = dl.bytesHeld;
    bool waited = false;
    for (int tick = 0;; tick++) {
        if (Stopping())
            throw EX(0);
        if (const int kind = dl.error) {
            QMutexLocker lock(&dl.fileLock);
            throw EX(kind, file.error());
        }
        LinkNow now = LinkState(position);
        const qint64 held = now.state.held;
        if (held >= mediaSize)
            break;
        now.state.bound = bound;
        const LinkPlan::Wait plan = LinkPlan::PlanWait(now.state);
        // A playing read waits only at the fetch's edge, so the start needs no more ahead of
        // the read position than the rule's two seconds of media.
        if (plan.go && (held >= bound || held > readPos))
            break;
        EX change;
        if (!plan.go && SwitchDue(position, plan.seconds, change))
            throw change;
        const double got = double(held - g0);
        const double fraction = plan.seconds >= 0 && now.state.bytesPerSec > 0
                                    ? got / std::max(1.0, got + plan.seconds * now.state.bytesPerSec)
                                    : got / double(std::max<qint64>(1, bound - g0));
        emit Loading(std::clamp(fraction, 0.0, 0.99), dl.StatusText(), playback);
        if (tick % kWaitReportEvery == 0)
            emit Waiting(plan.seconds, now.state.bytesPerSec, false, playback);
        waited = true;
        QThread::msleep(kPollMs);
    }
    if (waited)
        emit Loading(1.0, QString(), playback);
}

void Decoder::Open(WMedia* item, const LessonMedia& media, int s0, bool switching)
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
    gatePassed = false;
    startSecond = s0;
    QElapsedTimer opening;
    opening.start();
    // Playing from the start: a pause the user makes while the lesson loads then holds when
    // presentation begins. A change of file goes on as the playback was.
    player_->playing = !(switching && keepPaused);
    if (!switching)
        emit Playing(-1, false, id);

    // 2-3. The variant's file, created when missing.
    const int variant = variantNow;
    {
        QMutexLocker lock(&statsLock);
        stats.variant = variant;
        if (switching)
            stats.switchedAt = s0;
    }
    const QString name = LessonFileName(media.id, variant == 1);
    Downloader& dl = *downloader_;
    {
        QMutexLocker lock(&dl.fileLock);
        file.setFileName(QDir(playDir).filePath(name));
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            throw EX(11, file.error());
    }

    // 4. Reset the fetch.
    dl.error = 0;
    dl.attempt = 0;
    dl.stopRequested = false;
    dl.SetStatusText(QString());
    dl.bytesHeld = file.size();
    heldAtOpen = dl.bytesHeld;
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
        serverCount = dl.servers.size();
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

    // Where playback begins: where the lesson was left when that part is here and enough
    // remains; a change of file goes on at its position. Then the start rule holds the start
    // until enough has arrived at the link's speed.
    int start;
    {
        QMutexLocker lock(&dlLock);
        start = switching ? std::clamp(s0, 0, std::max(0, durationSec - 1))
                          : ResumeSecond(ScanSeconds(downloader_->bytesHeld), durationSec, s0);
    }
    WaitToStart(start);
    gatePassed = true;
    {
        QMutexLocker lock(&statsLock);
        if (switching && afterPicture) {
            stats.stalls++;
            stats.stallMs += opening.elapsed();
        } else {
            stats.startWaitMs += opening.elapsed();
        }
    }

    // 9. Started goes out under the lock that DlTimeEmit reports under, and before `opened`
    // lets it report, so no Downloading of this playback comes before it: Started clears the
    // time line's fetched part.
    {
        QMutexLocker lock(&dlLock);
        emit Started(item, videoCodec ? videoCodec->width : 0, videoCodec ? videoCodec->height : 0, id);
        opened = true;
    }

    // 10. Resume where the lesson was left (decided above).
    DlTimeEmit();
    seekTarget = start;
    // The other file after a change goes on from the key frame at or before the position, so
    // nothing between is skipped.
    if (switching)
        seekMode = AVSEEK_FLAG_BACKWARD;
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
    LinkRate::For(dl.contentPath).End(LinkRate::Now());
    NoteDecodeSpeed();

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
    // Wait only while bytes are still missing, and only when nothing at all lies ahead of the
    // read: a read takes what is present. While the container opens, the header, the index
    // and the first packets are all it needs, and the start rule holds the start afterwards
    // (WaitToStart); while playing, the part already decoded plays on as long as the fetch
    // keeps ahead of the reads, however little ahead. A wait, once begun, lasts until the
    // start rule lets playback go on with AheadFloor ahead of the read.
    // Bytes kept from an earlier fetch are read only once this fetch has answered: the
    // server may reject them (a 500 empties the file), and within the fixed read-ahead's
    // 128 KiB of them the container opened only after the answer before, too.
    const qint64 floor = gatePassed ? AheadFloor() : 0;
    const auto mustWait = [&] {
        const qint64 held = dl.bytesHeld;
        if (held >= mediaSize)
            return false;
        return held <= pos || (!gatePassed && heldAtOpen > 0 && held == heldAtOpen && held - pos <= kReadAhead);
    };
    if (mustWait()) {
        const qint64 a0 = dl.bytesHeld;
        const qint64 bound = ReadAheadBound(pos, a0);
        const qint64 need = gatePassed ? bound - a0 : std::max<qint64>(0, pos - a0) + 1;
        // Right after a seek the playback is at the seek's target, not where decoding was.
        const int position = seekPending.load(std::memory_order_acquire) || jumped ? seekTarget.load()
                                                                                  : std::max(lastSecond, 0);
        if (gatePassed) {
            // Playback caught up with the fetch: when the link cannot carry the normal file,
            // go on in the low-complexity one before the picture stops.
            LinkNow now = LinkState(position);
            now.state.bound = bound;
            const LinkPlan::Wait plan = LinkPlan::PlanWait(now.state);
            EX change;
            if (!plan.go && SwitchDue(position, plan.seconds, change))
                return Fail(change);
        }
        // Let presentation use up what is decoded before the loading state shows; bytes that
        // come meanwhile end the wait before it began.
        while (player_->Queued() > 0 && player_->running && mustWait())
            QThread::msleep(kDrainPollMs);
        if (Stopping())
            return Fail(EX(0));
        if (!mustWait())
            return ReadPresent(buf, size);
        // A wait after the first picture that no seek caused is a stall.
        const bool stall = gatePassed && !jumped && lastSecond >= 0;
        QElapsedTimer waited;
        waited.start();
        for (int tick = 0;
             !seekPending.load(std::memory_order_acquire) && (gatePassed ? dl.bytesHeld - a0 < need : mustWait());
             tick++) {
            if (const int kind = dl.error) {
                QMutexLocker lock(&dl.fileLock);
                return Fail(EX(kind, file.error()));
            }
            double fraction = std::max(0.0, double(dl.bytesHeld - a0) / double(std::max<qint64>(need, 1)));
            if (!gatePassed) {
                // The start is still to come: the wait until the lesson can play, judged by its
                // length as the course gives it, and never beyond the fixed read-ahead.
                const double bps = LinkRate::For(dl.contentPath).BytesPerSec(LinkRate::Now());
                const qint64 held = dl.bytesHeld;
                double secs = -1;
                if (bps > 0) {
                    const double through =
                        LinkPlan::PlayThroughWait(held, mediaSize, startSecond, lesson.lengthSec, rate, bps);
                    const double bounded = double(ReadAheadBound(0, heldAtOpen) - held) / bps;
                    secs = std::max(double(a0 + need - held) / bps, through < 0 ? bounded : std::min(through, bounded));
                }
                // A link that cannot carry the normal file changes to the low one already while
                // the normal one opens, rather than after; so does a low file the servers lack.
                EX change;
                if (SwitchDue(OpeningSecond(), secs, change))
                    return Fail(change);
                if (tick % kWaitReportEvery == 0)
                    emit Waiting(secs, bps, false, playback);
            } else {
                LinkNow now = LinkState(position);
                now.state.bound = bound;
                const LinkPlan::Wait plan = LinkPlan::PlanWait(now.state);
                if (plan.go && now.state.held - pos > floor)
                    break;
                EX change;
                if (!plan.go && SwitchDue(position, plan.seconds, change)) {
                    // The stall goes on in the other file's opening, which counts it.
                    if (stall) {
                        QMutexLocker lock(&statsLock);
                        stats.stallMs += waited.elapsed();
                    }
                    return Fail(change);
                }
                const double got = double(now.state.held - a0);
                if (plan.seconds >= 0 && now.state.bytesPerSec > 0)
                    fraction = got / std::max(1.0, got + plan.seconds * now.state.bytesPerSec);
                if (tick % kWaitReportEvery == 0)
                    emit Waiting(plan.seconds, now.state.bytesPerSec, stall, playback);
            }
            emit Loading(std::clamp(fraction, 0.0, 0.99), dl.StatusText(), playback);
            QThread::msleep(kPollMs);
            if (Stopping())
                return Fail(EX(0));
        }
        if (stall) {
            QMutexLocker lock(&statsLock);
            stats.stalls++;
            stats.stallMs += waited.elapsed();
        }
        emit Loading(1.0, QString(), playback);
        if (seekPending.load(std::memory_order_acquire))
            return AVERROR(EAGAIN);   // the loop carries out the seek instead
    }
    return ReadPresent(buf, size);
}

int Decoder::ReadPresent(uint8_t* buf, int size)
{
    Downloader& dl = *downloader_;
    const qint64 pos = readPos;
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

int Decoder::PresentSeconds(qint64 held)
{
    QMutexLocker lock(&dlLock);
    return ScanSeconds(held);
}

qint64 Decoder::PositionBytes(int second) const
{
    if (!audioStream || second <= 0)
        return 0;
    const int64_t ts = int64_t(second) * audioTb.den / std::max(1, audioTb.num);
    const int i = av_index_search_timestamp(audioStream, ts, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* e = i >= 0 ? avformat_index_get_entry(audioStream, i) : nullptr;
    return e ? e->pos : 0;
}

int Decoder::ScanSeconds(qint64 held)
{
    int t;
    if (durationSec < 0) {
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
    return t;
}

int Decoder::DlTimeEmit()
{
    QMutexLocker lock(&dlLock);
    const int t = opened ? ScanSeconds(downloader_->bytesHeld) : -1;
    if (t > availableSec) {
        availableSec = t;
        emit Downloading(t, playback);
    }
    return availableSec;
}
