// The .kivo writer and the H.264 helpers, driven directly with small fixtures; files are
// read back through the player's reader.
#include "H264.h"
#include "KivoWriter.h"
#include "Lesson.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using orva::KivoWriter;

class TestKivoWriter : public QObject {
  Q_OBJECT

 private slots:
  void chooseDuration_data();
  void chooseDuration();
  void sizeWidth_data();
  void sizeWidth();
  void layoutAndInterleave();
  void refusesReorderedVideoAndMissingAudio();
  void annexBToLengthPrefixed();
  void avccRecord();

 private:
  QTemporaryDir dir_;
};

void TestKivoWriter::chooseDuration_data() {
  QTest::addColumn<qint64>("spanUs");
  QTest::addColumn<uint>("packets");
  QTest::addColumn<uint>("duration");
  // 236 AAC frames at 48 kHz last 5.034 s: 5 s gives D = 21186, 6 s would give 25423.
  QTest::newRow("5 s clip") << qint64(236 * 21333) << 236u << 5u;
  // 75 frames of 21333 us = 1.6 s: D(1) = 13333 is 8000 off, D(2) = 26666 only 5333.
  QTest::newRow("rounds up") << qint64(75 * 21333) << 75u << 2u;
  QTest::newRow("at least 1 s") << qint64(64000) << 3u << 1u;
  QTest::newRow("exact 10 s, 431 packets") << qint64(10000000) << 431u << 10u;
  QTest::newRow("10 min at 48 kHz") << qint64(28126LL * 1024 * 1000000 / 48000) << 28126u << 600u;
  // D(2) = 2000 against D(3) = 3000 for a real 2999.6 us: truncation must not pull it down.
  QTest::newRow("just below whole") << qint64(2999600) << 1000u << 3u;
}

void TestKivoWriter::chooseDuration() {
  QFETCH(qint64, spanUs);
  QFETCH(uint, packets);
  QFETCH(uint, duration);
  QCOMPARE(orva::ChooseDuration(spanUs, packets), duration);
}

void TestKivoWriter::sizeWidth_data() {
  QTest::addColumn<uint>("size");
  QTest::addColumn<int>("code");
  QTest::newRow("1") << 1u << 1;
  QTest::newRow("255") << 255u << 1;
  QTest::newRow("256") << 256u << 2;
  QTest::newRow("65535") << 65535u << 2;
  QTest::newRow("65536") << 65536u << 3;
  QTest::newRow("2^24-1") << 0xFFFFFFu << 3;
  QTest::newRow("2^24") << 0x1000000u << 0;
}

void TestKivoWriter::sizeWidth() {
  QFETCH(uint, size);
  QFETCH(int, code);
  QCOMPARE(orva::SizeWidthCode(size), code);
}

namespace {

QByteArray Payload(int size, char fill) { return QByteArray(size, fill); }

uint32_t BigEndian(const QByteArray& b, int at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | uint8_t(b[at + i]);
  return v;
}

}  // namespace

// Ten audio packets 21333 us apart and four video packets, some of them large enough to
// need 2- and 3-byte size fields: checks the bytes of header and index, the file order,
// and what the reader delivers from the file.
void TestKivoWriter::layoutAndInterleave() {
  KivoWriter w;
  orva::KivoAudio audio;
  audio.extradata = {0x11, 0x90};
  audio.channels = 2;
  audio.sampleRate = 48000;
  w.SetAudio(audio);
  orva::KivoVideo video;
  video.pixelFormat = 0;
  video.extradata = {1, 0x42, 0xC0, 0x1E, 0xFF};
  video.width = 320;
  video.height = 180;
  w.SetVideo(video);

  const int audioSizes[10] = {6, 254, 255, 300, 10, 10, 10, 10, 10, 10};
  const int videoSizes[4] = {70000, 20, 65535, 5};
  const int64_t videoTimes[4] = {0, 30000, 60000, 150000};
  const bool videoKeys[4] = {true, false, true, false};
  // Arrival order does not matter, only times: feed all video after all audio.
  for (int k = 0; k < 10; ++k) {
    const QByteArray p = Payload(audioSizes[k], char('a' + k));
    w.AddAudio(reinterpret_cast<const uint8_t*>(p.data()), size_t(p.size()), k * 21333, 21333);
  }
  for (int i = 0; i < 4; ++i) {
    const QByteArray p = Payload(videoSizes[i], char('V' + i));
    w.AddVideo(reinterpret_cast<const uint8_t*>(p.data()), size_t(p.size()), videoTimes[i], videoKeys[i]);
  }
  const QString path = dir_.filePath("layout.kivo");
  w.Write(path.toStdString());
  QCOMPARE(w.Duration(), 1u);  // 213 ms of audio
  QCOMPARE(w.GridUs(), qint64(100000));

  // Video goes after the audio packets that start before it: V0 A0 A1 V1 A2 V2 A3..A7 V3 A8 A9.
  const char* order = "VaaVaVaaaaaVaa";
  const int orderIndex[14] = {0, 0, 1, 1, 2, 2, 3, 4, 5, 6, 7, 3, 8, 9};

  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  QCOMPARE(b.left(6), QByteArray("mp4s\x01\x01", 6));
  QCOMPARE(BigEndian(b, 6, 4), 1u);    // duration
  QCOMPARE(BigEndian(b, 10, 4), 10u);  // na
  QCOMPARE(BigEndian(b, 14, 2), 8u);   // fltp
  QCOMPARE(BigEndian(b, 16, 2), 2u);
  QCOMPARE(b.mid(18, 2), QByteArray("\x11\x90", 2));
  QCOMPARE(BigEndian(b, 20, 2), 2u);
  QCOMPARE(BigEndian(b, 22, 2), 48000u);
  QCOMPARE(BigEndian(b, 24, 4), 4u);  // nv
  QCOMPARE(BigEndian(b, 28, 2), 0u);  // yuv420p
  QCOMPARE(BigEndian(b, 30, 2), 5u);
  QCOMPARE(BigEndian(b, 37, 2), 320u);
  QCOMPARE(BigEndian(b, 39, 2), 180u);
  int at = 41;
  int64_t total = 0;
  for (int j = 0; j < 14; ++j) {
    const bool isVideo = order[j] == 'V';
    const int i = orderIndex[j];
    const uint32_t stored = uint32_t((isVideo ? videoSizes[i] : audioSizes[i]) + 1);
    const int width = stored < 0x100 ? 1 : stored < 0x10000 ? 2 : 3;
    const int kind = isVideo ? (videoKeys[i] ? 2 : 1) : 0;
    QCOMPARE(int(uint8_t(b[at])), width << 4 | kind);
    QCOMPARE(BigEndian(b, at + 1, width), stored);
    at += 1 + width;
    total += stored;
  }
  QCOMPARE(int64_t(b.size()), at + total);  // no gaps, no padding
  QCOMPARE(b[at], '\0');                    // the flags byte of packet 0
  QCOMPARE(b[at + 1], 'V');

  Lesson lesson(path, false);
  QVERIFY2(lesson.context(), qPrintable(lesson.error()));
  std::vector<DeliveredPacket> got;
  QVERIFY(lesson.readAll(got));
  QCOMPARE(int(got.size()), 14);
  int audioBefore = 0;
  for (int j = 0; j < 14; ++j) {
    const bool isVideo = order[j] == 'V';
    const int i = orderIndex[j];
    QCOMPARE(got[j].stream, isVideo ? 1 : 0);
    QCOMPARE(got[j].pts, qint64(audioBefore) * 100000);
    QCOMPARE(got[j].key, isVideo ? videoKeys[i] : true);
    QCOMPARE(got[j].data, Payload(isVideo ? videoSizes[i] : audioSizes[i], char((isVideo ? 'V' : 'a') + i)));
    if (!isVideo) ++audioBefore;
  }
}

