// The main window frame: how it is built, the sidebar's placement by width, the header bar's
// buttons and the shared display helpers.
#include "tst_win.h"
#include "Browser.h"
#include "ui/Icon.h"
#include "app/WHead.h"
#include "library/SAdd.h"
#include "library/WSide.h"
#include "ui/WDialog.h"
#include "core/Globals.h"
#include "media/Decoder.h"
#include "ui/BButton.h"
#include "player/WFoot.h"
#include "player/WMain.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSizeGrip>
#include <QTemporaryDir>

namespace {
// Returns w's grid cell as (column, row), or (-1, -1) when w is not in the grid, since the
// position is read only for a found index; for example, a sidebar below the player gives (0, 1).
QPoint CellOf(QGridLayout* grid, QWidget* w)
{
    int row = -1, column = -1, rs, cs;
    const int i = grid->indexOf(w);
    if (i >= 0)
        grid->getItemPosition(i, &row, &column, &rs, &cs);
    return QPoint(column, row);
}

// The icon both sidebar buttons show, or a null icon when they disagree.
qint64 SideIconKey(Win* win)
{
    const qint64 foot = win->main->foot->side->icon().cacheKey();
    // Equal cache keys mean both buttons hold the same pixmap data; 0 is returned for a
    // disagreement.
    return foot == win->main->sideButton->icon().cacheKey() ? foot : 0;
}

// Hides the header the way three idle timer ticks do.
void HideControls(WMain* main)
{
    // Starting from shown controls makes the three idle calls count from the same state each time;
    // a failing QVERIFY here returns only from this helper, but the failure is still recorded.
    main->Controls(true);
    for (int i = 0; i < 3; i++)
        main->Controls(false);
    QVERIFY(main->head->isHidden());
}

// isHidden reads the widget's own hidden flag, so the answer does not depend on whether its
// ancestors are on screen.
bool Shown(QWidget* w) { return !w->isHidden(); }

// A key that is not in the map gives a null pixmap and so a null image.
QImage Image(const QString& key) { return Icon::Icons.value(key).toImage(); }
}

