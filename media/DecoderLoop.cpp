// Decoders, filter graphs and the decode loop of a playback.
#include "media/Decoder.h"

#include "core/Configs.h"
#include "core/Globals.h"
#include "media/AudioFormat.h"
#include "media/Downloader.h"
#include "media/Player.h"

#include <QElapsedTimer>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
}

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
// Frames go to the buffer sources by reference, as the decoder produced them.
constexpr int kSourceFlags = AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT;
constexpr unsigned long kPollMs = 50;

AVFilterContext* NewFilter(AVFilterGraph* graph, const char* filter, const char* name, int allocKind)
{
    AVFilterContext* f = avfilter_graph_alloc_filter(graph, avfilter_get_by_name(filter), name);
    if (!f)
        throw EX(allocKind);
    return f;
}

void InitFilter(AVFilterContext* f, const QString& args, int kind)
{
    const QByteArray a = args.toUtf8();
    const int ret = avfilter_init_str(f, args.isNull() ? nullptr : a.constData());
    if (ret < 0)
        throw EX(kind, ret);
}

void Link(AVFilterContext* from, AVFilterContext* to, int kind)
{
    const int ret = avfilter_link(from, 0, to, 0);
    if (ret < 0)
        throw EX(kind, ret);
}

quint64 LayoutMask(const AVChannelLayout& layout)
{
    if (layout.order == AV_CHANNEL_ORDER_NATIVE)
        return layout.u.mask;
    AVChannelLayout def;
    av_channel_layout_default(&def, layout.nb_channels);
    const quint64 mask = def.order == AV_CHANNEL_ORDER_NATIVE ? def.u.mask : 0;
    av_channel_layout_uninit(&def);
    return mask;
}

double VolumeFactor(double gain)
{
    return (CONFS->aamp + 1) * gain;
}

// General form, six significant digits (as QString argument substitution writes doubles).
QString Num(double v)
{
    return QString::number(v, 'g', 6);
}
}  // namespace

QString AudioSourceArgs(int sampleRate, const QString& sampleFormat, quint64 layoutMask, int tbNum, int tbDen)
{
    return QStringLiteral("sample_rate=%1:sample_fmt=%2:channel_layout=0x%3:time_base=%4/%5")
        .arg(sampleRate)
        .arg(sampleFormat)
        .arg(layoutMask, 0, 16)
        .arg(tbNum)
        .arg(tbDen);
}

QString TempoArgs(double rate)
{
    return QStringLiteral("tempo=%1").arg(Num(rate));
}

QString VolumeArgs(double factor)
{
    return QStringLiteral("volume=%1").arg(Num(factor));
}

QString AudioFormatArgs(int sampleRate, const QString& sampleFormat, int channels)
{
    return QStringLiteral("sample_rates=%1:sample_fmts=%2:channel_layouts=%3c")
        .arg(sampleRate)
        .arg(sampleFormat)
        .arg(channels);
}

QString VideoSourceArgs(int width, int height, int pixelFormat, int sarNum, int sarDen, int tbNum, int tbDen)
{
    return QStringLiteral("width=%1:height=%2:pix_fmt=%3:sar=%4/%5:time_base=%6/%7")
        .arg(width)
        .arg(height)
        .arg(pixelFormat)
        .arg(sarNum)
        .arg(sarDen)
        .arg(tbNum)
        .arg(tbDen);
}