void TestKivoWriter::refusesReorderedVideoAndMissingAudio() {
  const uint8_t byte = 0;
  KivoWriter w;
  w.AddVideo(&byte, 1, 40000, true);
  QVERIFY_EXCEPTION_THROWN(w.AddVideo(&byte, 1, 40000, false), orva::Error);
  QVERIFY_EXCEPTION_THROWN(w.AddVideo(&byte, 1, 0, false), orva::Error);

  KivoWriter silent;
  orva::KivoVideo video;
  video.extradata = {1};
  video.width = video.height = 16;
  silent.SetVideo(video);
  silent.AddVideo(&byte, 1, 0, true);
  const QString path = dir_.filePath("silent.kivo");
  QVERIFY_EXCEPTION_THROWN(silent.Write(path.toStdString()), orva::Error);
  QVERIFY(!QFile::exists(path));
}

void TestKivoWriter::annexBToLengthPrefixed() {
  // A 4-byte start code, a 3-byte one, and zero bytes trailing the last NAL unit.
  const uint8_t in[] = {0, 0, 0, 1, 0x67, 0xAA, 0, 0, 1, 0x68, 0xBB, 0xCC, 0, 0};
  const std::vector<uint8_t> out = orva::AnnexBToLengthPrefixed(in, sizeof in);
  const std::vector<uint8_t> want = {0, 0, 0, 2, 0x67, 0xAA, 0, 0, 0, 3, 0x68, 0xBB, 0xCC};
  QCOMPARE(out, want);
  QVERIFY(orva::IsAnnexB(in, sizeof in));
  QVERIFY(!orva::IsAnnexB(want.data(), want.size()));
}

void TestKivoWriter::avccRecord() {
  // Constrained Baseline SPS (profile 66) and a PPS: the record has no high-profile tail.
  const uint8_t baseline[] = {0, 0, 0, 1, 0x67, 66, 0xC0, 0x0D, 0xDA, 0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
  const std::vector<uint8_t> want = {1, 66, 0xC0, 0x0D, 0xFF, 0xE1, 0, 5, 0x67, 66, 0xC0, 0x0D,
                                     0xDA, 1, 0, 4, 0x68, 0xCE, 0x3C, 0x80};
  QCOMPARE(orva::AvccFromAnnexB(baseline, sizeof baseline), want);

  // High profile (100), sps id 0, chroma_format_idc 1, 8-bit: ue bits 1 010 1 1 -> 0xAC.
  const uint8_t high[] = {0, 0, 1, 0x67, 100, 0, 0x1F, 0xAC, 0x80, 0, 0, 1, 0x68, 0xEE};
  const std::vector<uint8_t> record = orva::AvccFromAnnexB(high, sizeof high);
  QCOMPARE(record.size(), size_t(6 + 2 + 6 + 1 + 2 + 2 + 4));
  const std::vector<uint8_t> tail(record.end() - 4, record.end());
  QCOMPARE(tail, (std::vector<uint8_t>{0xFD, 0xF8, 0xF8, 0}));

  const uint8_t noPps[] = {0, 0, 1, 0x67, 66, 0xC0, 0x0D};
  QVERIFY_EXCEPTION_THROWN(orva::AvccFromAnnexB(noPps, sizeof noPps), orva::Error);
}

QTEST_GUILESS_MAIN(TestKivoWriter)
#include "tst_kivowriter.moc"
