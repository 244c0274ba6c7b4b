/*
 * Builds a lesson file from packets in two phases. Add* writes each payload to an anonymous spool
 * file and keeps only its offset, size, time and key flag in memory. Write then trims trailing
 * video, fixes the whole-second duration and packet grid, and has WriteTo put the header, a
 * per-packet size table and the payloads, read back from the spool, in time order into path.part.
 * Only after syncing is the file renamed to its final name. SetAudio is required before Write.
 */
#include "KivoWriter.h"

#include "Av.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orva {

namespace {

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  // Big-endian, lowest bytes of value.
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

// Out-of-range values throw and name the field they were meant for.
void PutU16(std::vector<uint8_t>& out, long value, const char* what) {
  if (value < 0 || value > 0xFFFF)
    throw Error(std::string(what) + " " + std::to_string(value) + " does not fit the lesson header");
  Put(out, uint64_t(value), 2);
}

// A 2-byte length, so a configuration blob can hold at most 65535 bytes.
void PutBlob(std::vector<uint8_t>& out, const std::vector<uint8_t>& blob, const char* what) {
  PutU16(out, long(blob.size()), what);
  out.insert(out.end(), blob.begin(), blob.end());
}

}  // namespace

void CommitFile(const std::string& part, const std::string& path) {
  if (std::rename(part.c_str(), path.c_str()) != 0) throw Error("cannot rename " + part + " to " + path);
  // The rename itself reaches the disk with its folder.
  const std::string::size_type slash = path.rfind('/');
  // "a.kivo" gives ".", "/a" gives "/", and "x/y/a" gives "x/y"; if the folder cannot be opened,
  // the sync is skipped without an error.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Picks the whole number of seconds d whose truncated grid d * 1000000 / audioPackets is closest
// to the measured span per packet. Example: span 10026666 µs and 470 packets want 21333.3; d = 10
// gives 21276 and d = 11 gives 23404, so the result is 10.
uint32_t ChooseDuration(int64_t spanUs, uint32_t audioPackets) {
  if (audioPackets == 0) return 1;
  const double want = double(std::max<int64_t>(spanUs, 0)) / audioPackets;
  const int64_t whole = spanUs / 1000000;
  uint32_t best = 1;
  double bestError = std::numeric_limits<double>::infinity();
  // The truncated step grows with the duration, so the best value is next to span/1e6.
  for (int64_t d = std::max<int64_t>(1, whole - 1); d <= whole + 2; ++d) {
    if (d > 0xFFFFFFFFll) break;
    const double error = std::fabs(double(d * 1000000 / audioPackets) - want);
    if (error < bestError) {
      bestError = error;
      best = uint32_t(d);
    }
  }
  return best;
}

// Bytes needed for a stored size, with 0 meaning four bytes: 300 gives 2.
int SizeWidthCode(uint32_t storedSize) {
  if (storedSize < 0x100) return 1;
  if (storedSize < 0x10000) return 2;
  if (storedSize < 0x1000000) return 3;
  return 0;
}

KivoWriter::KivoWriter() : spool_(std::tmpfile()) {
  if (!spool_) throw Error("cannot create a temporary file for the packets");
}

KivoWriter::~KivoWriter() = default;

void KivoWriter::SetAudio(KivoAudio audio) {
  audioInfo_ = std::move(audio);
  hasAudioInfo_ = true;
}

void KivoWriter::SetVideo(KivoVideo video) {
  videoInfo_ = std::move(video);
  hasVideo_ = true;
}

KivoWriter::Packet KivoWriter::Spool(const uint8_t* data, size_t size, int64_t timeUs, bool key) {
  // The extra byte is the flags byte WriteTo puts before each payload.
  if (size + 1 > kMaxStoredSize) throw Error("a packet of " + std::to_string(size) + " bytes is too large");
  if (spoolSize_ + size > kMaxFileSize) throw Error("the lesson would be larger than 2 GiB");
  if (size && std::fwrite(data, 1, size, spool_.get()) != size)
    throw Error("cannot write the temporary packet file (disk full?)");
  Packet p{spoolSize_, uint32_t(size), timeUs, key};
  spoolSize_ += size;
  return p;
}

void KivoWriter::AddAudio(const uint8_t* data, size_t size, int64_t timeUs, int64_t durationUs) {
  // Audio times never go backwards; an earlier time is raised to the previous packet's time.
  if (!audio_.empty()) timeUs = std::max(timeUs, audio_.back().timeUs);
  audio_.push_back(Spool(data, size, timeUs, true));
  // Only the last positive duration counts; it extends the span at Write.
  if (durationUs > 0) lastAudioDurationUs_ = durationUs;
}

void KivoWriter::AddVideo(const uint8_t* data, size_t size, int64_t timeUs, bool key) {
  // Times must rise strictly, so a stream whose pictures arrive out of presentation order is
  // refused.
  if (!video_.empty() && timeUs <= video_.back().timeUs)
    throw Error("video frames are not in presentation order; the lesson format has one time per packet");
  video_.push_back(Spool(data, size, timeUs, key));
}

std::vector<uint8_t> KivoWriter::Header() const {
  // hasVideo_ decides both the flag byte and whether the video fields follow; duration_ is only
  // set by Write, which runs before WriteTo calls Header.
  std::vector<uint8_t> h{'m', 'p', '4', 's', kVersion, uint8_t(hasVideo_ ? 1 : 0)};
  Put(h, duration_, 4);
  Put(h, audio_.size(), 4);
  PutU16(h, audioInfo_.sampleFormat, "audio sample format");
  PutBlob(h, audioInfo_.extradata, "audio configuration size");
  PutU16(h, audioInfo_.channels, "channel count");
  PutU16(h, audioInfo_.sampleRate, "sample rate");
  if (hasVideo_) {
    Put(h, video_.size(), 4);
    PutU16(h, videoInfo_.pixelFormat, "pixel format");
    PutBlob(h, videoInfo_.extradata, "video configuration size");
    PutU16(h, videoInfo_.width, "width");
    PutU16(h, videoInfo_.height, "height");
  }
  return h;
}

void KivoWriter::Write(const std::string& path) {
  if (!hasAudioInfo_ || audio_.empty()) throw Error("the lesson has no audio packets");
  if (audio_.size() > 0xFFFFFFFFu || video_.size() > 0xFFFFFFFFu) throw Error("too many packets");
  if (hasVideo_ && video_.empty()) throw Error("the video stream has no packets");
  if (audioInfo_.channels < 1 || audioInfo_.sampleRate < 1) throw Error("the audio stream has no channel count or sample rate");

  // Pictures after the last audio packet would all get the lesson's last time: the first of
  // them is kept, the rest (the very end of the video, nothing depends on them) are dropped.
  const auto pastAudio = std::upper_bound(video_.begin(), video_.end(), audio_.back().timeUs,
                                          [](int64_t t, const Packet& v) { return t < v.timeUs; });
  // The first video packet after the last audio time is kept and everything after it is erased:
  // with audio ending at 10.00 s and video at 9.96, 10.00, 10.04 and 10.08, the last one kept is
  // 10.04.
  if (pastAudio != video_.end()) video_.erase(pastAudio + 1, video_.end());
  const uint32_t na = uint32_t(audio_.size());
  int64_t last = lastAudioDurationUs_;
  // Without a reported duration, the last packet is given the average spacing; a single packet
  // gets 0.
  if (last <= 0 && na > 1) last = (audio_.back().timeUs - audio_.front().timeUs) / (na - 1);
  duration_ = ChooseDuration(audio_.back().timeUs - audio_.front().timeUs + last, na);
  // For example 10 s over 470 packets gives a grid of 21276 µs.
  gridUs_ = int64_t(duration_) * 1000000 / na;

  // The lesson is written beside its final name and renamed only once it is complete and on
  // disk: a failed or killed write never leaves a cut-off lesson, nor removes a good one.
  const std::string part = path + ".part";
  std::vector<char> buffer(1 << 20);  // declared first: it must outlive the stream
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(part.c_str(), "wb"));
  if (!out) throw Error("cannot create " + part);
  std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
  try {
    WriteTo(out.get());
    // The contents reach the disk before the rename makes them visible under the final name.
    if (fsync(fileno(out.get())) != 0) throw Error("cannot write " + part + " (disk full?)");
    // release() hands the stream to fclose, so the catch block's reset cannot close it a second
    // time.
    if (std::fclose(out.release()) != 0) throw Error("cannot write " + part + " (disk full?)");
    CommitFile(part, path);
  } catch (...) {
    out.reset();
    std::remove(part.c_str());
    throw;
  }
}