QString ScaleArgs(int width, int height, int vquality)
{
    const char* method = vquality == 3 ? "neighbor" : vquality == 2 ? "bilinear" : "bicubic";
    return QStringLiteral("w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(method));
}

const char* PlanarScaleFormat(int pixelFormat)
{
    switch (pixelFormat) {
    case AV_PIX_FMT_YUV420P:
        return "yuv420p";
    case AV_PIX_FMT_YUVJ420P:
        return "yuvj420p";   // keeps the full range until the conversion to RGB
    default:
        return nullptr;
    }
}

bool KeepVideoFrame(double countBefore, double rate, bool step, int queued)
{
    if (countBefore == 0 || step)
        return true;
    return !(std::fmod(countBefore + 1, rate) >= 1 || queued < 4);
}

void Decoder::PreVid(AVStream* st)
{
    videoStream = st;
    videoTb = st->time_base;
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        throw EX(610);
    videoCodec.reset(avcodec_alloc_context3(codec));
    if (!videoCodec)
        throw EX(611);
    int ret = avcodec_parameters_to_context(videoCodec.get(), st->codecpar);
    if (ret < 0)
        throw EX(612, ret);
    videoCodec->thread_count = 1;
    videoCodec->thread_type = FF_THREAD_FRAME;
    videoCodec->pkt_timebase = st->time_base;
    ret = avcodec_open2(videoCodec.get(), codec, nullptr);
    if (ret < 0)
        throw EX(613, ret);

    const bool gpu = CONFS->vgpu;
    // Size requests go to the graph built here, whatever the setting says by then: a change
    // of the renderer takes effect at the next lesson.
    graphScales = !gpu;
    videoGraph.reset(avfilter_graph_alloc());
    if (!videoGraph)
        throw EX(614);
    // One thread: decoding already keeps a core busy, and on two cores the scaler's slice
    // threads cost a third more CPU than scaling on this thread, for a picture that is ready
    // well within a frame's time either way.
    videoGraph->nb_threads = 1;

    vin = NewFilter(videoGraph.get(), "buffer", "vin", 615);
    const AVRational sar = videoCodec->sample_aspect_ratio;
    InitFilter(vin,
               VideoSourceArgs(videoCodec->width, videoCodec->height, videoCodec->pix_fmt, sar.num,
                               std::max(sar.den, 1), videoTb.num, videoTb.den),
               616);
    vout = NewFilter(videoGraph.get(), "buffersink", "vout", 623);
    InitFilter(vout, QString(), 624);
    if (gpu) {
        // The OpenGL surface converts and scales the decoder's pictures itself.
        Link(vin, vout, 631);
    } else {
        AVFilterContext* scale = NewFilter(videoGraph.get(), "scale", "vscale", 625);
        InitFilter(scale, ScaleArgs(targetWidth, targetHeight, CONFS->vquality), 626);
        AVFilterContext* format = NewFilter(videoGraph.get(), "format", "vformat", 716);
        InitFilter(format, QStringLiteral("pix_fmts=rgb32"), 627);
        const char* planar = PlanarScaleFormat(videoCodec->pix_fmt);
        if (planar) {
            // Scaling within 8-bit 4:2:0 and converting to RGB afterwards at the target size
            // costs about a fifth less than the scaler's own combined path, which runs the
            // vertical filter and the conversion in old 64-bit code.
            AVFilterContext* keep = NewFilter(videoGraph.get(), "format", "vplanar", 716);
            InitFilter(keep, QStringLiteral("pix_fmts=%1").arg(QLatin1String(planar)), 627);
            AVFilterContext* convert = NewFilter(videoGraph.get(), "scale", "vconvert", 625);
            // Evaluated per frame, so it follows the picture size when "vscale" gets a new one.
            InitFilter(convert, QStringLiteral("w=iw:h=ih:eval=frame"), 626);
            Link(vin, scale, 628);
            Link(scale, keep, 629);
            Link(keep, convert, 629);
            Link(convert, format, 629);
        } else {
            Link(vin, scale, 628);
            Link(scale, format, 629);
        }
        Link(format, vout, 630);
    }
    ret = avfilter_graph_config(videoGraph.get(), nullptr);
    if (ret < 0)
        throw EX(632, ret);
}

void Decoder::PreAud(AVStream* st)
{
    {
        QMutexLocker lock(&dlLock);
        audioStream = st;
        audioTb = st->time_base;
        audioEntries = avformat_index_get_entries_count(st);
    }
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        throw EX(640);
    audioCodec.reset(avcodec_alloc_context3(codec));
    if (!audioCodec)
        throw EX(641);
    audioCodec->thread_count = 1;
    int ret = avcodec_parameters_to_context(audioCodec.get(), st->codecpar);
    if (ret < 0)
        throw EX(642, ret);
    audioCodec->pkt_timebase = st->time_base;
    ret = avcodec_open2(audioCodec.get(), codec, nullptr);
    if (ret < 0)
        throw EX(643, ret);

    audioGraph.reset(avfilter_graph_alloc());
    if (!audioGraph)
        throw EX(644);
    audioGraph->nb_threads = 1;
    ain = NewFilter(audioGraph.get(), "abuffer", "ain", 645);
    InitFilter(ain,
               AudioSourceArgs(audioCodec->sample_rate,
                               QString::fromLatin1(av_get_sample_fmt_name(audioCodec->sample_fmt)),
                               LayoutMask(audioCodec->ch_layout), audioTb.num, audioTb.den),
               646);
    AVFilterContext* tempo = NewFilter(audioGraph.get(), "atempo", "atempo", 647);
    InitFilter(tempo, TempoArgs(rate), 648);
    AVFilterContext* volume = NewFilter(audioGraph.get(), "volume", "avolume", 649);
    InitFilter(volume, VolumeArgs(VolumeFactor(gain)), 650);

    const QAudioDeviceInfo device = ChooseAudioDevice(CONFS->adevice);
    const AudioChoice choice = ChooseAudioFormat(device.preferredFormat(), audioCodec->ch_layout.nb_channels,
                                                 CONFS->amono, CONFS->arate, CONFS->asample);

    AVFilterContext* format = NewFilter(audioGraph.get(), "aformat", "aformat", 651);
    InitFilter(format, AudioFormatArgs(choice.format.sampleRate(), choice.ffName, choice.format.channelCount()),
               652);
    aout = NewFilter(audioGraph.get(), "abuffersink", "aout", 653);
    InitFilter(aout, QString(), 654);
    Link(ain, tempo, 655);
    Link(tempo, volume, 656);
    Link(volume, format, 657);
    Link(format, aout, 658);
    ret = avfilter_graph_config(audioGraph.get(), nullptr);
    if (ret < 0)
        throw EX(659, ret);

    player_->Start(device, choice.format);
}

void Decoder::Loop()
{
    while (!Stopping()) {
        if (seekPending.load(std::memory_order_acquire))
            DoSeek();
        Requests();

        av_packet_unref(packet.get());
        const int ret = av_read_frame(fmt.get(), packet.get());
        Rethrow();
        if (ret == AVERROR(EAGAIN)) {
            // Normally a seek interrupted the wait for bytes. Without one, the whole file is
            // here and a packet runs past its end: it will never be complete, so the lesson
            // ends there instead of asking for it again and again.
            if (!seekPending.load(std::memory_order_acquire) && downloader_->bytesHeld >= mediaSize)
                EndOfLesson();
            continue;
        }
        if (ret == AVERROR_EOF) {
            EndOfLesson();
            continue;
        }
        if (ret < 0)
            throw EX(706, ret);
        if (audioStream && packet->stream_index == audioStream->index)
            AudioPacket();
        else if (videoStream && packet->stream_index == videoStream->index)
            VideoPacket();
    }
}

void Decoder::DoSeek()
{
    const int target = seekTarget;
    if (!videoStream) {
        const int64_t t = std::clamp<int64_t>(int64_t(target) * audioTb.den / audioTb.num, 0,
                                              std::max<int64_t>(audioStream->duration, 0));
        av_seek_frame(fmt.get(), audioStream->index, t, AVSEEK_FLAG_ANY);
    } else {
        const int64_t t = std::clamp<int64_t>(int64_t(target) * videoTb.den / videoTb.num, 0,
                                              std::max<int64_t>(videoStream->duration, 0));
        av_seek_frame(fmt.get(), videoStream->index, t, seekMode);
        avcodec_flush_buffers(videoCodec.get());
        // A paused Player shows the picture at the new position.
        player_->Flush();
        player_->Step();
    }
    Rethrow();
    avcodec_flush_buffers(audioCodec.get());
    avformat_flush(fmt.get());
    avio_flush(fmt->pb);
    // A wait that gave way to this seek ended in a short read, which left the I/O context
    // marked as ended; reading goes on from the new position.
    fmt->pb->eof_reached = 0;
    fmt->pb->error = 0;
    frameCount = 0;
    seekPending.store(false, std::memory_order_release);
    jumped = true;
}

void Decoder::Requests()
{
    // Each flag is taken before its values are read, so a request made meanwhile stays
    // pending for the next pass instead of being lost.
    if (videoStream && graphScales && scalePending.exchange(false, std::memory_order_acq_rel)) {
        int ret = avfilter_graph_send_command(videoGraph.get(), "vscale", "w",
                                              QByteArray::number(targetWidth.load()).constData(), nullptr, 0, 0);
        if (ret < 0)
            throw EX(702, ret);
        ret = avfilter_graph_send_command(videoGraph.get(), "vscale", "h",
                                          QByteArray::number(targetHeight.load()).constData(), nullptr, 0, 0);
        if (ret < 0)
            throw EX(703, ret);
    }
    if (tempoPending.exchange(false, std::memory_order_acq_rel)) {
        const QByteArray arg = Num(rate).toLatin1();
        const int ret = avfilter_graph_send_command(audioGraph.get(), "atempo", "tempo", arg.constData(), nullptr, 0, 0);
        if (ret < 0)
            throw EX(704, ret);
    }
    if (volumePending.exchange(false, std::memory_order_acq_rel)) {
        const QByteArray arg = Num(VolumeFactor(gain)).toLatin1();
        const int ret =
            avfilter_graph_send_command(audioGraph.get(), "avolume", "volume", arg.constData(), nullptr, 0, 0);
        if (ret < 0)
            throw EX(705, ret);
    }
}

void Decoder::AudioPacket()
{
    if (avcodec_send_packet(audioCodec.get(), packet.get()) < 0)
        return;
    if (avcodec_receive_frame(audioCodec.get(), audioFrame.get()) < 0)
        return;
    const int s = int(int64_t(audioTb.num) * packet->pts / audioTb.den);
    if (s != lastSecond) {
        lastSecond = s;
        emit Playing(s, jumped, playback);
        jumped = false;
    }
    if (av_buffersrc_add_frame_flags(ain, audioFrame.get(), kSourceFlags) < 0)
        return;
    Drain(aout, true);
}

void Decoder::VideoPacket()
{
    QElapsedTimer decoding;
    decoding.start();
    const bool sent = avcodec_send_packet(videoCodec.get(), packet.get()) >= 0;
    const bool got = sent && avcodec_receive_frame(videoCodec.get(), videoFrame.get()) >= 0;
    decodeNs += decoding.nsecsElapsed();
    if (!got)
        return;
    decodedFrames++;
    const double before = frameCount;
    frameCount = before + 1;
    // Until the Player is primed the queue is short because the playback is just starting
    // (or was flushed or paused), not because decoding falls behind: nothing is dropped then.
    const int queued = player_->primed ? player_->Queued() : Player::kQueueLimit;
    if (!KeepVideoFrame(before, rate, player_->step, queued))
        return;
    const int ret = av_buffersrc_add_frame_flags(vin, videoFrame.get(), kSourceFlags);
    if (ret < 0)
        throw EX(713, ret);
    Drain(vout, false);
}

namespace {
std::atomic<double> measuredDecodeSpeed{-1};
constexpr int kDecodeSampleFrames = 100;   // enough frames for a figure worth keeping
}  // namespace

double Decoder::DecodeSpeed()
{
    return measuredDecodeSpeed.load();
}

void Decoder::NoteDecodeSpeed()
{
    if (variantNow == 0 && videoStream && decodedFrames >= kDecodeSampleFrames && decodeNs > 0) {
        const double fps = av_q2d(videoStream->avg_frame_rate);
        if (fps > 0)
            measuredDecodeSpeed = decodedFrames / fps / (double(decodeNs) / 1e9);
    }
    decodeNs = 0;
    decodedFrames = 0;
}

void Decoder::Drain(AVFilterContext* sink, bool all)
{
    do {
        AVFrame* f = av_frame_alloc();
        if (!f)
            return;
        if (av_buffersink_get_frame(sink, f) < 0) {
            av_frame_free(&f);
            return;
        }
        player_->Push(f);
    } while (all);
}

void Decoder::EndOfLesson()
{
    while (player_->Queued() > 0 && player_->running)
        QThread::msleep(kPollMs);
    emit Playing(-2, false, playback);
    if (!Stopping() && player_->running)
        player_->Pause();
    if (seekPending.load(std::memory_order_acquire) || !opened)
        return;
    // Rewind: the next pass seeks to the start and the paused Player shows its first picture.
    seekTarget = 0;
    if (availableSec >= 0) {
        seekMode = 0;
        seekPending.store(true, std::memory_order_release);
        player_->Flush();
    }
}
