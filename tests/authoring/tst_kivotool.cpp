// kivotool end to end: generated media goes through convert (or straight to .kivo),
// comes back through the player's reader and is decoded with FFmpeg's H.264 and AAC
// decoders. Also the probe listing, the low variant and the inputs convert refuses.
#include "Lesson.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

struct Result {
  int code = -1;
  QString out, err;
};

Result Tool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(KIVOTOOL), args);
  Result r;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    r.err = "timed out";
    return r;
  }
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

struct Expect {
  int frames = 0;   // 0: audio-only lesson
  int gop = 0;      // key frame spacing to check; 0: only the first frame must be key
  int width = 0, height = 0;
  QString pixelFormat;  // empty: not checked
  int sampleRate = 48000, channels = 2;
  double seconds = 0;
};

using CodecPtr = orva::CodecPtr;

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
  orva::PacketPtr pkt(av_packet_alloc());
  if (in) {
    QCOMPARE(av_new_packet(pkt.get(), in->size), 0);
    memcpy(pkt->data, in->data.constData(), size_t(in->size));
    pkt->pts = pkt->dts = in->pts;
  }
  QVERIFY2(avcodec_send_packet(dec, in ? pkt.get() : nullptr) >= 0, "a packet does not decode");
  orva::FramePtr f(av_frame_alloc());
  for (;;) {
    const int ret = avcodec_receive_frame(dec, f.get());
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
    QVERIFY2(ret >= 0, "decoding failed");
    QCOMPARE(f->format, par->format);
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      QCOMPARE(f->width, par->width);
      QCOMPARE(f->height, par->height);
    } else {
      QCOMPARE(f->sample_rate, par->sample_rate);
      QCOMPARE(f->ch_layout.nb_channels, par->ch_layout.nb_channels);
      *samples += f->nb_samples;
    }
    ++*frames;
    av_frame_unref(f.get());
  }
}

// Reads the lesson as the player does and checks streams, the time grid, key frames and
// that every packet decodes.
void CheckLesson(const QString& path, const Expect& e) {
  Lesson lesson(path);
  QVERIFY2(lesson.context(), qPrintable(lesson.error()));
  AVFormatContext* ctx = lesson.context();
  QCOMPARE(int(ctx->nb_streams), e.frames ? 2 : 1);
  const AVCodecParameters* apar = ctx->streams[0]->codecpar;
  QCOMPARE(apar->codec_id, AV_CODEC_ID_AAC);
  QCOMPARE(apar->sample_rate, e.sampleRate);
  QCOMPARE(apar->ch_layout.nb_channels, e.channels);
  const AVCodecParameters* vpar = e.frames ? ctx->streams[1]->codecpar : nullptr;
  if (vpar) {
    QCOMPARE(vpar->codec_id, AV_CODEC_ID_H264);
    QCOMPARE(vpar->width, e.width);
    QCOMPARE(vpar->height, e.height);
  }

  std::vector<DeliveredPacket> packets;
  QString why;
  QVERIFY2(lesson.readAll(packets, &why), qPrintable(why));
  int na = 0;
  for (const DeliveredPacket& p : packets) na += p.stream == 0;
  QVERIFY(na > 0);
  const int64_t grid = ctx->duration / na;
  // The whole-second duration is the real audio length rounded (AAC frames: 1024 samples).
  const double realSeconds = na * 1024.0 / e.sampleRate;
  QVERIFY2(std::fabs(ctx->duration / 1e6 - realSeconds) <= 0.5 + 1e-6,
           qPrintable(QString("duration %1 s for %2 s of audio").arg(ctx->duration / 1e6).arg(realSeconds)));
  QVERIFY(realSeconds >= e.seconds);

  // Stream-info discovery replaces the formats with what the decoders report, so the
  // header's own values are taken from a second open without it.
  Lesson header(path, false);
  QVERIFY2(header.context(), qPrintable(header.error()));
  const AVCodecParameters* aheader = header.context()->streams[0]->codecpar;
  const AVCodecParameters* vheader = vpar ? header.context()->streams[1]->codecpar : nullptr;
  QCOMPARE(aheader->format, int(AV_SAMPLE_FMT_FLTP));
  if (vheader && !e.pixelFormat.isEmpty())
    QCOMPARE(QString(av_get_pix_fmt_name(AVPixelFormat(vheader->format))), e.pixelFormat);
  CodecPtr adec = OpenDecoder(apar);
  CodecPtr vdec = vpar ? OpenDecoder(vpar) : nullptr;
  QVERIFY(adec && (!vpar || vdec));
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
      const bool key = e.gop ? video % e.gop == 0 : video == 0;
      if (e.gop || video == 0) QVERIFY2(p.key == key, qPrintable(QString("video packet %1").arg(video)));
      ++video;
      Decode(vdec.get(), &p, vheader, &videoFrames, &ignored);
    }
    if (QTest::currentTestFailed()) return;
  }
  Decode(adec.get(), nullptr, aheader, &audioFrames, &samples);
  if (vdec) Decode(vdec.get(), nullptr, vheader, &videoFrames, &ignored);
  QCOMPARE(video, e.frames);
  QCOMPARE(videoFrames, e.frames);
  QCOMPARE(audioFrames, na);
  QVERIFY(samples >= int64_t(e.seconds * e.sampleRate));
}