class TestWin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Startup::PrepareApplication(); }

    void built()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        QVERIFY(win->isVisible());
        QVERIFY(win->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(win->size(), QSize(900, 600));
        QCOMPARE(win->minimumSize(), QSize(352, 198));
        QCOMPARE(win->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(win->cursor().shape(), Qt::ArrowCursor);

        // The player view fills what the sidebar leaves; the logo covers it and the header
        // sits above everything at its top edge.
        WMain* main = win->main;
        QCOMPARE(main->objectName(), QStringLiteral("main"));
        QCOMPARE(main->minimumSize(), QSize(250, 197));
        QVERIFY(main->testAttribute(Qt::WA_Hover));
        // 900 − 350 − 1 = 549: the sidebar takes 350 pixels and one more pixel separates it from
        // the player view.
        QCOMPARE(main->geometry(), QRect(0, 0, 900 - 350 - 1, 600));
        QVERIFY(main->initialised);
        QCOMPARE(main->head, static_cast<QWidget*>(win->head));
        QCOMPARE(win->head->objectName(), QStringLiteral("HEAD"));
        // The 70-pixel header spans the player view's full width from its top-left corner.
        QCOMPARE(win->head->geometry(), QRect(0, 0, main->width(), 70));
        // Being main's last child puts the header above the logo and every other child.
        QCOMPARE(main->children().constLast(), static_cast<QObject*>(win->head));
        QCOMPARE(main->logo->geometry(), main->rect());
        QVERIFY(main->logo->isVisible());

        // Logo: the picture, 10 pixels of space, the program's name and its version.
        const QList<QLabel*> labels = main->logo->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 3);
        QCOMPARE(labels[0]->size(), QSize(110, 110));
        QVERIFY(!labels[0]->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(labels[1]->text(), QStringLiteral("Orvaplayer"));
        QCOMPARE(labels[1]->height(), 32);
        QCOMPARE(labels[2]->text(), QStringLiteral("Version 5.3.3.33"));
        // The gap is the name's y minus the picture's y minus its 110-pixel height, which must be
        // 10.
        QCOMPARE(labels[1]->y() - labels[0]->y() - 110, 10);
        QCOMPARE(labels[2]->y(), labels[1]->y() + 32);
        for (QLabel* label : labels)
            QVERIFY(qAbs(2 * label->x() + label->width() - main->width()) <= 1);

        QCOMPARE(win->side->objectName(), QStringLiteral("side"));
        QCOMPARE(win->side->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(win->side->minimumHeight(), 0);
        // The 16×16 grip sits in the bottom-right corner, at (884, 584) for a 900×600 window.
        QCOMPARE(win->grip->geometry(), QRect(900 - 16, 600 - 16, 16, 16));

        // 60000 milliseconds is a 60-second transfer timeout.
        QCOMPARE(win->net->transferTimeout(), 60000);
        QVERIFY(win->net->autoDeleteReplies());

        QVERIFY(win->decoder->PaintConnected());
        // At the default 900 width, both toggle buttons start with the wide layout's shown icon.
        QCOMPARE(SideIconKey(win), main->sideOnIcon.cacheKey());
    }

    // The decoder scales pictures to the player view, in device pixels, from the start and
    // after every change of the view's size.
    void decoderFollowsTheView()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        QCOMPARE(QSize(win->decoder->targetWidth, win->decoder->targetHeight), win->main->size());
        QVERIFY(win->decoder->scalePending);
        // Cleared here so that the later check proves the resize set it again.
        win->decoder->scalePending = false;
        win->resize(700, 450);
        // 700 is above 651, so the sidebar stays beside the player: 700 − 351 = 349.
        QTRY_COMPARE(win->main->size(), QSize(700 - 351, 450));
        QCOMPARE(QSize(win->decoder->targetWidth, win->decoder->targetHeight), QSize(349, 450));
        QVERIFY(win->decoder->scalePending);
    }

    // Only the sidebar follows the interface direction.
    void direction_data()
    {
        QTest::addColumn<bool>("ltr");
        QTest::newRow("left-to-right language") << true;
        QTest::newRow("right-to-left language") << false;
    }
    void direction()
    {
        QFETCH(bool, ltr);
        WinFixture<> f(ltr);
        // The window and player view stay left-to-right in both rows; only the sidebar follows the
        // language.
        QCOMPARE(f.win->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(f.win->main->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(f.win->side->layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
    }

    void sidebarByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // The boundary is between 650 and 651; 352 checks the narrow layout at the window's
        // minimum width.
        QTest::newRow("650: below, full width") << 650 << true;
        QTest::newRow("651: beside, 350 wide") << 651 << false;
        QTest::newRow("minimum width") << 352 << true;
    }
    void sidebarByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        WinFixture<> f;
        Win* win = f.win.get();
        win->resize(width, 400);
        QTRY_COMPARE(win->width(), width);
        // win->narrow is an int, so the expected bool is converted to 0 or 1 before comparing.
        QCOMPARE(win->narrow, int(narrow));
        QCOMPARE(win->main->narrow, narrow);
        // The grip follows the bottom-right corner after the resize, which arrives later.
        QTRY_COMPARE(win->grip->geometry(), QRect(width - 16, 400 - 16, 16, 16));
        if (narrow) {
            QCOMPARE(CellOf(win->grid, win->side), QPoint(0, 1));
            QTRY_COMPARE(win->side->x(), 0);
            QCOMPARE(win->side->width(), width);
            QCOMPARE(win->main->width(), width);
            // Below the player means its top edge is past main's bottom edge.
            QVERIFY(win->side->y() > win->main->geometry().bottom());
            QCOMPARE(SideIconKey(win), win->main->sideOnVIcon.cacheKey());
        } else {
            QCOMPARE(CellOf(win->grid, win->side), QPoint(1, 0));
            // Beside means the sidebar starts at width − 350, e.g. 301 for 651, and spans the full
            // height.
            QTRY_COMPARE(win->side->geometry(), QRect(width - 350, 0, 350, 400));
            QCOMPARE(win->main->geometry(), QRect(0, 0, width - 351, 400));
            QCOMPARE(SideIconKey(win), win->main->sideOnIcon.cacheKey());
        }
    }

    // Crossing the line moves the sidebar each time; resizing on one side of it leaves the
    // sidebar where it is.
    void sidebarMovesOnlyAcrossTheLine()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        // Each step gives a window width, the expected sidebar cell as (column, row) and the
        // sidebar's width.
        const struct {
            int width;
            QPoint cell;
            int sideWidth;
        } steps[] = {
            {651, {1, 0}, 350}, {650, {0, 1}, 650}, {500, {0, 1}, 500},
            {651, {1, 0}, 350}, {1200, {1, 0}, 350}, {640, {0, 1}, 640},
        };
        for (const auto& step : steps) {
            win->resize(step.width, 500);
            QTRY_COMPARE(win->width(), step.width);
            QCOMPARE(CellOf(win->grid, win->side), step.cell);
            // Layout changes settle after the resize, hence the wait on the sidebar's width.
            QTRY_COMPARE(win->side->width(), step.sideWidth);
        }
    }

    // The sidebar-toggle buttons flip the sidebar; the player view takes the space.
    void sideToggle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("footButton");
        QTest::newRow("wide, footer button") << 900 << true;
        QTest::newRow("wide, player button") << 900 << false;
        QTest::newRow("narrow, footer button") << 500 << true;
    }
    void sideToggle()
    {
        QFETCH(int, width);
        QFETCH(bool, footButton);
        WinFixture<> f;
        Win* win = f.win.get();
        win->resize(width, 500);
        QTRY_COMPARE(win->width(), width);
        QPushButton* button = footButton ? win->main->foot->side : win->main->sideButton;
        // The icon expected once the sidebar is back depends on the layout: below 651 the narrow
        // layout's icon.
        const qint64 shownIcon = (width < 651 ? win->main->sideOnVIcon : win->main->sideOnIcon).cacheKey();

        button->click();
        QVERIFY(win->side->isHidden());
        QVERIFY(!win->main->sideShown);
        // While the sidebar is hidden, both buttons show sideIcon.
        QCOMPARE(SideIconKey(win), win->main->sideIcon.cacheKey());
        QTRY_COMPARE(win->main->size(), QSize(width, 500));

        button->click();
        QVERIFY(Shown(win->side));
        QVERIFY(win->main->sideShown);
        QCOMPARE(SideIconKey(win), shownIcon);
        // Back in place, the sidebar takes the player view's width when beside and its height when
        // below.
        QTRY_VERIFY(win->main->width() < width || win->main->height() < 500);
    }

    // A course file named on the command line or handed over by a later start: the sidebar
    // comes back with the add-course page showing the file read; a malformed file is
    // reported and leaves the page without a course.
    void courseFileOpensTheAddPage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");   // empty: malformed
        // The course name itself contains a colon and a space, and the shown name must still end
        // with all of it.
        QTest::newRow("course file") << QByteArray("orvacourse: 1\nlid: 4f0c5e2a9b1d3c7e8f601a2b\n"
                                                   "cid: 5f2b0c9e8d7a6b5c4d3e2f10\ntag: 9a3c51e07b2d48f6\n"
                                                   "cpath: 0123456789abcdef0123456789abcdef01234567\n"
                                                   "info: {\"name\":\"Kitchen: Basics\"}\n")
                                     << "Kitchen: Basics";
        QTest::newRow("malformed") << QByteArray("orvacourse: 1\nlid: 12\n") << QString();
    }
    void courseFileOpensTheAddPage()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        WinFixture<> f;
        Win* win = f.win.get();
        // QTemporaryDir deletes the file with the directory when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath("c.orvacourse");
        QFile out(path);
        // Opening must succeed and every byte must be written.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text) == text.size());
        out.close();
        // Hiding the sidebar first lets the next checks prove that opening the file brings it
        // back.
        win->SideTog();
        QVERIFY(win->side->isHidden());

        win->OpenCourseFile(path);
        QVERIFY(Shown(win->side));
        QVERIFY(win->main->sideShown);
        QVERIFY(Shown(win->side->add));
        if (name.isEmpty()) {
            QVERIFY(win->side->add->details->isHidden());
            QVERIFY(win->side->add->file.lid.isEmpty());
            // The error dialog is a child of the window and appears later, so it is waited for.
            QTRY_VERIFY(!win->findChildren<WDialog*>().isEmpty());
        } else {
            QVERIFY(Shown(win->side->add->details));
            QVERIFY(win->side->add->name->text().endsWith(name));
            QVERIFY(win->findChildren<WDialog*>().isEmpty());
        }
    }

    void headerButtons()
    {
        WinFixture<> f;
        WHead* head = f.win->head;
        // Listed left to right, matching the expected tool tips below.
        const QList<BButton*> buttons{head->pin, head->min, head->max, head->norm, head->full, head->close};
        QStringList tips;
        for (BButton* b : buttons) {
            tips << b->toolTip();
            QCOMPARE(b->size(), QSize(26, 26));
            QCOMPARE(b->iconSize(), QSize(16, 16));
        }
        QCOMPARE(tips, QStringList({"Always on Top", "Minimize", "Maximize", "Normalize", "Full Screen", "Exit"}));
        // Left to right: the title, then the window buttons at the right end.
        QVERIFY(head->title->x() < 30);
        // right() is inclusive, so width − 1 is the last pixel and the close button ends 15 pixels
        // in from it.
        QCOMPARE(head->close->geometry().right(), head->width() - 1 - 15);
        QCOMPARE(head->title->text(), QStringLiteral("Orvaplayer"));
        QCOMPARE(head->title->iconSize(), QSize(32, 32));
        QCOMPARE(head->title->focusPolicy(), Qt::NoFocus);
    }

    // The header shows the buttons that make sense in each window state, and a change of
    // state shows the controls.
    void headerFollowsWindowState()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        WHead* head = win->head;
        // In the normal state the button for that state, norm, is hidden, while max and full show.
        QVERIFY(!Shown(head->norm) && Shown(head->max) && Shown(head->full));
        const struct {
            QPushButton* button;
            Qt::WindowState state;
            bool norm, max, full;
        } steps[] = {
            {head->max, Qt::WindowMaximized, true, false, true},
            {head->full, Qt::WindowFullScreen, true, true, false},
            {head->norm, Qt::WindowNoState, false, true, true},
            {head->full, Qt::WindowFullScreen, true, true, false},
            {head->norm, Qt::WindowNoState, false, true, true},
        };
        for (const auto& step : steps) {
            // Hiding the controls before each click makes the final check prove that the state
            // change showed them again.
            HideControls(win->main);
            step.button->click();
            // windowState returns a flag set, so the expected state is wrapped in WindowStates to
            // compare.
            QCOMPARE(win->windowState(), Qt::WindowStates(step.state));
            QCOMPARE(Shown(head->norm), step.norm);
            QCOMPARE(Shown(head->max), step.max);
            QCOMPARE(Shown(head->full), step.full);
            QVERIFY(Shown(head));
        }
    }

    void pin()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        win->head->pin->click();
        QVERIFY(win->pinned);
        // Changing window flags hides a Qt widget, so the visibility checks prove the window was
        // shown again after each toggle.
        QVERIFY(win->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(win->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(win->isVisible());
        QCOMPARE(win->head->pin->icon().cacheKey(), win->head->pinOnIcon.cacheKey());
        win->head->pin->click();
        QVERIFY(!win->pinned);
        QVERIFY(!(win->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(win->isVisible());
        QCOMPARE(win->head->pin->icon().cacheKey(), win->head->pinIcon.cacheKey());
    }

    // The window manager only minimises a framed window: the window is shown framed for the
    // moment it takes and comes back frameless, minimised.
    void minimiseReturnsFrameless()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        // Records the frameless flag at every Show event and returns false so no event is
        // consumed.
        struct ShowSpy : QObject {
            QList<bool> framelessAtShow;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show)
                    framelessAtShow << bool(static_cast<QWidget*>(o)->windowFlags() & Qt::FramelessWindowHint);
                return false;
            }
        } spy;
        win->installEventFilter(&spy);
        win->head->min->click();
        win->removeEventFilter(&spy);
        QVERIFY(win->isMinimized());
        QVERIFY(win->windowFlags() & Qt::FramelessWindowHint);
        // At least one show happened without the frameless flag, and the last show had it again.
        QVERIFY(spy.framelessAtShow.contains(false));
        QCOMPARE(spy.framelessAtShow.constLast(), true);
    }

    void titleOpensTheHomePage_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("url");
        QTest::newRow("help host") << "help.orvaplayer.example/en" << "https://orvaplayer.example";
        QTest::newRow("other language") << "docs.example.org/fa" << "https://example.org";
        QTest::newRow("deeper host") << "a.b.example.com/ku" << "https://b.example.com";
    }
    void titleOpensTheHomePage()
    {
        QFETCH(QString, domain);
        QFETCH(QString, url);
        WinFixture<> f;
        ::domain = domain;
        Browser browser;
        // Sends https URLs to the browser object's Open slot, which records them instead of
        // opening them.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
        f.win->head->title->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(url)});
    }

    // Whatever the screen, the name metrics put about 29 average characters into 2300 pixels.
    void nameMetrics()
    {
        QFontMetrics* first = nullptr;
        {
            WinFixture<> f;
            // Read inside the scope so that the fixture is gone when the pointer is checked and
            // compared later.
            first = Win::fmetrics;
        }
        QVERIFY(first);
        QFont probe(QStringLiteral("kvfont"));
        probe.setPointSize(100);
        QFont expected(QStringLiteral("kvfont"));
        // Point size = 7800 / average width at 100 pt; e.g. 60 pixels at 100 pt gives 130 pt,
        // where the width is about 78 pixels, and 2300 / 78 ≈ 29.
        expected.setPointSize(7800 / QFontMetrics(probe).averageCharWidth());
        const QFontMetrics metrics(expected);
        const QString sample = QStringLiteral("Lesson 12: the course name, elided");
        QCOMPARE(Win::fmetrics->averageCharWidth(), metrics.averageCharWidth());
        QCOMPARE(Win::fmetrics->height(), metrics.height());
        QCOMPARE(Win::fmetrics->horizontalAdvance(sample), metrics.horizontalAdvance(sample));
        const int fit = 2300 / Win::fmetrics->averageCharWidth();
        // The 28–30 range allows for integer point sizes and rounded metrics.
        QVERIFY2(fit >= 28 && fit <= 30, qPrintable(QString::number(fit)));
        // Made once, kept for the life of the process.
        WinFixture<> again;
        QCOMPARE(Win::fmetrics, first);
    }

    void icons()
    {
        WinFixture<> f;
        QStringList keys = Icon::Icons.keys();
        keys.sort();
        // After the window is built, the shared icon map holds exactly these nine keys.
        QCOMPARE(keys, QStringList({"aud", "db", "dls", "dw", "exm", "txt", "ub", "uw", "vid"}));
        for (const QString& key : keys) {
            const QPixmap pixmap = Icon::Icons.value(key);
            // Two-letter keys are 15 pixels square and the others 13; dividing by the pixel ratio
            // gives the logical size.
            const int side = key.size() == 2 ? 15 : 13;
            QCOMPARE(pixmap.size() / pixmap.devicePixelRatio(), QSize(side, side));
            // Something is drawn: not every pixel is transparent.
            const QImage image = pixmap.toImage();
            bool drawn = false;
            // The scan stops at the first pixel with any opacity.
            for (int y = 0; y < image.height() && !drawn; y++)
                for (int x = 0; x < image.width() && !drawn; x++)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(key));
        }
        // Each "down" arrow is its "up" arrow turned by 180 degrees (a picture that is not
        // symmetric, so the turn shows).
        for (const auto& [up, down] : {std::pair{"uw", "dw"}, std::pair{"ub", "db"}}) {
            QVERIFY(Image(up) != Image(down));
            // Mirroring both axes is the same as a 180-degree turn.
            QCOMPARE(Image(down), Image(up).mirrored(true, true));
        }
    }
};

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this file.
QTEST_MAIN(TestWin)
#include "tst_win.moc"
