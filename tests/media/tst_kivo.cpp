// Unit tests of the .kivo reader over small hand-built files read
// through a custom AVIOContext over memory. Payloads are "P<order number>" and are not
// decodable; they identify each delivered packet.
#include "media/Kivo.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}
#include <QtTest>
#include <cstring>
#include <memory>

namespace {

void put(QByteArray& b, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; i--)
        b.append(char((v >> (8 * i)) & 0xFF));
}

int sizeWidth(int lead)
{
    const int hi = lead >> 4;
    return hi >= 1 && hi <= 3 ? hi : 4;
}

// Writes header + index + packets exactly as the container layout describes.
struct KivoBuilder {
    struct E {
        int lead;
        quint8 flags;
        QByteArray payload;
        qint64 size;  // index size; -1: 1 + payload size
    };
    quint8 version = 3, hasVideo = 0;
    quint32 duration = 10;
    qint64 na = -1, nv = -1;  // announced counts; -1: counted from the entries
    quint16 afmt = AV_SAMPLE_FMT_FLTP, channels = 2, rate = 44100;
    QByteArray aextra = QByteArray::fromHex("1210");
    qint64 aextraSize = -1;  // announced extradata size; -1: the real one
    quint16 pixfmt = AV_PIX_FMT_YUV420P, width = 320, height = 240;
    QByteArray vextra = QByteArray::fromHex("01640028ffe1");
    qint64 vextraSize = -1;
    QVector<E> entries;

    KivoBuilder& add(int lead, quint8 flags, int hi, QByteArray payload, qint64 size)
    {
        if (payload.isNull())
            payload = "P" + QByteArray::number(entries.size());
        entries.append(E{(hi << 4) | lead, flags, payload, size});
        return *this;
    }
    KivoBuilder& a(quint8 flags = 0, int hi = 0, QByteArray payload = {}, qint64 size = -1)
    {
        return add(0, flags, hi, payload, size);
    }
    KivoBuilder& v(bool key, quint8 flags = 0, int hi = 0, QByteArray payload = {}, qint64 size = -1)
    {
        return add(key ? 2 : 1, flags, hi, payload, size);
    }
    KivoBuilder& withVideo()
    {
        hasVideo = 1;
        return *this;
    }
    int count(bool video) const
    {
        int n = 0;
        for (const E& e : entries)
            n += ((e.lead & 0x0F) != 0) == video;
        return n;
    }
    int headerSize() const
    {
        return 22 + aextra.size() + (hasVideo ? 12 + vextra.size() : 0);
    }
    int indexSize() const
    {
        int n = 0;
        for (const E& e : entries)
            n += 1 + sizeWidth(e.lead);
        return n;
    }
    QByteArray build() const
    {
        QByteArray b("mp4s");
        put(b, version, 1);
        put(b, hasVideo, 1);
        put(b, duration, 4);
        put(b, quint64(na < 0 ? count(false) : na), 4);
        put(b, afmt, 2);
        put(b, quint64(aextraSize < 0 ? aextra.size() : aextraSize), 2);
        b += aextra;
        put(b, channels, 2);
        put(b, rate, 2);
        if (hasVideo) {
            put(b, quint64(nv < 0 ? count(true) : nv), 4);
            put(b, pixfmt, 2);
            put(b, quint64(vextraSize < 0 ? vextra.size() : vextraSize), 2);
            b += vextra;
            put(b, width, 2);
            put(b, height, 2);
        }
        for (const E& e : entries) {
            put(b, quint64(e.lead), 1);
            put(b, quint64(e.size < 0 ? e.payload.size() + 1 : e.size), sizeWidth(e.lead));
        }
        for (const E& e : entries)
            b += char(e.flags) + e.payload;
        return b;
    }
};

// Memory byte source whose available length can grow.
struct Mem {
    QByteArray data;
    qint64 pos = 0;
    qint64 avail = -1;             // bytes readable so far; -1: all
    bool sized = true;             // answers AVSEEK_SIZE
    int shortResult = AVERROR_EOF; // result of a read with nothing available

    static int read(void* o, uint8_t* buf, int n)
    {
        Mem* m = static_cast<Mem*>(o);
        const qint64 lim = m->avail < 0 ? m->data.size() : qMin<qint64>(m->avail, m->data.size());
        const qint64 k = qMin<qint64>(n, lim - m->pos);
        if (k <= 0)
            return m->shortResult;
        memcpy(buf, m->data.constData() + m->pos, size_t(k));
        m->pos += k;
        return int(k);
    }
    static int64_t seek(void* o, int64_t off, int whence)
    {
        Mem* m = static_cast<Mem*>(o);
        if (whence & AVSEEK_SIZE)
            return m->sized ? m->data.size() : AVERROR(ENOSYS);
        whence &= ~AVSEEK_FORCE;
        if (whence == SEEK_END && !m->sized)  // avio_size() falls back to SEEK_END
            return AVERROR(ENOSYS);
        const int64_t p = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off
                                                                         : m->data.size() + off;
        if (p < 0)
            return AVERROR(EINVAL);
        return m->pos = p;
    }
};

