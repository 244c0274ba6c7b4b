// The slow-link rules, driven directly: the link estimate over its sliding window, when a
// playback may start or go on, and which variant of a lesson plays.
#include "media/LinkPlan.h"
#include "media/LinkRate.h"

#include <QtTest>

#include <utility>
#include <vector>

namespace {
// One step of a link's life: b begin, a add bytes, e end, q query (expect bytes/s, -1 unknown),
// s query Settled (expect 1 or 0), p query Probe (expect bytes/s, -1 none).
struct Step {
    char op;
    qint64 ms;
    qint64 bytes;
    double expect;
};
Step B(qint64 ms) { return {'b', ms, 0, 0}; }
Step A(qint64 ms, qint64 bytes) { return {'a', ms, bytes, 0}; }
Step E(qint64 ms) { return {'e', ms, 0, 0}; }
Step Q(qint64 ms, double expect) { return {'q', ms, 0, expect}; }
Step S(qint64 ms, bool expect) { return {'s', ms, 0, expect ? 1.0 : 0.0}; }
Step P(qint64 ms, double expect) { return {'p', ms, 0, expect}; }

// A 60 s lesson of 6 MB (100 kB per second of media), and its low variant of 2 MB.
constexpr qint64 kNormal = 6000000;
constexpr qint64 kLow = 2000000;
constexpr qint64 kPcache = 2 * 1048576;

LinkPlan::WaitState Lesson(qint64 held, double available, double position, double bytesPerSec,
                           qint64 bound = kPcache, double speed = 1)
{
    LinkPlan::WaitState s;
    s.held = held;
    s.total = kNormal;
    s.bound = bound;
    s.position = position;
    s.available = available;
    s.duration = 60;
    s.speed = speed;
    s.bytesPerSec = bytesPerSec;
    return s;
}
}  // namespace

Q_DECLARE_METATYPE(QVector<Step>)
Q_DECLARE_METATYPE(LinkPlan::WaitState)
Q_DECLARE_METATYPE(LinkPlan::Quality)

