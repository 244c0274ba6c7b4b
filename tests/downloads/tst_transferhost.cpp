// The download list and a playing lesson ask the same first content host for the same server
// mask: the list's first host is the streaming fetch's first host (same random order of the
// mask's servers), always an even host dl<2n> of a server n the mask names; the mask comes
// from the stored document as the player reads it.
#include "downloads/Transfer.h"
#include "media/Downloader.h"

#include <QRandomGenerator>
#include <QtTest>

class TstTransferHost : public QObject {
    Q_OBJECT

private slots:
    void sameFirstHostAsStreaming_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("server 0") << 1;
        QTest::newRow("server 1 only") << 2;
        QTest::newRow("servers 1 and 2") << 6;
        QTest::newRow("server 9 only") << 512;
        QTest::newRow("every server") << 1023;
        QTest::newRow("no mask: server 0") << 0;
    }
    void sameFirstHostAsStreaming()
    {
        QFETCH(int, mask);
        QSet<int> seen;
        for (quint32 seed = 1; seed <= 64; ++seed) {
            QRandomGenerator list(seed), stream(seed);
            const int host = Transfer::FirstHost(mask, list);
            QCOMPARE(host, HostNumber(ServerOrder(mask, stream), 0));
            QCOMPARE(host % 2, 0);
            QVERIFY2((mask < 1 ? 1 : mask) & (1 << (host / 2)), qPrintable(QStringLiteral("dl%1 is not in mask %2").arg(host).arg(mask)));
            seen.insert(host / 2);
        }
        // Every server of the mask gets its share of first requests.
        QCOMPARE(seen.size(), qPopulationCount(quint32(mask < 1 ? 1 : mask)));
    }

    void maskFromTheDocument()
    {
        const QByteArray content = R"([
            {"type":"seg","stat":1,"name":"Part"},
            {"type":"vid","stat":1,"_id":"5f2b0c9e8d7a6b5c4d3e2f10","name":"A","time":1000,"size":[10,5],"cdn":[6,2]},
            {"type":"vid","stat":0,"_id":"5f2b0c9e8d7a6b5c4d3e2f11","name":"Hidden","size":[10,0],"cdn":[4,0]}
        ])";
        const QByteArray a = QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f10");
        QCOMPARE(Transfer::LessonMask(content, a, false), 6);
        QCOMPARE(Transfer::LessonMask(content, a, true), 2);
        QCOMPARE(Transfer::LessonMask(content, QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f11"), false), 0);
        QCOMPARE(Transfer::LessonMask("not json", a, false), 0);
    }
};

QTEST_MAIN(TstTransferHost)
#include "tst_transferhost.moc"
