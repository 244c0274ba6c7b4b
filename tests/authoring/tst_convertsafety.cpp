// kivotool convert and gen on odd inputs, made at test time with the project's generator
// and the ffmpeg command line: every row checks the exit status, that the source's bytes are
// unchanged, that no part file is left behind, and for accepted lessons that no two video
// packets share one time and that the lesson lasts what its audio holds.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

// Starts the program in dir and closes its stdin so a tool that reads input sees end of file
// instead of hanging. It waits up to 120 s; on a timeout it kills and reaps the child and returns
// code -1 with "timed out" in err. A crash also yields -1, so only a normal exit reports its real
// exit code and rows expecting 0 or 1 fail on either.
Run Exec(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    Run r;
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// SHA-256 of the whole file. A missing or unreadable file gives an empty array, so two hashes of
// an absent file still compare equal.
QByteArray Hash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

// One temporary directory serves every test: initTestCase fills it with inputs once, and each row
// reads them by relative name.
class TstConvertSafety : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

    // Runs the tool with the temporary directory as its working directory, so the bare file names
    // in the rows resolve there.
    Run Kivo(const QStringList& args) { return Exec(QStringLiteral(KIVOTOOL), args, tmp.path()); }
    // Runs a shell script in the temporary directory and prints the script and its stderr when it
    // fails; true only on exit 0.
    bool Sh(const QString& script)
    {
        const Run r = Exec(QStringLiteral("sh"), {QStringLiteral("-c"), script}, tmp.path());
        if (r.code != 0)
            qWarning("%s failed: %s", qPrintable(script), qPrintable(r.err));
        return r.code == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Recordings: 3 s and 6 s of video with audio, and three ADTS audio files to join.
        QVERIFY(Kivo({"gen", "--duration", "3", "v3.mp4"}).code == 0);
        QVERIFY(Kivo({"gen", "--duration", "6", "v6.mp4"}).code == 0);
        QVERIFY(Kivo({"gen", "--duration", "3", "a.ts"}).code == 0);
        QVERIFY(Kivo({"gen", "--audio-only", "--duration", "2", "stereo.aac"}).code == 0);
        QVERIFY(Kivo({"gen", "--audio-only", "--duration", "2", "--channels", "1", "mono.aac"}).code == 0);
        QVERIFY(Kivo({"gen", "--audio-only", "--duration", "2", "--rate", "22050", "slow.aac"}).code == 0);
        // -nostdin keeps ffmpeg off the terminal, -y lets it overwrite, and only errors are
        // printed.
        const QString ff = QStringLiteral("ffmpeg -nostdin -loglevel error -y ");
        // Video comes from the first input and audio from the second, which -t cuts to 0.3 s. Both
        // are stream-copied, so nothing is re-encoded to hide the mismatch.
        QVERIFY(Sh(ff + "-i v3.mp4 -t 0.3 -i v3.mp4 -map 0:v -map 1:a -c copy short-audio.mkv"));
        QVERIFY(Sh(ff + "-i v6.mp4 -t 4 -i v6.mp4 -map 0:v -map 1:a -c copy audio-ends-early.mp4"));
        // -itsoffset shifts the second input's timestamps by 4 s, so the copied audio starts 4 s
        // after the video.
        QVERIFY(Sh(ff + "-i v6.mp4 -itsoffset 4 -i v6.mp4 -map 0:v -map 1:a -c copy late-audio.mkv"));
        // b.ts is a.ts with its timestamps moved 3600 s on; concatenating the two transport
        // streams gives one file whose timeline jumps by 3600 s.
        QVERIFY(Sh(ff + "-i a.ts -c copy -output_ts_offset 3600 b.ts && cat a.ts b.ts > joined.ts"));
        // The setts filter adds 1024 to every video pts: a constant offset that keeps the packets'
        // order.
        QVERIFY(Sh(ff + "-i v3.mp4 -c copy -bsf:v setts=pts=PTS+1024 pts-offset.mp4"));
        // Back-to-back ADTS frames: stereo then mono changes the channel count midway, and stereo
        // then the 22050 Hz file changes the rate.
        QVERIFY(Sh("cat stereo.aac mono.aac > layout-change.aac && cat stereo.aac slow.aac > rate-change.aac"));
        // The colon name checks that the tool opens it as a plain file. same.mp4 is a separate
        // copy for the rows whose output is their input.
        QVERIFY(Sh("cp v3.mp4 'intro:part1.mp4' && cp v3.mp4 same.mp4"));
    }

    // Each row: the arguments of convert (or gen), the source whose bytes must stay, the exit
    // status, words of the message, and for an accepted lesson the length its audio holds.
    void convert_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("source");
        // The output file name, relative to the temporary directory.
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");

        QTest::newRow("output is the input") << QStringList{"convert", "same.mp4", "same.mp4"} << "same.mp4"
                                             << "same.mp4" << 1 << "is the input";
        // "./same.mp4" is the same file under a different string, so the refusal must compare
        // where the paths lead, not their text.
        QTest::newRow("output is the input by another name")
            << QStringList{"convert", "same.mp4", "./same.mp4"} << "same.mp4" << "same.mp4" << 1 << "is the input";
        QTest::newRow("0.3 s of audio under 3 s of video") << QStringList{"convert", "short-audio.mkv", "o.kivo"}
                                                           << "short-audio.mkv" << "o.kivo" << 1 << "runs past its audio";
        QTest::newRow("0.3 s of audio padded by --transcode")
            << QStringList{"convert", "--transcode", "short-audio.mkv", "o.kivo"} << "short-audio.mkv" << "o.kivo" << 0
            << "";
        QTest::newRow("audio ends before the video") << QStringList{"convert", "audio-ends-early.mp4", "o.kivo"}
                                                     << "audio-ends-early.mp4" << "o.kivo" << 1 << "runs past its audio";
        QTest::newRow("audio ends before the video, --transcode")
            << QStringList{"convert", "--transcode", "audio-ends-early.mp4", "o.kivo"} << "audio-ends-early.mp4"
            << "o.kivo" << 0 << "";
        QTest::newRow("audio starts 4 s late") << QStringList{"convert", "late-audio.mkv", "o.kivo"} << "late-audio.mkv"
                                               << "o.kivo" << 1 << "starts before its audio";
        QTest::newRow("audio starts 4 s late, --transcode")
            << QStringList{"convert", "--transcode", "late-audio.mkv", "o.kivo"} << "late-audio.mkv" << "o.kivo" << 0
            << "";
        QTest::newRow("segments joined 3600 s apart") << QStringList{"convert", "joined.ts", "o.kivo"} << "joined.ts"
                                                      << "o.kivo" << 1 << "timeline has gaps";
        QTest::newRow("layout changes midway, copied") << QStringList{"convert", "layout-change.aac", "o.kivo"}
                                                       << "layout-change.aac" << "o.kivo" << 1 << "changes its sample rate or channels";
        QTest::newRow("layout changes midway, --transcode")
            << QStringList{"convert", "--transcode", "layout-change.aac", "o.kivo"} << "layout-change.aac" << "o.kivo"
            << 0 << "";
        QTest::newRow("rate changes midway, copied") << QStringList{"convert", "rate-change.aac", "o.kivo"}
                                                     << "rate-change.aac" << "o.kivo" << 1 << "changes its sample rate or channels";
        QTest::newRow("rate changes midway, --transcode")
            << QStringList{"convert", "--transcode", "rate-change.aac", "o.kivo"} << "rate-change.aac" << "o.kivo" << 0
            << "";
        QTest::newRow("constant pts offset, no reordering") << QStringList{"convert", "pts-offset.mp4", "o.kivo"}
                                                            << "pts-offset.mp4" << "o.kivo" << 0 << "";
        QTest::newRow("a name with a colon is a file") << QStringList{"convert", "intro:part1.mp4", "o.kivo"}
                                                       << "intro:part1.mp4" << "o.kivo" << 0 << "";
        // No source is hashed here: the argument is not a file in the directory.
        QTest::newRow("pipe: is not a protocol") << QStringList{"convert", "pipe:0", "o.kivo"} << QString() << "o.kivo"
                                                 << 1 << "cannot open pipe:0";
        QTest::newRow("http: is not a protocol") << QStringList{"convert", "http://127.0.0.1:1/x.mp4", "o.kivo"}
                                                 << QString() << "o.kivo" << 1 << "cannot open http://127.0.0.1:1/x.mp4";
        // A gen row whose output is not a lesson: only a non-empty file is checked.
        QTest::newRow("gen: video only, looped") << QStringList{"gen", "--no-audio", "--loop", "1", "--duration", "3", "na.mp4"}
                                                 << QString() << "na.mp4" << 0 << "";
        // A refused gen, which convert() also times: the refusal must come within 10 s.
        QTest::newRow("gen: 96 kHz lesson refused") << QStringList{"gen", "--rate", "96000", "--duration", "20", "r.kivo"}
                                                    << QString() << "r.kivo" << 1 << "96000 audio samples per second";
    }
    void convert()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, source);
        QFETCH(QString, output);
        QFETCH(int, code);
        QFETCH(QString, words);
        // A good file already at the output must survive a refused conversion untouched.
        const QString out = tmp.filePath(output);
        if (output != source) {
            QFile::remove(out);
            // For a refused row a good file is planted at the output, so the hash check can show
            // the refusal left it alone. For an accepted row the output is removed first, so a
            // leftover from an earlier row cannot pass.
            if (code != 0)
                QVERIFY(QFile::copy(tmp.filePath(QStringLiteral("v3.mp4")), out));
        }
        const QByteArray sourceBefore = source.isEmpty() ? QByteArray() : Hash(tmp.filePath(source));
        // Empty when the output does not exist yet.
        const QByteArray outBefore = Hash(out);
        QElapsedTimer clock;
        clock.start();
        // The timer started just before the run measures how long a gen refusal takes.
        const Run r = Kivo(args);
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        if (!source.isEmpty())
            QCOMPARE(Hash(tmp.filePath(source)), sourceBefore);
        // Checked for accepted and refused rows alike: no file named like the output plus ".part"
        // may remain.
        QVERIFY2(!QFile::exists(out + QStringLiteral(".part")), "a part file was left behind");
        if (code != 0) {
            QVERIFY2(r.err.contains(words), qPrintable(r.err));
            QCOMPARE(Hash(out), outBefore);  // refused: whatever was there stays
            // A gen refusal that took 10 s or more counts as a failure, even with the right
            // message.
            if (args.first() == QLatin1String("gen"))
                QVERIFY2(clock.elapsed() < 10000, "the refusal came only after the encode");
            return;
        }
        // Lessons get the probe checks; any other output only has to exist with some bytes.
        if (!output.endsWith(QLatin1String(".kivo"))) {
            QVERIFY(QFileInfo(out).size() > 0);
            return;
        }
        // The lesson through the player's reader: one time per video packet, and the
        // header's length is what its audio packets hold (1024 samples each).
        const Run probe = Kivo({"probe", output});
        QCOMPARE(probe.code, 0);
        // duration starts at -1, so a probe without a duration_s line fails the final comparison,
        // because the audio always holds more than 0 s.
        int duration = -1, audioPackets = 0, rate = 0;
        QSet<qint64> videoTimes;
        int videoPackets = 0;
        // Each probe line is tab-separated with its key in the first field. A five-field line
        // whose second field is "1" and whose key is not "order" is counted as a video packet,
        // with its time in the third field.
        for (const QString& line : probe.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f[0] == QLatin1String("duration_s"))
                duration = f[1].toInt();
            else if (f[0] == QLatin1String("audio_packets"))
                audioPackets = f[1].toInt();
            else if (f[0] == QLatin1String("stream") && f.value(2) == QLatin1String("audio"))
                rate = f.value(6).section(QLatin1Char('='), 1).toInt();
            else if (f.size() == 5 && f[1] == QLatin1String("1") && f[0] != QLatin1String("order")) {
                ++videoPackets;
                videoTimes.insert(f[2].toLongLong());
            }
        }
        QVERIFY(rate > 0 && audioPackets > 0);
        // The set shrinks whenever two video packets share a time, so equal sizes mean every time
        // is unique.
        QCOMPARE(videoTimes.size(), videoPackets);
        // For example, 141 packets at 48000 Hz hold 141 * 1024 / 48000 = 3.008 s.
        const double audioSeconds = audioPackets * 1024.0 / rate;
        // duration is whole seconds, so 3 against 3.008 passes, while 2 against 3.008 (off by
        // 1.008) fails the 0.6 s bound.
        QVERIFY2(std::abs(duration - audioSeconds) < 0.6,
                 qPrintable(QStringLiteral("lesson %1 s, its audio %2 s").arg(duration).arg(audioSeconds)));
    }

    // --captions: SRT and WebVTT become normalised "<id>.<lang>.vtt" files beside the lesson
    // and the "subs" value is printed; a bad caption file is refused with its line and reason,
    // and then nothing at all is written.
    void captions_data()
    {
        QTest::addColumn<QByteArray>("srt");
        QTest::addColumn<QByteArray>("vtt");
        QTest::addColumn<QString>("refusal");  // empty: accepted
        // CRLF line ends, a font tag, an italic tag and a bare ampersand. The expected output
        // drops the font tag, keeps the italics, escapes the ampersand and uses LF and dotted
        // times.
        const QByteArray srt = "1\r\n00:00:00,500 --> 00:00:01,800\r\n<font color=\"red\">Hello</font> <i>there</i>\r\n\r\n"
                               "2\r\n00:00:02,000 --> 00:00:02,900\r\nSecond & last\r\n";
        // A byte-order mark, cues out of time order, a voice span and an align setting, each of
        // which the expected .fa.vtt shows normalised.
        const QByteArray vtt = "\xEF\xBB\xBFWEBVTT\n\n00:00:02.000 --> 00:00:02.500 align:start\n<v Ana>Later</v>\n\n"
                               "00:00:00.000 --> 00:00:01.000\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n";
        QTest::newRow("SRT and WebVTT") << srt << vtt << QString();
        // The bad arrow sits on the timing line, the file's second line, which the message must
        // name.
        QTest::newRow("SRT with a broken arrow") << QByteArray("1\n00:00:00,500 -> 00:00:01,800\nbroken\n") << vtt
                                                 << "en.srt: line 2: bad timestamp";
        QTest::newRow("SRT ending before it starts") << QByteArray("1\n00:00:02,500 --> 00:00:01,800\nx\n") << vtt
                                                     << "en.srt: line 2: the cue ends before it starts";
        // Nine seconds lies past the end of the 3 s v3.mp4 lesson the captions are attached to.
        QTest::newRow("cue past the lesson's end") << srt << QByteArray("WEBVTT\n\n00:00:01.000 --> 00:00:09.000\nlate\n")
                                                   << "fa.vtt: the cue at 00:00:01.000 ends at 00:00:09.000";
        // Bytes that are not valid UTF-8 must be refused before any cue parsing.
        QTest::newRow("not a caption file") << srt << QByteArray("\x89PNG\r\n\x1a\n") << "fa.vtt: the file is not UTF-8";
    }
    void captions()
    {
        QFETCH(QByteArray, srt);
        QFETCH(QByteArray, vtt);
        QFETCH(QString, refusal);
        const QString dir = tmp.filePath(QStringLiteral("captions"));
        // Each row starts from an empty directory, so files from an earlier accepted row cannot
        // spoil the listing check on refusal.
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        QFile en(dir + "/en.srt"), fa(dir + "/fa.vtt");
        QVERIFY(en.open(QIODevice::WriteOnly) && en.write(srt) == srt.size());
        QVERIFY(fa.open(QIODevice::WriteOnly) && fa.write(vtt) == vtt.size());
        en.close();
        fa.close();
        // The lesson's base name; the tool must name the caption files after it as
        // "<id>.<lang>.vtt".
        const QString id = QStringLiteral("5f2b0c9e8d7a6b5c4d3e2f10");
        const Run r = Kivo({"convert", "--captions", "en=" + dir + "/en.srt", "--captions", "fa=" + dir + "/fa.vtt",
                            "v3.mp4", dir + "/" + id + ".kivo"});
        if (!refusal.isEmpty()) {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(refusal), qPrintable(r.err));
            // On refusal the directory holds only the two inputs: no lesson, no caption output, no
            // part file.
            QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList{"en.srt", "fa.vtt"}));
            return;
        }
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The languages are printed in the order the --captions options gave them.
        QVERIFY(r.out.contains(QStringLiteral("\"subs\": [\"en\", \"fa\"]\n")));
        QFile outEn(dir + "/" + id + ".en.vtt"), outFa(dir + "/" + id + ".fa.vtt");
        QVERIFY(outEn.open(QIODevice::ReadOnly) && outFa.open(QIODevice::ReadOnly));
        QCOMPARE(outEn.readAll(), QByteArray("WEBVTT\n\n00:00:00.500 --> 00:00:01.800\nHello <i>there</i>\n\n"
                                             "00:00:02.000 --> 00:00:02.900\nSecond &amp; last\n"));
        // Sorted, BOM gone, the voice as a prefix, the setting kept.
        QCOMPARE(outFa.readAll(), QByteArray("WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n\n"
                                             "00:00:02.000 --> 00:00:02.500 align:start\nAna: Later\n"));
    }

    // The dry run writes names as escaped fields: a name cannot forge a line of the listing.
    void dryRunEscapesNames()
    {
        // A name holding newlines and a tab, with a line of its own that looks like a verdict
        // line.
        const QString name = QStringLiteral("x\nverdict\tconvert\n.mp4");
        QVERIFY(QFile::copy(tmp.filePath(QStringLiteral("v3.mp4")), tmp.filePath(name)));
        // A dry run whose output is an existing recording; the exit status must be 1.
        const Run r = Kivo({"convert", "--dry-run", name, "short-audio.mkv"});
        QCOMPARE(r.code, 1);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The name appears once, with its newlines and tab written as backslash escapes on a
        // single input line.
        QVERIFY(lines.contains(QStringLiteral("input\tx\\nverdict\\tconvert\\n.mp4")));
        // Exactly two lines start with "verdict" and a tab, so the text inside the name did not
        // add a third.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^verdict\t"))).size(), 2);
        // The listing still ends with the tool's own end line rather than a fragment of the name.
        QCOMPARE(lines.last(), QStringLiteral("end\t2\t1"));
    }
};

QTEST_MAIN(TstConvertSafety)
#include "tst_convertsafety.moc"