class TstLinkPlan : public QObject {
    Q_OBJECT

private slots:
    void linkRate_data()
    {
        QTest::addColumn<QVector<Step>>("steps");
        QTest::newRow("nothing known at first") << QVector<Step>{Q(0, -1), B(0), A(100, 5000), Q(200, -1), S(200, false)};
        QTest::newRow("a first figure after a quarter second")
            << QVector<Step>{B(0), A(100, 5000), A(300, 5000), Q(400, 25000), S(400, false)};
        QTest::newRow("settled after a second")
            << QVector<Step>{B(0), A(500, 50000), A(1000, 50000), Q(2000, 50000), S(1000, true)};
        QTest::newRow("the window slides past old bytes")
            << QVector<Step>{B(0), A(1000, 400000), A(5000, 40000), Q(6000, 10000)};
        QTest::newRow("a silent server drives it to 0")
            << QVector<Step>{B(0), A(500, 100000), A(1000, 100000), Q(3000, 200000.0 / 3), Q(6000, 0)};
        QTest::newRow("the next fetch starts with the last figure")
            << QVector<Step>{B(0),        A(1000, 100000), A(2000, 100000), E(2000),   Q(9000, 100000),
                             S(9000, true), B(10000),      A(10600, 1000),  Q(10700, 100000), Q(12000, 500)};
        QTest::newRow("an unsettled fetch leaves nothing to carry")
            << QVector<Step>{B(0), A(100, 5000), A(300, 5000), E(400), Q(5000, -1), S(5000, false)};
        // The probe: a server that answers after 400 ms and then sends 4 kB every 100 ms is a
        // 40 kB/s link, though the first figure says less. It counts in windows of 500 ms
        // from the first block on, and gives a figure after two of them.
        QTest::newRow("the probe leaves out the wait for the first block")
            << QVector<Step>{B(0),         A(400, 4000),  A(500, 4000),  A(600, 4000),  A(700, 4000),
                             A(800, 4000), A(900, 4000),  A(1000, 4000), A(1100, 4000), A(1200, 4000),
                             A(1300, 4000), P(1300, -1),  A(1400, 4000), P(1400, 40000), Q(1400, 44000 / 1.4)};
        QTest::newRow("no probe while the rate climbs")
            << QVector<Step>{P(0, -1),       B(0),          A(100, 1000),  A(600, 10000), P(1099, -1),
                             A(1100, 40000), P(1100, -1),   A(1600, 45000), P(1600, 90000)};
        QTest::newRow("a server silent since drags the probe down")
            << QVector<Step>{B(0),         A(100, 4000), A(200, 4000),  A(300, 4000), A(400, 4000),
                             A(500, 4000), A(600, 4000), P(1100, 40000), P(1600, 0),  P(4000, -1)};
        QTest::newRow("no probe between fetches, the next one probes afresh")
            << QVector<Step>{B(0),          A(100, 4000),  A(400, 4000),  E(500),        P(600, -1),
                             B(1000),       A(1500, 9000), A(1600, 2000), P(1600, -1),   A(2000, 2000),
                             A(2400, 4000), P(2499, -1),   P(2500, 8000)};
        QTest::newRow("a larger carried figure counts")
            << QVector<Step>{B(0),          A(500, 50000), A(1000, 50000), E(1000),      B(2000),
                             A(2100, 1000), A(2600, 1000), A(3100, 1000),  P(3100, 100000)};
    }
    void linkRate()
    {
        QFETCH(QVector<Step>, steps);
        LinkRate link;
        for (const Step& s : steps) {
            switch (s.op) {
            case 'b': link.Begin(s.ms); break;
            case 'a': link.Add(s.ms, s.bytes); break;
            case 'e': link.End(s.ms); break;
            case 's': QCOMPARE(link.Settled(s.ms), s.expect > 0); break;
            case 'p':
                if (s.expect < 0)
                    QCOMPARE(link.Probe(s.ms), -1.0);
                else
                    QVERIFY2(qAbs(link.Probe(s.ms) - s.expect) < 1,
                             qPrintable(QStringLiteral("probe at %1 ms: %2").arg(s.ms).arg(link.Probe(s.ms))));
                break;
            default:
                if (s.expect < 0)
                    QCOMPARE(link.BytesPerSec(s.ms), -1.0);
                else
                    QVERIFY2(qAbs(link.BytesPerSec(s.ms) - s.expect) < 1,
                             qPrintable(QStringLiteral("at %1 ms: %2").arg(s.ms).arg(link.BytesPerSec(s.ms))));
            }
        }
    }