struct Pk {
    int ret = 0, stream = -1, flags = 0, order = -1;
    qint64 pts = AV_NOPTS_VALUE, dts = AV_NOPTS_VALUE, pos = -1;
    QByteArray data;
};

struct Reader {
    Mem mem;
    AVIOContext* pb = nullptr;
    AVFormatContext* ctx = nullptr;
    int openResult = 0;

    explicit Reader(const QByteArray& d, qint64 avail = -1, bool sized = true, int ioBuf = 4096)
    {
        mem.data = d;
        mem.avail = avail;
        mem.sized = sized;
        uint8_t* b = static_cast<uint8_t*>(av_malloc(size_t(ioBuf)));
        pb = avio_alloc_context(b, ioBuf, 0, &mem, Mem::read, nullptr, Mem::seek);
        openResult = kivo_open_input(&ctx, pb);
    }
    ~Reader()
    {
        avformat_close_input(&ctx);
        if (pb)
            av_freep(&pb->buffer);
        avio_context_free(&pb);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    Pk next()
    {
        Pk r;
        AVPacket* p = av_packet_alloc();
        r.ret = av_read_frame(ctx, p);
        if (r.ret >= 0) {
            r.stream = p->stream_index;
            r.flags = p->flags;
            r.pts = p->pts;
            r.dts = p->dts;
            r.pos = p->pos;
            r.data = QByteArray(reinterpret_cast<const char*>(p->data), p->size);
            if (r.data.startsWith('P')) {  // "P<order>", possibly followed by padding
                r.order = 0;
                for (int i = 1; i < r.data.size() && r.data[i] >= '0' && r.data[i] <= '9'; i++)
                    r.order = r.order * 10 + (r.data[i] - '0');
            }
        }
        av_packet_free(&p);
        return r;
    }
    int seek(int64_t ts, int flags, int stream = 0) { return av_seek_frame(ctx, stream, ts, flags); }
    int orderAfterSeek(int64_t ts, int flags, int stream = 0)
    {
        if (seek(ts, flags, stream) < 0)
            return -100;
        const Pk p = next();
        return p.ret == AVERROR_EOF ? -1 : p.ret < 0 ? -200 : p.order;
    }
    void skip(int n)
    {
        for (int i = 0; i < n; i++)
            QCOMPARE(next().ret, 0);
    }
};

// Video file F: 6 groups of [key frame, 7 audio packets]; duration 21 s, na = 42,
// D = 500000, seek window 5 x 2 = 10, 48 packets (fewer than 100: no last-100 rule).
// Key frames at order numbers 0, 8, ..., 40; audio packet m at 8 (m / 7) + 1 + m % 7.
KivoBuilder fileF()
{
    KivoBuilder b;
    b.withVideo().duration = 21;
    for (int g = 0; g < 6; g++) {
        b.v(true);
        for (int m = 0; m < 7; m++)
            b.a();
    }
    return b;
}

}  // namespace

