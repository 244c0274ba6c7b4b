// kivotool end to end: generated media goes through convert (or straight to .kivo),
// comes back through the player's reader and is decoded with FFmpeg's H.264 and AAC
// decoders. Also the probe listing, the low variant and the inputs convert refuses.
#include "Lesson.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The outcome of one kivotool run. code stays -1 when the tool timed out or did not exit normally,
// so it can never match the 0, 1 or 2 that tests compare against.
struct Result {
  int code = -1;
  QString out, err;
};

// Runs the binary at the path the KIVOTOOL macro names, with the test's own working directory. It
// waits at most 60 s, so a hung tool fails one test instead of stalling the whole run.
Result Tool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(KIVOTOOL), args);
  Result r;
  // On timeout the process is killed and then waited for, so it is gone before the QProcess is
  // destroyed. err carries "timed out" so that QVERIFY2 messages show why the code is -1.
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    r.err = "timed out";
    return r;
  }
  // After a crash exitCode() has no meaning, so only a normal exit reports the tool's own code.
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// What CheckLesson demands of one lesson. The 48000 Hz stereo defaults are the values the data
// rows give whenever gen gets no --rate or --channels.
struct Expect {
  int frames = 0;   // 0: audio-only lesson
  // Example: gop 25 with 125 frames requires packets 0, 25, 50, 75 and 100 to be key and every
  // other video packet not to be.
  int gop = 0;      // key frame spacing to check; 0: only the first frame must be key
  int width = 0, height = 0;
  QString pixelFormat;  // empty: not checked
  int sampleRate = 48000, channels = 2;
  // Lower bound both for the audio length in whole packets and for the total of decoded samples.
  double seconds = 0;
};

using CodecPtr = orva::CodecPtr;

// Looks up a decoder by the stream's codec id, copies the stream parameters (extradata included)
// into a fresh context and opens it. Any failure returns nullptr, which CheckLesson and
// FirstPicture test before decoding.
CodecPtr OpenDecoder(const AVCodecParameters* par) {
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return nullptr;
  CodecPtr c(avcodec_alloc_context3(codec));
  if (avcodec_parameters_to_context(c.get(), par) < 0 || avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
  return c;
}

// Feeds one packet (null flushes) and counts the frames that come out; every frame must
// have the format, size and rate that par (the lesson header's stream parameters)
// announced, since the player sets up its filters from those before the first frame.
void Decode(AVCodecContext* dec, const DeliveredPacket* in, const AVCodecParameters* par, int* frames,
            int64_t* samples) {
  // av_new_packet allocates the zeroed padding FFmpeg decoders read past the end, so the delivered
  // bytes are copied into it rather than handed over as they are.
  orva::PacketPtr pkt(av_packet_alloc());
  if (in) {
    // A failed QCOMPARE or QVERIFY here returns only from Decode, not from its caller; CheckLesson
    // therefore checks QTest::currentTestFailed after each call.
    QCOMPARE(av_new_packet(pkt.get(), in->size), 0);
    memcpy(pkt->data, in->data.constData(), size_t(in->size));
    // pts and dts are both set from the delivered pts, because a lesson holds no B-frames and its
    // decode order is its display order.
    pkt->pts = pkt->dts = in->pts;
  }
  // A null packet puts the decoder into draining mode; the loop below then collects the frames it
  // still holds.
  QVERIFY2(avcodec_send_packet(dec, in ? pkt.get() : nullptr) >= 0, "a packet does not decode");
  orva::FramePtr f(av_frame_alloc());
  for (;;) {
    const int ret = avcodec_receive_frame(dec, f.get());
    // EAGAIN means the decoder wants more input and EOF means it is fully drained after a flush;
    // both end the loop without error.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
    QVERIFY2(ret >= 0, "decoding failed");
    // par is the header's own parameters in CheckLesson: fltp for audio, and yuv420p or yuvj420p
    // for the video rows.
    QCOMPARE(f->format, par->format);
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      QCOMPARE(f->width, par->width);
      QCOMPARE(f->height, par->height);
    } else {
      QCOMPARE(f->sample_rate, par->sample_rate);
      QCOMPARE(f->ch_layout.nb_channels, par->ch_layout.nb_channels);
      *samples += f->nb_samples;
    }
    // Frames of both kinds are counted, but samples only for audio; callers pass a throwaway
    // counter for video.
    ++*frames;
    // Unreferencing lets the next receive reuse f without keeping the previous frame's buffers.
    av_frame_unref(f.get());
  }
}