    // A fresh connection's first round trips carry a small part of what the link can (TCP's
    // slow start doubles the sending rate every round trip): a link ten times the lesson's
    // bit rate must keep the normal file however long its round trips, and one below the bit
    // rate must still go to the low file soon. The fetch's blocks are simulated, and the
    // choice is asked every 50 ms of its first 6 s, as a waiting playback asks it.
    void slowStart_data()
    {
        QTest::addColumn<int>("rttMs");
        QTest::addColumn<double>("linkTimes");   // the link's capacity over the bit rate
        QTest::addColumn<bool>("low");
        for (int rtt : {50, 150, 300}) {
            QTest::addRow("%d ms, link 10x the bit rate", rtt) << rtt << 10.0 << false;
            QTest::addRow("%d ms, link 3x the bit rate", rtt) << rtt << 3.0 << false;
            QTest::addRow("%d ms, link half the bit rate", rtt) << rtt << 0.5 << true;
        }
    }
    void slowStart()
    {
        QFETCH(int, rttMs);
        QFETCH(double, linkTimes);
        QFETCH(bool, low);
        const double bitRate = 2500000.0 / 8;   // a 2.5 Mb/s lesson of 60 s, its low file a quarter
        const double capacity = linkTimes * bitRate;
        // The blocks: the first byte two round trips after the request (connection, request);
        // each round trip then sends the congestion window (10 segments at first, doubling)
        // or what the link carries, whichever is less, in blocks of 16 KiB spread over it.
        std::vector<std::pair<qint64, qint64>> blocks;
        double window = 14600;
        for (qint64 start = 2 * rttMs; start < 6000; start += rttMs) {
            qint64 bytes = qint64(std::min(window, capacity * rttMs / 1000.0));
            window *= 2;
            const int pieces = int((bytes + 16383) / 16384);
            for (int i = 0; i < pieces; i++) {
                const qint64 piece = std::min<qint64>(16384, bytes);
                blocks.emplace_back(start + qint64(i) * rttMs / pieces, piece);
                bytes -= piece;
            }
        }
        LinkRate link;
        link.Begin(0);
        LinkPlan::VariantState v;
        v.quality = LinkPlan::Quality::Auto;
        v.hasLow = true;
        v.normalSize = qint64(bitRate * 60);
        v.lowSize = v.normalSize / 4;
        v.duration = 60;
        size_t next = 0;
        qint64 switchedAt = -1;
        for (qint64 t = 50; t <= 6000 && switchedAt < 0; t += 50) {
            for (; next < blocks.size() && blocks[next].first <= t; next++) {
                link.Add(blocks[next].first, blocks[next].second);
                v.normalHeld += blocks[next].second;
            }
            LinkPlan::LinkReading reading;
            reading.probe = link.Probe(t);
            reading.probing = link.Probing(t);
            reading.settled = link.Settled(t);
            reading.estimate = link.BytesPerSec(t);
            const double normalWait = reading.estimate < 0 ? -1
                : LinkPlan::PlayThroughWait(v.normalHeld, v.normalSize, 0, 60, 1, reading.estimate);
            if (LinkPlan::SwitchNow(v, reading, normalWait))
                switchedAt = t;
        }
        if (low)
            QVERIFY2(switchedAt > 0 && switchedAt <= 3000, qPrintable(QString::number(switchedAt)));
        else
            QVERIFY2(switchedAt < 0, qPrintable(QStringLiteral("low chosen at %1 ms").arg(switchedAt)));
    }

    // A settled link of 1.5 times the normal file's bit rate or more never goes to the low
    // file, whatever the probe or the expected wait say.
    void fastLinkKeepsNormal_data()
    {
        QTest::addColumn<double>("probe");
        QTest::addColumn<double>("estimate");
        QTest::addColumn<bool>("low");
        const double bitRate = double(kNormal) / 60;
        QTest::newRow("slow probe, fast settled link") << 0.3 * bitRate << 1.5 * bitRate << false;
        QTest::newRow("slow probe, settled link just below") << 0.3 * bitRate << 1.4 * bitRate << true;
        QTest::newRow("no probe, slow settled link") << -1.0 << 0.3 * bitRate << true;
    }
    void fastLinkKeepsNormal()
    {
        QFETCH(double, probe);
        QFETCH(double, estimate);
        LinkPlan::VariantState s;
        s.quality = LinkPlan::Quality::Auto;
        s.hasLow = true;
        s.normalHeld = 100000;
        s.normalSize = kNormal;
        s.lowSize = kLow;
        s.duration = 60;
        LinkPlan::LinkReading reading;
        reading.probe = probe;
        reading.settled = true;
        reading.estimate = estimate;
        QTEST(LinkPlan::SwitchNow(s, reading, 60.0), "low");
    }

    // Each course's servers keep one estimate for the process's life.
    void linkRatePerCourse()
    {
        LinkRate& a = LinkRate::For(QStringLiteral(".cdn.one/"));
        LinkRate& b = LinkRate::For(QStringLiteral(".cdn.two/"));
        QVERIFY(&a != &b);
        QCOMPARE(&LinkRate::For(QStringLiteral(".cdn.one/")), &a);
        a.Begin(0);
        a.Add(1000, 7000);
        a.End(1000);
        QCOMPARE(b.BytesPerSec(2000), -1.0);
        QCOMPARE(LinkRate::For(QStringLiteral(".cdn.one/")).BytesPerSec(50000), 7000.0);
    }

