// The icon button: size rules, icon, focus and padding.
#include "ui/BButton.h"

#include <QtTest>

class TestBButton : public QObject {
    Q_OBJECT
private slots:
    // Registers the resource bundle named orva before any test runs, since the icon checks below
    // expect the "play" image to load.
    void initTestCase() { Q_INIT_RESOURCE(orva); }

    void construction_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("style");
        // A height of 0 gives a square 26 by 26 button with no style sheet; a height of 42 with
        // padding 14 gives a 26 by 42 button whose bottom padding lifts the icon.
        QTest::newRow("square") << 0 << 0 << QSize(26, 26) << "";
        QTest::newRow("tall, lifted icon") << 42 << 14 << QSize(26, 42) << "QPushButton {padding-bottom: 14}";
    }
    void construction()
    {
        QFETCH(int, height);
        QFETCH(int, padding);
        QFETCH(QSize, size);
        QFETCH(QString, style);
        BButton b("play", "Play/Pause", 16, 26, height, padding);
        QCOMPARE(b.size(), size);
        // Equal minimum and maximum sizes mean the button is fixed, so layouts cannot stretch it.
        QCOMPARE(b.minimumSize(), b.maximumSize());
        QCOMPARE(b.iconSize(), QSize(16, 16));
        QVERIFY(!b.icon().isNull());
        QVERIFY(!b.icon().pixmap(16, 16).isNull());
        QCOMPARE(b.focusPolicy(), Qt::TabFocus);   // Tab reaches it; a click leaves the focus alone
        QVERIFY(b.isFlat());
        QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(b.toolTip(), QStringLiteral("Play/Pause"));
        QCOMPARE(b.styleSheet(), style);
        // No parent was passed, so the button stays top-level.
        QVERIFY(!b.parent());
    }
};

QTEST_MAIN(TestBButton)
#include "tst_bbutton.moc"
