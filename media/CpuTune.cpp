/*
 * Decides once per process whether swscale's AVX2 code is worth using. It times a bicubic scale of
 * a YUV 4:2:0 strip with one scaler made under all detected CPU flags and one made without AVX2.
 * If the AVX2 scaler is slower than kMargin times the other, AVX2 is forced off for the whole
 * process. Tune runs the measurement under call_once and hands every caller the same Result.
 */
#include "media/CpuTune.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

// A strip of a 1080p picture scaled to 720p width, bicubic, as a lesson is scaled.
constexpr int kSrcW = 1920, kSrcH = 96, kDstW = 1280, kDstH = 64;
constexpr int kRounds = 5, kScalesPerRound = 2;

struct SwsFree {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Sws = std::unique_ptr<SwsContext, SwsFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// CPU time of the calling thread, not wall time, so time spent preempted does not count toward a
// scale.
double ThreadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

Frame Picture(int w, int h)
{
    Frame f(av_frame_alloc());
    if (!f)
        return f;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    // On failure the unique_ptr frees the frame and an empty pointer is returned.
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    return f;
}

// Scalers pick their code from the process's CPU flags when they are made.
Sws Scaler(int cpuFlags)
{
    av_force_cpu_flags(cpuFlags);
    Sws s(sws_getContext(kSrcW, kSrcH, AV_PIX_FMT_YUV420P, kDstW, kDstH, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                         nullptr, nullptr));
    // -1 hands flag detection back to FFmpeg, so the forced flags hold only while the context is
    // made.
    av_force_cpu_flags(-1);
    return s;
}

CpuTune::Result Measure()
{
    CpuTune::Result r;
    const int all = av_get_cpu_flags();
    // Without AVX2 there is nothing to compare, and the Result stays unmeasured.
    if (!(all & AV_CPU_FLAG_AVX2))
        return r;
    const Frame in = Picture(kSrcW, kSrcH), out = Picture(kDstW, kDstH);
    if (!in || !out)
        return r;
    // Texture-like content: the time of a scale does not depend on it, but it keeps the
    // measurement honest.
    unsigned state = 12345;
    // Plane 0 is full size and the two chroma planes are half in each direction; the fixed seed
    // fills the same bytes on every run.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? kSrcH / 2 : kSrcH); ++y)
            for (int x = 0; x < (p ? kSrcW / 2 : kSrcW); ++x)
                in->data[p][y * in->linesize[p] + x] = uint8_t((state = state * 1103515245u + 12345u) >> 24);
    const Sws avx2 = Scaler(all), base = Scaler(all & ~AV_CPU_FLAG_AVX2);
    if (!avx2 || !base)
        return r;
    const auto time = [&](SwsContext* s) {
        const double t0 = ThreadCpuUs();
        for (int i = 0; i < kScalesPerRound; ++i)
            sws_scale(s, in->data, in->linesize, 0, kSrcH, out->data, out->linesize);
        return (ThreadCpuUs() - t0) / kScalesPerRound;
    };
    time(avx2.get());   // first use: tables and caches
    time(base.get());
    double a = 1e18, b = 1e18;
    // Each side keeps its fastest round, so one disturbed round cannot make it look slower.
    for (int round = 0; round < kRounds; ++round) {
        a = std::min(a, time(avx2.get()));
        b = std::min(b, time(base.get()));
    }
    r.measured = true;
    r.avx2Us = a;
    r.baseUs = b;
    if (a > CpuTune::kMargin * b) {
        // The flags stay forced after Measure returns, so scalers made later in the process skip
        // AVX2.
        av_force_cpu_flags(all & ~AV_CPU_FLAG_AVX2);
        r.avx2Off = true;
    }
    return r;
}

}  // namespace

CpuTune::Result CpuTune::Tune()
{
    static std::once_flag once;
    static Result result;
    std::call_once(once, [] { result = Measure(); });
    return result;
}
