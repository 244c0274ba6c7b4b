// Playbacks of complete local lessons: real decoding, filtering and audio output (the
// PulseAudio null sink paces playback as a sound card would). No network is involved.
#include "EngineFixture.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

using namespace fixture;

class TstPlayback : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString video3s, video5s, audio2s, course;
    qint64 video3sSize = 0, video5sSize = 0, audio2sSize = 0;

    // Copies a generated lesson into the course folder under the lesson's file name.
    LessonMedia Install(const QString& lesson, qint64 size)
    {
        const QString target = QDir(course).filePath(LessonFileName(LessonId(), false));
        QFile::remove(target);
        if (!QFile::copy(lesson, target))
            return {};
        LessonMedia m;
        m.id = LessonId();
        m.size[0] = size;
        return m;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        course = tmp.filePath(QStringLiteral("course"));
        QVERIFY(QDir().mkpath(course));
        video3s = tmp.filePath(QStringLiteral("v3.kivo"));
        video5s = tmp.filePath(QStringLiteral("v5.kivo"));
        audio2s = tmp.filePath(QStringLiteral("a2.kivo"));
        QCOMPARE(MakeLesson(video3s, {"--duration", "3", "--size", "320x180", "--fps", "25", "--gop", "25"}), QString());
        QCOMPARE(MakeLesson(video5s, {"--duration", "5", "--size", "320x180", "--fps", "25", "--gop", "10"}), QString());
        QCOMPARE(MakeLesson(audio2s, {"--duration", "2", "--audio-only", "--rate", "48000", "--channels", "2"}),
                 QString());
        video3sSize = QFileInfo(video3s).size();
        video5sSize = QFileInfo(video5s).size();
        audio2sSize = QFileInfo(audio2s).size();
    }

    void init() { ResetSettings(); }

    // The whole lesson plays at the device's pace; the end is reported only once the
    // presentation queue is empty, then the Player is paused and the lesson rewound.
    void endOfLesson()
    {
        const LessonMedia media = Install(video3s, video3sSize);
        Engine e;
        e.decoder.targetWidth = 160;
        e.decoder.targetHeight = 120;
        std::atomic<int> queuedAtEnd{-1};
        QObject::connect(&e.decoder, &Decoder::Playing, [&](int s, bool) {
            if (s == -2 && queuedAtEnd < 0)
                queuedAtEnd = e.decoder.player()->Queued();   // on the decoder thread, as emitted
        });
        // The picture shown last before the end, in the order the GUI thread sees things.
        qint64 ptsAtEnd = -1;
        QObject::connect(&e.decoder, &Decoder::Playing, &e.drain, [&](int s, bool) {
            if (s == -2 && ptsAtEnd < 0)
                ptsAtEnd = e.drain.lastPts;
        });
        QElapsedTimer clock;
        clock.start();
        e.Play(course, media);

        QTRY_COMPARE_WITH_TIMEOUT(e.started.size(), 1, 5000);
        QCOMPARE(e.started[0][0].value<WMedia*>(), Item());
        QCOMPARE(e.started[0][1].toInt(), 320);
        QCOMPARE(e.started[0][2].toInt(), 180);
        QCOMPARE(e.downloading.size(), 1);
        QCOMPARE(e.downloading[0][0].toInt(), 3);

        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(-2), 10000);
        // A complete file never waits for bytes, not even in its last read-ahead.
        QCOMPARE(e.loading.size(), 0);
        const qint64 elapsed = clock.elapsed();
        // Each receiver of the report gets it on its own; wait for both of ours.
        QTRY_VERIFY_WITH_TIMEOUT(queuedAtEnd >= 0 && ptsAtEnd >= 0, 2000);
        QCOMPARE(queuedAtEnd.load(), 0);
        // Decoding the clip takes a fraction of a second; playing it takes its length.
        QVERIFY2(elapsed >= 2000, qPrintable(QStringLiteral("end after %1 ms").arg(elapsed)));
        QVERIFY2(ptsAtEnd >= 2500000,   // the last pictures were shown before the end
                 qPrintable(QStringLiteral("last picture at %1 us").arg(ptsAtEnd)));
        // Frames are scaled into the target size with the picture's shape kept, as RGB32.
        QCOMPARE(e.drain.lastWidth.load(), 160);
        QCOMPARE(e.drain.lastHeight.load(), 90);
        QCOMPARE(e.drain.lastFormat.load(), int(AV_PIX_FMT_RGB32));

        // Rewound and paused: second 0 is reported as a jump and the first picture is shown.
        QTRY_VERIFY_WITH_TIMEOUT(e.playing.last()[0].toInt() == 0, 3000);
        QCOMPARE(e.playing.last()[1].toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(e.drain.lastPts < 500000, 3000);
        QVERIFY(!e.decoder.player()->playing);
        const QList<int> seconds = e.Seconds();
        QCOMPARE(seconds.mid(0, 5), (QList<int>{-1, 0, 1, 2, -2}));
        QCOMPARE(seconds.count(-2), 1);

        // Paused means paused: no further seconds while we wait.
        const int reports = e.playing.size();
        QTest::qWait(600);
        QCOMPARE(e.playing.size(), reports);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // At speed 2.0 about every second frame is shown; at 1.0 nearly all are.
    void decimation_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        // 75 frames: at 2.0 the rule keeps the first and every second one after it, 38 at
        // most; frames dropped while the queue is short at the start may lower both counts.
        QTest::newRow("2.0") << 2.0 << 25 << 38;
        QTest::newRow("1.0") << 1.0 << 60 << 75;
    }
    void decimation()
    {
        QFETCH(double, rate);
        QFETCH(int, least);
        QFETCH(int, most);
        const LessonMedia media = Install(video3s, video3sSize);
        Engine e;
        e.decoder.targetWidth = 64;
        e.decoder.targetHeight = 36;
        e.decoder.rate = rate;
        std::atomic<int> framesAtEnd{-1};
        // Count only what was presented before the end: the rewind shows one more picture.
        QObject::connect(&e.decoder, &Decoder::Playing, &e.drain, [&](int s, bool) {
            if (s == -2 && framesAtEnd < 0)
                framesAtEnd = e.drain.frames.load();
        });
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(framesAtEnd >= 0, 10000);
        QVERIFY2(framesAtEnd >= least && framesAtEnd <= most,
                 qPrintable(QStringLiteral("%1 frames shown").arg(framesAtEnd.load())));
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // A jump while paused shows the picture at the new position without starting the sound.
    void seekWhilePaused()
    {
        const LessonMedia media = Install(video5s, video5sSize);
        Engine e;
        e.decoder.targetWidth = 320;
        e.decoder.targetHeight = 180;
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 5000);
        e.decoder.Pause();
        QTest::qWait(300);
        const qint64 written = e.decoder.player()->GetStats().bytesWritten;
        const int reports = e.playing.size();

        QVERIFY(e.decoder.Seek(3, 0));
        QTRY_VERIFY_WITH_TIMEOUT(e.drain.lastPts >= 2500000 && e.drain.lastPts < 3500000, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(e.playing.size() > reports, 3000);
        // The first report after the jump says so; the decoder then runs ahead only as far
        // as the queue allows.
        QCOMPARE(e.playing[reports][1].toBool(), true);
        const int second = e.playing[reports][0].toInt();
        QVERIFY2(second >= 2 && second <= 3, qPrintable(QString::number(second)));
        QTest::qWait(400);
        QCOMPARE(e.decoder.player()->GetStats().bytesWritten, written);   // still silent
        QVERIFY(!e.decoder.player()->playing);

        e.decoder.Resume();
        QTRY_VERIFY_WITH_TIMEOUT(e.decoder.player()->GetStats().bytesWritten > written, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(4), 5000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // Size, speed and volume requests reach the running filters without a seek.
    void requestsWhilePlaying()
    {
        const LessonMedia media = Install(video5s, video5sSize);
        Engine e;
        e.decoder.targetWidth = 320;
        e.decoder.targetHeight = 180;
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 5000);
        QCOMPARE(e.drain.lastWidth.load(), 320);

        e.decoder.targetWidth = 80;
        e.decoder.targetHeight = 60;
        e.decoder.scalePending.store(true, std::memory_order_release);
        e.decoder.rate = 1.5;
        e.decoder.tempoPending.store(true, std::memory_order_release);
        e.decoder.gain = 0.25;
        e.decoder.volumePending.store(true, std::memory_order_release);
        // The picture keeps its shape inside the new size.
        QTRY_VERIFY_WITH_TIMEOUT(e.drain.lastWidth == 80 && e.drain.lastHeight == 45, 3000);
        QVERIFY(!e.decoder.scalePending);
        QVERIFY(!e.decoder.tempoPending);
        QVERIFY(!e.decoder.volumePending);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(3), 5000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // The renderer setting changed while a lesson plays: the running lesson keeps the graph
    // it was opened with, and a size request reaches it only when that graph scales. Neither
    // way ends the lesson.
    void rendererChangedWhilePlaying_data()
    {
        QTest::addColumn<bool>("gpu");   // at the lesson's start; then the other
        QTest::newRow("raster, then OpenGL") << false;
        QTest::newRow("OpenGL, then raster") << true;
    }
    void rendererChangedWhilePlaying()
    {
        QFETCH(bool, gpu);
        const LessonMedia media = Install(video5s, video5sSize);
        Engine e;
        CONFS->vgpu = gpu;
        e.decoder.targetWidth = 320;
        e.decoder.targetHeight = 180;
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(1), 5000);
        const int width = e.drain.lastWidth.load();
        CONFS->vgpu = !gpu;
        e.decoder.targetWidth = 80;
        e.decoder.targetHeight = 60;
        e.decoder.scalePending.store(true, std::memory_order_release);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(3), 5000);
        QCOMPARE(e.error.size(), 0);
        if (gpu)
            QCOMPARE(e.drain.lastWidth.load(), width);   // pictures as decoded, for the OpenGL surface
        else
            QTRY_COMPARE_WITH_TIMEOUT(e.drain.lastWidth.load(), 80, 3000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // The raster path's pictures have the lesson's colours, whatever range the video uses:
    // a white bar and the red corner of the generated pattern, sampled after scaling.
    void rasterColours_data()
    {
        QTest::addColumn<bool>("fullRange");
        QTest::addColumn<QVector<int>>("white");   // red, green, blue
        QTest::addColumn<QVector<int>>("red");
        QTest::newRow("limited range") << false << QVector<int>{255, 255, 255} << QVector<int>{254, 0, 0};
        QTest::newRow("full range") << true << QVector<int>{235, 235, 235} << QVector<int>{238, 14, 14};
    }
    void rasterColours()
    {
        QFETCH(bool, fullRange);
        QFETCH(QVector<int>, white);
        QFETCH(QVector<int>, red);
        const QString lesson = tmp.filePath(fullRange ? QStringLiteral("full.kivo") : QStringLiteral("corners.kivo"));
        QStringList args{"--duration", "1", "--size", "320x180", "--corners"};
        if (fullRange)
            args << "--full-range";
        QCOMPARE(MakeLesson(lesson, args), QString());
        const LessonMedia media = Install(lesson, QFileInfo(lesson).size());
        Engine e;
        QObject::disconnect(&e.decoder, &Decoder::Paint, &e.drain, &FrameDrain::Take);
        QVector<int> topLeft, corner;
        QObject::connect(&e.decoder, &Decoder::Paint, &e.drain, [&](AVFrame* f) {
            const auto at = [f](int x, int y) {
                const uint8_t* p = f->data[0] + y * f->linesize[0] + x * 4;   // B, G, R, A
                return QVector<int>{p[2], p[1], p[0]};
            };
            if (topLeft.isEmpty() && f->format == AV_PIX_FMT_BGRA && f->width == 160) {
                topLeft = at(1, 1);
                corner = at(f->width - 4, 4);
            }
            e.drain.Take(f);
        });
        e.decoder.targetWidth = 160;
        e.decoder.targetHeight = 90;
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(!topLeft.isEmpty(), 5000);
        const auto near = [](const QVector<int>& a, const QVector<int>& b) {
            for (int i = 0; i < 3; ++i)
                if (std::abs(a[i] - b[i]) > 4)
                    return false;
            return true;
        };
        const auto text = [](const QVector<int>& c) { return QStringLiteral("%1,%2,%3").arg(c[0]).arg(c[1]).arg(c[2]); };
        QVERIFY2(near(topLeft, white), qPrintable(text(topLeft)));
        QVERIFY2(near(corner, red), qPrintable(text(corner)));
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // With OpenGL drawing the frames keep the decoder's format and size, and a resize
    // sends no scaler command (the request stays pending, unused).
    void gpuPathKeepsPictures()
    {
        CONFS->vgpu = true;
        const LessonMedia media = Install(video5s, video5sSize);
        Engine e;
        e.decoder.targetWidth = 160;
        e.decoder.targetHeight = 90;
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.drain.frames >= 3, 5000);
        QCOMPARE(e.drain.lastWidth.load(), 320);
        QCOMPARE(e.drain.lastHeight.load(), 180);
        QCOMPARE(e.drain.lastFormat.load(), int(AV_PIX_FMT_YUV420P));
        e.decoder.targetWidth = 80;
        e.decoder.scalePending.store(true, std::memory_order_release);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(2), 5000);
        QVERIFY(e.decoder.scalePending);
        QCOMPARE(e.drain.lastWidth.load(), 320);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }

    // The device is opened in the format the audio settings ask for, and the filter graph
    // delivers exactly that format.
    void deviceFormat_data()
    {
        QTest::addColumn<int>("amono");
        QTest::addColumn<int>("arate");
        QTest::addColumn<QString>("asample");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("avFormat");
        QTest::newRow("mono, 8000 Hz, Int32") << 1 << 8000 << "Int32" << 1 << 8000 << 32 << int(QAudioFormat::SignedInt)
                                              << int(AV_SAMPLE_FMT_S32);
        // Rate 0 below: the device's preferred rate.
        QTest::newRow("Float") << 0 << 0 << "Float" << 2 << 0 << 32 << int(QAudioFormat::Float)
                               << int(AV_SAMPLE_FMT_FLT);
        QTest::newRow("UInt8 at 22050") << 0 << 22050 << "UInt8" << 2 << 22050 << 8 << int(QAudioFormat::UnSignedInt)
                                        << int(AV_SAMPLE_FMT_U8);
        // The null sink prefers stereo, 16-bit.
        QTest::newRow("Auto") << 0 << 0 << "Auto" << 2 << 0 << 16 << int(QAudioFormat::SignedInt)
                              << int(AV_SAMPLE_FMT_S16);
    }
    void deviceFormat()
    {
        QFETCH(int, amono);
        QFETCH(int, arate);
        QFETCH(QString, asample);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, type);
        QFETCH(int, avFormat);
        if (rate == 0)   // the device's own rate, which the sound server may change between streams
            rate = QAudioDeviceInfo::defaultOutputDevice().preferredFormat().sampleRate();
        CONFS->amono = amono;
        CONFS->arate = arate;
        CONFS->asample = asample;
        const LessonMedia media = Install(audio2s, audio2sSize);
        Engine e;
        e.Play(course, media);
        QTRY_VERIFY_WITH_TIMEOUT(e.decoder.player()->GetStats().bytesWritten > 0, 5000);
        const Player::Stats stats = e.decoder.player()->GetStats();
        QCOMPARE(stats.opened.channelCount(), channels);
        QCOMPARE(stats.opened.sampleRate(), rate);
        QCOMPARE(stats.opened.sampleSize(), bits);
        QCOMPARE(int(stats.opened.sampleType()), type);
        QCOMPARE(stats.frameFormat, avFormat);
        QCOMPARE(stats.frameRate, rate);
        QCOMPARE(stats.frameChannels, channels);
        QCOMPARE(e.started[0][1].toInt(), 0);   // an audio lesson has no picture
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
        QCOMPARE(e.drain.frames.load(), 0);
    }

    // Broken files end in an Error, never in a crash or a hang.
    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << QByteArray() << 602;
        QTest::newRow("not a lesson") << QByteArray(4096, 'x') << 602;
        QTest::newRow("header without index") << QByteArray::fromHex("6d70347301010000000a000001af") << 602;
    }
    void brokenFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        const QString path = QDir(course).filePath(LessonFileName(LessonId(), false));
        QVERIFY(WriteAll(path, content));
        LessonMedia m;
        m.id = LessonId();
        m.size[0] = content.size();   // complete as far as the engine knows: no fetch
        Engine e;
        e.Play(course, m);
        QTRY_COMPARE_WITH_TIMEOUT(e.error.size(), 1, 5000);
        QCOMPARE(e.error[0][0].toInt(), kind);
        QVERIFY(e.WaitIdle());
        QCOMPARE(e.started.size(), 0);
    }

    // A truncated lesson (its tail cut off, yet the expected size says complete) plays
    // what there is and reaches an end instead of waiting for bytes that never come.
    void truncatedLessonEnds()
    {
        QByteArray bytes = ReadAll(audio2s);
        bytes.truncate(bytes.size() * 2 / 3);
        const QString path = QDir(course).filePath(LessonFileName(LessonId(), false));
        QVERIFY(WriteAll(path, bytes));
        LessonMedia m;
        m.id = LessonId();
        m.size[0] = bytes.size();
        Engine e;
        e.decoder.rate = 2.0;
        e.Play(course, m);
        QTRY_VERIFY_WITH_TIMEOUT(e.Reported(-2), 10000);
        QVERIFY(e.StopAndWait());
        QCOMPARE(e.error.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstPlayback)
#include "tst_playback.moc"
