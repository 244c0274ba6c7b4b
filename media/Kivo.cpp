// Reader for the .kivo lesson container an FFmpeg 5.1 input format.
//
// Decisions on the cases the format leaves open (all fail with a negative AVERROR from
// read_header, so avformat_open_input fails cleanly and everything is freed):
// - duration 0, na 0, or D == 0 (na > duration x 1e6): AVERROR_INVALIDDATA. D == 0 would
//   give every audio packet timestamp 0 and make the seek division k = ts / D undefined.
// - has_video != 0 with nv == 0: AVERROR_INVALIDDATA (a video stream without packets makes
//   every seek end the stream and stream-info discovery read the whole file).
// - more index entries of one kind than the header announced (this includes any video
//   entry in an audio-only file): AVERROR_INVALIDDATA, before the entry is stored.
// - an index size of 0 (no flags byte) or above 2^29 - 1: AVERROR_INVALIDDATA.
// - end of input anywhere before the first packet byte (a header or extradata that runs
//   past the end, or a file shorter than its own index): AVERROR_EXIT, as for a file
//   shorter than its index. When avio_size() is known, na + nv entries of at least 2 bytes each
//   must fit into the rest of the file, else AVERROR_EXIT at once (the same outcome the
//   index walk would reach, without reading it). na + nv above INT_MAX: INVALIDDATA.
// - Memory grows with the entries actually read (av_dynarray2_add), never with the
//   announced counts, so a huge count on a short or unsized input allocates little.
// - a packet whose bytes are not all there: AVERROR(EAGAIN) (the caller asks again), except when the
//   input's size is known (avio_size, the media source's expected file size) and the packet
//   runs past it: then AVERROR_EOF, since those bytes can never arrive.
// - a seek time mapping to k >= na in a file with video ends the stream (next = count),
//   as the audio-only case does for k >= count. Negative timestamps follow the
//   unsigned division and therefore also end the stream.
#include "media/Kivo.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}
#include <climits>

namespace {

constexpr uint32_t kMaxPacketSize = (1u << 29) - 1;
constexpr int kVideoKey = 2, kVideoDelta = 1;

// One index entry, kept by the reader itself: in FFmpeg 5.1 a stream's AVIndexEntry
// array is internal (FFStream), and AVIndexEntry.flags is a signed 2-bit field that
// cannot hold the value 2.
struct KivoEntry {
    uint32_t pos;       // byte position of the stored packet (its flags byte)
    uint32_t size;      // stored size, flags byte included
    int64_t timestamp;  // microseconds
    int flags;          // lead & 3: 0 audio, 1 video delta frame, 2 video key frame
    int min_distance;   // audio: order number in the file; video: entries to the next key
};

// Reads an unsigned big-endian field of 1..4 bytes (0 bytes past the end of input).
uint32_t rbe(AVIOContext* pb, int width)
{
    uint32_t v = 0;
    while (width-- > 0)
        v = v << 8 | uint32_t(avio_r8(pb));
    return v;
}

AVRational rate(uint32_t num, uint32_t den)
{
    AVRational r;
    if (num <= INT_MAX && den <= INT_MAX)
        return AVRational{int(num), int(den)};
    av_reduce(&r.num, &r.den, num, den, INT_MAX);
    return r;
}

struct KivoDemuxContext {
    const AVClass* av_class;      // kivo_class, set by the framework
    KivoEntry** packets;          // count pointers in file order
    KivoEntry* audio_entries;     // na entries
    KivoEntry* video_entries;     // nv entries
    int version;
    int has_video;
    unsigned int count;           // na + nv
    int next;                     // order number of the next packet to deliver
    int64_t packet_duration;      // D, microseconds
    int64_t seek_window;          // 5 x (na / duration) packets
    int na, nv;                   // entries stored in audio_entries / video_entries
};

}  // namespace

// The framework records below name only the fields the reader sets; the rest are zero.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

static const AVOption kivo_options[] = {{}};

static const AVClass kivo_class = {
    .class_name = "kivo",
    .item_name = av_default_item_name,
    .option = kivo_options,
    .version = LIBAVUTIL_VERSION_INT,
};
#pragma GCC diagnostic pop

