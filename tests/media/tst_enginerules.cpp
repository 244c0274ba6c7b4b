// The engine's small rules, driven directly: which host a request goes to, how long it may
// take, how servers are ordered, where a playback starts, which video frames are kept,
// the filter arguments and the file names.
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/FetchRetry.h"
#include "media/LessonMedia.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <map>

// Each slot pair feeds rows of inputs and expected outputs into one pure rule of the fetch or
// decoder code, with no network or audio involved.
class TstEngineRules : public QObject {
    Q_OBJECT

private slots:
    // The rows fit host = 2 * servers[a % n] + ((a / n) % 2) for attempt a over n servers. With
    // {5, 3}, attempt 2 is server 5 on the second pass, so host 11.
    void hostNumbers_data()
    {
        QTest::addColumn<QList<int>>("servers");
        QTest::addColumn<QList<int>>("hosts");   // for attempts 0, 1, 2, ...
        QTest::newRow("one server alternates its two hosts") << QList<int>{0} << QList<int>{0, 1, 0, 1, 0, 1};
        QTest::newRow("servers 5 then 3") << QList<int>{5, 3} << QList<int>{10, 6, 11, 7, 10, 6, 11, 7};
        QTest::newRow("three servers") << QList<int>{9, 0, 4} << QList<int>{18, 0, 8, 19, 1, 9, 18};
    }
    void hostNumbers()
    {
        QFETCH(QList<int>, servers);
        QFETCH(QList<int>, hosts);
        // Each attempt is checked on its own, so the position in the hosts list is the attempt
        // number.
        for (int attempt = 0; attempt < hosts.size(); attempt++)
            QCOMPARE(HostNumber(servers, attempt), hosts[attempt]);
    }

