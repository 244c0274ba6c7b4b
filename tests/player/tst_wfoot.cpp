// The control bar: its build, the chapter label following the position, the handle held by
// the user, and the volume and speed sliders opening under the pointer.
#include "player/LTime.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "ui/BButton.h"

#include "Shown.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QLayout>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {
// The right-to-left mark: the tests expect every title and chapter text the bar shows to start
// with it.
const QChar rlm(0x200F);

// Gives the bar a width of 600 pixels, which the placement checks count from, and waits until it
// is on screen. The returned window is what the QTest mouse calls need; null means it was never
// exposed, and callers check that first.
QWindow* Shown(QWidget& w)
{
    w.resize(600, w.height());
    w.show();
    return QTest::qWaitForWindowExposed(&w) ? w.windowHandle() : nullptr;
}

// The chapter label's text, or "hidden".
QString ChapterShown(const WFoot& foot)
{
    // Uses isVisibleTo the bar rather than isVisible, so the label's own state is read even in
    // tests that never show the bar. The word "hidden" cannot be confused with a chapter text,
    // since every shown text starts with the right-to-left mark.
    return foot.chapter->isVisibleTo(const_cast<WFoot*>(&foot)) ? foot.chapter->text() : QStringLiteral("hidden");
}
}

// Each slot builds its own bar, so no state is carried from one test to the next. The _data slots
// feed the slot of the same name one row at a time.
class TestWFoot : public QObject {
    Q_OBJECT
private slots:
    // Registers the compiled resources before any bar is built, so the icons and the
    // ":/qm/English" catalog can be loaded.
    void initTestCase() { Q_INIT_RESOURCE(orva); }

    // The state of a bar that was built but never shown and never given a lesson.
    void build()
    {
        WFoot foot;
        QCOMPARE(foot.height(), 125);
        QCOMPARE(foot.minimumHeight(), foot.maximumHeight());
        QCOMPARE(foot.metaObject()->className(), "WFoot");   // the style sheet's selector
        QCOMPARE(foot.styleSheet(),
                 QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, 0, 0, "
                                "0), stop: 1 rgba(0, 0, 0, 0.8));}"));
        QCOMPARE(foot.layout()->contentsMargins(), QMargins(10, 0, 10, 0));

        QCOMPARE(foot.play->size(), QSize(42, 42));
        QCOMPARE(foot.play->iconSize(), QSize(20, 20));
        QCOMPARE(foot.play->styleSheet(), QStringLiteral("QPushButton {padding-bottom: 14}"));
        QCOMPARE(foot.side->size(), QSize(42, 42));
        QCOMPARE(foot.side->iconSize(), QSize(22, 22));
        // Both icons must load from the resources and differ, or switching between playing and
        // pausing would show no change.
        QVERIFY(!foot.playIcon.pixmap(20).isNull());
        QVERIFY(!foot.pauseIcon.pixmap(20).isNull());
        QVERIFY(foot.playIcon.pixmap(20).toImage() != foot.pauseIcon.pixmap(20).toImage());

