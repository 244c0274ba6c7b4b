// libFuzzer target for the .kivo reader: opens the input through a custom AVIOContext
// over memory, reads every packet, seeks with flags 0, 1 and 16 (and once through
// stream -1), reads a little after each seek, and closes. Returns 1 when the input opened.
// See fuzz/README.md.
#include "fuzz/FuzzCheck.h"
#include "media/Kivo.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}
#include <cstring>

namespace {

// FFmpeg allocates a packet's announced size before reading it (up to 5 MB, see
// av_get_packet), so a fuzzed index of large sizes spent most of the time allocating and
// poisoning memory that is never filled. Above this cap FFmpeg's allocations fail instead
// and the read ends in AVERROR(ENOMEM), a path the reader passes on as it passes on every
// read error; packets between the input's size and the cap still take the end-of-input
// paths. The reader's own allocations grow with the bytes it has read, so for inputs of a
// few kilobytes they stay far below the cap: opening must never end in ENOMEM.
constexpr size_t kMaxAlloc = 1 << 20;

struct Src {
    const uint8_t* data;
    int64_t size;
    int64_t pos;
};

int Read(void* opaque, uint8_t* buf, int n)
{
    Src* s = static_cast<Src*>(opaque);
    const int64_t left = s->pos < s->size ? s->size - s->pos : 0;
    const int k = int(left < n ? left : n);
    if (k <= 0)
        return AVERROR_EOF;
    memcpy(buf, s->data + s->pos, size_t(k));
    s->pos += k;
    return k;
}

int64_t Seek(void* opaque, int64_t off, int whence)
{
    Src* s = static_cast<Src*>(opaque);
    if (whence & AVSEEK_SIZE)
        return s->size;
    whence &= ~AVSEEK_FORCE;
    const int64_t p = whence == SEEK_SET ? off : whence == SEEK_CUR ? s->pos + off : s->size + off;
    if (p < 0)
        return AVERROR(EINVAL);
    return s->pos = p;
}

// Reads up to limit packets; a short read (EAGAIN) is retried once, as a caller would.
void Drain(AVFormatContext* ctx, AVPacket* pkt, int limit)
{
    for (int i = 0, again = 0; i < limit; i++) {
        const int r = av_read_frame(ctx, pkt);
        if (r == AVERROR(EAGAIN) && !again++)
            continue;
        if (r < 0)
            return;
        again = 0;
        av_packet_unref(pkt);
    }
}

}  // namespace

int OrvaFuzzOne(const uint8_t* data, size_t size)
{
    static const bool once = (av_log_set_level(AV_LOG_QUIET), av_max_alloc(kMaxAlloc), true);
    (void)once;
    Src src{data, int64_t(size), 0};
    const int bufSize = size % 3 == 0 ? 512 : size % 3 == 1 ? 4096 : 32768;  // vary AVIO paths
    uint8_t* buf = static_cast<uint8_t*>(av_malloc(size_t(bufSize)));
    AVIOContext* pb = avio_alloc_context(buf, bufSize, 0, &src, Read, nullptr, Seek);
    if (!pb) {
        av_free(buf);
        return 0;
    }
    AVFormatContext* ctx = nullptr;
    const int rc = kivo_open_input(&ctx, pb);
    FUZZ_CHECK(size > kMaxAlloc / 64 || rc != AVERROR(ENOMEM));
    const bool opened = rc >= 0;
    if (opened) {
        AVPacket* pkt = av_packet_alloc();
        Drain(ctx, pkt, 1 << 30);  // every packet (bounded by the index)
        int64_t tail = 0;
        if (size >= 8)
            memcpy(&tail, data + size - 8, 8);
        const int64_t d = ctx->duration;
        const int64_t times[] = {0, d / 3, d / 2, d - 1, d, d + 1000000, -1, tail};
        const int flags[] = {0, 1, 16};
        const int stream = int(ctx->nb_streams) - 1;
        int n = 0;
        for (int64_t t : times)
            for (int f : flags) {
                av_seek_frame(ctx, n++ % 7 == 0 ? -1 : stream, t, f);
                Drain(ctx, pkt, 40);
            }
        av_packet_free(&pkt);
        avformat_close_input(&ctx);
    }
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    return opened ? 1 : 0;
}
