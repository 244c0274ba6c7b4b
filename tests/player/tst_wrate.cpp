// The speed control: its build, the rate label text and its width, and opening the slider on
// hover. Runs under the program's own style sheet and fonts, which decide the label's font.
#include "app/Style.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QtTest>

class TestWRate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(orva);
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf")) >= 0);
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/font/fb.ttf")) >= 0);
        qApp->setStyleSheet(StyleSheet());
    }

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

    // Every rate the slider can set shows whole in the label, in both interface directions,
    // also when the label's font grows: the text is not cut at either end.
    void everyRateShowsWhole_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("size");
        QTest::newRow("left to right") << Qt::LeftToRight << 12;
        QTest::newRow("right to left") << Qt::RightToLeft << 12;
        QTest::newRow("13 px, left to right") << Qt::LeftToRight << 13;
        QTest::newRow("13 px, right to left") << Qt::RightToLeft << 13;
        QTest::newRow("18 px, right to left") << Qt::RightToLeft << 18;
    }
    void everyRateShowsWhole()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, size);
        WRate rate;
        rate.setLayoutDirection(direction);
        if (size != 12)
            rate.label->setStyleSheet(rate.label->styleSheet().replace(
                QStringLiteral("font-size: 12px"), QStringLiteral("font-size: %1px").arg(size)));
        rate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rate));
        QCOMPARE(QFontInfo(rate.label->font()).family(), QStringLiteral("kvfont"));
        QCOMPARE(rate.label->font().pixelSize(), size);
        QVERIFY(rate.label->font().bold());
        QCOMPARE(rate.label->layoutDirection(), direction);

        const QRect box = rate.label->contentsRect();
        QVERIFY(box.left() >= 3 && box.right() <= rate.label->width() - 4);   // inside the padding
        const QFontMetrics metrics(rate.label->font());
        for (int step = 0; step <= 35; ++step) {
            const QString text = WRate::Text(step * 0.1 + 0.5);
            QVERIFY2(metrics.horizontalAdvance(text) <= box.width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(text).arg(metrics.horizontalAdvance(text)).arg(box.width())));
        }
        // The closed control is as wide as its label, and the label keeps the whole width.
        QCOMPARE(rate.label->x(), 0);
        QCOMPARE(rate.label->width(), rate.width());
        if (size == 12)
            QCOMPARE(rate.width(), 36);   // the usual size when the texts fit it
        else
            QVERIFY(rate.width() > 36);

        // Opening and closing the slider comes back to the same width.
        const int closed = rate.width();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&rate, &enter);
        QCOMPARE(rate.width(), 170);
        QCOMPARE(rate.label->width(), closed);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&rate, &leave);
        QCOMPARE(rate.width(), closed);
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
