// The download window on days with a clock change, in two zones set by the test: an hour the
// clocks jump over stands for the first instant after the jump, the day's closing midnight is
// the next day's start, the distances are real time, and the timer never waits more than a
// minute (so a machine that slept past the window's close finds out within one).
#include "downloads/DownloadWindow.h"

#include <QtTest>

#include <ctime>

class TestDownloadWindow : public QObject {
    Q_OBJECT

    QByteArray savedZone;

    static void Zone(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private slots:
    void initTestCase() { savedZone = qgetenv("TZ"); }
    void cleanupTestCase()
    {
        if (savedZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedZone);
        tzset();
    }

    void clockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");   // local date and time
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("till");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("delay");   // ms until one second after the next boundary
        const qint64 h = 3600000, m = 60000, s = 1000;
        // Berlin, 2021-03-28: the clocks go from 2:00 to 3:00.
        QTest::newRow("Berlin 2-4, 3:30 on the spring day") << QByteArray("Europe/Berlin") << "2021-03-28 03:30"
                                                            << 2 << 4 << true << 30 * m + s;
        QTest::newRow("Berlin 2-4, 1:30: opens at 3:00, half an hour on") << QByteArray("Europe/Berlin")
                                                                          << "2021-03-28 01:30" << 2 << 4 << false
                                                                          << 30 * m + s;
        QTest::newRow("Berlin 2-4, at 3:00 the opening instant") << QByteArray("Europe/Berlin") << "2021-03-28 03:00"
                                                                 << 2 << 4 << false << s;
        QTest::newRow("Berlin 2-4, the day before: opens at 3:00 of the spring day")
            << QByteArray("Europe/Berlin") << "2021-03-27 05:00" << 2 << 4 << false << 21 * h + s;
        QTest::newRow("Berlin 2-3, both hours in the gap: shut all day") << QByteArray("Europe/Berlin")
                                                                         << "2021-03-28 03:30" << 2 << 3 << false
                                                                         << 22 * h + 30 * m + s;
        QTest::newRow("Berlin 0-24, 1:00 of the spring day: 22 hours left") << QByteArray("Europe/Berlin")
                                                                            << "2021-03-28 01:00" << 0 << 24 << true
                                                                            << 22 * h + s;
        // Berlin, 2021-10-31: the clocks go from 3:00 back to 2:00, a day of 25 hours.
        QTest::newRow("Berlin 22-24, 1:00 of the autumn day") << QByteArray("Europe/Berlin") << "2021-10-31 01:00"
                                                              << 22 << 24 << false << 22 * h + s;
        QTest::newRow("Berlin 0-24, 1:00 of the autumn day: 24 hours left") << QByteArray("Europe/Berlin")
                                                                            << "2021-10-31 01:00" << 0 << 24 << true
                                                                            << 24 * h + s;
        // Tehran, 2021-03-22: the clocks go from 0:00 to 1:00, so 2021-03-21 ends at 1:00.
        QTest::newRow("Tehran 22-24, 22:30 on the day before the change")
            << QByteArray("Asia/Tehran") << "2021-03-21 22:30" << 22 << 24 << true << 90 * m + s;
        QTest::newRow("Tehran 0-6, 23:00 the evening before: opens at 1:00")
            << QByteArray("Asia/Tehran") << "2021-03-21 23:00" << 0 << 6 << false << h + s;
        QTest::newRow("Tehran 0-6, 1:30 on the day of the change") << QByteArray("Asia/Tehran") << "2021-03-22 01:30"
                                                                   << 0 << 6 << true << 4 * h + 30 * m + s;
        QTest::newRow("Tehran 0-6, at 1:00 the day's first instant") << QByteArray("Asia/Tehran")
                                                                     << "2021-03-22 01:00" << 0 << 6 << false << s;
    }
    void clockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(int, from);
        QFETCH(int, till);
        QFETCH(qint64, delay);
        Zone(zone);
        const QDateTime at = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm"));
        QVERIFY(at.isValid());
        const DownloadWindow::Plan plan = DownloadWindow::Compute(at, from, till);
        QTEST(plan.active, "active");
        QCOMPARE(plan.delay, delay);
        QCOMPARE(plan.wake, qMin(delay, DownloadWindow::kRecheckMs));
    }

    // The boundaries themselves: an hour in a gap is the instant the gap ends, the day's
    // closing midnight the next day's first instant.
    void boundaries_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("utc");
        QTest::newRow("Berlin 2:00 in the gap") << QByteArray("Europe/Berlin") << QDate(2021, 3, 28) << 2
                                                << "2021-03-28T01:00:00Z";
        QTest::newRow("Berlin 3:00 after the gap") << QByteArray("Europe/Berlin") << QDate(2021, 3, 28) << 3
                                                   << "2021-03-28T01:00:00Z";
        QTest::newRow("Berlin midnight ending the autumn day") << QByteArray("Europe/Berlin") << QDate(2021, 10, 31)
                                                               << 24 << "2021-10-31T23:00:00Z";
        QTest::newRow("Tehran midnight ending 03-21") << QByteArray("Asia/Tehran") << QDate(2021, 3, 21) << 24
                                                      << "2021-03-21T20:30:00Z";
        QTest::newRow("Tehran 0:00 of 03-22") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22) << 0
                                              << "2021-03-21T20:30:00Z";
        QTest::newRow("Tehran 6:00 of 03-22") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22) << 6
                                              << "2021-03-22T01:30:00Z";
    }
    void boundaries()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(int, hour);
        QFETCH(QString, utc);
        Zone(zone);
        const QDateTime at = DownloadWindow::Boundary(day, hour);
        QVERIFY(at.isValid());
        QCOMPARE(at.toUTC().toString(Qt::ISODate), utc);
    }
};

QTEST_APPLESS_MAIN(TestDownloadWindow)
#include "tst_downloadwindow.moc"