// Reads the lesson as the player does and checks streams, the time grid, key frames and
// that every packet decodes.
void CheckLesson(const QString& path, const Expect& e) {
  // The default open runs stream-info discovery, as the player does; the header's raw values come
  // from the second open further down.
  Lesson lesson(path);
  QVERIFY2(lesson.context(), qPrintable(lesson.error()));
  AVFormatContext* ctx = lesson.context();
  // Stream 0 is audio and stream 1 video, so an audio-only lesson (frames 0) must have exactly one
  // stream.
  QCOMPARE(int(ctx->nb_streams), e.frames ? 2 : 1);
  const AVCodecParameters* apar = ctx->streams[0]->codecpar;
  QCOMPARE(apar->codec_id, AV_CODEC_ID_AAC);
  QCOMPARE(apar->sample_rate, e.sampleRate);
  QCOMPARE(apar->ch_layout.nb_channels, e.channels);
  // vpar is null for audio-only lessons, which skips every video check and the video decoder.
  const AVCodecParameters* vpar = e.frames ? ctx->streams[1]->codecpar : nullptr;
  if (vpar) {
    QCOMPARE(vpar->codec_id, AV_CODEC_ID_H264);
    QCOMPARE(vpar->width, e.width);
    QCOMPARE(vpar->height, e.height);
  }

  std::vector<DeliveredPacket> packets;
  QString why;
  // readAll fills packets in file order; on failure why holds the reason, which becomes the
  // failure message.
  QVERIFY2(lesson.readAll(packets, &why), qPrintable(why));
  int na = 0;
  for (const DeliveredPacket& p : packets) na += p.stream == 0;
  QVERIFY(na > 0);
  // The grid is the duration in microseconds divided by the number of audio packets, and audio
  // packet k must sit at k × grid. Example: 2,000,000 µs over 94 packets gives 21276 µs.
  const int64_t grid = ctx->duration / na;
  // The whole-second duration is the real audio length rounded (AAC frames: 1024 samples).
  const double realSeconds = na * 1024.0 / e.sampleRate;
  // Example: 94 packets at 48000 Hz hold 96256 samples, about 2.005 s, against a 2 s header. The
  // 1e-6 lets an exact half-second difference pass despite floating-point error.
  QVERIFY2(std::fabs(ctx->duration / 1e6 - realSeconds) <= 0.5 + 1e-6,
           qPrintable(QString("duration %1 s for %2 s of audio").arg(ctx->duration / 1e6).arg(realSeconds)));
  // The lesson must carry at least as much audio as gen was asked for.
  QVERIFY(realSeconds >= e.seconds);

  // Stream-info discovery replaces the formats with what the decoders report, so the
  // header's own values are taken from a second open without it.
  Lesson header(path, false);
  QVERIFY2(header.context(), qPrintable(header.error()));
  const AVCodecParameters* aheader = header.context()->streams[0]->codecpar;
  const AVCodecParameters* vheader = vpar ? header.context()->streams[1]->codecpar : nullptr;
  // The header must announce planar float AAC, whatever the decoder later reports.
  QCOMPARE(aheader->format, int(AV_SAMPLE_FMT_FLTP));
  // An empty pixelFormat, as in audio-only rows and in convertRefuses, leaves the video format
  // unchecked.
  if (vheader && !e.pixelFormat.isEmpty())
    QCOMPARE(QString(av_get_pix_fmt_name(AVPixelFormat(vheader->format))), e.pixelFormat);
  CodecPtr adec = OpenDecoder(apar);
  CodecPtr vdec = vpar ? OpenDecoder(vpar) : nullptr;
  // A missing decoder fails here with a plain message rather than as a null dereference inside
  // Decode.
  QVERIFY(adec && (!vpar || vdec));
  // audioBefore counts the audio packets read so far. A video packet must sit where the next audio
  // packet will start. Example: after three audio packets on a 21276 µs grid, the next video
  // packet needs pts 63828.
  int audioBefore = 0, video = 0, audioFrames = 0, videoFrames = 0;
  int64_t samples = 0, ignored = 0;
  for (const DeliveredPacket& p : packets) {
    if (p.stream == 0) {
      QCOMPARE(p.pts, audioBefore * grid);
      QVERIFY(p.key);
      ++audioBefore;
      Decode(adec.get(), &p, aheader, &audioFrames, &samples);
    } else {
      QCOMPARE(p.stream, 1);
      QCOMPARE(p.pts, audioBefore * grid);  // its place on the audio grid
      // With a gop every gop-th video packet is key and the rest are not. Without one only the
      // first packet is checked, since the condition below skips later packets.
      const bool key = e.gop ? video % e.gop == 0 : video == 0;
      if (e.gop || video == 0) QVERIFY2(p.key == key, qPrintable(QString("video packet %1").arg(video)));
      ++video;
      Decode(vdec.get(), &p, vheader, &videoFrames, &ignored);
    }
    // Stops at the first failed packet, so one fault does not produce a failure for every later
    // packet.
    if (QTest::currentTestFailed()) return;
  }
  // Flushing both decoders releases frames they still hold, so the counts below cover every
  // packet.
  Decode(adec.get(), nullptr, aheader, &audioFrames, &samples);
  if (vdec) Decode(vdec.get(), nullptr, vheader, &videoFrames, &ignored);
  QCOMPARE(video, e.frames);
  // Each video packet must decode to exactly one picture, and each audio packet to one frame.
  QCOMPARE(videoFrames, e.frames);
  QCOMPARE(audioFrames, na);
  // Example: 2.0 s at 48000 Hz needs at least 96000 decoded samples.
  QVERIFY(samples >= int64_t(e.seconds * e.sampleRate));
}

// A 1-second 8 kHz mono PCM WAV file: media that is not AAC.
void WriteWav(const QString& path) {
  // bytes is one second of 16-bit mono samples: 8000 × 2 = 16000.
  const int rate = 8000, bytes = rate * 2;
  QByteArray b;
  // Little-endian writers for the 32- and 16-bit header fields.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.append(char(v)); b.append(char(v >> 8)); };
  b.append("RIFF");
  // The RIFF size counts everything after this field: 36 header bytes plus the sample data.
  u32(36 + bytes);
  b.append("WAVEfmt ");
  // The 16-byte fmt chunk: PCM (1), one channel, the sample rate, the byte rate (rate × 2), a
  // block align of 2 and 16 bits per sample.
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  b.append("data");
  u32(bytes);
  // A sine wave of amplitude 8000, well inside the int16 range.
  for (int i = 0; i < rate; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 0.3))));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(b);
}

}  // namespace

// Each private slot is one QtTest case, and each _data slot supplies its case's rows. All slots
// share dir_, and files stay there for the whole run, so every row and slot uses its own file
// names.
class TestKivoTool : public QObject {
  Q_OBJECT

 private slots:
  void roundTrip_data();
  void roundTrip();
  void directEqualsConverted_data();
  void directEqualsConverted();
  void probeListing();
  void probeRejects();
  void lowVariantIsSmaller();
  void convertRefuses_data();
  void convertRefuses();
  void commandLineErrors_data();
  void commandLineErrors();
  void turnedAndSquared_data();
  void turnedAndSquared();
  void shortInput_data();
  void shortInput();
  void dryRun();

 private:
  // Places a file name inside the shared temporary directory.
  QString path(const QString& name) const { return dir_.filePath(name); }
  // The temporary directory is created when the test object is made and removed with it.
  QTemporaryDir dir_;
};