// A 1-second 8 kHz mono PCM WAV file: media that is not AAC.
void WriteWav(const QString& path) {
  const int rate = 8000, bytes = rate * 2;
  QByteArray b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.append(char(v)); b.append(char(v >> 8)); };
  b.append("RIFF");
  u32(36 + bytes);
  b.append("WAVEfmt ");
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  b.append("data");
  u32(bytes);
  for (int i = 0; i < rate; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 0.3))));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(b);
}

}  // namespace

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

 private:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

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
  const QString copy = "copy", none, yuv = "yuv420p";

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
  QTest::newRow("low variant, straight")
      << QStringList{"--low", "--duration", "2", "--size", "320x180", "--gop", "25"} << "f.kivo" << none << 50 << 25
      << QSize(160, 90) << yuv << 48000 << 2 << 2.0;
  QTest::newRow("looped, mp4, copied")
      << QStringList{"--duration", "12", "--loop", "4", "--size", "160x90", "--gop", "20"} << "g.mp4" << copy << 300
      << 20 << QSize(160, 90) << yuv << 48000 << 2 << 12.0;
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

  Result r = Tool(QStringList{"gen"} + gen + QStringList{path(made)});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  QString lesson = path(made);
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
  QTest::addColumn<QString>("preset");
  QTest::newRow("ultrafast (baseline profile)") << "ultrafast";
  QTest::newRow("veryfast (high profile)") << "veryfast";
}

void TestKivoTool::directEqualsConverted() {
  QFETCH(QString, preset);
  const QStringList args{"gen", "--duration", "3", "--size", "192x108", "--gop", "12", "--preset", preset};
  const QString mp4 = path("same-" + preset + ".mp4"), direct = path("same-" + preset + ".kivo"),
                converted = path("same-" + preset + "-converted.kivo");
  QCOMPARE(Tool(args + QStringList{mp4}).code, 0);
  QCOMPARE(Tool(args + QStringList{direct}).code, 0);
  QCOMPARE(Tool({"convert", mp4, converted}).code, 0);
  QFile a(direct), b(converted);
  QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  const QByteArray x = a.readAll(), y = b.readAll();
  QVERIFY(x.size() > 1000);
  QVERIFY2(x == y, qPrintable(QString("%1 and %2 bytes differ").arg(x.size()).arg(y.size())));
}

void TestKivoTool::probeListing() {
  const QString file = path("probe.kivo");
  QCOMPARE(Tool({"gen", "--duration", "1", "--size", "64x36", "--fps", "5", "--gop", "5", "--rate", "44100", file}).code,
           0);
  const Result r = Tool({"probe", file});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  QStringList lines = r.out.split('\n');
  QCOMPARE(lines.takeLast(), QString());  // ends with a newline

  Lesson lesson(file, false);
  QVERIFY2(lesson.context(), qPrintable(lesson.error()));
  std::vector<DeliveredPacket> packets;
  QVERIFY(lesson.readAll(packets));
  int na = 0;
  for (const DeliveredPacket& p : packets) na += p.stream == 0;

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
  QVERIFY2(lines[head.size()].startsWith("stream\t1\tvideo\tcodec=h264\tpixel_format=yuv420p\twidth=64\theight=36\t"
                                         "extradata="),
           qPrintable(lines[head.size()]));
  QCOMPARE(lines[head.size() + 1], QString("order\tstream\tpts_us\tsize\tkey"));
  const QStringList rows = lines.mid(head.size() + 2);
  QCOMPARE(rows.size(), int(packets.size()) + 1);
  for (size_t j = 0; j < packets.size(); ++j) {
    const DeliveredPacket& p = packets[j];
    QCOMPARE(rows[int(j)], QString("%1\t%2\t%3\t%4\t%5").arg(j).arg(p.stream).arg(p.pts).arg(p.size).arg(p.key ? 1 : 0));
  }
  QCOMPARE(rows.last(), "end\t" + QString::number(packets.size()));
  QCOMPARE(na + 5, int(packets.size()));
}

