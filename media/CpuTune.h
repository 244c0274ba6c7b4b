// CpuTune: a one-time choice of the SIMD level FFmpeg uses in this process.
//
// FFmpeg 5.1 scales pictures horizontally with AVX2 code built on gather instructions. On
// CPUs whose gathers are slow (several server and older desktop cores, and any core whose
// microcode slows them down) that code takes about twice as long as the SSSE3 code it
// replaces, and this FFmpeg cannot tell such CPUs apart. Scaling is half of what playing a
// 1080p lesson costs on the raster path, so Tune() times both versions once on a small
// picture and, when AVX2 is clearly slower, has FFmpeg leave AVX2 aside for the whole
// process. The H.264 and AAC decoders were measured no slower without it.
//
// Threads: Tune may be called from any thread; the first call measures (about 15 ms on a
// 2 GHz server core) and the others wait for it and return its result. It must run before any
// FFmpeg decoder or scaler is set up, since those pick their code when they are made: the
// Decoder calls it in its constructor. While it measures, FFmpeg's CPU flags are switched
// process-wide for the instant each test scaler is made, so nothing else may be setting up
// FFmpeg code at that moment: the Decoder is made before any playback starts.
#pragma once

namespace CpuTune {

struct Result {
    bool measured = false;   // the CPU has AVX2 and both versions were timed
    double avx2Us = 0;       // best time of one scale with AVX2 (µs of thread CPU time)
    double baseUs = 0;       // the same without AVX2
    bool avx2Off = false;    // AVX2 was found slower by more than kMargin and is now off
};

// How much slower the AVX2 version must be before it is left aside: timing noise must not
// turn off a version that is as fast.
constexpr double kMargin = 1.25;

Result Tune();

}  // namespace CpuTune