// Each row names gen's options, the file gen writes and how it becomes a lesson, followed by what
// CheckLesson must then find.
void TestKivoTool::roundTrip_data() {
  QTest::addColumn<QStringList>("gen");
  QTest::addColumn<QString>("made");
  QTest::addColumn<QString>("convert");  // "": the generated file is the lesson; else convert's option
  QTest::addColumn<int>("frames");
  QTest::addColumn<int>("gop");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("format");  // the pixel format the header must announce
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("channels");
  QTest::addColumn<double>("seconds");
  // copy runs convert with no option; none (empty) means gen already wrote the lesson itself.
  const QString copy = "copy", none, yuv = "yuv420p";

  // 5 s at 25 fps gives 125 frames, with a key frame every 25.
  QTest::newRow("mp4, copied") << QStringList{"--duration", "5", "--size", "320x180", "--fps", "25", "--gop", "25"}
                               << "a.mp4" << copy << 125 << 25 << QSize(320, 180) << yuv << 48000 << 2 << 5.0;
  QTest::newRow("straight to kivo, 30 fps, GOP 10")
      << QStringList{"--duration", "4", "--size", "256x144", "--fps", "30", "--gop", "10"} << "b.kivo" << none << 120
      << 10 << QSize(256, 144) << yuv << 48000 << 2 << 4.0;
  QTest::newRow("mkv, copied, all key frames")
      << QStringList{"--duration", "2", "--size", "160x90", "--fps", "10", "--gop", "1"} << "c.mkv" << copy << 20 << 1
      << QSize(160, 90) << yuv << 48000 << 2 << 2.0;
  QTest::newRow("audio only, m4a, mono 22050 Hz")
      << QStringList{"--audio-only", "--duration", "3", "--rate", "22050", "--channels", "1"} << "d.m4a" << copy << 0
      << 0 << QSize() << QString() << 22050 << 1 << 3.0;
  QTest::newRow("audio only, straight, 44100 Hz")
      << QStringList{"--audio-only", "--duration", "2", "--rate", "44100"} << "e.kivo" << none << 0 << 0 << QSize()
      << QString() << 44100 << 2 << 2.0;
  // --low halves 320x180 to 160x90. Rows without --fps expect 25 frames per second: here 2 s gives
  // 50.
  QTest::newRow("low variant, straight")
      << QStringList{"--low", "--duration", "2", "--size", "320x180", "--gop", "25"} << "f.kivo" << none << 50 << 25
      << QSize(160, 90) << yuv << 48000 << 2 << 2.0;
  // 12 s at 25 per second gives 300 frames, with a key frame every 20.
  QTest::newRow("looped, mp4, copied")
      << QStringList{"--duration", "12", "--loop", "4", "--size", "160x90", "--gop", "20"} << "g.mp4" << copy << 300
      << 20 << QSize(160, 90) << yuv << 48000 << 2 << 12.0;
  // B-frame input needs --transcode. gop 0 checks only the first packet for being key.
  QTest::newRow("B-frames, transcoded")
      << QStringList{"--bframes", "2", "--duration", "3", "--size", "160x90"} << "h.mp4" << "--transcode" << 75 << 0
      << QSize(160, 90) << yuv << 48000 << 2 << 3.0;
  QTest::newRow("mp4, low variant") << QStringList{"--duration", "3", "--size", "320x180"} << "i.mp4" << "--low" << 75
                                    << 0 << QSize(160, 90) << yuv << 48000 << 2 << 3.0;
  // MPEG-TS carries Annex B video and ADTS audio; both must come through as the decoders take them.
  QTest::newRow("ts, copied") << QStringList{"--duration", "2", "--size", "160x90"} << "l.ts" << copy << 50 << 50
                              << QSize(160, 90) << yuv << 48000 << 2 << 2.0;
  QTest::newRow("adts, copied") << QStringList{"--audio-only", "--duration", "2"} << "m.aac" << copy << 0 << 0
                                << QSize() << QString() << 48000 << 2 << 2.0;
  // Full-range video decodes to yuvj420p, not to the encoder's input format.
  QTest::newRow("full range, straight") << QStringList{"--full-range", "--duration", "2", "--size", "160x90"}
                                        << "j.kivo" << none << 50 << 50 << QSize(160, 90) << "yuvj420p" << 48000 << 2
                                        << 2.0;
  QTest::newRow("full range, mp4, copied") << QStringList{"--full-range", "--duration", "2", "--size", "160x90"}
                                           << "k.mp4" << copy << 50 << 50 << QSize(160, 90) << "yuvj420p" << 48000
                                           << 2 << 2.0;
}

void TestKivoTool::roundTrip() {
  QFETCH(QStringList, gen);
  QFETCH(QString, made);
  QFETCH(QString, convert);
  QFETCH(int, frames);
  QFETCH(int, gop);
  QFETCH(QSize, size);
  QFETCH(QString, format);
  QFETCH(int, rate);
  QFETCH(int, channels);
  QFETCH(double, seconds);

  // gen writes the file named in the row; the output path comes last on the command line.
  Result r = Tool(QStringList{"gen"} + gen + QStringList{path(made)});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  QString lesson = path(made);
  // A converted lesson is written beside its input as name.kivo; "copy" adds no option, and other
  // values are passed as the option itself.
  if (!convert.isEmpty()) {
    lesson = path(made + ".kivo");
    const QStringList option = convert == "copy" ? QStringList() : QStringList{convert};
    r = Tool(QStringList{"convert"} + option + QStringList{path(made), lesson});
    QVERIFY2(r.code == 0, qPrintable(r.err));
  }
  Expect e;
  e.frames = frames;
  e.gop = gop;
  e.width = size.width();
  e.height = size.height();
  e.pixelFormat = format;
  e.sampleRate = rate;
  e.channels = channels;
  e.seconds = seconds;
  CheckLesson(lesson, e);
}