    void planWait_data()
    {
        QTest::addColumn<LinkPlan::WaitState>("state");
        QTest::addColumn<bool>("go");
        QTest::addColumn<double>("seconds");   // expected wait when not going; -1 unknown
        QTest::newRow("a complete file goes") << Lesson(kNormal, 60, 0, -1) << true << 0.0;
        QTest::newRow("the fixed read-ahead's bound goes, slow link or not")
            << Lesson(kPcache, 20, 0, 1000) << true << 0.0;
        QTest::newRow("no estimate: only the bound") << Lesson(200000, 2, 0, -1) << false << -1.0;
        QTest::newRow("a silent link: only the bound") << Lesson(200000, 2, 0, 0) << false << -1.0;
        QTest::newRow("3x: two seconds present go") << Lesson(200000, 2, 0, 300000) << true << 0.0;
        QTest::newRow("3x: one second present waits for the second")
            << Lesson(100000, 1, 0, 300000) << false << 1.0 / 3;
        QTest::newRow("1.2x: the margin just holds") << Lesson(200000, 2, 0, 120000) << true << 0.0;
        // 72.5 s for the rest; playback needs it within 60 s, with the margin within 50 s.
        QTest::newRow("0.8x: one wait sized so no stall follows") << Lesson(200000, 2, 0, 80000) << false << 22.5;
        QTest::newRow("never longer than the fixed read-ahead")
            << Lesson(200000, 2, 0, 80000, 1000000) << false << 10.0;
        QTest::newRow("double speed needs the rest sooner")
            << Lesson(200000, 2, 0, 150000, kNormal, 2) << false << 5800000.0 / 150000 - 30 / 1.2;
        // Caught up at 30 s with 1 s ahead on a 1x link: the rest takes 29 s, 30 s remain.
        QTest::newRow("a stall waits from the position") << Lesson(3100000, 31, 30, 100000, 5200000) << false << 4.0;
        QTest::newRow("a stall on a fast link waits for two seconds")
            << Lesson(3100000, 30.5, 30, 500000, 5200000) << false << 1.5 * 100000 / 500000;
        QTest::newRow("less than two seconds left need only what is left")
            << Lesson(5990000, 60, 59, 50000, kNormal) << true << 0.0;
    }
    void planWait()
    {
        QFETCH(LinkPlan::WaitState, state);
        QFETCH(bool, go);
        QFETCH(double, seconds);
        const LinkPlan::Wait w = LinkPlan::PlanWait(state);
        QCOMPARE(w.go, go);
        if (!go)
            QVERIFY2(qAbs(w.seconds - seconds) < 0.01, qPrintable(QString::number(w.seconds)));
    }

