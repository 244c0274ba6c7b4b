// The slider: line segments with chapter gaps, the painted line, chapter tool tips, the reach
// limit for clicks and drags, and the left-button click that jumps to the clicked value.
#include "player/SClickable.h"
#include "player/WSlider.h"

#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QtTest>

using Fills = QVector<WSlider::Fill>;
Q_DECLARE_METATYPE(Fills)

namespace {
constexpr WSlider::Part T = WSlider::Track, R = WSlider::Reachable, P = WSlider::Played;

const Chapters threeChapters{{"Intro", 0}, {"Middle", 60}, {"End", 120}};

// Exposes the handle's place, so a test can tell where the style put it.
class Probe : public WSlider {
public:
    using WSlider::WSlider;
    int HandleCentre()
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        return style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, this).center().x();
    }
};

QWindow* Shown(QWidget& w, QSize size)
{
    w.resize(size);
    w.show();
    return QTest::qWaitForWindowExposed(&w) ? w.windowHandle() : nullptr;
}
}

class TestWSlider : public QObject {
    Q_OBJECT
private slots:
    void fills_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("available");
        QTest::addColumn<bool>("withChapters");
        QTest::addColumn<Fills>("fills");
        QTest::newRow("no chapters, all reachable") << 100 << 50 << 10 << 1.0 << false
                                                    << Fills{{0, 99, T}, {0, 99, R}, {0, 19, P}};
        QTest::newRow("nothing fetched, at the start") << 100 << 50 << 0 << 0.0 << false << Fills{{0, 99, T}};
        QTest::newRow("empty range draws the bare line") << 100 << 0 << 0 << 0.0 << false << Fills{{0, 99, T}};
        // One pixel per second: gaps at 59-60 and 119-120, and the chapter at 0 takes the
        // first pixel. Half is reachable (90 px) and the handle is at 45 s.
        QTest::newRow("chapters, half fetched")
            << 180 << 180 << 45 << 0.5 << true
            << Fills{{1, 58, T}, {1, 58, R}, {1, 44, P}, {61, 118, T}, {61, 89, R}, {121, 179, T}};
        QTest::newRow("chapters, played into the second")
            << 180 << 180 << 100 << 1.0 << true
            << Fills{{1, 58, T}, {1, 58, R}, {1, 58, P}, {61, 118, T}, {61, 118, R}, {61, 99, P},
                     {121, 179, T}, {121, 179, R}};
        // Two pixels per second; places round half away from zero (60 × 1.5 = 90, 120 × 1.5
        // = 180, 45 × 1.5 = 67.5 → 68).
        QTest::newRow("chapters, scaled") << 270 << 180 << 45 << 1.0 << true
                                          << Fills{{1, 88, T}, {1, 88, R}, {1, 67, P}, {91, 178, T},
                                                   {91, 178, R}, {181, 269, T}, {181, 269, R}};
    }
    void fills()
    {
        QFETCH(int, width);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(double, available);
        QFETCH(bool, withChapters);
        QFETCH(Fills, fills);
        QCOMPARE(WSlider::Fills(width, maximum, value, available, withChapters ? &threeChapters : nullptr), fills);
    }

    void paintsTheLine()
    {
        WSlider s(0, 100, 25);
        s.available = 0.75;
        const Chapters chapters{{"a", 0}, {"b", 50}};
        s.chapters = &chapters;
        s.resize(200, 20);
        const QImage image = s.grab().toImage();
        const int y = 20 / 2 - 1;
        const auto at = [&](int x, int row) { return QColor(image.pixel(x, row)); };
        // The handle sits near x = 50; stay clear of it.
        for (int row : {y, y + 1}) {
            QCOMPARE(at(20, row), s.played);
            QCOMPARE(at(80, row), s.reachable);
            QCOMPARE(at(98, row), s.reachable);
            QCOMPARE(at(101, row), s.reachable);
            QCOMPARE(at(149, row), s.reachable);
            QCOMPARE(at(150, row), s.track);
            QCOMPARE(at(199, row), s.track);
            for (int gap : {0, 99, 100}) {
                QVERIFY2(at(gap, row) != s.reachable && at(gap, row) != s.track && at(gap, row) != s.played,
                         qPrintable(QString("gap pixel %1").arg(gap)));
            }
        }
        // Two rows thick.
        QVERIFY(at(20, y - 1) != s.played);
        QVERIFY(at(20, y + 2) != s.played);
    }

    void tipAt_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("chapter");
        // Width 182 leaves 180 px for 180 s: each start's place is its second.
        QTest::newRow("first pixel") << 0 << 0;
        QTest::newRow("before the second") << 59 << 0;
        QTest::newRow("on the second") << 60 << 1;
        QTest::newRow("last") << 181 << 2;
    }
    void tipAt()
    {
        QFETCH(int, x);
        QFETCH(int, chapter);
        QCOMPARE(WSlider::TipAt(threeChapters, 182, 180, x), chapter);
    }
    void tipBeforeFirstChapter()
    {
        const Chapters late{{"Later", 90}, {"Last", 150}};
        QCOMPARE(WSlider::TipAt(late, 182, 180, 89), -1);
        QCOMPARE(WSlider::TipAt(late, 182, 180, 90), 0);
        // Places truncate: 90 × 100 / 180 = 50, 150 × 100 / 180 = 83.3 → 83.
        QCOMPARE(WSlider::TipAt(late, 102, 180, 49), -1);
        QCOMPARE(WSlider::TipAt(late, 102, 180, 83), 1);
    }

    void toolTipEvent_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("tip");
        QTest::newRow("first chapter") << 10 << "Intro";
        QTest::newRow("third chapter") << 150 << "End";
    }
    void toolTipEvent()
    {
        QFETCH(int, x);
        QFETCH(QString, tip);
        WSlider s(0, 180, 0);
        s.chapters = &threeChapters;
        QVERIFY(Shown(s, QSize(182, 20)));
        QHelpEvent help(QEvent::ToolTip, QPoint(x, 5), s.mapToGlobal(QPoint(x, 5)));
        QVERIFY(QApplication::sendEvent(&s, &help));
        QTRY_COMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
    }
    void toolTipLeftOfFirstChapterIsBlank()
    {
        const Chapters late{{"Later", 90}};
        WSlider s(0, 180, 0);
        s.chapters = &late;
        QVERIFY(Shown(s, QSize(182, 20)));
        QHelpEvent help(QEvent::ToolTip, QPoint(30, 5), s.mapToGlobal(QPoint(30, 5)));
        QVERIFY(QApplication::sendEvent(&s, &help));
        QTRY_COMPARE(QToolTip::text(), QStringLiteral(" "));
        QToolTip::hideText();
    }

    void reachLimits_data()
    {
        QTest::addColumn<double>("reach");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("press");
        QTest::addColumn<bool>("held");
        QTest::newRow("well inside") << 100.0 << 40.0 << true << false;
        QTest::newRow("just inside") << 100.0 << 99.4 << true << false;
        QTest::newRow("on the edge") << 100.0 << 100.0 << false << false;
        QTest::newRow("rounds onto the edge") << 100.0 << 99.5 << false << false;
        QTest::newRow("beyond") << 100.0 << 100.6 << false << true;
        QTest::newRow("nothing fetched") << 0.0 << 0.0 << false << false;
    }
    void reachLimits()
    {
        QFETCH(double, reach);
        QFETCH(double, x);
        QFETCH(bool, press);
        QFETCH(bool, held);
        QCOMPARE(WSlider::PressReaches(reach, x), press);
        QCOMPARE(WSlider::MoveBeyond(reach, x), held);
    }

    void clickJumpsToTheClickedPlace()
    {
        Probe s(0, 100, 0);
        QWindow* window = Shown(s, QSize(200, 20));
        QVERIFY(window);
        QSignalSpy changes(&s, &QSlider::valueChanged);
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(changes.count(), 1);
        QVERIFY2(qAbs(s.HandleCentre() - 60) <= 1, qPrintable(QString::number(s.HandleCentre())));
        // Paging would have moved by one page step only.
        QVERIFY(s.value() > s.pageStep());
    }

    void clickBeyondTheFetchedPartDoesNothing_data()
    {
        QTest::addColumn<int>("x");
        QTest::newRow("right half") << 150;
        QTest::newRow("exactly the middle") << 100;
        QTest::newRow("far right") << 199;
    }
    void clickBeyondTheFetchedPartDoesNothing()
    {
        QFETCH(int, x);
        Probe s(0, 100, 10);
        s.available = 0.5;
        QWindow* window = Shown(s, QSize(200, 20));
        QVERIFY(window);
        QSignalSpy changes(&s, &QSlider::valueChanged);
        QSignalSpy presses(&s, &QSlider::sliderPressed);
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(x, 10));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(presses.count(), 0);
        QCOMPARE(s.value(), 10);
    }

    void dragStopsAtTheFetchedEnd()
    {
        Probe s(0, 100, 0);
        s.available = 0.5;
        s.setTracking(false);
        QWindow* window = Shown(s, QSize(200, 20));
        QVERIFY(window);
        QSignalSpy changes(&s, &QSlider::valueChanged);
        const QPoint grip(s.HandleCentre(), 10);
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        QVERIFY(s.isSliderDown());
        QTest::mouseMove(window, QPoint(70, 10));
        QVERIFY(qAbs(s.HandleCentre() - 70) <= 1);
        QTest::mouseMove(window, QPoint(160, 10));
        QVERIFY2(qAbs(s.HandleCentre() - 100) <= 1, qPrintable(QString::number(s.HandleCentre())));
        QTest::mouseMove(window, QPoint(199, 10));
        QVERIFY(qAbs(s.HandleCentre() - 100) <= 1);
        QCOMPARE(changes.count(), 0);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(199, 10));
        QCOMPARE(changes.count(), 1);
        QVERIFY2(qAbs(s.value() - 50) <= 1, qPrintable(QString::number(s.value())));
    }

    // A click, reaching or not, leaves the keyboard focus where it was: the arrow keys that
    // follow still go to the focused widget and never nudge the slider.
    void clickLeavesTheFocus_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("value");
        QTest::newRow("sets the value") << 60 << 30;
        QTest::newRow("beyond the fetched part") << 150 << 10;
    }
    void clickLeavesTheFocus()
    {
        QFETCH(int, x);
        QFETCH(int, value);
        QWidget holder;
        holder.setFocusPolicy(Qt::StrongFocus);
        auto* s = new WSlider(0, 100, 10);
        s->available = 0.5;
        s->setGeometry(0, 0, 200, 20);
        s->setParent(&holder);
        QWindow* window = Shown(holder, QSize(200, 20));
        QVERIFY(window);
        holder.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&holder));
        holder.setFocus();
        QCOMPARE(QApplication::focusWidget(), &holder);

        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(x, 10));
        QVERIFY2(qAbs(s->value() - value) <= 1, qPrintable(QString::number(s->value())));
        QVERIFY(!s->hasFocus());
        QCOMPARE(QApplication::focusWidget(), &holder);
        const int clicked = s->value();
        for (const auto key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(window, key);
        QCOMPARE(s->value(), clicked);
    }

    void fetchedFraction()
    {
        WSlider s(0, 200, 0);
        s.Fetched(50);
        QCOMPARE(s.available, 0.25);
        WSlider empty(0, 0, 0);
        empty.Fetched(50);
        QCOMPARE(empty.available, 0.0);
    }

    void clickableAnswersLeftButton()
    {
        SClickable style;
        QCOMPARE(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
        // Every other answer is the application style's.
        QCOMPARE(style.styleHint(QStyle::SH_Slider_PageSetButtons),
                 QApplication::style()->styleHint(QStyle::SH_Slider_PageSetButtons));
        QVERIFY(QApplication::style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons) != int(Qt::LeftButton));
    }
};

QTEST_MAIN(TestWSlider)
#include "tst_wslider.moc"