class TstKivo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { av_log_set_level(AV_LOG_QUIET); }

    void probe()
    {
        uint8_t buf[8 + AVPROBE_PADDING_SIZE] = {'m', 'p', '4', 's', 1, 0};
        AVProbeData pd = {nullptr, buf, 8, nullptr};
        QCOMPARE(kivo_probe(&pd), AVPROBE_SCORE_MAX);
        buf[3] = 'x';
        QCOMPARE(kivo_probe(&pd), 0);
        buf[3] = 's';
        pd.buf_size = 3;
        QCOMPARE(kivo_probe(&pd), 0);

        QByteArray f = KivoBuilder().a().build();
        f[0] = 'M';
        Reader bad(f);
        QCOMPARE(bad.openResult, AVERROR_INVALIDDATA);
        QVERIFY(!bad.ctx);
        Reader empty{QByteArray()};
        QCOMPARE(empty.openResult, AVERROR_INVALIDDATA);
        QVERIFY(!empty.ctx);
    }

    void demuxerRecord()
    {
        QCOMPARE(ff_kivo_demuxer.name, "kivo");
        QCOMPARE(ff_kivo_demuxer.long_name, "KivoPlayer");
        QCOMPARE(ff_kivo_demuxer.extensions, "kivo");
        QCOMPARE(ff_kivo_demuxer.flags, AVFMT_NO_BYTE_SEEK | AVFMT_SEEK_TO_PTS);
        QVERIFY(ff_kivo_demuxer.priv_class);
        QCOMPARE(ff_kivo_demuxer.priv_class->class_name, "kivo");
        QVERIFY(!ff_kivo_demuxer.priv_class->option || !ff_kivo_demuxer.priv_class->option[0].name);
        QVERIFY(ff_kivo_demuxer.read_probe && ff_kivo_demuxer.read_header && ff_kivo_demuxer.read_packet
                && ff_kivo_demuxer.read_close && ff_kivo_demuxer.read_seek);
        QVERIFY(!ff_kivo_demuxer.read_timestamp && !ff_kivo_demuxer.read_seek2
                && !ff_kivo_demuxer.read_play && !ff_kivo_demuxer.read_pause);
    }

    // duration 10, na 431: D = 23201, streams and format context as in the table.
    void audioOnlyStreamsAndTiming()
    {
        KivoBuilder b;
        b.channels = 1;
        b.rate = 22050;
        for (int k = 0; k < 431; k++)
            b.a();
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        QCOMPARE(int(r.ctx->nb_streams), 1);
        QCOMPARE(r.ctx->start_time, 0);
        QCOMPARE(r.ctx->duration, 10000000);
        const AVStream* st = r.ctx->streams[0];
        QCOMPARE(st->index, 0);
        QCOMPARE(st->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
        QCOMPARE(st->codecpar->codec_id, AV_CODEC_ID_AAC);
        QCOMPARE(st->codecpar->codec_tag, MKTAG('m', 'p', '4', 'a'));
        QCOMPARE(st->codecpar->format, int(AV_SAMPLE_FMT_FLTP));
        QCOMPARE(st->codecpar->ch_layout.nb_channels, 1);
        QCOMPARE(st->codecpar->sample_rate, 22050);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(st->codecpar->extradata), st->codecpar->extradata_size),
                 b.aextra);
        QCOMPARE(st->time_base.num, 1);
        QCOMPARE(st->time_base.den, 1000000);
        QCOMPARE(st->start_time, 0);
        QCOMPARE(st->duration, 10000000);
        QCOMPARE(st->avg_frame_rate.num, 431);
        QCOMPARE(st->avg_frame_rate.den, 10);
        QCOMPARE(st->r_frame_rate.num, 431);
        QCOMPARE(st->r_frame_rate.den, 10);
        for (int k = 0; k < 431; k++) {
            const Pk p = r.next();
            QCOMPARE(p.ret, 0);
            QCOMPARE(p.stream, 0);
            QCOMPARE(p.order, k);
            QCOMPARE(p.pts, qint64(k) * 23201);
            QCOMPARE(p.dts, p.pts);
            QCOMPARE(p.pos, qint64(k));  // audio: order number
            QVERIFY(p.flags & AV_PKT_FLAG_KEY);
        }
        QCOMPARE(r.next().ret, AVERROR_EOF);
        QCOMPARE(r.next().ret, AVERROR_EOF);
    }

    void videoStreams()
    {
        KivoBuilder b = fileF();
        b.width = 640;
        b.height = 360;
        b.pixfmt = AV_PIX_FMT_NV12;
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        QCOMPARE(int(r.ctx->nb_streams), 2);
        const AVStream* st = r.ctx->streams[1];
        QCOMPARE(st->index, 1);
        QCOMPARE(st->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
        QCOMPARE(st->codecpar->codec_id, AV_CODEC_ID_H264);
        QCOMPARE(st->codecpar->codec_tag, MKTAG('a', 'v', 'c', '1'));
        QCOMPARE(st->codecpar->format, int(AV_PIX_FMT_NV12));
        QCOMPARE(st->codecpar->width, 640);
        QCOMPARE(st->codecpar->height, 360);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(st->codecpar->extradata), st->codecpar->extradata_size),
                 b.vextra);
        QCOMPARE(st->time_base.den, 1000000);
        QCOMPARE(st->duration, 21000000);
        QCOMPARE(st->avg_frame_rate.num, 6);
        QCOMPARE(st->avg_frame_rate.den, 21);
        QCOMPARE(r.ctx->duration, 21000000);
        QCOMPARE(r.ctx->streams[0]->avg_frame_rate.num, 42);
    }

    // High nibble 1 size 200 -> 2 index bytes; 0 size 70000 -> 5; 3 size 70000 -> 4;
    // 2 size 300 -> 3; 4 size 5 -> 5.
    void sizeWidths()
    {
        KivoBuilder b;
        b.a(0, 1, QByteArray(199, 'a'));
        b.a(0, 0, QByteArray(69999, 'b'));
        b.a(0, 3, QByteArray(69999, 'c'));
        b.a(0, 2, QByteArray(299, 'd'));
        b.a(0, 4, QByteArray(4, 'e'));
        QCOMPARE(b.indexSize(), 2 + 5 + 4 + 3 + 5);
        const QByteArray f = b.build();
        Reader r(f);
        QCOMPARE(r.openResult, 0);
        const int data0 = 22 + 2 + 19;  // header with 2 bytes of extradata, 19 index bytes
        QCOMPARE(f.size(), data0 + 200 + 70000 + 70000 + 300 + 5);
        AVStream* st = r.ctx->streams[0];
        QCOMPARE(avformat_index_get_entries_count(st), 5);
        const int sizes[] = {200, 70000, 70000, 300, 5};
        qint64 pos = data0;
        for (int k = 0; k < 5; k++) {
            const AVIndexEntry* e = avformat_index_get_entry(st, k);
            QVERIFY(e);
            QCOMPARE(e->pos, pos);
            QCOMPARE(int(e->size), sizes[k]);
            pos += sizes[k];
        }
        for (int k = 0; k < 5; k++) {
            const Pk p = r.next();
            QCOMPARE(p.ret, 0);
            QCOMPARE(p.data, b.entries[k].payload);  // flags byte dropped, size - 1
            QCOMPARE(p.data.size(), sizes[k] - 1);
        }
        QCOMPARE(r.next().ret, AVERROR_EOF);
    }

    // The audio stream's FFmpeg index holds na entries (pos, timestamp, size, order number);
    // the video stream's FFmpeg index is left empty (see Kivo.cpp).
    void audioIndexEntries()
    {
        KivoBuilder b = fileF();
        const QByteArray f = b.build();
        Reader r(f);
        QCOMPARE(r.openResult, 0);
        AVStream* st = r.ctx->streams[0];
        QCOMPARE(avformat_index_get_entries_count(st), 42);
        QCOMPARE(avformat_index_get_entries_count(r.ctx->streams[1]), 0);
        qint64 pos = b.headerSize() + b.indexSize();
        int k = 0;
        for (int j = 0; j < b.entries.size(); j++) {
            const int size = b.entries[j].payload.size() + 1;
            if (b.entries[j].lead == 0) {
                const AVIndexEntry* e = avformat_index_get_entry(st, k);
                QVERIFY(e);
                QCOMPARE(e->pos, pos);
                QCOMPARE(e->timestamp, qint64(k) * 500000);
                QCOMPARE(int(e->size), size);
                QCOMPARE(e->min_distance, j);
                QCOMPARE(int(e->flags), 0);
                k++;
            }
            pos += size;
        }
        QCOMPARE(pos, qint64(f.size()));
        QVERIFY(!avformat_index_get_entry(st, 42));
        const AVIndexEntry* e = avformat_index_get_entry_from_timestamp(
            st, 1250000, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);  // flags 0 are not key frames
        QVERIFY(e);
        QCOMPARE(e->timestamp, 1000000);
    }

    // Video packets before the first audio packet have time 0; a video packet has the time
    // of the audio packets before it; min_distance of video = entries to the next key.
    void videoTimingAndDistance()
    {
        KivoBuilder b;
        b.withVideo().duration = 4;  // na 4 -> D = 1000000
        b.v(true).v(false).a().v(false).a().a().v(true).a().v(false).v(false);
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        const qint64 D = 1000000;
        const qint64 wantPts[] = {0, 0, 0, D, D, 2 * D, 3 * D, 3 * D, 4 * D, 4 * D};
        const int wantStream[] = {1, 1, 0, 1, 0, 0, 1, 0, 1, 1};
        const qint64 wantPos[] = {2, 1, 2, 0, 4, 5, 2, 7, 1, 0};  // video: distance; audio: order
        for (int j = 0; j < 10; j++) {
            const Pk p = r.next();
            QCOMPARE(p.ret, 0);
            QCOMPARE(p.order, j);
            QCOMPARE(p.stream, wantStream[j]);
            QCOMPARE(p.pts, wantPts[j]);
            QCOMPARE(p.dts, wantPts[j]);
            QCOMPARE(p.pos, wantPos[j]);
        }
        QCOMPARE(r.next().ret, AVERROR_EOF);
    }

    // Audio packets and video key frames carry the key flag; a delta frame only when its
    // stored flags byte has bit 0. The flags byte is OR-ed in and removed from the payload.
    void keyFlagsAndPayload()
    {
        KivoBuilder b;
        b.withVideo();
        b.a(0).a(0x10).v(true, 0).v(false, 0).v(false, 1).v(false, 0x10).v(true, 0x10);
        const int want[] = {AV_PKT_FLAG_KEY,
                            AV_PKT_FLAG_KEY | 0x10,
                            AV_PKT_FLAG_KEY,
                            0,
                            AV_PKT_FLAG_KEY,
                            0x10,
                            AV_PKT_FLAG_KEY | 0x10};
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        for (int j = 0; j < 7; j++) {
            const Pk p = r.next();
            QCOMPARE(p.ret, 0);
            QCOMPARE(p.flags, want[j]);
            QCOMPARE(p.data, b.entries[j].payload);
            QCOMPARE(p.data.size(), int(b.entries[j].payload.size()));
        }
    }

    // Flags 0: the nearer key frame, a tie going to the later one.
    void seekNearest()
    {
        Reader r(fileF().build());
        QCOMPARE(r.openResult, 0);
        const qint64 D = 500000;
        QCOMPARE(r.orderAfterSeek(2 * D, 0, 1), 0);      // m 2, order 3: 0 is nearer than 8
        QCOMPARE(r.orderAfterSeek(3 * D, 0, 1), 8);      // m 3, order 4: midway, later wins
        QCOMPARE(r.orderAfterSeek(3 * D + D - 1, 0, 1), 8);  // still m 3
        QCOMPARE(r.orderAfterSeek(4 * D, 0, 1), 8);      // m 4, order 5
        QCOMPARE(r.orderAfterSeek(7 * D, 0, 1), 8);      // m 7, order 9: key just before
        QCOMPARE(r.orderAfterSeek(0, 0, 1), 0);
        // The delivered key frame carries its grid time; audio after it follows.
        QVERIFY(r.seek(3 * D, 0, 1) >= 0);
        Pk p = r.next();
        QCOMPARE(p.stream, 1);
        QCOMPARE(p.pts, 7 * D);
        QVERIFY(p.flags & AV_PKT_FLAG_KEY);
        p = r.next();
        QCOMPARE(p.order, 9);
        QCOMPARE(p.pts, 7 * D);
    }

    // Flags 16: the key frame at or before the target only when it lies more than W
    // packets ahead of the current position; else the one after. W = 10 here.
    void seekForward()
    {
        const qint64 D = 500000;
        {
            Reader r(fileF().build());
            QCOMPARE(r.openResult, 0);
            QCOMPARE(r.orderAfterSeek(10 * D, 16, 1), 16);  // order 12: c 8, 0 + 10 < 8 false
        }
        {
            Reader r(fileF().build());
            r.skip(5);  // n = 5: 5 + 10 < 16 true
            QCOMPARE(r.orderAfterSeek(17 * D, 16, 1), 16);
        }
        {
            Reader r(fileF().build());
            r.skip(6);  // n = 6: 6 + 10 < 16 false -> i = 24
            QCOMPARE(r.orderAfterSeek(17 * D, 16, 1), 24);
        }
    }

    // Flags 1: the key frame after the target only when it lies more than W packets behind
    // the current position; else the one at or before it.
    void seekBackward()
    {
        const qint64 D = 500000;
        {
            Reader r(fileF().build());
            r.skip(35);  // n = 35: 35 - 10 > 24 true
            QCOMPARE(r.orderAfterSeek(17 * D, AVSEEK_FLAG_BACKWARD, 1), 24);
        }
        {
            Reader r(fileF().build());
            r.skip(34);  // n = 34: 34 - 10 > 24 false -> c = 16
            QCOMPARE(r.orderAfterSeek(17 * D, AVSEEK_FLAG_BACKWARD, 1), 16);
        }
        {
            Reader r(fileF().build());
            r.skip(40);  // target order 31 (m 27): i 32, 30 > 32 false -> c 24
            QCOMPARE(r.orderAfterSeek(27 * D, AVSEEK_FLAG_BACKWARD, 1), 24);
        }
    }

    // With duration 10 and na 431: D = 23201 and the seek window is 5 x 43 = 215.
    void seekWindow431()
    {
        KivoBuilder b;
        b.withVideo();
        b.v(true);
        for (int m = 0; m < 431; m++) {
            if (m == 300 || m == 310)
                b.v(true);
            b.a();
        }
        // orders: key 0, audio 0..299 at 1..300, key 301, audio 300..309 at 302..311,
        // key 312, audio 310..430 at 313..433; count 434.
        const QByteArray f = b.build();
        const qint64 D = 23201, ts = 305 * D;  // audio 305 at order 307: c 301, i 312
        {
            Reader r(f);
            QCOMPARE(r.openResult, 0);
            r.skip(85);  // 85 + 215 < 301
            QVERIFY(r.seek(ts, 16, 1) >= 0);
            const Pk p = r.next();
            QCOMPARE(p.order, 301);
            QCOMPARE(p.pts, 300 * D);
        }
        {
            Reader r(f);
            r.skip(86);  // 86 + 215 = 301: not less -> i
            QVERIFY(r.seek(ts, 16, 1) >= 0);
            const Pk p = r.next();
            QCOMPARE(p.order, 312);
            QCOMPARE(p.pts, 310 * D);
        }
    }

    // In a file of 100 or more packets a candidate within the last 100 is replaced by the
    // key frame at or before the target, or end of stream when there is none.
    void seekLast100()
    {
        KivoBuilder b;  // 15 x [key, 9 audio]: count 150, keys 0, 10, ..., 140
        b.withVideo().duration = 135;  // na 135: D = 1000000, W = 5
        for (int g = 0; g < 15; g++) {
            b.v(true);
            for (int m = 0; m < 9; m++)
                b.a();
        }
        const qint64 D = 1000000;
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        QCOMPARE(r.orderAfterSeek(42 * D, 0, 1), 50);   // order 47 -> i 50, not > 150 - 100
        QCOMPARE(r.orderAfterSeek(51 * D, 0, 1), 50);   // order 57 -> i 60 > 50 -> c 50
        QCOMPARE(r.orderAfterSeek(130 * D, 0, 1), 140); // order 145: i = count -> c 140
        QCOMPARE(r.orderAfterSeek(20 * D, 16, 1), 30);  // order 23, n 141: 146 < 20 false -> i

        KivoBuilder e;  // 60 audio, key, 50 audio: count 111, last-100 boundary 11
        e.withVideo().duration = 110;
        for (int m = 0; m < 60; m++)
            e.a();
        e.v(true);
        for (int m = 0; m < 50; m++)
            e.a();
        Reader q(e.build());
        QCOMPARE(q.openResult, 0);
        QCOMPARE(q.orderAfterSeek(5 * D, 0, 1), -1);   // i 60 within the last 100, no c: EOF
        QCOMPARE(q.orderAfterSeek(70 * D, 0, 1), 60);  // order 71: c 60 -> within -> c 60
    }

    // Candidate none: next = i; with no key frame after the target either, end of stream.
    void seekCandidateNone()
    {
        const qint64 D = 1000000;
        KivoBuilder b;  // A A A K A A (6 packets, no last-100 rule)
        b.withVideo().duration = 5;
        b.a().a().a().v(true).a().a();
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        QCOMPARE(r.orderAfterSeek(1 * D, AVSEEK_FLAG_BACKWARD, 1), 3);  // c none -> i 3
        QCOMPARE(r.orderAfterSeek(4 * D, AVSEEK_FLAG_BACKWARD, 1), 3);  // order 5: c 3

        KivoBuilder n;  // no key frame at all
        n.withVideo().duration = 5;
        n.a().a().a().v(false).a().a();
        Reader q(n.build());
        QCOMPARE(q.openResult, 0);
        QCOMPARE(q.orderAfterSeek(2 * D, AVSEEK_FLAG_BACKWARD, 1), -1);
        QCOMPARE(q.next().ret, AVERROR_EOF);
        QCOMPARE(q.orderAfterSeek(2 * D, 0, 1), -1);
        QCOMPARE(q.orderAfterSeek(2 * D, 16, 1), -1);
    }

    // A time at or beyond na x D in a file with video ends the stream.
    void seekPastLastAudio()
    {
        Reader r(fileF().build());
        QCOMPARE(r.openResult, 0);
        QCOMPARE(r.orderAfterSeek(42 * 500000, 0, 1), -1);
        QCOMPARE(r.orderAfterSeek(21000000, 16, 1), -1);
        // The last audio packet still has a target (order 47: c 40, i = count; n 48 - 10 > 48
        // is false, so the backward skip takes c).
        QCOMPARE(r.orderAfterSeek(41 * 500000, AVSEEK_FLAG_BACKWARD, 1), 40);
        QCOMPARE(r.orderAfterSeek(-1, 0, 1), -1);           // unsigned division: end
    }

    // Audio only: next = ts / D whatever the flags.
    void seekAudioOnly()
    {
        KivoBuilder b;
        for (int k = 0; k < 431; k++)
            b.a();
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        const qint64 D = 23201;
        for (int flags : {0, 1, 4, 16}) {
            QVERIFY(r.seek(100 * D + 5, flags) >= 0);
            const Pk p = r.next();
            QCOMPARE(p.order, 100);
            QCOMPARE(p.pts, 100 * D);
        }
        QCOMPARE(r.orderAfterSeek(430 * D, 0), 430);
        QCOMPARE(r.orderAfterSeek(431 * D, 0), -1);
        QCOMPARE(r.orderAfterSeek(INT64_MAX, 0), -1);
        QCOMPARE(r.orderAfterSeek(0, 0), 0);
        QCOMPARE(r.seek(100, AVSEEK_FLAG_BYTE), -1);  // AVFMT_NO_BYTE_SEEK
    }

    // av_seek_frame / avformat_seek_file with a stream index (and -1, AV_TIME_BASE units)
    // end in kivo_read_seek with the timestamp unchanged.
    void frameworkSeekPaths()
    {
        const qint64 D = 500000;
        Reader r(fileF().build());
        QCOMPARE(r.openResult, 0);
        QCOMPARE(r.orderAfterSeek(3 * D, 0, 0), 8);
        QCOMPARE(r.orderAfterSeek(3 * D, 0, -1), 8);
        QVERIFY(avformat_seek_file(r.ctx, 1, 3 * D, 3 * D, 3 * D, 0) >= 0);
        QCOMPARE(r.next().order, 8);
        QVERIFY(avformat_seek_file(r.ctx, 1, 10 * D, 10 * D, 10 * D, 16) >= 0);
        QCOMPARE(r.next().order, 16);  // n 9: 9 + 10 < 8 false -> i 16
        QVERIFY(avformat_seek_file(r.ctx, 0, INT64_MIN, 2 * D, INT64_MAX, 0) >= 0);
        QCOMPARE(r.next().order, 0);

        KivoBuilder b;
        for (int k = 0; k < 431; k++)
            b.a();
        Reader a(b.build());
        QVERIFY(avformat_seek_file(a.ctx, 0, INT64_MIN, 77 * 23201 + 3, INT64_MAX, 0) >= 0);
        QCOMPARE(a.next().order, 77);
        QVERIFY(av_seek_frame(a.ctx, -1, 78 * 23201, 0) >= 0);
        QCOMPARE(a.next().order, 78);
    }

    // A packet not fully available: AVERROR(EAGAIN) (or the byte source's own negative
    // result when nothing came) without advancing, then the same packet once it is there.
    void shortReadRetries()
    {
        KivoBuilder b = fileF();
        b.entries[2].payload = QByteArray(3000, 'x');  // packet 2 larger than one I/O read
        const QByteArray f = b.build();
        const qint64 data0 = b.headerSize() + b.indexSize();
        const qint64 p2 = data0 + 3 + 3;  // "P0", "P1" stored as 3 bytes each

        for (int ioBuf : {512, 4096, 65536}) {
            Reader r(f, p2 + 1000, true, ioBuf);
            QCOMPARE(r.openResult, 0);
            QCOMPARE(r.next().order, 0);
            QCOMPARE(r.next().order, 1);
            QCOMPARE(r.next().ret, AVERROR(EAGAIN));
            QCOMPARE(r.next().ret, AVERROR(EAGAIN));
            r.mem.avail = p2 + 2999;  // one byte short
            QCOMPARE(r.next().ret, AVERROR(EAGAIN));
            r.mem.avail = -1;
            Pk p = r.next();
            QCOMPARE(p.ret, 0);
            QCOMPARE(p.data, b.entries[2].payload);
            QCOMPARE(r.next().order, 3);
        }

        // Nothing available at the packet start: the byte source's result (here EAGAIN, as
        // the media source returns when a seek is pending); the retry reads again.
        Reader r(f, p2, true, 4096);
        r.mem.shortResult = AVERROR(EAGAIN);
        QCOMPARE(r.openResult, 0);
        r.skip(2);
        QCOMPARE(r.next().ret, AVERROR(EAGAIN));
        QCOMPARE(r.next().ret, AVERROR(EAGAIN));
        r.mem.avail = -1;
        QCOMPARE(r.next().ret, 0);
        QCOMPARE(r.next().order, 3);

        // Same with an end-of-input answer.
        Reader e(f, p2, true, 4096);
        QCOMPARE(e.openResult, 0);
        e.skip(2);
        QCOMPARE(e.next().ret, AVERROR_EOF);
        e.mem.avail = -1;
        QCOMPARE(e.next().ret, 0);
        QCOMPARE(e.next().order, 3);
    }

    // The media source calls avformat_find_stream_info right after opening.
    void findStreamInfo()
    {
        KivoBuilder b = fileF();
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        QVERIFY(avformat_find_stream_info(r.ctx, nullptr) >= 0);
        QCOMPARE(int(r.ctx->nb_streams), 2);
        QCOMPARE(r.ctx->duration, 21000000);
        QCOMPARE(r.ctx->streams[0]->time_base.den, 1000000);
        QCOMPARE(r.ctx->streams[1]->codecpar->width, 320);
        QCOMPARE(r.ctx->streams[0]->codecpar->sample_rate, 44100);
        QCOMPARE(avformat_index_get_entries_count(r.ctx->streams[0]), 42);
        for (int j = 0; j < 48; j++) {
            const Pk p = r.next();
            QCOMPARE(p.ret, 0);
            QCOMPARE(p.order, j);
        }
        QCOMPARE(r.next().ret, AVERROR_EOF);
        QCOMPARE(r.orderAfterSeek(3 * 500000, 0, 1), 8);
    }

    // A packet of the largest size is accepted; its bytes are missing. With the input size
    // known the packet can never complete (end of stream); without it, EAGAIN.
    void maxPacketSize()
    {
        KivoBuilder b;
        b.a(0, 0, QByteArray("P0"), (1 << 29) - 1);
        Reader r(b.build());
        QCOMPARE(r.openResult, 0);
        QCOMPARE(r.next().ret, AVERROR_EOF);
        Reader u(b.build(), -1, false);
        QCOMPARE(u.openResult, 0);
        QCOMPARE(u.next().ret, AVERROR(EAGAIN));
    }

    // A file cut inside a packet: the packets before it, then end of stream; stream-info
    // discovery terminates (it would retry EAGAIN forever).
    void truncatedFile()
    {
        KivoBuilder b = fileF();
        b.entries[0].payload = "P0" + QByteArray(500, 'k');
        const QByteArray f = b.build();
        const int cut = b.headerSize() + b.indexSize() + 300;  // inside packet 0
        {
            Reader r(f.left(cut));
            QCOMPARE(r.openResult, 0);
            QVERIFY(avformat_find_stream_info(r.ctx, nullptr) >= 0);
            QCOMPARE(r.next().ret, AVERROR_EOF);
        }
        {
            Reader r(f.left(f.size() - 1));  // last packet one byte short
            QCOMPARE(r.openResult, 0);
            QVERIFY(avformat_find_stream_info(r.ctx, nullptr) >= 0);
            for (int j = 0; j < 47; j++)
                QCOMPARE(r.next().order, j);
            QCOMPARE(r.next().ret, AVERROR_EOF);
            QCOMPARE(r.orderAfterSeek(500000, 0, 1), 0);  // seeking still works
        }
    }

    void invalidHeaders_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("sized");
        QTest::addColumn<int>("error");
        const int inval = AVERROR_INVALIDDATA, exit = AVERROR_EXIT;
        auto audio = [](int n) {
            KivoBuilder b;
            for (int k = 0; k < n; k++)
                b.a();
            return b;
        };
        KivoBuilder b;

        b = audio(3); b.duration = 0;
        QTest::newRow("duration 0") << b.build() << true << inval;
        b = audio(0);
        QTest::newRow("na 0") << b.build() << true << inval;
        b = audio(0); b.duration = 1; b.na = 1000001;
        QTest::newRow("D 0") << b.build() << true << inval;
        b = audio(3); b.withVideo();
        QTest::newRow("video with nv 0") << b.build() << true << inval;
        b = audio(2); b.na = 1; b.withVideo().v(true);
        QTest::newRow("more audio than announced") << b.build() << true << inval;
        b = audio(1); b.withVideo().v(true).v(false); b.nv = 1; b.na = 2;
        QTest::newRow("more video than announced") << b.build() << true << inval;
        b = audio(2); b.v(true); b.na = 3;
        QTest::newRow("video entry in audio-only file") << b.build() << true << inval;
        b = audio(1); b.a(0, 0, "P1", 1 << 29);
        QTest::newRow("size 2^29") << b.build() << true << inval;
        b = audio(1); b.a(0, 4, "P1", 0xFFFFFFFF);
        QTest::newRow("size 2^32-1") << b.build() << true << inval;
        b = audio(1); b.a(0, 1, "", 0);
        QTest::newRow("size 0") << b.build() << true << inval;
        b = audio(3);
        QTest::newRow("file shorter than index") << b.build().left(b.headerSize() + 7) << true << exit;
        QTest::newRow("file shorter than index, unsized")
            << b.build().left(b.headerSize() + 7) << false << exit;
        QTest::newRow("index ends the file, size field cut") << b.build().left(b.headerSize() + 14) << false
                                                              << exit;
        b = audio(3); b.aextraSize = 5000;
        QTest::newRow("audio extradata past end") << b.build() << true << exit;
        b = fileF(); b.vextraSize = 60000;
        QTest::newRow("video extradata past end") << b.build() << true << exit;
        QTest::newRow("header cut") << QByteArray("mp4s\x01\x00\x00\x00", 8) << true << exit;
        QTest::newRow("header cut in audio description") << audio(2).build().left(19) << true << exit;
        b = audio(3); b.duration = 0xFFFFFFFF; b.na = 0x7FFFFFF0;
        QTest::newRow("huge count, sized") << b.build() << true << exit;
        QTest::newRow("huge count, unsized") << b.build().left(b.headerSize() + b.indexSize()) << false
                                             << exit;  // reads 3 entries, then end of input
        b = audio(3); b.duration = 0xFFFFFFFF; b.na = 0xFFFFFFFF; b.withVideo(); b.nv = 0xFFFFFFFF;
        QTest::newRow("counts above INT_MAX") << b.build() << false << inval;
    }

    void invalidHeaders()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, sized);
        QFETCH(int, error);
        Reader r(file, -1, sized);
        QCOMPARE(r.openResult, error);
        QVERIFY(!r.ctx);
    }
};

QTEST_APPLESS_MAIN(TstKivo)
#include "tst_kivo.moc"