void KivoWriter::WriteTo(std::FILE* out) {
  // File order: a video packet goes after every audio packet that starts before it.
  struct Slot {
    const Packet* packet;
    bool video;
  };
  std::vector<Slot> order;
  order.reserve(audio_.size() + video_.size());
  size_t a = 0;
  // Audio strictly earlier than the video packet goes first, and audio at the same time follows
  // it: with audio at 0, 21333 and 42666 µs and video at 40000, two audio packets precede the
  // video.
  for (const Packet& v : video_) {
    const auto before = std::lower_bound(audio_.begin(), audio_.end(), v.timeUs,
                                         [](const Packet& p, int64_t t) { return p.timeUs < t; });
    for (const size_t n = size_t(before - audio_.begin()); a < n; ++a) order.push_back({&audio_[a], false});
    order.push_back({&v, true});
  }
  for (; a < audio_.size(); ++a) order.push_back({&audio_[a], false});

  std::vector<uint8_t> head = Header();
  uint64_t total = 0;
  for (const Slot& s : order) {
    const uint32_t stored = s.packet->size + 1;  // flags byte + payload
    const int code = SizeWidthCode(stored);
    const uint8_t kind = s.video ? (s.packet->key ? 2 : 1) : 0;
    // High nibble is the width code and low nibble the kind (0 audio, 1 video, 2 key video); a
    // stored size of 300 for a key frame gives 0x22 and two size bytes.
    head.push_back(uint8_t(code << 4 | kind));
    Put(head, stored, code ? code : 4);
    total += stored;
  }
  total += head.size();
  // The full size is checked before anything is written to the output.
  if (total > kMaxFileSize)
    throw Error("the lesson would be " + std::to_string(total) + " bytes; it must stay below 2 GiB");

  // The spool is written through stdio but read with pread, so its buffer must be flushed first.
  if (std::fflush(spool_.get()) != 0) throw Error("cannot write the temporary packet file");
  if (std::fwrite(head.data(), 1, head.size(), out) != head.size()) throw Error("write error");
  std::vector<uint8_t> packet;
  const int spoolFd = fileno(spool_.get());
  for (const Slot& s : order) {
    packet.resize(size_t(s.packet->size) + 1);
    packet[0] = 0;  // no packet flags to pass
    size_t done = 0;
    // Short reads continue at the next offset; end of file or an error throws.
    while (done < s.packet->size) {
      const ssize_t got = pread(spoolFd, packet.data() + 1 + done, s.packet->size - done,
                                off_t(s.packet->spoolPos + done));
      if (got <= 0) throw Error("cannot read the temporary packet file");
      done += size_t(got);
    }
    if (std::fwrite(packet.data(), 1, packet.size(), out) != packet.size()) throw Error("write error (disk full?)");
  }
  if (std::fflush(out) != 0) throw Error("write error (disk full?)");
}

}  // namespace orva
