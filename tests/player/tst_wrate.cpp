// The speed control: its build, the rate label text, and opening the slider on hover.
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QLabel>
#include <QLayout>
#include <QtTest>

class TestWRate : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        // The window's rate for a slider step: step × 0.1 + 0.5.
        QTest::newRow("slowest") << 0 << "0.5x";
        QTest::newRow("normal") << 5 << "1.0x";
        QTest::newRow("one and a half") << 10 << "1.5x";
        QTest::newRow("fastest") << 35 << "4.0x";
    }
    void text()
    {
        QFETCH(int, step);
        QFETCH(QString, text);
        QCOMPARE(WRate::Text(step * 0.1 + 0.5), text);
    }

    void build()
    {
        WRate rate;
        QCOMPARE(rate.size(), QSize(36, 40));
        QCOMPARE(rate.slider->minimum(), 0);
        QCOMPARE(rate.slider->maximum(), 35);
        QCOMPARE(rate.slider->value(), 5);
        QCOMPARE(rate.label->text(), QStringLiteral("1.0x"));
        QCOMPARE(rate.label->size(), QSize(36, 16));
        QVERIFY(rate.label->alignment() & Qt::AlignRight);
        QCOMPARE(rate.label->styleSheet(),
                 QStringLiteral("background: #DDD; color: #111; border-radius: 3px; font-size: 12px; "
                                "padding: 2px 3px; font-weight: bold"));
        QCOMPARE(rate.layout()->contentsMargins(), QMargins(0, 0, 0, 14));
    }

    void hoverOpensTheSlider()
    {
        WRate rate;
        rate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rate));
        QVERIFY(!rate.slider->isVisible());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&rate, &enter);
        QCOMPARE(rate.width(), 170);
        QVERIFY(rate.slider->isVisible());
        // The label keeps its place at the right end, the slider takes the rest.
        QCOMPARE(rate.label->geometry().right(), 169);
        QVERIFY(rate.slider->geometry().right() < rate.label->x());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&rate, &leave);
        QVERIFY(!rate.slider->isVisible());
        QCOMPARE(rate.width(), 36);
        QCOMPARE(rate.label->x(), 0);
    }
};

QTEST_MAIN(TestWRate)
#include "tst_wrate.moc"
