// Making and reading the benchmark's lessons.
#include "Lesson.h"
#include "Harness.h"

#include "media/Av.h"
#include "media/Kivo.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

// Returns -1 when stat fails. Callers treat any size of 0 or less as missing, so an empty file is
// made again.
long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

bool Tool(const std::vector<std::string>& args, const std::string& what)
{
    std::vector<std::string> argv{KIVOTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    // stderr is not silenced, so the tool's own error messages stay visible.
    const Usage u = Measure(argv, false, false);
    if (u.ran) std::printf("%s in %.1f s\n", what.c_str(), u.wall);
    return u.ran;
}

// Reads every packet through our reader.
bool Read(Lesson& l)
{
    // Fills cabac, duration, picture count, reordering and bit rate from the video stream. It
    // returns false when there is no video stream or no video packet.
    const KivoInput in(l.kivo);
    if (!in.ctx || in.video < 0) return false;
    AVFormatContext* const ctx = in.ctx;
    const int video = in.video;
    const AVCodecParameters* par = ctx->streams[video]->codecpar;
    l.cabac = CabacFromAvcC(par->extradata, par->extradata_size);
    l.durationS = ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0;
    const Av::Packet p(av_packet_alloc());
    if (!p) return false;
    long long bytes = 0;
    l.pictures = 0;
    l.reordered = 0;
    while (av_read_frame(ctx, p.get()) >= 0) {
        if (p->stream_index == video) {
            ++l.pictures;
            bytes += p->size;
            // Packets with an unknown dts are not counted as reordered.
            l.reordered += p->dts != AV_NOPTS_VALUE && p->pts != p->dts;
        }
        av_packet_unref(p.get());
    }
    // Example: 30,000,000 video bytes over 60 s gives 30e6 × 8 / 60 / 1e6 = 4 Mb/s. A missing
    // container duration gives 0.
    l.videoMbps = l.durationS > 0 ? double(bytes) * 8 / l.durationS / 1e6 : 0;
    return l.pictures > 0;
}

// Exp-Golomb and single bits of an RBSP (emulation prevention bytes already removed).
struct Bits {
    // Holds a reference, so the buffer must outlive the reader. Reading past the end throws int 0,
    // which CabacFromAvcC catches.
    const std::vector<unsigned char>& b;
    size_t pos = 0;  // in bits
    int Bit()
    {
        if (pos >= b.size() * 8) throw 0;
        const int v = (b[pos / 8] >> (7 - pos % 8)) & 1;
        ++pos;
        return v;
    }
    unsigned Ue()
    {
        int zeros = 0;
        while (Bit() == 0)
            if (++zeros > 31) throw 0;
        unsigned v = 1;
        // Example: the bits 00101 have two leading zeros. The two bits after the 1 build v = 0b101
        // = 5, and 5 − 1 = 4 is returned.
        for (int i = 0; i < zeros; ++i) v = (v << 1) | unsigned(Bit());
        return v - 1;
    }
};

}  // namespace

int CabacFromAvcC(const unsigned char* d, int size)
{
    // avcC: version, profile, compatibility, level, length size, then the SPS count (low 5
    // bits) and each SPS with a 16-bit length, then the PPS count and each PPS likewise.
    if (!d || size < 7 || d[0] != 1) return -1;
    // Offset 6 is the first SPS's 2-byte length. Each loop step skips that length field plus the
    // SPS body.
    int at = 6;
    for (int n = d[5] & 0x1f; n > 0; --n) {
        if (at + 2 > size) return -1;
        at += 2 + (d[at] << 8 | d[at + 1]);
    }
    // d[at] is the PPS count, and a record without a PPS gives -1.
    if (at + 3 > size || d[at] == 0) return -1;
    const int len = d[at + 1] << 8 | d[at + 2];
    at += 3;
    // The low 5 bits of the NAL header give the NAL type, and only a PPS is parsed.
    if (len < 2 || at + len > size || (d[at] & 0x1f) != 8) return -1;  // NAL type 8: PPS
    std::vector<unsigned char> rbsp;
    // Starts after the NAL header byte and drops each 0x03 that follows two zero bytes. Example:
    // 00 00 03 01 becomes 00 00 01.
    for (int i = at + 1, zeros = 0; i < at + len; ++i) {
        if (zeros >= 2 && d[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = d[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(d[i]);
    }
    try {
        Bits bits{rbsp};
        bits.Ue();  // pic_parameter_set_id
        bits.Ue();  // seq_parameter_set_id
        // After the two ids, the next bit is entropy_coding_mode_flag.
        return bits.Bit();
    } catch (int) {
        return -1;
    }
}

bool MakeLesson(Lesson& l, const std::string& dir, const std::vector<std::string>& genArgs, bool withMp4)
{
    l.course = dir + "/" + l.served;
    l.kivo = l.course + "/" + kLessonHex + ".kivo";
    // Errors are ignored, so folders that already exist are fine.
    mkdir(dir.c_str(), 0755);
    mkdir(l.course.c_str(), 0755);
    std::vector<std::string> gen{"gen"};
    gen.insert(gen.end(), genArgs.begin(), genArgs.end());
    if (withMp4) {
        l.mp4 = dir + "/" + l.served + ".mp4";
        if (FileSize(l.mp4) <= 0) {
            // A new .mp4 also means a new .kivo, so the .kivo and the .mp4 keep holding the same
            // packets.
            std::remove(l.kivo.c_str());
            // The output path goes after genArgs, as the last argument.
            gen.push_back(l.mp4);
            if (!Tool(gen, "generated " + l.mp4))
                return std::fprintf(stderr, "bench_play: generating %s failed\n", l.mp4.c_str()), false;
        }
        if (FileSize(l.kivo) <= 0 && !Tool({"convert", l.mp4, l.kivo}, "converted to " + l.kivo))
            return std::fprintf(stderr, "bench_play: converting %s failed\n", l.mp4.c_str()), false;
    } else if (FileSize(l.kivo) <= 0) {
        gen.push_back(l.kivo);
        if (!Tool(gen, "generated " + l.kivo))
            return std::fprintf(stderr, "bench_play: generating %s failed\n", l.kivo.c_str()), false;
    }
    l.size = FileSize(l.kivo);
    if (!Read(l)) return std::fprintf(stderr, "bench_play: cannot read %s\n", l.kivo.c_str()), false;
    return true;
}

void Describe(const Lesson& l)
{
    std::printf("%s: %s, %.0f s, %lld video frames, video %.2f Mb/s, %s, %s; kivo %.1f MiB%s\n", l.name.c_str(), l.served.c_str(),
                l.durationS, l.pictures, l.videoMbps,
                l.cabac == 1 ? "CABAC" : l.cabac == 0 ? "CAVLC" : "entropy coder unknown",
                l.reordered ? "B-frames" : "no B-frames", double(l.size) / 1048576.0,
                l.mp4.empty() ? "" : (" (+ " + l.mp4 + ")").c_str());
}

KivoInput::KivoInput(const std::string& path)
{
    // If the open fails, `ctx` stays null and `video` stays -1.
    if (avio_open(&io, path.c_str(), AVIO_FLAG_READ) < 0) return;
    // `ctx` is reset to null on failure, so the object reads as unopened.
    if (kivo_open_input(&ctx, io) < 0) {
        ctx = nullptr;
        return;
    }
    // There is no break, so when a file holds several video streams the last one is used.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video = int(i);
}

KivoInput::~KivoInput()
{
    avformat_close_input(&ctx);  // leaves our I/O context alone
    // Frees the I/O context that the reader does not own.
    avio_closep(&io);
}
