/*
 * Prints a tab-separated listing of a lesson: a few header fields read straight from the file's
 * bytes, then each stream's parameters and every packet as the lesson reader delivers it through
 * FFmpeg. ReadStoredHeader parses the leading bytes with a plain ifstream first. Probe then
 * measures the file size, opens the same path again through avio and kivo_open_input, and reads
 * packets until end of file. Finally it compares the number of packets read with the total the
 * header announces. Every failure throws orva::Error, and lines already written stay written.
 */
#include "Probe.h"

#include "Av.h"
#include "media/Kivo.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <fstream>
#include <vector>

namespace orva {

namespace {

// The counts and the version byte as stored in the header. The reader does not expose
// them all (it keeps no FFmpeg index for video), so they are read from the file itself.
struct StoredHeader {
  unsigned version = 0, hasVideo = 0;
  uint32_t duration = 0, audioPackets = 0, videoPackets = 0;
};

StoredHeader ReadStoredHeader(std::ifstream& file, const std::string& path) {
  // The buffer holds the 22 fixed bytes, the largest length a 2-byte field at offset 16 can give
  // (65535), and the 4-byte video count after it; a shorter file only fills n bytes, and be()
  // checks every field against n.
  std::vector<uint8_t> b(22 + 65535 + 4);
  file.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
  const size_t n = size_t(file.gcount());
  auto be = [&](size_t at, int bytes) {
    if (at + bytes > n) throw Error(path + " is too short for a lesson header");
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + i];
    return v;
  };
  if (be(0, 4) != 0x6D703473) throw Error(path + " is not a lesson file");
  StoredHeader h;
  h.version = be(4, 1);
  h.hasVideo = be(5, 1);
  h.duration = be(6, 4);
  h.audioPackets = be(10, 4);
  // The video count follows a variable block whose length is the 2-byte field at offset 16; a
  // length of 40 puts the count at bytes 62 to 65.
  if (h.hasVideo) h.videoPackets = be(22 + be(16, 2), 4);
  return h;
}

}  // namespace

void Probe(const std::string& path, std::ostream& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("cannot open " + path);
  const StoredHeader header = ReadStoredHeader(file, path);
  // The first read can hit end of file and set eof and fail, which would make seekg and tellg
  // fail; clear() resets them.
  file.clear();
  file.seekg(0, std::ios::end);
  const long long bytes = file.tellg();

  AVIOContext* io = nullptr;
  Check(avio_open(&io, ("file:" + path).c_str(), AVIO_FLAG_READ), "cannot open " + path);  // a local file only
  IoPtr pb(io);
  AVFormatContext* raw = nullptr;
  if (const int ret = kivo_open_input(&raw, io); ret < 0)
    throw Error(path + " is not a readable lesson: " + AvErrorText(ret));
  InputPtr ctx(raw);
  if (raw->nb_streams < 1) throw Error(path + " has no streams");

  // grid_us recomputes D = duration*1000000/audioPackets in 64-bit integers, so 10 s over 469
  // packets gives 21321; it is 0 when there are no audio packets, which avoids a division by zero.
  out << "kivo-probe\t1\n"
      << "file\t" << path << "\n"
      << "bytes\t" << bytes << "\n"
      << "version\t" << header.version << "\n"
      << "has_video\t" << header.hasVideo << "\n"
      << "duration_s\t" << header.duration << "\n"
      << "audio_packets\t" << header.audioPackets << "\n"
      << "video_packets\t" << header.videoPackets << "\n"
      << "grid_us\t" << (header.audioPackets ? header.duration * INT64_C(1000000) / header.audioPackets : 0) << "\n";
  // Any stream that is not audio is listed as video.
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVCodecParameters* par = raw->streams[i]->codecpar;
    out << "stream\t" << i << "\t";
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      const char* fmt = av_get_sample_fmt_name(AVSampleFormat(par->format));
      out << "audio\tcodec=" << avcodec_get_name(par->codec_id) << "\tsample_format=" << (fmt ? fmt : "none")
          << "\tchannels=" << par->ch_layout.nb_channels << "\tsample_rate=" << par->sample_rate;
    } else {
      const char* fmt = av_get_pix_fmt_name(AVPixelFormat(par->format));
      out << "video\tcodec=" << avcodec_get_name(par->codec_id) << "\tpixel_format=" << (fmt ? fmt : "none")
          << "\twidth=" << par->width << "\theight=" << par->height;
    }
    out << "\textradata=" << par->extradata_size << "\n";
  }

  out << "order\tstream\tpts_us\tsize\tkey\n";
  PacketPtr packet = MakePacket();
  long long n = 0;
  for (;; ++n) {
    const int ret = av_read_frame(raw, packet.get());
    if (ret == AVERROR_EOF) break;
    // EAGAIN from the reader means the packet's bytes run past the end of the file.
    if (ret == AVERROR(EAGAIN)) throw Error("packet " + std::to_string(n) + " is incomplete: " + path + " is truncated");
    Check(ret, "cannot read packet " + std::to_string(n) + " of " + path);
    const AVStream* st = raw->streams[packet->stream_index];
    out << n << "\t" << packet->stream_index << "\t" << av_rescale_q(packet->pts, st->time_base, kMicros) << "\t"
        << packet->size << "\t" << ((packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0) << "\n";
    // Releases the payload so the next av_read_frame can fill the same packet.
    av_packet_unref(packet.get());
  }
  out << "end\t" << n << "\n";
  // The reader ends a file cut inside its packet data early instead of failing.
  const long long announced = (long long)header.audioPackets + header.videoPackets;
  // n counts only packets actually read; more packets than announced is not reported.
  if (n < announced)
    throw Error("only " + std::to_string(n) + " of " + std::to_string(announced) + " packets could be read: " + path +
                " is truncated");
}

}  // namespace orva