        QCOMPARE(foot.time->text(), QStringLiteral("00:00:00"));
        QCOMPARE(foot.time->height(), 18);
        QCOMPARE(foot.time->minimumWidth(), 110);   // wider as a lesson's texts need
        QCOMPARE(foot.time->styleSheet(), QStringLiteral("font-size: 14px"));
        // Without a lesson the time line has no range and nothing is marked as available.
        QCOMPARE(foot.line->maximum(), 0);
        QCOMPARE(foot.line->available, 0.0);
        QVERIFY(!foot.line->hasTracking());
        QVERIFY(!foot.chapter->isVisibleTo(&foot));
        QVERIFY(!foot.dragging);
        QVERIFY(!foot.chapters);
    }

    // The expected numbers follow from the width of 600 and the side margins of 10. For example,
    // the sidebar button ends at 600 - 10 - 1 = 589, and the play button ends on row 124, the last
    // of the bar's 125.
    void placement()
    {
        WFoot foot;
        QVERIFY(Shown(foot));
        // Controls row, left to right, on the bottom edge; the time line right above it.
        QCOMPARE(foot.play->x(), 10);
        QCOMPARE(foot.gain->x(), foot.play->geometry().right() + 1);
        QCOMPARE(foot.side->geometry().right(), 600 - 10 - 1);
        QCOMPARE(foot.rate->geometry().right(), foot.side->x() - 5 - 1);
        QCOMPARE(foot.play->geometry().bottom(), 124);
        QVERIFY(foot.line->geometry().bottom() < foot.play->y());
        QVERIFY(foot.time->geometry().bottom() < foot.line->y());
        QCOMPARE(foot.time->x(), 20);
        QVERIFY(foot.title->x() > foot.time->geometry().right());
    }

    void toolTips_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("play");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("mute");
        // The "keys" row installs no catalog, so the tips are the texts in the code; the English
        // catalog must give back the same words.
        QTest::newRow("keys") << false << "Play/Pause" << "Open Sidebar" << "Mute/Unmute";
        QTest::newRow("English catalog") << true << "Play/Pause" << "Open Sidebar" << "Mute/Unmute";
    }
    void toolTips()
    {
        QFETCH(bool, english);
        QFETCH(QString, play);
        QFETCH(QString, side);
        QFETCH(QString, mute);
        // The translator lives only for this slot, and destroying it at the end removes it from
        // the application again.
        QTranslator catalog;
        if (english) {
            QVERIFY(catalog.load(":/qm/English"));
            QVERIFY(QCoreApplication::installTranslator(&catalog));
        }
        WFoot foot;
        QCOMPARE(foot.play->toolTip(), play);
        QCOMPARE(foot.side->toolTip(), side);
        QCOMPARE(foot.gain->mute->toolTip(), mute);
    }

    void chapterAt_data()
    {
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("name");
        // The rows below use the list {A at 10, B at 100, C at 50}. At 9, A already starts later,
        // so nothing is found. At 75, A (10) is taken, then B (100) stops the scan before C (50)
        // is reached. At 500, all three start earlier, so C is found.
        QTest::newRow("before the first") << 9 << "";
        QTest::newRow("on the first") << 10 << "A";
        QTest::newRow("inside the first") << 59 << "A";
        // The scan stops at the first later start, so "C" (out of order) never wins.
        QTest::newRow("past an out-of-order entry") << 75 << "A";
        QTest::newRow("last") << 500 << "C";
    }
    void chapterAt()
    {
        QFETCH(int, s);
        QFETCH(QString, name);
        const Chapters chapters{{"A", 10}, {"B", 100}, {"C", 50}};
        // ChapterAt returns an entry of the list or null; null is compared as an empty name.
        const Chapter* found = ChapterAt(chapters, s);
        QCOMPARE(found ? found->name : QString(), name);
    }

    void chapterLabel_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QStringList>("shown");
        // Takes both sides of each boundary: 59 is still Intro and 60 is Middle. A chapter holds
        // from its own start up to the next chapter's start.
        QTest::newRow("start to end") << QList<int>{0, 59, 60, 119, 120, 500}
                                      << QStringList{"Intro", "Intro", "Middle", "Middle", "End", "End"};
        QTest::newRow("backwards") << QList<int>{130, 60, 10} << QStringList{"End", "Middle", "Intro"};
        // A jump back to 0 must bring the first chapter back, because Intro starts at 0.
        QTest::newRow("stop shows position 0") << QList<int>{75, 0} << QStringList{"Middle", "Intro"};
    }
    void chapterLabel()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QStringList, shown);
        const Chapters chapters{{"Intro", 0}, {"Middle", 60}, {"End", 120}};
        WFoot foot;
        // Prepare keeps a pointer to the list rather than copying it, so the list must live at
        // least as long as the bar uses it.
        foot.Prepare(180, "Lesson", &chapters);
        for (int i = 0; i < positions.size(); ++i) {
            foot.Playing(positions[i]);
            QCOMPARE(ChapterShown(foot), rlm + shown[i]);
            // The shown chapter is the list's own entry, not a copy of its name.
            const auto entry = std::find_if(chapters.begin(), chapters.end(),
                                            [&](const Chapter& c) { return c.name == shown[i]; });
            // Compares addresses, so this holds only if the bar points into the list itself.
            QCOMPARE(foot.shown, &entry->name);
        }
    }

    void beforeTheFirstChapterHidesTheLabel()
    {
        const Chapters chapters{{"Later", 30}, {"Last", 90}};
        WFoot foot;
        foot.Prepare(180, "Lesson", &chapters);
        foot.Playing(10);
        QCOMPARE(ChapterShown(foot), QStringLiteral("hidden"));
        foot.Playing(30);
        QCOMPARE(ChapterShown(foot), rlm + QStringLiteral("Later"));
        // Going back before the first start hides the label again and clears the pointer to the
        // shown entry.
        foot.Playing(29);
        QCOMPARE(ChapterShown(foot), QStringLiteral("hidden"));
        QVERIFY(!foot.shown);
    }

    void withoutChaptersTheLabelStaysHidden()
    {
        const Chapters none;
        WFoot foot;
        // Reuses one bar for a null list and for an empty list: a new Prepare must be enough to
        // switch between them. 70 s of 180 s reads 1:10/3:00 in the format used for lessons under
        // an hour.
        for (const Chapters* list : {static_cast<const Chapters*>(nullptr), &none}) {
            foot.Prepare(180, "Lesson", list);
            foot.Playing(70);
            QCOMPARE(ChapterShown(foot), QStringLiteral("hidden"));
            QCOMPARE(foot.time->text(), QStringLiteral("1:10/3:00"));
        }
    }

    void sameChapterShownAgainAfterRestart()
    {
        const Chapters chapters{{"Intro", 0}};
        WFoot foot;
        foot.Prepare(180, "Lesson", &chapters);
        foot.Playing(5);
        QCOMPARE(ChapterShown(foot), rlm + QStringLiteral("Intro"));
        // Preparing the lesson again hides the label and forgets the entry. Without that, the same
        // chapter at the same position would count as unchanged and stay hidden.
        foot.Prepare(180, "Lesson", &chapters);
        QCOMPARE(ChapterShown(foot), QStringLiteral("hidden"));
        foot.Playing(5);
        QCOMPARE(ChapterShown(foot), rlm + QStringLiteral("Intro"));
    }

    void longNamesAreCut()
    {
        // 250 characters, far more than 300 pixels at these fonts, so both labels must be cut and
        // end with the ellipsis (U+2026).
        const QString longName = QString("A very long chapter name ").repeated(10);
        const Chapters chapters{{longName, 0}};
        WFoot foot;
        foot.Prepare(180, longName, &chapters);
        foot.Playing(0);
        for (QLabel* label : {foot.title, foot.chapter}) {
            const QString text = label->text();
            QVERIFY(text.startsWith(rlm));
            QVERIFY(text.endsWith(QChar(0x2026)));
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(text) <= 300);
        }
        QCOMPARE(foot.chapter->font().pixelSize(), 13);
        QCOMPARE(foot.title->font().pixelSize(), 17);
        QVERIFY(foot.chapter->font().bold());
    }

    // The time label holds every text of a lesson, of an hour or more too, whatever its
    // digits; the names are cut with an ellipsis to the room the bar has, in a narrow window
    // too, and get their room back when it widens.
    void timeAndNamesFit_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("width");
        QTest::newRow("a minute, wide") << 59 << 800;
        QTest::newRow("under an hour, narrow") << 3599 << 360;
        QTest::newRow("an hour, wide") << 3600 << 800;
        QTest::newRow("an hour, narrow") << 3600 << 360;
        // 36000 + 28800 + 480 + 8 = 65288 s, which is 18:08:08: a two-digit hour count in a narrow
        // window.
        QTest::newRow("ten hours, narrow") << 36000 + 8 * 3600 + 8 * 60 + 8 << 360;
    }
    void timeAndNamesFit()
    {
        QFETCH(int, duration);
        QFETCH(int, width);
        const QString longName = QString("A rather long lesson name ").repeated(6);
        const Chapters chapters{{longName, 0}};
        WFoot foot;
        QVERIFY(Shown(foot));
        foot.resize(width, foot.height());
        foot.Prepare(duration, longName, &chapters);
        foot.Playing(0);
        // The names are cut to the room the layout gives, so the checks wait until the bar has
        // laid itself out at the new width.
        QTRY_COMPARE(foot.title->isVisible(), true);
        for (const bool remaining : {false, true}) {
            // Each display mode is tried at the first second, the middle and the last second, and
            // every text must fit within the label's contents rectangle.
            foot.time->remaining = remaining;
            for (const int s : {0, duration / 2, duration - 1}) {
                foot.time->Playing(s);
                const QString text = foot.time->text();
                QVERIFY2(foot.time->fontMetrics().horizontalAdvance(text) <= foot.time->contentsRect().width(),
                         qPrintable(text + " in " + QString::number(foot.time->width())));
            }
        }
        QVERIFY(foot.time->text().contains(duration >= 3600 ? ":" : "/"));
        for (QLabel* label : {foot.title, foot.chapter}) {
            QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
            // Both labels are measured against the title's width, so the chapter label may never
            // be wider than the title's room.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= foot.title->width(),
                     qPrintable(QString::number(foot.title->width())));
            QVERIFY(label->geometry().right() < foot.width());
        }
        // Wider again: the title takes up to 300 pixels of its name.
        foot.resize(1000, foot.height());
        // After widening, the title must be cut again from the full name rather than keep the
        // short text it got in the narrow window.
        QTRY_VERIFY(foot.title->fontMetrics().horizontalAdvance(foot.title->text()) > 250);
    }

    void prepare()
    {
        const Chapters chapters{{"Intro", 0}};
        WFoot foot;
        // Leaves the line in an old lesson's state (range, position and available part), so the
        // checks below show that Prepare resets all of it.
        foot.line->setMaximum(50);
        foot.line->setValue(40);
        foot.line->available = 0.7;
        QSignalSpy seeks(foot.line, &QSlider::valueChanged);
        foot.Prepare(3600, "Lesson", &chapters);
        // The reset sends no valueChanged, which a listener would otherwise take as a seek by the
        // user.
        QCOMPARE(seeks.count(), 0);
        QCOMPARE(foot.line->maximum(), 3600);
        QCOMPARE(foot.line->value(), 0);
        QCOMPARE(foot.line->available, 0.0);
        QCOMPARE(foot.line->chapters, &chapters);
        QCOMPARE(foot.chapters, &chapters);
        QCOMPARE(foot.title->text(), rlm + QStringLiteral("Lesson"));
        QCOMPARE(foot.time->format, QStringLiteral("h:mm:ss"));
    }

    void heldHandleIgnoresPositions()
    {
        WFoot foot;
        foot.Prepare(100, "Lesson", nullptr);
        foot.line->Fetched(100);
        QWindow* window = Shown(foot);
        QVERIFY(window);
        QSignalSpy seeks(foot.line, &QSlider::valueChanged);

        foot.Playing(10);
        QCOMPARE(foot.line->value(), 10);
        QCOMPARE(seeks.count(), 0);

        const QPoint lineAt = foot.line->mapTo(&foot, QPoint(0, foot.line->height() / 2));
        // The press goes at a tenth of the line, near position 10 of 100 where the handle is. The
        // move then goes to three quarters, so the held position comes out above 60.
        const QPoint grip = lineAt + QPoint(foot.line->width() / 10, 0);
        const QPoint away = lineAt + QPoint(foot.line->width() * 3 / 4, 0);
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        QVERIFY(foot.dragging);
        // The press itself may put the handle under the pointer (at most one seek).
        const int pressSeeks = seeks.count();
        QVERIFY(pressSeeks <= 1);
        const int pressedValue = foot.line->value();
        QTest::mouseMove(window, away);
        const int held = foot.line->sliderPosition();
        QVERIFY(held > 60);
        // While the handle is held, the playing positions update the time text but move neither
        // the handle nor the value, and they cause no seek.
        foot.Playing(11);
        foot.Playing(12);
        QCOMPARE(foot.line->sliderPosition(), held);
        QCOMPARE(foot.line->value(), pressedValue);
        QCOMPARE(seeks.count(), pressSeeks);
        QCOMPARE(foot.time->text(), QStringLiteral("0:12/1:40"));

        // Releasing the handle produces exactly one seek, to the place where it was let go.
        QTest::mouseRelease(window, Qt::LeftButton, {}, away);
        QVERIFY(!foot.dragging);
        QCOMPARE(foot.line->value(), held);
        QCOMPARE(seeks.count(), pressSeeks + 1);
        QCOMPARE(seeks.last().at(0).toInt(), held);
    }

    // Lesson and chapter names are text: tags and entities show as written, and a name that
    // names /dev/zero as a picture paints at once.
    void namesAreText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("image") << "<img src=/dev/zero> Zero";
        QTest::newRow("tag") << "The <div> tag";
        QTest::newRow("entity") << "Salt &amp; Pepper";
    }
    void namesAreText()
    {
        QFETCH(QString, name);
        const Chapters chapters{{name + " 1", 0}};
        WFoot foot;
        foot.Prepare(100, name, &chapters);
        foot.Playing(1);
        QVERIFY(Shown(foot));
        // Grabbing forces a paint of both labels, which must finish at once however the name reads
        // as markup.
        QVERIFY(!foot.grab().isNull());
        for (QLabel* label : {foot.title, foot.chapter})
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(foot.title->text(), rlm + name);
        QCOMPARE(ChapterShown(foot), rlm + name + " 1");

        // The time line's chapter tip.
        const QPoint at(foot.line->width() / 2, foot.line->height() / 2);
        // The middle of the line is position 50 of 100, inside the only chapter, which starts at
        // 0.
        QHelpEvent help(QEvent::ToolTip, at, foot.line->mapToGlobal(at));
        QApplication::sendEvent(foot.line, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(ShownTip(QToolTip::text()), name + " 1");
        QToolTip::hideText();
    }

    void pointerOpensTheSliders()
    {
        WFoot foot;
        QWindow* window = Shown(foot);
        QVERIFY(window);
        // Starts away from both controls, so the next move counts as entering the volume control.
        QTest::mouseMove(window, QPoint(300, 30));
        QTest::mouseMove(window, foot.gain->geometry().center());
        QTRY_COMPARE(foot.gain->width(), 170);
        QVERIFY(foot.gain->slider->isVisible());
        QTest::mouseMove(window, foot.rate->geometry().center());
        QTRY_COMPARE(foot.rate->width(), 170);
        QVERIFY(foot.rate->slider->isVisible());
        // Moving on to the speed control closes the volume slider at once (no waiting), back to 42
        // pixels.
        QCOMPARE(foot.gain->width(), 42);
        QVERIFY(!foot.gain->slider->isVisible());
        QTest::mouseMove(window, QPoint(300, 30));
        QTRY_COMPARE(foot.rate->width(), 36);
        QVERIFY(!foot.rate->slider->isVisible());
    }

    // Clicking any of the bar's sliders sets it but leaves the keyboard focus with the widget
    // that had it (the window in the program), so the arrow keys keep their window meaning.
    void slidersLeaveTheFocus()
    {
        WFoot foot;
        // The bar must be able to take the keyboard focus, so it can stand for the window that has
        // it in the program.
        foot.setFocusPolicy(Qt::StrongFocus);
        foot.Prepare(100, "Lesson", nullptr);
        foot.line->Fetched(100);
        QWindow* window = Shown(foot);
        QVERIFY(window);
        foot.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&foot));
        foot.setFocus();
        QCOMPARE(QApplication::focusWidget(), &foot);

        const std::pair<QWidget*, WSlider*> sliders[] = {
            {nullptr, foot.line}, {foot.gain, foot.gain->slider}, {foot.rate, foot.rate->slider}};
        for (const auto& [control, slider] : sliders) {
            // The time line is always open, so only the volume and speed controls are first opened
            // with the pointer.
            if (control) {   // the volume and speed sliders open under the pointer
                QTest::mouseMove(window, QPoint(300, 30));
                QTest::mouseMove(window, control->geometry().center());
                QTRY_VERIFY(slider->isVisible());
            }
            QSignalSpy changes(slider, &QSlider::valueChanged);
            const QPoint at = slider->mapTo(&foot, QPoint(slider->width() / 4, slider->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            // A single click at a quarter of the slider changes its value exactly once. The focus
            // must then still be with the bar, not the slider.
            QCOMPARE(changes.count(), 1);
            QVERIFY(!slider->hasFocus());
            QCOMPARE(QApplication::focusWidget(), &foot);
        }
    }
};

QTEST_MAIN(TestWFoot)
#include "tst_wfoot.moc"