// Our encoder writes Annex B; straight-to-lesson output is converted to the MP4 form, so
// both roads must give the very same file (High profile adds fields to the avcC record).
void TestKivoTool::directEqualsConverted_data() {
  // The preset selects the encoder settings, and with them the H.264 profile named in each row.
  QTest::addColumn<QString>("preset");
  QTest::newRow("ultrafast (baseline profile)") << "ultrafast";
  QTest::newRow("veryfast (high profile)") << "veryfast";
}

void TestKivoTool::directEqualsConverted() {
  QFETCH(QString, preset);
  // Both gen runs share these arguments, and only the output extension chooses between an MP4 and
  // a lesson.
  const QStringList args{"gen", "--duration", "3", "--size", "192x108", "--gop", "12", "--preset", preset};
  const QString mp4 = path("same-" + preset + ".mp4"), direct = path("same-" + preset + ".kivo"),
                converted = path("same-" + preset + "-converted.kivo");
  QCOMPARE(Tool(args + QStringList{mp4}).code, 0);
  QCOMPARE(Tool(args + QStringList{direct}).code, 0);
  QCOMPARE(Tool({"convert", mp4, converted}).code, 0);
  QFile a(direct), b(converted);
  QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  const QByteArray x = a.readAll(), y = b.readAll();
  // Guards against two empty or near-empty files comparing equal.
  QVERIFY(x.size() > 1000);
  // The message gives both sizes, since a byte-by-byte dump would be useless.
  QVERIFY2(x == y, qPrintable(QString("%1 and %2 bytes differ").arg(x.size()).arg(y.size())));
}

void TestKivoTool::probeListing() {
  const QString file = path("probe.kivo");
  // 1 s at 5 fps gives the 5 video packets the listing below must report.
  QCOMPARE(Tool({"gen", "--duration", "1", "--size", "64x36", "--fps", "5", "--gop", "5", "--rate", "44100", file}).code,
           0);
  const Result r = Tool({"probe", file});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  QStringList lines = r.out.split('\n');
  // Splitting on a trailing newline leaves one empty last element.
  QCOMPARE(lines.takeLast(), QString());  // ends with a newline

  // The reference packets come from an open without stream-info discovery.
  Lesson lesson(file, false);
  QVERIFY2(lesson.context(), qPrintable(lesson.error()));
  std::vector<DeliveredPacket> packets;
  // readAll without a reason pointer: here only success is checked.
  QVERIFY(lesson.readAll(packets));
  int na = 0;
  for (const DeliveredPacket& p : packets) na += p.stream == 0;

  // The fixed lines in order. grid_us is 1,000,000 / audio packets because this lesson is one
  // second long.
  const QStringList head{
      "kivo-probe\t1",
      "file\t" + file,
      "bytes\t" + QString::number(QFileInfo(file).size()),
      "version\t1",
      "has_video\t1",
      "duration_s\t1",
      "audio_packets\t" + QString::number(na),
      "video_packets\t5",
      "grid_us\t" + QString::number(1000000 / na),
      "stream\t0\taudio\tcodec=aac\tsample_format=fltp\tchannels=2\tsample_rate=44100\textradata=5",
  };
  QCOMPARE(lines.mid(0, head.size()), head);
  // Only the video stream line's prefix is compared; the extradata value after it is left
  // unchecked.
  QVERIFY2(lines[head.size()].startsWith("stream\t1\tvideo\tcodec=h264\tpixel_format=yuv420p\twidth=64\theight=36\t"
                                         "extradata="),
           qPrintable(lines[head.size()]));
  QCOMPARE(lines[head.size() + 1], QString("order\tstream\tpts_us\tsize\tkey"));
  const QStringList rows = lines.mid(head.size() + 2);
  // One row per packet, plus the closing end row.
  QCOMPARE(rows.size(), int(packets.size()) + 1);
  for (size_t j = 0; j < packets.size(); ++j) {
    const DeliveredPacket& p = packets[j];
    // Each row gives the packet's index, stream, pts in µs, size and key flag as 1 or 0.
    QCOMPARE(rows[int(j)], QString("%1\t%2\t%3\t%4\t%5").arg(j).arg(p.stream).arg(p.pts).arg(p.size).arg(p.key ? 1 : 0));
  }
  QCOMPARE(rows.last(), "end\t" + QString::number(packets.size()));
  // Every packet is either one of the audio packets or one of the 5 video packets.
  QCOMPARE(na + 5, int(packets.size()));
}

void TestKivoTool::probeRejects() {
  const QString file = path("cut.kivo"), whole = path("whole.kivo");
  QCOMPARE(Tool({"gen", "--duration", "2", "--size", "64x36", whole}).code, 0);
  QFile in(whole), out(file);
  QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
  // Dropping the last 500 bytes leaves a file whose final packets are incomplete.
  out.write(in.readAll().chopped(500));  // the last packets lose their bytes
  out.close();
  Result r = Tool({"probe", file});
  // Probe exits with 1 and names the truncation, but still lists the packets before the cut and an
  // end line.
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains("truncated"), qPrintable(r.err));
  QVERIFY(r.out.contains("\norder\tstream\tpts_us\tsize\tkey\n0\t"));  // lines before the cut are listed
  QVERIFY(r.out.contains("\nend\t"));

  // An MP4 from gen is valid media but not a lesson: probe refuses it and prints nothing to
  // stdout.
  QCOMPARE(Tool({"gen", "--duration", "1", "--size", "64x36", path("not-a-lesson.mp4")}).code, 0);
  r = Tool({"probe", path("not-a-lesson.mp4")});
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains("not a lesson"), qPrintable(r.err));
  QVERIFY(r.out.isEmpty());
}

namespace {

// Sums the bytes of the stream-1 packets and sets size from the video header. Returns -1 when the
// file does not open, has no video or cannot be read.
int64_t VideoBytes(const QString& file, QSize* size) {
  Lesson lesson(file);
  if (!lesson.context() || lesson.context()->nb_streams < 2) return -1;
  *size = QSize(lesson.context()->streams[1]->codecpar->width, lesson.context()->streams[1]->codecpar->height);
  std::vector<DeliveredPacket> packets;
  if (!lesson.readAll(packets)) return -1;
  int64_t bytes = 0;
  for (const DeliveredPacket& p : packets) bytes += p.stream == 1 ? p.size : 0;
  return bytes;
}

}  // namespace

