// The time label: format choice by duration, the rendered texts, and the click that flips
// between time played and time left.
#include "player/LTime.h"

#include <QtTest>

// Runs LTime's static Format and Text helpers over data tables, then checks a live label twice:
// once that a click flips between elapsed and remaining time, and once that a new duration changes
// nothing on screen until the next position arrives.
class TestLTime : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        // The format depends only on the duration and widens at each boundary: under 60 s "ss",
        // from 60 "m:ss", from 600 "mm:ss", from 3600 "h:mm:ss". Each pair of rows brackets one
        // boundary, such as 599 and 600.
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("format");
        QTest::newRow("empty") << 0 << "ss";
        QTest::newRow("59 s") << 59 << "ss";
        QTest::newRow("60 s") << 60 << "m:ss";
        QTest::newRow("599 s") << 599 << "m:ss";
        QTest::newRow("600 s") << 600 << "mm:ss";
        QTest::newRow("3599 s") << 3599 << "mm:ss";
        QTest::newRow("3600 s") << 3600 << "h:mm:ss";
        QTest::newRow("10 h") << 36000 << "h:mm:ss";
    }
    void format()
    {
        QFETCH(int, duration);
        QFETCH(QString, format);
        QCOMPARE(LTime::Format(duration), format);
    }

    void text_data()
    {
        // Both sides use the duration's format, so position 3599 inside a 3600 s lesson shows as
        // 0:59:59. With remaining set, the left side is duration minus position behind a minus
        // sign: 599 − 65 = 534 s, shown as 8:54, and 7384 − 3600 = 3784 s, shown as 1:03:04.
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("s");
        QTest::addColumn<bool>("remaining");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << 59 << 7 << false << "07/59";
        QTest::newRow("seconds left") << 59 << 7 << true << "-52/59";
        QTest::newRow("minutes") << 599 << 65 << false << "1:05/9:59";
        QTest::newRow("minutes left") << 599 << 65 << true << "-8:54/9:59";
        QTest::newRow("at the start") << 599 << 0 << false << "0:00/9:59";
        QTest::newRow("two-digit minutes") << 3000 << 605 << false << "10:05/50:00";
        QTest::newRow("hours") << 3600 << 3599 << false << "0:59:59/1:00:00";
        QTest::newRow("hours left") << 7384 << 3600 << true << "-1:03:04/2:03:04";
        // With nothing left, the minus sign still stays in front of the zero.
        QTest::newRow("at the end, left") << 3600 << 3600 << true << "-0:00:00/1:00:00";
    }
    void text()
    {
        QFETCH(int, duration);
        QFETCH(int, s);
        QFETCH(bool, remaining);
        QFETCH(QString, text);
        // Text takes the format as an argument, so each row passes the one Format picks for its
        // duration, as the label itself would.
        QCOMPARE(LTime::Text(s, duration, LTime::Format(duration), remaining), text);
    }

    void clickFlipsRemaining()
    {
        LTime label;
        label.Duration(599);
        QCOMPARE(label.format, QStringLiteral("m:ss"));
        label.Playing(65);
        QCOMPARE(label.text(), QStringLiteral("1:05/9:59"));
        // Any mouse button flips the side. The left click here turns remaining on, and the right
        // click below turns it off again.
        QTest::mouseClick(&label, Qt::LeftButton);
        QVERIFY(label.remaining);
        QCOMPARE(label.text(), QStringLiteral("-8:54/9:59"));
        // Later positions keep the chosen side.
        label.Playing(66);
        QCOMPARE(label.text(), QStringLiteral("-8:53/9:59"));
        QTest::mouseClick(&label, Qt::RightButton);
        QCOMPARE(label.text(), QStringLiteral("1:06/9:59"));
    }

    void newLessonKeepsTextUntilNextPosition()
    {
        LTime label;
        label.Duration(59);
        label.Playing(7);
        QCOMPARE(label.text(), QStringLiteral("07/59"));
        // Duration only picks the new "h:mm:ss" format. The old "07/59" stays until Playing
        // renders a position with that format.
        label.Duration(3600);
        QCOMPARE(label.text(), QStringLiteral("07/59"));
        label.Playing(0);
        QCOMPARE(label.text(), QStringLiteral("0:00:00/1:00:00"));
    }
};

QTEST_MAIN(TestLTime)
#include "tst_ltime.moc"