    void chooseVariant_data()
    {
        QTest::addColumn<LinkPlan::Quality>("quality");
        QTest::addColumn<bool>("hasLow");
        QTest::addColumn<qint64>("normalHeld");
        QTest::addColumn<double>("linkTimes");     // the link's speed over the normal file's rate; -1 unknown
        QTest::addColumn<double>("decodeSpeed");
        QTest::addColumn<int>("variant");
        using Q = LinkPlan::Quality;
        QTest::newRow("Normal on a crawling link") << Q::Normal << true << qint64(0) << 0.3 << -1.0 << 0;
        QTest::newRow("Low on a fast link") << Q::Low << true << qint64(0) << 10.0 << -1.0 << 1;
        QTest::newRow("Low without a low file") << Q::Low << false << qint64(0) << 10.0 << -1.0 << 0;
        QTest::newRow("Auto without a low file") << Q::Auto << false << qint64(0) << 0.5 << -1.0 << 0;
        QTest::newRow("Auto, normal file complete") << Q::Auto << true << kNormal << 0.2 << 0.5 << 0;
        QTest::newRow("Auto, link not known yet") << Q::Auto << true << qint64(0) << -1.0 << -1.0 << 0;
        QTest::newRow("Auto at 3x") << Q::Auto << true << qint64(0) << 3.0 << -1.0 << 0;
        QTest::newRow("Auto at 1.2x") << Q::Auto << true << qint64(0) << 1.2 << -1.0 << 0;
        QTest::newRow("Auto at 0.8x") << Q::Auto << true << qint64(0) << 0.8 << -1.0 << 1;
        QTest::newRow("Auto at 0.5x") << Q::Auto << true << qint64(0) << 0.5 << -1.0 << 1;
        QTest::newRow("Auto at 0.8x, most of normal here") << Q::Auto << true << qint64(5500000) << 0.8 << -1.0 << 0;
        QTest::newRow("Auto, fast link, slow machine") << Q::Auto << true << qint64(0) << 10.0 << 0.7 << 1;
        QTest::newRow("Auto, fast link, fast machine") << Q::Auto << true << qint64(0) << 10.0 << 3.0 << 0;
    }
    void chooseVariant()
    {
        QFETCH(LinkPlan::Quality, quality);
        QFETCH(bool, hasLow);
        QFETCH(qint64, normalHeld);
        QFETCH(double, linkTimes);
        QFETCH(double, decodeSpeed);
        QFETCH(int, variant);
        LinkPlan::VariantState s;
        s.quality = quality;
        s.hasLow = hasLow;
        s.normalHeld = normalHeld;
        s.normalSize = kNormal;
        s.lowSize = hasLow ? kLow : 0;
        s.duration = 60;
        s.bytesPerSec = linkTimes < 0 ? -1 : linkTimes * kNormal / 60;
        s.decodeSpeed = decodeSpeed;
        QCOMPARE(LinkPlan::ChooseVariant(s), variant);
    }

    void switchToLow_data()
    {
        QTest::addColumn<LinkPlan::Quality>("quality");
        QTest::addColumn<bool>("hasLow");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("bytesPerSec");
        QTest::addColumn<double>("normalWait");
        QTest::addColumn<bool>("change");
        using Q = LinkPlan::Quality;
        // The low file's first 12 s are 400 kB: 8 s at 50 kB/s.
        QTest::newRow("a long stall coming, low file quicker") << Q::Auto << true << 10.0 << 50000.0 << 30.0 << true;
        QTest::newRow("a short stall is sat out") << Q::Auto << true << 10.0 << 50000.0 << 1.5 << false;
        QTest::newRow("low would wait longer") << Q::Auto << true << 10.0 << 50000.0 << 6.0 << false;
        QTest::newRow("late in the lesson the low file's start costs too much")
            << Q::Auto << true << 50.0 << 20000.0 << 30.0 << false;
        QTest::newRow("not in Normal") << Q::Normal << true << 10.0 << 50000.0 << 30.0 << false;
        QTest::newRow("not without a low file") << Q::Auto << false << 10.0 << 50000.0 << 30.0 << false;
        QTest::newRow("not without an estimate") << Q::Auto << true << 10.0 << -1.0 << 30.0 << false;
    }
    void switchToLow()
    {
        QFETCH(LinkPlan::Quality, quality);
        QFETCH(bool, hasLow);
        QFETCH(double, position);
        QFETCH(double, bytesPerSec);
        QFETCH(double, normalWait);
        QFETCH(bool, change);
        LinkPlan::VariantState s;
        s.quality = quality;
        s.hasLow = hasLow;
        s.normalHeld = 1500000;
        s.normalSize = kNormal;
        s.lowSize = hasLow ? kLow : 0;
        s.position = position;
        s.duration = 60;
        s.bytesPerSec = bytesPerSec;
        QCOMPARE(LinkPlan::SwitchToLow(s, normalWait), change);
    }
};

QTEST_APPLESS_MAIN(TstLinkPlan)
#include "tst_linkplan.moc"