// The low variant, made from an MP4 or generated, has half the picture size and clearly
// less video data (the audio is the same in both). Below 640x360 per-frame overhead
// dominates the tiny pictures and the difference shrinks.
void TestKivoTool::lowVariantIsSmaller() {
  // The same 640x360 source serves the full conversion and both low variants.
  const QStringList args{"--duration", "2", "--size", "640x360"};
  QCOMPARE(Tool(QStringList{"gen"} + args + QStringList{path("full.mp4")}).code, 0);
  QCOMPARE(Tool({"convert", path("full.mp4"), path("full.kivo")}).code, 0);
  QCOMPARE(Tool({"convert", "--low", path("full.mp4"), path("fullL.kivo")}).code, 0);
  QCOMPARE(Tool(QStringList{"gen", "--low"} + args + QStringList{path("genL.kivo")}).code, 0);
  QSize size;
  const int64_t full = VideoBytes(path("full.kivo"), &size);
  // A plain convert keeps the source picture size.
  QCOMPARE(size, QSize(640, 360));
  for (const QString& low : {path("fullL.kivo"), path("genL.kivo")}) {
    const int64_t bytes = VideoBytes(low, &size);
    QCOMPARE(size, QSize(320, 180));
    QVERIFY(bytes > 0);
    // Low must stay below two thirds of full. Example: with 300000 full bytes, low must be under
    // 200000.
    QVERIFY2(bytes * 3 < full * 2, qPrintable(QString("%1: %2 video bytes, full size %3").arg(low).arg(bytes).arg(full)));
  }
}

// Each row is an input plain convert must refuse, the message it must give and whether --transcode
// then succeeds.
void TestKivoTool::convertRefuses_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QStringList>("gen");  // how the input is made; empty: written here
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("transcodeHelps");
  QTest::addColumn<int>("frames");  // what the transcoded lesson then holds
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("channels");
  // B-frames: 2 s at 25 per second gives 50 frames after transcoding.
  QTest::newRow("B-frames") << "bf.mp4" << QStringList{"--bframes", "2", "--duration", "2", "--size", "160x90"}
                            << "use --transcode" << true << 50 << 48000 << 2;
  QTest::newRow("no audio") << "silent.mp4" << QStringList{"--no-audio", "--duration", "1", "--size", "160x90"}
                            << "no audio stream" << false << 0 << 0 << 0;
  // WriteWav makes a 1 s mono 8000 Hz file, so the transcoded lesson has no video and keeps that
  // rate and channel count.
  QTest::newRow("PCM audio") << "pcm.wav" << QStringList() << "not AAC; use --transcode" << true << 0 << 8000 << 1;
  // The test writes garbage.mp4 itself; missing.mp4 is never created.
  QTest::newRow("garbage") << "garbage.mp4" << QStringList() << "cannot open" << false << 0 << 0 << 0;
  QTest::newRow("missing") << "missing.mp4" << QStringList() << "cannot open" << false << 0 << 0 << 0;
}

void TestKivoTool::convertRefuses() {
  QFETCH(QString, input);
  QFETCH(QStringList, gen);
  QFETCH(QString, message);
  QFETCH(bool, transcodeHelps);
  QFETCH(int, frames);
  QFETCH(int, rate);
  QFETCH(int, channels);
  const QString in = path(input), out = path(input + ".kivo");
  if (!gen.isEmpty()) {
    QCOMPARE(Tool(QStringList{"gen"} + gen + QStringList{in}).code, 0);
  } else if (input.endsWith(".wav")) {
    WriteWav(in);
  } else if (input == "garbage.mp4") {
    QFile f(in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 bytes from a fixed arithmetic sequence, which form no container.
    for (int i = 0; i < 4096; ++i) f.putChar(char(i * 7919 >> 3));
  }
  Result r = Tool({"convert", in, out});
  // A refusal means exit code 1, the reason on stderr and no output file left behind.
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
  QVERIFY(!QFile::exists(out));

  // The same input, this time with --transcode; only the B-frame and PCM rows must succeed.
  r = Tool({"convert", "--transcode", in, out});
  QCOMPARE(r.code == 0, transcodeHelps);
  QCOMPARE(QFile::exists(out), transcodeHelps);
  if (transcodeHelps) {
    Expect e;
    e.frames = frames;
    // Width and height are unused for audio-only output, because CheckLesson skips the video
    // checks when frames is 0.
    e.width = 160;
    e.height = 90;
    e.sampleRate = rate;
    e.channels = channels;
    // The B-frame source lasts 2 s and the WAV 1 s.
    e.seconds = frames ? 2.0 : 1.0;
    CheckLesson(out, e);
  }
}

// Arguments that cannot be parsed exit with 2; valid arguments the tool cannot act on, such as an
// odd size or an unknown extension, exit with 1.
void TestKivoTool::commandLineErrors_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("message");
  QTest::newRow("no command") << QStringList() << 2 << "usage:";
  QTest::newRow("unknown command") << QStringList{"make"} << 2 << "unknown command";
  QTest::newRow("gen without output") << QStringList{"gen", "--duration", "1"} << 2 << "needs an output";
  QTest::newRow("not a number") << QStringList{"gen", "--fps", "fast", "x.kivo"} << 2 << "--fps";
  QTest::newRow("unknown option") << QStringList{"convert", "--fast", "a", "b"} << 2 << "unknown option";
  QTest::newRow("convert one file") << QStringList{"convert", "a.mp4"} << 2 << "an input and an output";
  QTest::newRow("odd picture size") << QStringList{"gen", "--size", "321x180", "x.kivo"} << 1 << "even";
  QTest::newRow("unknown container") << QStringList{"gen", "--duration", "1", "x.unknownext"} << 1 << "container";
}