int kivo_probe(const AVProbeData* p)
{
    return p->buf_size >= 4 && AV_RB32(p->buf) == MKBETAG('m', 'p', '4', 's') ? AVPROBE_SCORE_MAX
                                                                              : 0;
}

// Creates a stream and reads its description: count (4), format (2), extradata size (2),
// extradata, then channels and sample rate (audio) or width and height (video).
static int read_stream(AVFormatContext* s, bool video, uint32_t duration, uint32_t* count)
{
    AVIOContext* pb = s->pb;
    AVStream* st = avformat_new_stream(s, nullptr);
    if (!st)
        return AVERROR(ENOMEM);
    AVCodecParameters* par = st->codecpar;
    *count = rbe(pb, 4);
    par->format = int(rbe(pb, 2));
    const uint32_t esize = rbe(pb, 2);
    if (esize) {
        par->extradata = static_cast<uint8_t*>(av_mallocz(esize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata)
            return AVERROR(ENOMEM);
        par->extradata_size = int(esize);
        if (avio_read(pb, par->extradata, int(esize)) != int(esize))
            return AVERROR_EXIT;
    }
    const uint32_t a = rbe(pb, 2), b = rbe(pb, 2);
    if (avio_feof(pb))
        return AVERROR_EXIT;
    par->codec_type = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    par->codec_id = video ? AV_CODEC_ID_H264 : AV_CODEC_ID_AAC;
    par->codec_tag = video ? MKTAG('a', 'v', 'c', '1') : MKTAG('m', 'p', '4', 'a');
    if (video) {
        par->width = int(a);
        par->height = int(b);
    } else {
        av_channel_layout_default(&par->ch_layout, int(a));
        par->sample_rate = int(b);
    }
    // Public fields instead of the private avpriv_set_pts_info(); 64 wrap bits switch
    // off FFmpeg's timestamp wrapping, which would otherwise act after 2^33 us.
    st->time_base = AVRational{1, 1000000};
    st->pts_wrap_bits = 64;
    st->start_time = 0;
    st->duration = duration * INT64_C(1000000);
    st->avg_frame_rate = st->r_frame_rate = rate(*count, duration);
    return 0;
}

static int read_header(AVFormatContext* s)
{
    KivoDemuxContext* c = static_cast<KivoDemuxContext*>(s->priv_data);
    AVIOContext* pb = s->pb;
    c->next = 0;
    int64_t r = avio_seek(pb, 0, SEEK_SET);
    if (r < 0)
        return int(r);
    rbe(pb, 4);  // magic, checked by the probe
    c->version = avio_r8(pb);
    c->has_video = avio_r8(pb);
    s->start_time = 0;
    const uint32_t duration = rbe(pb, 4);
    s->duration = duration * INT64_C(1000000);
    if (avio_feof(pb))
        return AVERROR_EXIT;
    if (duration == 0)
        return AVERROR_INVALIDDATA;

    uint32_t na = 0, nv = 0;
    int ret = read_stream(s, false, duration, &na);
    if (ret >= 0 && c->has_video)
        ret = read_stream(s, true, duration, &nv);
    if (ret < 0)
        return ret;
    if (na == 0 || (c->has_video && nv == 0))
        return AVERROR_INVALIDDATA;
    c->packet_duration = duration * INT64_C(1000000) / na;
    c->seek_window = 5 * int64_t(na / duration);
    if (c->packet_duration == 0)
        return AVERROR_INVALIDDATA;
    const uint64_t total = uint64_t(na) + nv;
    if (total > INT_MAX)
        return AVERROR_INVALIDDATA;
    const int64_t fsize = avio_size(pb);
    if (fsize >= 0 && int64_t(total) * 2 > fsize - avio_tell(pb))
        return AVERROR_EXIT;

    // Index: lead byte, then the size in the width the high nibble announces.
    int64_t t = 0;
    for (int j = 0; j < int(total); j++) {
        const int lead = avio_r8(pb);
        const int hi = lead >> 4;
        const uint32_t size = rbe(pb, hi >= 1 && hi <= 3 ? hi : 4);
        const bool video = (lead & 0x0F) != 0;
        if (avio_feof(pb))
            return AVERROR_EXIT;
        if (size == 0 || size > kMaxPacketSize || (video ? uint32_t(c->nv) >= nv
                                                         : uint32_t(c->na) >= na))
            return AVERROR_INVALIDDATA;
        KivoEntry* e = static_cast<KivoEntry*>(av_dynarray2_add(
            reinterpret_cast<void**>(video ? &c->video_entries : &c->audio_entries),
            video ? &c->nv : &c->na, sizeof(KivoEntry), nullptr));
        if (!e)
            return AVERROR(ENOMEM);
        *e = KivoEntry{0, size, t, lead & 3, j};
        if (!video)
            t += c->packet_duration;
    }

    // packets[] in file order: merge the two arrays by order number (min_distance still
    // holds it for both kinds here). Positions accumulate in 32 bits, as the format defines.
    c->packets = static_cast<KivoEntry**>(av_malloc_array(total, sizeof(KivoEntry*)));
    if (!c->packets)
        return AVERROR(ENOMEM);
    c->count = unsigned(total);
    uint32_t pos = uint32_t(avio_tell(pb));
    for (int j = 0, a = 0, v = 0; j < int(total); j++) {
        KivoEntry* e = a < c->na && c->audio_entries[a].min_distance == j ? &c->audio_entries[a++]
                                                                          : &c->video_entries[v++];
        c->packets[j] = e;
        e->pos = pos;
        pos += e->size;
    }
    for (int v = c->nv - 1; v >= 0; v--) {  // video: entries to the next key frame
        const KivoEntry* after = v + 1 < c->nv ? &c->video_entries[v + 1] : nullptr;
        c->video_entries[v].min_distance =
            !after || after->flags == kVideoKey ? 0 : after->min_distance + 1;
    }

    // FFmpeg's own index: every audio entry goes into the audio stream's index (timestamps
    // k x D rise strictly since D >= 1, so av_add_index_entry appends each one); the media
    // source reads it with avformat_index_get_entry(). The video stream's FFmpeg index is
    // left empty on purpose: video entries share timestamps with each other and with the
    // audio grid, and av_add_index_entry overwrites an entry with an equal timestamp, so
    // most entries would be lost; flags 2 would read back as -2 from the signed 2-bit
    // field, and FFmpeg would read our delta flag 1 as AVINDEX_KEYFRAME. Nothing reads
    // that index (seeking always ends in kivo_read_seek, which uses the arrays above).
    AVStream* ast = s->streams[0];
    for (int a = 0; a < c->na; a++) {
        const KivoEntry& e = c->audio_entries[a];
        ret = av_add_index_entry(ast, e.pos, e.timestamp, int(e.size), e.min_distance, e.flags);
        if (ret < 0)
            return ret;
    }
    return 0;
}

static int kivo_read_close(AVFormatContext* s)
{
    KivoDemuxContext* c = static_cast<KivoDemuxContext*>(s->priv_data);
    av_freep(&c->packets);
    av_freep(&c->audio_entries);
    av_freep(&c->video_entries);
    c->count = 0;
    c->na = c->nv = 0;
    return 0;
}

static int kivo_read_header(AVFormatContext* s)
{
    const int ret = read_header(s);
    if (ret < 0)
        kivo_read_close(s);  // FFmpeg does not call read_close when read_header fails
    return ret;
}

static int kivo_read_packet(AVFormatContext* s, AVPacket* pkt)
{
    KivoDemuxContext* c = static_cast<KivoDemuxContext*>(s->priv_data);
    if (unsigned(c->next) >= c->count)
        return AVERROR_EOF;
    const KivoEntry* e = c->packets[c->next];
    // Also reposition (in place) when a previous short read left the I/O context at end
    // of input: the seek clears that state, so the retry asks the byte source again.
    if (avio_tell(s->pb) != int64_t(e->pos) || avio_feof(s->pb)) {
        const int64_t r = avio_seek(s->pb, e->pos, SEEK_SET);
        if (uint32_t(r) != e->pos)
            return r < 0 ? int(r) : -1;
    }
    const int ret = av_get_packet(s->pb, pkt, int(e->size));
    if (ret < int(e->size)) {  // next stays: the same packet is retried
        // A packet that runs past the known end of the input can never complete: end of
        // stream, as for a file cut at a packet boundary, instead of an endless EAGAIN
        // (avformat_find_stream_info retries EAGAIN without limit).
        const int64_t end = ret >= 0 ? avio_size(s->pb) : -1;
        if (end >= 0 && int64_t(e->pos) + e->size > end)
            return AVERROR_EOF;
        return ret < 0 ? ret : AVERROR(EAGAIN);
    }
    c->next++;
    pkt->stream_index = e->flags ? 1 : 0;
    pkt->flags = pkt->data[0] | (e->flags != kVideoDelta ? AV_PKT_FLAG_KEY : 0);
    pkt->pts = pkt->dts = e->timestamp;
    pkt->pos = e->min_distance;
    pkt->data += 1;
    pkt->size -= 1;
    return 0;
}

static int kivo_read_seek(AVFormatContext* s, int /*stream_index*/, int64_t ts, int flags)
{
    KivoDemuxContext* c = static_cast<KivoDemuxContext*>(s->priv_data);
    const int64_t count = c->count;
    const uint64_t k = uint64_t(ts) / uint64_t(c->packet_duration);
    if (!c->has_video) {
        c->next = int(k < uint64_t(count) ? k : count);
        return 0;
    }
    if (k >= uint64_t(c->na)) {  // past the last audio packet: end of stream (see top)
        c->next = int(count);
        return 0;
    }
    const int64_t target = c->audio_entries[k].min_distance;
    int64_t before = target, after = target;  // key frame at or before / after the target; -1 = none
    while (before >= 0 && c->packets[before]->flags != kVideoKey)
        before--;
    while (after < count && c->packets[after]->flags != kVideoKey)
        after++;
    const int64_t n = c->next, w = c->seek_window;
    int64_t cand;
    if (flags == 16)  // forward skip (no AVSEEK_FLAG_* name)
        cand = before >= 0 && n + w < before ? before : after;
    else if (flags == AVSEEK_FLAG_BACKWARD)
        cand = n - w > after ? after : before;
    else
        cand = before >= 0 && after - target > target - before ? before : after;
    if (cand < 0)
        c->next = int(after);
    else if (count >= 100 && cand > count - 100)  // within the last 100 packets
        c->next = int(before >= 0 ? before : count);
    else
        c->next = int(cand);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
extern const AVInputFormat ff_kivo_demuxer = {
    .name = "kivo",
    .long_name = "KivoPlayer",
    .flags = AVFMT_NO_BYTE_SEEK | AVFMT_SEEK_TO_PTS,
    .extensions = "kivo",
    .priv_class = &kivo_class,
    .priv_data_size = sizeof(KivoDemuxContext),
    .read_probe = kivo_probe,
    .read_header = kivo_read_header,
    .read_packet = kivo_read_packet,
    .read_close = kivo_read_close,
    .read_seek = kivo_read_seek,
};

#pragma GCC diagnostic pop

int kivo_open_input(AVFormatContext** ctx, AVIOContext* pb)
{
    uint8_t buf[4 + AVPROBE_PADDING_SIZE] = {};
    int n = pb ? avio_read(pb, buf, 4) : AVERROR(EINVAL);
    if (n == AVERROR_EOF)
        n = 0;  // empty input: no match
    if (n >= 0) {
        const int64_t r = avio_seek(pb, 0, SEEK_SET);
        AVProbeData pd = {nullptr, buf, n, nullptr};
        n = r < 0 ? int(r) : kivo_probe(&pd) ? 0 : AVERROR_INVALIDDATA;
    }
    if (n >= 0 && !*ctx && !(*ctx = avformat_alloc_context()))
        n = AVERROR(ENOMEM);
    if (n < 0) {
        avformat_free_context(*ctx);
        *ctx = nullptr;
        return n;
    }
    (*ctx)->pb = pb;
    return avformat_open_input(ctx, nullptr, &ff_kivo_demuxer, nullptr);
}
