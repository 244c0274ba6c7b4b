// Demux benchmark: reads a long 1080p lesson completely, once as .kivo through the
// player's reader and once as .mp4 through FFmpeg's MP4 reader. Both files hold the same
// packets (the .kivo is converted from the .mp4) and both are read from memory through
// the same custom AVIOContext, so the figures compare the readers alone.
//
//   bench_demux [--reps N] [--media DIR] [--duration S] [--size WxH] [--fps N]
//
// The media are made with kivotool on first use and kept in DIR for later runs.
#include "media/Kivo.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Runs kivotool with the arguments; returns the seconds it took, or -1 when it failed.
double RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(KIVOTOOL)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // keep our lines in order with the tool's
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, KIVOTOOL, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Since(start);
}

std::vector<uint8_t> Load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The byte source both readers use: a file image in memory.
struct Memory {
  const std::vector<uint8_t>* data;
  int64_t pos = 0;

  static int Read(void* opaque, uint8_t* buf, int size) {
    Memory* m = static_cast<Memory*>(opaque);
    const int64_t left = int64_t(m->data->size()) - m->pos;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<int64_t>(size, left));
    std::memcpy(buf, m->data->data() + m->pos, size_t(n));
    m->pos += n;
    return n;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    Memory* m = static_cast<Memory*>(opaque);
    const int64_t size = int64_t(m->data->size());
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: break;
      case SEEK_CUR: offset += m->pos; break;
      case SEEK_END: offset += size; break;
      default: return AVERROR(EINVAL);
    }
    if (offset < 0 || offset > size) return AVERROR(EINVAL);
    return m->pos = offset;
  }
};

struct IoFree {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct InputClose {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

constexpr int kIoBuffer = 32768;

struct Pass {
  double openSeconds = 0, totalSeconds = 0;
  long long packets = 0, audio = 0, video = 0, bytes = 0;
  bool ok = false;
};

// Opens the image with the given reader (null: the lesson reader) and reads every packet.
Pass Demux(const std::vector<uint8_t>& image, const AVInputFormat* format) {
  Pass pass;
  Memory source{&image};
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  std::unique_ptr<AVIOContext, IoFree> io(
      avio_alloc_context(buffer, kIoBuffer, 0, &source, &Memory::Read, nullptr, &Memory::Seek));
  if (!io) return pass;
  const auto start = Clock::now();
  AVFormatContext* raw = nullptr;
  int ret;
  if (format) {
    raw = avformat_alloc_context();
    raw->pb = io.get();
    ret = avformat_open_input(&raw, nullptr, format, nullptr);
  } else {
    ret = kivo_open_input(&raw, io.get());
  }
  if (ret < 0) return pass;
  std::unique_ptr<AVFormatContext, InputClose> ctx(raw);
  pass.openSeconds = Since(start);
  std::unique_ptr<AVPacket, PacketFree> p(av_packet_alloc());
  while ((ret = av_read_frame(raw, p.get())) >= 0) {
    ++pass.packets;
    pass.bytes += p->size;
    (raw->streams[p->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? pass.video : pass.audio)++;
    av_packet_unref(p.get());
  }
  pass.totalSeconds = Since(start);
  pass.ok = ret == AVERROR_EOF;
  return pass;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  int reps = 7, fps = 30;
  std::string dir = MEDIA_DIR, size = "1920x1080", duration = "600";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool value = i + 1 < argc;
    if (a == "--reps" && value) reps = std::max(1, std::atoi(argv[++i]));
    else if (a == "--media" && value) dir = argv[++i];
    else if (a == "--duration" && value) duration = argv[++i];
    else if (a == "--size" && value) size = argv[++i];
    else if (a == "--fps" && value) fps = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: bench_demux [--reps N] [--media DIR] [--duration S] [--size WxH] [--fps N]\n");
      return 2;
    }
  }
  mkdir(dir.c_str(), 0755);
  const std::string base = dir + "/lesson-" + duration + "s-" + size + "-" + std::to_string(fps);
  const std::string mp4 = base + ".mp4", kivo = base + ".kivo";

  if (!Exists(mp4)) {
    // Ten seconds of whole GOPs are encoded and repeated: the demuxers only see packets.
    const double t = RunTool({"gen", "--duration", duration, "--size", size, "--fps", std::to_string(fps), "--gop",
                              std::to_string(2 * fps), "--loop", "10", mp4});
    if (t < 0) return std::fprintf(stderr, "bench_demux: generating %s failed\n", mp4.c_str()), 1;
    std::printf("generated %s in %.1f s\n", mp4.c_str(), t);
    std::remove(kivo.c_str());
  } else {
    std::printf("reusing %s\n", mp4.c_str());
  }
  if (!Exists(kivo)) {
    const double t = RunTool({"convert", mp4, kivo});
    if (t < 0) return std::fprintf(stderr, "bench_demux: converting %s failed\n", mp4.c_str()), 1;
    std::printf("converted to %s in %.1f s\n", kivo.c_str(), t);
  } else {
    std::printf("reusing %s\n", kivo.c_str());
  }

  const std::vector<uint8_t> kivoImage = Load(kivo), mp4Image = Load(mp4);
  const AVInputFormat* mov = av_find_input_format("mp4");
  if (!mov) return std::fprintf(stderr, "bench_demux: FFmpeg has no MP4 reader\n"), 1;
  std::printf("in-memory byte source, %d-byte reads, %d repetitions, open + read every packet\n", kIoBuffer, reps);

  std::vector<double> kivoRate, movRate, kivoOpen, movOpen;
  Pass k, m;
  for (int r = 0; r < reps; ++r) {  // alternate, so both see the same machine state
    k = Demux(kivoImage, nullptr);
    m = Demux(mp4Image, mov);
    if (!k.ok || !m.ok) return std::fprintf(stderr, "bench_demux: %s failed\n", k.ok ? "mov" : "kivo"), 1;
    kivoRate.push_back(k.packets / k.totalSeconds);
    movRate.push_back(m.packets / m.totalSeconds);
    kivoOpen.push_back(k.openSeconds);
    movOpen.push_back(m.openSeconds);
  }
  std::printf("kivo file: %zu bytes, %lld packets (%lld audio, %lld video), %lld payload bytes\n", kivoImage.size(),
              k.packets, k.audio, k.video, k.bytes);
  std::printf("mp4 file:  %zu bytes, %lld packets (%lld audio, %lld video), %lld payload bytes\n", mp4Image.size(),
              m.packets, m.audio, m.video, m.bytes);
  if (k.packets != m.packets || k.bytes != m.bytes) std::printf("WARNING: the two files do not hold the same packets\n");
  const double kb = *std::max_element(kivoRate.begin(), kivoRate.end());
  const double mb = *std::max_element(movRate.begin(), movRate.end());
  std::printf("kivo reader: %.0f packets/s best, %.0f median; open %.2f ms median\n", kb, Median(kivoRate),
              Median(kivoOpen) * 1e3);
  std::printf("mov reader:  %.0f packets/s best, %.0f median; open %.2f ms median\n", mb, Median(movRate),
              Median(movOpen) * 1e3);
  std::printf("ratio kivo/mov: %.2f best, %.2f median\n", kb / mb, Median(kivoRate) / Median(movRate));
  return 0;
}