void TestKivoTool::commandLineErrors() {
  QFETCH(QStringList, args);
  QFETCH(int, code);
  QFETCH(QString, message);
  // A separate QProcess runs in the temporary directory, so relative names like x.kivo land there
  // and not in the build directory.
  QProcess p;
  p.setWorkingDirectory(dir_.path());
  p.start(QStringLiteral(KIVOTOOL), args);
  QVERIFY(p.waitForFinished(30000));
  // A crash must fail here rather than be read as an exit code.
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), code);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  QVERIFY2(err.contains(message), qPrintable(err));
}

namespace {

// The lesson's first picture: its size and, for each corner (top left, top right, bottom
// right, bottom left), 'r' when it is red, 'b' when blue, '.' otherwise. The generator's
// --corners pattern has red top right and blue bottom right, the rest plain.
bool FirstPicture(const QString& path, QSize* size, QString* corners) {
  Lesson lesson(path);
  // Fails when the file does not open or has no video stream.
  if (!lesson.context() || lesson.context()->nb_streams < 2) return false;
  CodecPtr dec = OpenDecoder(lesson.context()->streams[1]->codecpar);
  std::vector<DeliveredPacket> packets;
  if (!dec || !lesson.readAll(packets)) return false;
  orva::FramePtr f(av_frame_alloc());
  orva::PacketPtr pkt(av_packet_alloc());
  bool got = false;
  // The loop runs one step past the last packet, so i == size sends a null packet and flushes a
  // decoder that holds its first picture back.
  for (size_t i = 0; i <= packets.size() && !got; ++i) {
    AVPacket* send = nullptr;
    if (i < packets.size()) {
      // Audio packets are skipped, but the flush step still follows them.
      if (packets[i].stream != 1) continue;
      if (av_new_packet(pkt.get(), packets[i].size) < 0) return false;
      memcpy(pkt->data, packets[i].data.constData(), size_t(packets[i].size));
      send = pkt.get();
    }
    // A frame is asked for right after each send, and the first frame received ends the loop.
    avcodec_send_packet(dec.get(), send);
    got = avcodec_receive_frame(dec.get(), f.get()) == 0;
    // Unreferencing frees the packet's data before the next av_new_packet fills it again.
    av_packet_unref(pkt.get());
  }
  // Only 4:2:0 formats are accepted, because the chroma lookup below assumes half-size U and V
  // planes.
  if (!got || (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P)) return false;
  *size = QSize(f->width, f->height);
  // Example: for 320x180 the inset is 18, so the points are (18,18), (301,18), (301,161) and
  // (18,161).
  const int inset = std::min(f->width, f->height) / 10;
  const QPoint points[4] = {{inset, inset},
                            {f->width - 1 - inset, inset},
                            {f->width - 1 - inset, f->height - 1 - inset},
                            {inset, f->height - 1 - inset}};
  corners->clear();
  for (const QPoint& pt : points) {
    // U and V come from planes 1 and 2 at halved coordinates. A high V with a low U counts as red,
    // and a high U as blue.
    const int u = f->data[1][pt.y() / 2 * f->linesize[1] + pt.x() / 2];
    const int v = f->data[2][pt.y() / 2 * f->linesize[2] + pt.x() / 2];
    *corners += v > 200 && u < 128 ? 'r' : u > 200 ? 'b' : '.';
  }
  return true;
}

// File names sorted by name, so two listings compare equal only when the set of files is
// unchanged.
QStringList Listing(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// A rotated or mirrored recording, or one with non-square pixels, would play turned or
// misshapen, as a lesson has no field for either: plain convert refuses it and names the
// fix; --transcode bakes the turn and the display shape into the pictures.
void TestKivoTool::turnedAndSquared_data() {
  // Each row gives gen's extra options, the plain-convert refusal and what the fixed lesson must
  // show.
  QTest::addColumn<QStringList>("gen");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("refusal");  // empty: plain convert copies it
  QTest::addColumn<QSize>("size");       // of the transcoded lesson
  QTest::addColumn<QString>("corners");  // top left, top right, bottom right, bottom left
  QTest::addColumn<QString>("fix");      // the option that re-encodes it
  const QString turned = "is meant to be shown %1, but a lesson cannot carry rotation and would show it turned; "
                         "use --transcode to re-encode it upright";
  // Rotating by 90 or 270 swaps the width and height of the 320x180 source.
  const QSize wide(320, 180), tall(180, 320);
  const QString tc = "--transcode";
  // ".rb." is gen's --corners pattern seen the right way up: red top right, blue bottom right.
  QTest::newRow("upright") << QStringList() << "up.mp4" << QString() << wide << ".rb." << tc;
  // A 90° clockwise turn moves top right to bottom right and bottom right to bottom left, giving
  // "..rb".
  QTest::newRow("90") << QStringList{"--rotate", "90"} << "r90.mp4" << turned.arg("rotated 90 degrees clockwise")
                      << tall << "..rb" << tc;
  QTest::newRow("180") << QStringList{"--rotate", "180"} << "r180.mp4" << turned.arg("rotated 180 degrees") << wide
                       << "b..r" << tc;
  QTest::newRow("270") << QStringList{"--rotate", "270"} << "r270.mp4"
                       << turned.arg("rotated 270 degrees clockwise") << tall << "rb.." << tc;
  QTest::newRow("-90 is 270") << QStringList{"--rotate", "-90"} << "rm90.mp4"
                              << turned.arg("rotated 270 degrees clockwise") << tall << "rb.." << tc;
  // A horizontal mirror swaps left and right, so red moves to top left and blue to bottom left.
  QTest::newRow("mirrored") << QStringList{"--mirror"} << "m0.mp4" << turned.arg("mirrored") << wide << "r..b" << tc;
  QTest::newRow("90 mirrored") << QStringList{"--rotate", "90", "--mirror"} << "m90.mp4"
                               << turned.arg("mirrored and rotated 90 degrees clockwise") << tall << "..br" << tc;
  QTest::newRow("180 mirrored") << QStringList{"--rotate", "180", "--mirror"} << "m180.mp4"
                                << turned.arg("mirrored and rotated 180 degrees") << wide << ".br." << tc;
  QTest::newRow("270 mirrored") << QStringList{"--rotate", "270", "--mirror"} << "m270.mp4"
                                << turned.arg("mirrored and rotated 270 degrees clockwise") << tall << "br.." << tc;
  QTest::newRow("rotate tag 90, mkv") << QStringList{"--rotate-tag", "90"} << "t90.mkv"
                                      << turned.arg("rotated 90 degrees clockwise") << tall << "..rb" << tc;
  const QString square = "has non-square pixels (sample aspect ratio %1), which a lesson cannot carry, so it "
                         "would play with the wrong shape; use --transcode to re-encode it at its display size %2";
  // At 16:15 the 720 pixels display as 720 × 16 / 15 = 768 wide; at 8:9, as 640.
  QTest::newRow("PAL 16:15") << QStringList{"--size", "720x576", "--sar", "16:15"} << "pal.mp4"
                             << square.arg("16:15", "768x576") << QSize(768, 576) << ".rb." << tc;
  QTest::newRow("NTSC 8:9") << QStringList{"--size", "720x480", "--sar", "8:9"} << "ntsc.mp4"
                            << square.arg("8:9", "640x480") << QSize(640, 480) << ".rb." << tc;
  // The display shape comes first, then the turn; the refusal names the first problem.
  QTest::newRow("16:15 and 90") << QStringList{"--size", "720x576", "--sar", "16:15", "--rotate", "90"}
                                << "pal90.mp4" << turned.arg("rotated 90 degrees clockwise") << QSize(576, 768)
                                << "..rb" << tc;
  // The low variant re-encodes the video anyway, so it turns it too (the audio is copied).
  QTest::newRow("90, low variant") << QStringList{"--rotate", "90"} << "low90.mp4"
                                   << turned.arg("rotated 90 degrees clockwise") << QSize(90, 160) << "..rb" << "--low";
}

void TestKivoTool::turnedAndSquared() {
  QFETCH(QStringList, gen);
  QFETCH(QString, input);
  QFETCH(QString, refusal);
  QFETCH(QSize, size);
  QFETCH(QString, corners);
  QFETCH(QString, fix);
  const QString in = path(input), out = path(input + ".kivo");
  // Every row starts from the corner pattern at 320x180, 1.5 s long.
  const QStringList base{"gen", "--corners", "--duration", "1.5", "--size", "320x180"};
  Result r = Tool(base + gen + QStringList{in});  // a later --size wins
  QVERIFY2(r.code == 0, qPrintable(r.err));

  // Plain convert either copies the video or refuses with the exact message the row gives.
  r = Tool({"convert", in, out});
  QSize got;
  QString seen;
  if (refusal.isEmpty()) {
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(FirstPicture(out, &got, &seen));
    QCOMPARE(got, size);
    QCOMPARE(seen, corners);
    // Removing the copied lesson lets the second convert write a fresh file at the same path.
    QVERIFY(QFile::remove(out));
  } else {
    QCOMPARE(r.code, 1);
    // The whole stderr text is compared, including the path and the trailing newline.
    QCOMPARE(r.err, "kivotool: the video of " + in + " " + refusal + "\n");
    QVERIFY(!QFile::exists(out));
  }

  // The row's fix option must then produce a lesson with the expected size and corners.
  r = Tool({"convert", fix, in, out});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  QVERIFY(FirstPicture(out, &got, &seen));
  QCOMPARE(got, size);
  QCOMPARE(seen, corners);
  Expect e;
  e.frames = 38;  // 1.5 s at 25 fps
  e.width = size.width();
  e.height = size.height();
  e.pixelFormat = "yuv420p";
  e.seconds = 1.5;
  CheckLesson(out, e);
}

// A clip under a second would get a one-second header with its audio spread over it.
void TestKivoTool::shortInput_data() {
  QTest::addColumn<QStringList>("gen");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("message");  // empty: converts
  // The 0.2 s row checks the full message; the others check only the length prefix.
  QTest::newRow("0.2 s mp4") << QStringList{"--duration", "0.2", "--size", "160x90"} << "s02.mp4"
                             << "is only 0.20 s long; a lesson must be at least one second long";
  QTest::newRow("0.5 s adts") << QStringList{"--duration", "0.5", "--audio-only"} << "s05.aac"
                              << "is only 0.5";
  QTest::newRow("0.9 s ts") << QStringList{"--duration", "0.9", "--size", "160x90"} << "s09.ts"
                            << "is only 0.9";
  QTest::newRow("one second is enough") << QStringList{"--duration", "1", "--size", "160x90"} << "s10.mp4"
                                        << QString();
}

void TestKivoTool::shortInput() {
  QFETCH(QStringList, gen);
  QFETCH(QString, input);
  QFETCH(QString, message);
  const QString in = path(input), out = path(input + ".kivo");
  QCOMPARE(Tool(QStringList{"gen"} + gen + QStringList{in}).code, 0);
  // Plain convert and --transcode must both refuse a clip shorter than a second.
  for (const QStringList& option : {QStringList(), QStringList{"--transcode"}}) {
    const Result r = Tool(QStringList{"convert"} + option + QStringList{in, out});
    if (message.isEmpty()) {
      QVERIFY2(r.code == 0, qPrintable(r.err));
      QVERIFY(QFile::remove(out));
    } else {
      QCOMPARE(r.code, 1);
      // Prefix and suffix are checked separately, so the 0.5 and 0.9 rows accept any further
      // digits between them.
      QVERIFY2(r.err.startsWith("kivotool: " + in + " " + message), qPrintable(r.err));
      QVERIFY(r.err.endsWith(" s long; a lesson must be at least one second long\n"));
      QVERIFY(!QFile::exists(out));
    }
  }
}

// The dry run lists every input with what would happen to it and why, and writes nothing.
void TestKivoTool::dryRun() {
  // A subdirectory of its own keeps other slots' files out of the listings compared below.
  const QString sub = path("batch");
  QVERIFY(QDir().mkpath(sub));
  auto name = [&](const QString& n) { return sub + "/" + n; };
  QCOMPARE(Tool({"gen", "--duration", "2", "--size", "160x90", name("ok.mp4")}).code, 0);
  QCOMPARE(Tool({"gen", "--duration", "2", "--size", "160x90", "--rotate", "90", name("turned.mp4")}).code, 0);
  QCOMPARE(Tool({"gen", "--duration", "2", "--size", "160x90", "--bframes", "2", name("bf.mp4")}).code, 0);
  QCOMPARE(Tool({"gen", "--duration", "1", "--size", "720x576", "--sar", "16:15", name("pal.mp4")}).code, 0);
  QCOMPARE(Tool({"gen", "--duration", "0.2", "--size", "160x90", name("short.mp4")}).code, 0);
  WriteWav(name("pcm.wav"));
  const QStringList before = Listing(sub);

  const QStringList inputs{name("ok.mp4"), name("turned.mp4"), name("bf.mp4"), name("pal.mp4"),
                           name("short.mp4"), name("pcm.wav"), name("missing.mp4")};
  // Several inputs followed by one output path; the dry run must create nothing.
  Result r = Tool(QStringList{"convert", "--dry-run"} + inputs + QStringList{name("out.kivo")});
  // Exit code 1 because some inputs would be refused, while stderr stays empty: the whole report
  // goes to stdout.
  QCOMPARE(r.code, 1);  // some would be refused
  QCOMPARE(r.err, QString());
  QCOMPARE(Listing(sub), before);
  const QString aac = "audio\tcopy\tcodec=aac\tchannels=2\tsample_rate=48000\tAAC is copied";
  const QString h264 = "video\t%1\tcodec=h264\tsize=%2\tsar=%3\trotation=%4\tb_frames=%5\t%6";
  // Each input gets input, length, audio, video and verdict lines; the missing file gets only
  // input and verdict. The end line's numbers match the seven inputs and six refuse verdicts, and
  // the final "" comes from the trailing newline.
  const QStringList expected{
      "kivo-dry-run\t1",
      "input\t" + name("ok.mp4"), "length\t2.00", aac,
      h264.arg("copy", "160x90", "1:1", "0", "no", "H.264 is copied"),
      "verdict\tconvert",
      "input\t" + name("turned.mp4"), "length\t2.00", aac,
      h264.arg("refuse", "160x90", "1:1", "90", "no", "rotated 90 degrees clockwise; --transcode turns it upright"),
      "verdict\trefuse\tthe video of " + name("turned.mp4") +
          " is meant to be shown rotated 90 degrees clockwise, but a lesson cannot carry rotation and would show "
          "it turned; use --transcode to re-encode it upright",
      "input\t" + name("bf.mp4"), "length\t2.00", aac,
      h264.arg("refuse", "160x90", "1:1", "0", "yes", "B-frames; --transcode re-encodes without them"),
      "verdict\trefuse\tthe video of " + name("bf.mp4") +
          " has B-frames (frames stored out of display order), which a lesson cannot carry; use --transcode to "
          "re-encode it without them",
      "input\t" + name("pal.mp4"), "length\t1.00", aac,
      h264.arg("refuse", "720x576", "16:15", "0", "no", "non-square pixels; --transcode scales them"),
      "verdict\trefuse\tthe video of " + name("pal.mp4") +
          " has non-square pixels (sample aspect ratio 16:15), which a lesson cannot carry, so it would play with "
          "the wrong shape; use --transcode to re-encode it at its display size 768x576",
      "input\t" + name("short.mp4"), "length\t0.20",
      "audio\trefuse\tcodec=aac\tchannels=2\tsample_rate=48000\tshorter than one second",
      h264.arg("copy", "160x90", "1:1", "0", "no", "H.264 is copied"),
      "verdict\trefuse\t" + name("short.mp4") + " is only 0.20 s long; a lesson must be at least one second long",
      "input\t" + name("pcm.wav"), "length\t1.00",
      "audio\trefuse\tcodec=pcm_s16le\tchannels=1\tsample_rate=8000\tnot AAC; --transcode re-encodes it",
      "video\tnone",
      "verdict\trefuse\tthe audio of " + name("pcm.wav") + " is pcm_s16le, not AAC; use --transcode to re-encode it",
      "input\t" + name("missing.mp4"),
      "verdict\trefuse\tcannot open " + name("missing.mp4") + ": No such file or directory",
      "end\t7\t6",
      ""};
  QCOMPARE(r.out.split('\n'), expected);

  // With --transcode every readable input of a second or more would be re-encoded.
  r = Tool(QStringList{"convert", "--dry-run", "--transcode"} + inputs.mid(0, 4));
  // The first four inputs are all readable and at least a second long, so with --transcode none is
  // refused.
  QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
  QCOMPARE(Listing(sub), before);
  const QStringList lines = r.out.split('\n');
  // The 160x90 video, turned 90°, would come out at 90x160.
  QVERIFY(lines.contains(h264.arg("encode", "160x90", "1:1", "90", "no",
                                  "out=90x160\tre-encoded to H.264 (--transcode); turned upright (rotated 90 "
                                  "degrees clockwise)")));
  QVERIFY(lines.contains(h264.arg("encode", "720x576", "16:15", "0", "no",
                                  "out=768x576\tre-encoded to H.264 (--transcode); scaled to square pixels")));
  // All four inputs must get a convert verdict.
  QCOMPARE(lines.filter(QRegularExpression("^verdict\t")),
           QVector<QString>(4, "verdict\tconvert").toList());
  // With --transcode even AAC audio is reported as re-encoded, for all four inputs.
  QCOMPARE(lines.filter(QRegularExpression("^audio\t")),
           QVector<QString>(4, "audio\tencode\tcodec=aac\tchannels=2\tsample_rate=48000\t"
                               "re-encoded to AAC (--transcode)").toList());
}

// Runs the test slots with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestKivoTool)
#include "tst_kivotool.moc"