    // The rows fit a pass of 2 * servers requests and a time-out of 1000 ms * (pass + 1), capped
    // at 20000. With one server, attempt 37 is pass 18 and gets 19000; attempt 38 is pass 19 and
    // gets 20000.
    void transferTimeout_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("ms");
        QTest::newRow("first") << 0 << 1 << 1000;
        QTest::newRow("second host of the first pass") << 1 << 1 << 1000;
        QTest::newRow("second pass") << 2 << 1 << 2000;
        QTest::newRow("second pass, other host") << 3 << 1 << 2000;
        QTest::newRow("pass 19") << 37 << 1 << 19000;
        QTest::newRow("from attempt 38 on") << 38 << 1 << 20000;
        QTest::newRow("far on") << 100000 << 1 << 20000;
        // With two servers a pass is four requests, so attempt 3 is still in the first pass and
        // gets 1000 ms.
        QTest::newRow("two servers, one pass is four requests") << 3 << 2 << 1000;
        QTest::newRow("two servers, second pass") << 4 << 2 << 2000;
    }
    void transferTimeout()
    {
        QFETCH(int, attempt);
        QFETCH(int, servers);
        QFETCH(int, ms);
        QCOMPARE(TransferTimeout(attempt, servers), ms);
    }

    // The rows fit RetryPass = attempt / (2 * servers) and RetryTenths = 2 * (pass + 1) capped at
    // 20. With three servers, 30 requests make pass 5, which gives 12 tenths and is the first
    // shown pass.
    void retryPause_data()
    {
        QTest::addColumn<int>("attempt");   // requests made so far
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("tenths");
        QTest::addColumn<bool>("shown");
        QTest::newRow("after the first request") << 1 << 1 << 2 << false;
        QTest::newRow("second pass") << 2 << 1 << 4 << false;
        QTest::newRow("fifth pass still quiet") << 9 << 1 << 10 << false;
        QTest::newRow("after five full passes") << 10 << 1 << 12 << true;
        QTest::newRow("capped at two seconds") << 500 << 1 << 20 << true;
        QTest::newRow("three servers, pass 5") << 30 << 3 << 12 << true;
        QTest::newRow("three servers, pass 4") << 29 << 3 << 10 << false;
    }
    void retryPause()
    {
        QFETCH(int, attempt);
        QFETCH(int, servers);
        QFETCH(int, tenths);
        QFETCH(bool, shown);
        // The shown flag is not produced by the code under test: the row asserts that the
        // threshold for showing the text is pass 5.
        const int pass = RetryPass(attempt, servers);
        QCOMPARE(RetryTenths(pass), tenths);
        QCOMPARE(pass >= 5, shown);
    }

    // What a fetch does after each answer, over a run of answers. An answer is written as
    // "<status>[@offset][+gained][ done][ after=ms]", "x" for a transport failure and
    // "refused" for a 200 that did not fit the file; a decision as "<action>[ ms|error]".
    void fetchRetry_data()
    {
        // One FetchRetry judges the whole run of answers in a row, so state such as a preceding
        // restart or the transient answers in the current pass carries over from answer to answer.
        QTest::addColumn<int>("servers");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("decisions");
        QTest::newRow("complete") << 1 << QStringList{"200+99 done"} << QStringList{"done"};
        QTest::newRow("200 short of the file") << 1 << QStringList{"200+99"} << QStringList{"fail 582"};
        QTest::newRow("416: nothing more") << 1 << QStringList{"416@500"} << QStringList{"fail 582"};
        QTest::newRow("206 ending early goes on at once") << 1 << QStringList{"206@500+99", "206@599+1 done"}
                                                         << QStringList{"again 0", "done"};
        // A 206 that gains nothing is treated like a failure, with the first pass's 200 ms pause,
        // rather than continued at once.
        QTest::newRow("206 without a byte is a failure") << 1 << QStringList{"206@500"} << QStringList{"again 200"};
        QTest::newRow("refused answers retried after the pause") << 1 << QStringList{"refused", "refused", "refused"}
                                                                 << QStringList{"again 200", "again 400", "again 400"};
        QTest::newRow("3xx drops the server") << 2 << QStringList{"302"} << QStringList{"drop"};
        // 500@9000 restarts. Next, 500@0 right after the restart pauses (attempt 2, pass 1, 400
        // ms). After x+50 brings bytes, 500@50 may restart again, and the final 500@0 waits 800 ms
        // at pass 3.
        QTest::newRow("500 restarts once in a row")
            << 1 << QStringList{"500@9000", "500@0", "500@0", "x+50", "500@50", "500@0"}
            << QStringList{"restart", "again 400", "again 400", "again 600", "restart", "again 800"};
        QTest::newRow("500 from byte 0") << 1 << QStringList{"500@0"} << QStringList{"again 200"};
        // With two servers a pass is four requests, so the fourth overload answer in a row ends
        // the fetch with its own status.
        QTest::newRow("transient until a full pass")
            << 2 << QStringList{"503", "502", "504", "504"} << QStringList{"again 200", "again 200", "again 200", "fail 504"};
        // After x+10 gains bytes, two more overload answers, one full pass for a single server's
        // two hosts, are needed before the fetch fails.
        QTest::newRow("a byte starts the pass again")
            << 1 << QStringList{"503", "x+10", "503", "503"} << QStringList{"again 200", "again 400", "again 400", "fail 503"};
        // Retry-After only lengthens the pause: 5000 replaces 200, but 100 does not shorten it
        // below 200.
        QTest::newRow("Retry-After lengthens the pause") << 2 << QStringList{"503 after=5000", "503 after=100"}
                                                         << QStringList{"again 5000", "again 200"};
        QTest::newRow("Retry-After only for overload") << 2 << QStringList{"404 after=5000"} << QStringList{"again 200"};
        QTest::newRow("other 5xx end the fetch") << 3 << QStringList{"501", "599"} << QStringList{"fail 501", "fail 599"};
        // Every two answers form one pass, so the pause steps up by 200 ms per pass. At the sixth
        // pass, from request 10 on, the text is shown.
        QTest::newRow("4xx and transport failures without limit")
            << 1 << QStringList{"404", "x", "404", "x", "x", "x", "x", "x", "x", "x", "x"}
            << QStringList{"again 200", "again 400", "again 400", "again 600", "again 600", "again 800", "again 800",
                           "again 1000", "again 1000", "again 1200 shown", "again 1200 shown"};
    }
    void fetchRetry()
    {
        QFETCH(int, servers);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, decisions);
        FetchRetry retry;
        // Capture 1 is the status or x or refused, 2 the offset, 3 the bytes gained, 4 done, and 5
        // the Retry-After value.
        static const QRegularExpression form(
            QStringLiteral("^(x|refused|[0-9]{3})(?:@([0-9]+))?(?:\\+([0-9]+))?( done)?(?: after=([0-9]+))?$"));
        for (int i = 0; i < answers.size(); i++) {
            const QRegularExpressionMatch m = form.match(answers[i]);
            QVERIFY2(m.hasMatch(), qPrintable(answers[i]));
            FetchRetry::Answer a;
            // "refused" is a failed request carrying status 200; "x" gets status 0, because "x"
            // does not convert to a number.
            a.failed = m.captured(1) == QLatin1String("x") || m.captured(1) == QLatin1String("refused");
            a.status = m.captured(1) == QLatin1String("refused") ? 200 : m.captured(1).toInt();
            // Without @ the offset is 100, so a plain answer is to a request from a nonzero byte.
            // Rows that need byte 0 write @0.
            a.offset = m.captured(2).isEmpty() ? 100 : m.captured(2).toLongLong();
            a.gained = m.captured(3).toLongLong();
            a.complete = !m.captured(4).isEmpty();
            // A value of -1 stands for an answer without Retry-After.
            a.retryAfterMs = m.captured(5).isEmpty() ? -1 : m.captured(5).toInt();
            // i + 1 is the count of requests made so far, which is what the pause and pass
            // arithmetic expects.
            const FetchRetry::Decision d = retry.Judge(a, i + 1, servers);
            QString got;
            switch (d.action) {
            case FetchRetry::Action::Done: got = QStringLiteral("done"); break;
            case FetchRetry::Action::Drop: got = QStringLiteral("drop"); break;
            case FetchRetry::Action::Restart: got = QStringLiteral("restart"); break;
            case FetchRetry::Action::Fail: got = QStringLiteral("fail %1").arg(d.error); break;
            case FetchRetry::Action::Again:
                // " shown" is appended only when the decision asks for the status text to be
                // shown.
                got = QStringLiteral("again %1").arg(d.pauseMs) + (d.show ? QStringLiteral(" shown") : QString());
                break;
            }
            QCOMPARE(got, decisions[i]);
        }
    }

    // Retry-After in seconds or as a date, capped at 30 s; anything else is none.
    void retryAfter_data()
    {
        // Dates are judged against the fixed now in retryAfter. The first date row lies 12 s after
        // it, the second before it, and the third a day after.
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("ms");
        QTest::newRow("none") << QByteArray() << -1;
        QTest::newRow("seconds") << QByteArray("7") << 7000;
        // Spaces around the number are tolerated.
        QTest::newRow("zero") << QByteArray(" 0 ") << 0;
        QTest::newRow("capped") << QByteArray("3600") << 30000;
        // A number too large for any sensible wait is still capped at 30000, not rejected.
        QTest::newRow("huge") << QByteArray("99999999999999") << 30000;
        QTest::newRow("negative") << QByteArray("-5") << -1;
        QTest::newRow("date 12 s ahead") << QByteArray("Fri, 18 Dec 2026 03:00:12 GMT") << 12000;
        QTest::newRow("date in the past") << QByteArray("Fri, 18 Dec 2026 02:59:00 GMT") << 0;
        QTest::newRow("date far ahead") << QByteArray("Sat, 19 Dec 2026 03:00:00 GMT") << 30000;
        QTest::newRow("garbage") << QByteArray("soon") << -1;
    }
    void retryAfter()
    {
        QFETCH(QByteArray, header);
        // A fixed now keeps the date rows independent of the real clock.
        const qint64 now = QDateTime(QDate(2026, 12, 18), QTime(3, 0), Qt::UTC).toMSecsSinceEpoch();
        // QTEST fetches the "ms" column itself and compares it with the result.
        QTEST(FetchRetry::RetryAfterMs(header, now), "ms");
    }

    void requestUrl()
    {
        // The first argument becomes the number after "dl" in the host, the suffix supplies the
        // rest of the host and the path, the third argument becomes bytes and the fourth becomes
        // r. The expected string also holds f and v at fixed values.
        QCOMPARE(RequestUrl(7, QStringLiteral(".cdn.example/abc/v2/5f2b0c9e8d7a6b5c4d3e2f10L.kivo"), 1234567, 12),
                 QStringLiteral("http://dl7.cdn.example/abc/v2/5f2b0c9e8d7a6b5c4d3e2f10L.kivo"
                                "?bytes=1234567&r=12&f=3&v=33"));
    }

    // Bits 0 to 9 of the mask select servers. An empty or negative mask still yields server 0, so
    // there is always one server to ask.
    void serverList_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QList<int>>("servers");   // sorted
        QTest::newRow("no bits: server 0") << 0 << QList<int>{0};
        QTest::newRow("negative: server 0") << -5 << QList<int>{0};
        QTest::newRow("one server") << (1 << 7) << QList<int>{7};
        QTest::newRow("all ten") << 0x3FF << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("bits above 9 ignored") << (0x400 | 0x3) << QList<int>{0, 1};
    }
    void serverList()
    {
        QFETCH(int, mask);
        QFETCH(QList<int>, servers);
        // Sorting removes the shuffle, so only which servers appear is checked. The fixed seed
        // makes any failure repeatable.
        QRandomGenerator rng(7);
        QList<int> order = ServerOrder(mask, rng);
        std::sort(order.begin(), order.end());
        QCOMPARE(order, servers);
    }

    // Every order of three servers comes up about equally often; a biased shuffle (the
    // classic j = r % (m + 1) over the wrong range, or swapping with any index) does not.
    void shuffleIsUniform()
    {
        QRandomGenerator rng(20240607);
        std::map<QList<int>, int> seen;
        const int rounds = 60000;
        for (int i = 0; i < rounds; i++)
            seen[ServerOrder(0b1000101000, rng)]++;   // servers 3, 5, 9
        // All six permutations of three servers must occur.
        QCOMPARE(int(seen.size()), 6);
        for (const auto& [order, count] : seen)
            QVERIFY2(std::abs(count - rounds / 6) < rounds / 100,
                     qPrintable(QStringLiteral("an order came up %1 times of %2").arg(count).arg(rounds)));
    }

    // The rows fit: start at s0 only if s0 < available and duration - s0 >= 31, otherwise at 0.
    // With s0 89 in 120 s, 31 s remain and playback starts at 89; with s0 90 it starts at 0.
    void resumeSecond_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("s0");
        QTest::addColumn<int>("start");
        QTest::newRow("fewer than 31 s remain") << 120 << 120 << 95 << 0;
        QTest::newRow("present and enough left") << 120 << 120 << 30 << 30;
        QTest::newRow("exactly 31 s remain") << 120 << 120 << 89 << 89;
        QTest::newRow("30 s remain") << 120 << 120 << 90 << 0;
        QTest::newRow("beyond what is present") << 50 << 120 << 60 << 0;
        // s0 60 with only 60 s present is past the present part; one second more, 61, is enough.
        QTest::newRow("just what is present is not enough") << 60 << 120 << 60 << 0;
        QTest::newRow("one second more is") << 61 << 120 << 60 << 60;
        QTest::newRow("start of the lesson") << 120 << 120 << 0 << 0;
    }
    void resumeSecond()
    {
        QFETCH(int, available);
        QFETCH(int, duration);
        QFETCH(int, s0);
        QFETCH(int, start);
        QCOMPARE(ResumeSecond(available, duration, s0), start);
    }

    // Which of the first frames after a seek pass on, with a well-filled queue.
    void decimation_data()
    {
        // The last argument of KeepVideoFrame, 20 here, stands for a well-filled queue. The first
        // frame is always kept, and at rates of 1.0 or below every frame is kept.
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("kept");   // one character per decoded frame
        QTest::newRow("2.0: every second one besides the first") << 2.0 << "11010101010101";
        QTest::newRow("1.5: two of three") << 1.5 << "11101101101101";
        QTest::newRow("1.0: all") << 1.0 << "11111111111111";
        QTest::newRow("0.5: all") << 0.5 << "11111111111111";
        QTest::newRow("3.0: one of three") << 3.0 << "10100100100100";
    }
    void decimation()
    {
        QFETCH(double, rate);
        QFETCH(QString, kept);
        QString got;
        for (int c = 0; c < kept.size(); c++)
            got += KeepVideoFrame(c, rate, false, 20) ? '1' : '0';
        QCOMPARE(got, kept);
    }

    void decimationStarvingAndStep()
    {
        // Presentation about to starve: frames go, except the first and a stepped one.
        QVERIFY(!KeepVideoFrame(1, 1.0, false, 3));
        // At rate 1.0 the fourth argument decides frame 1: it is dropped at 3 and kept at 4.
        QVERIFY(KeepVideoFrame(1, 1.0, false, 4));
        // Frame 0 is kept even with nothing queued.
        QVERIFY(KeepVideoFrame(0, 2.0, false, 0));
        QVERIFY(KeepVideoFrame(2, 2.0, true, 0));   // would be thinned out at 2.0, but stepping
    }

    void filterArguments_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("abuffer")
            << AudioSourceArgs(48000, QStringLiteral("fltp"), 0x3, 1, 1000000)
            << "sample_rate=48000:sample_fmt=fltp:channel_layout=0x3:time_base=1/1000000";
        // The channel layout is printed as lower-case hex with 0x, so 0x60F becomes 0x60f.
        QTest::newRow("abuffer 5.1") << AudioSourceArgs(44100, QStringLiteral("s16"), 0x60F, 1, 44100)
                                     << "sample_rate=44100:sample_fmt=s16:channel_layout=0x60f:time_base=1/44100";
        // prate 6 gives 6 * 0.1 + 0.5, which is not exactly 1.1 in binary.
        QTest::newRow("tempo from the rate setting") << TempoArgs(6 * 0.1 + 0.5) << "tempo=1.1";
        // Only six significant digits are printed, so the 1/3 tempo is rounded.
        QTest::newRow("tempo six digits") << TempoArgs(1.0 / 3) << "tempo=0.333333";
        // 2 * 0.57 is not exactly 1.14 in binary, so the expected text relies on the rounding in
        // the formatting.
        QTest::newRow("volume amplified") << VolumeArgs((1 + 1) * (57 * 0.01)) << "volume=1.14";
        // A whole value is printed without trailing zeros.
        QTest::newRow("volume whole") << VolumeArgs(1.0) << "volume=1";
        // The channel count is written as a count followed by c.
        QTest::newRow("aformat") << AudioFormatArgs(8000, QStringLiteral("s32"), 1)
                                 << "sample_rates=8000:sample_fmts=s32:channel_layouts=1c";
        // The arguments are width, height, pixel format, the two parts of the sample aspect ratio,
        // then the two parts of the time base.
        QTest::newRow("buffer") << VideoSourceArgs(320, 180, 0, 1, 1, 1, 1000000)
                                << "width=320:height=180:pix_fmt=0:sar=1/1:time_base=1/1000000";
        // The last argument picks the scaling flags: 1 bicubic, 2 bilinear, 3 neighbor.
        QTest::newRow("scale high") << ScaleArgs(1280, 720, 1)
                                    << "w=1280:h=720:force_original_aspect_ratio=decrease:flags=bicubic";
        QTest::newRow("scale medium") << ScaleArgs(640, 360, 2)
                                      << "w=640:h=360:force_original_aspect_ratio=decrease:flags=bilinear";
        QTest::newRow("scale low") << ScaleArgs(640, 360, 3)
                                   << "w=640:h=360:force_original_aspect_ratio=decrease:flags=neighbor";
    }
    void filterArguments()
    {
        // The strings are built in the data function, so this only compares.
        QFETCH(QString, args);
        QFETCH(QString, expected);
        QCOMPARE(args, expected);
    }

    void fileNames_data()
    {
        QTest::addColumn<bool>("vlow");
        QTest::addColumn<qint64>("lowSize");
        QTest::addColumn<QString>("name");
        // The name is the id's hex in lower case plus ".kivo"; the low variant adds L before the
        // extension.
        QTest::newRow("normal") << false << qint64(1000) << "5f2b0c9e8d7a6b5c4d3e2f10.kivo";
        QTest::newRow("low preferred and present") << true << qint64(1000) << "5f2b0c9e8d7a6b5c4d3e2f10L.kivo";
        // Preferring low is not enough: with size[1] at 0 the normal file is named.
        QTest::newRow("low preferred but absent") << true << qint64(0) << "5f2b0c9e8d7a6b5c4d3e2f10.kivo";
    }
    void fileNames()
    {
        QFETCH(bool, vlow);
        QFETCH(qint64, lowSize);
        QFETCH(QString, name);
        LessonMedia m;
        // The id is given in upper-case hex, so the lower-case names above show how LessonFileName
        // formats it.
        m.id = QByteArray::fromHex("5F2B0C9E8D7A6B5C4D3E2F10");
        m.size[0] = 5000;
        m.size[1] = lowSize;
        // LessonVariant's result 1 selects the low file, and only then is the L name expected.
        QCOMPARE(LessonFileName(m.id, LessonVariant(m, vlow) == 1), name);
    }
};

// No GUI application is created; the moc output is included for the Q_OBJECT declared in this
// file.
QTEST_GUILESS_MAIN(TstEngineRules)
#include "tst_enginerules.moc"