void TestKivoTool::probeRejects() {
  const QString file = path("cut.kivo"), whole = path("whole.kivo");
  QCOMPARE(Tool({"gen", "--duration", "2", "--size", "64x36", whole}).code, 0);
  QFile in(whole), out(file);
  QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
  out.write(in.readAll().chopped(500));  // the last packets lose their bytes
  out.close();
  Result r = Tool({"probe", file});
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains("truncated"), qPrintable(r.err));
  QVERIFY(r.out.contains("\norder\tstream\tpts_us\tsize\tkey\n0\t"));  // lines before the cut are listed
  QVERIFY(r.out.contains("\nend\t"));

  QCOMPARE(Tool({"gen", "--duration", "1", "--size", "64x36", path("not-a-lesson.mp4")}).code, 0);
  r = Tool({"probe", path("not-a-lesson.mp4")});
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains("not a lesson"), qPrintable(r.err));
  QVERIFY(r.out.isEmpty());
}

namespace {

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
  const QStringList args{"--duration", "2", "--size", "640x360"};
  QCOMPARE(Tool(QStringList{"gen"} + args + QStringList{path("full.mp4")}).code, 0);
  QCOMPARE(Tool({"convert", path("full.mp4"), path("full.kivo")}).code, 0);
  QCOMPARE(Tool({"convert", "--low", path("full.mp4"), path("fullL.kivo")}).code, 0);
  QCOMPARE(Tool(QStringList{"gen", "--low"} + args + QStringList{path("genL.kivo")}).code, 0);
  QSize size;
  const int64_t full = VideoBytes(path("full.kivo"), &size);
  QCOMPARE(size, QSize(640, 360));
  for (const QString& low : {path("fullL.kivo"), path("genL.kivo")}) {
    const int64_t bytes = VideoBytes(low, &size);
    QCOMPARE(size, QSize(320, 180));
    QVERIFY(bytes > 0);
    QVERIFY2(bytes * 3 < full * 2, qPrintable(QString("%1: %2 video bytes, full size %3").arg(low).arg(bytes).arg(full)));
  }
}

void TestKivoTool::convertRefuses_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QStringList>("gen");  // how the input is made; empty: written here
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("transcodeHelps");
  QTest::addColumn<int>("frames");  // what the transcoded lesson then holds
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("channels");
  QTest::newRow("B-frames") << "bf.mp4" << QStringList{"--bframes", "2", "--duration", "2", "--size", "160x90"}
                            << "use --transcode" << true << 50 << 48000 << 2;
  QTest::newRow("no audio") << "silent.mp4" << QStringList{"--no-audio", "--duration", "1", "--size", "160x90"}
                            << "no audio stream" << false << 0 << 0 << 0;
  QTest::newRow("PCM audio") << "pcm.wav" << QStringList() << "not AAC; use --transcode" << true << 0 << 8000 << 1;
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
    for (int i = 0; i < 4096; ++i) f.putChar(char(i * 7919 >> 3));
  }
  Result r = Tool({"convert", in, out});
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
  QVERIFY(!QFile::exists(out));

  r = Tool({"convert", "--transcode", in, out});
  QCOMPARE(r.code == 0, transcodeHelps);
  QCOMPARE(QFile::exists(out), transcodeHelps);
  if (transcodeHelps) {
    Expect e;
    e.frames = frames;
    e.width = 160;
    e.height = 90;
    e.sampleRate = rate;
    e.channels = channels;
    e.seconds = frames ? 2.0 : 1.0;
    CheckLesson(out, e);
  }
}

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
  QProcess p;
  p.setWorkingDirectory(dir_.path());
  p.start(QStringLiteral(KIVOTOOL), args);
  QVERIFY(p.waitForFinished(30000));
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), code);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestKivoTool)
#include "tst_kivotool.moc"
