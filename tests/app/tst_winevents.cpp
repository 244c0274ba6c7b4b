// What the main window does with keys, mouse gestures, focus changes, its timer and closing.
#include "tst_win.h"
#include "app/WHead.h"
#include "library/WSide.h"
#include "media/Decoder.h"
#include "media/Player.h"
#include "ui/BButton.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>

namespace {
// Sends a key press straight to the window; true when the window handled it.
bool Press(QWidget* to, int key, const QString& text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &e);
    return e.isAccepted();
}

// Mouse events on a widget at a screen position (the window only looks at screen positions).
bool Mouse(QWidget* to, QEvent::Type type, Qt::MouseButton button, QPoint global = QPoint(300, 300))
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(to->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
    return QCoreApplication::sendEvent(to, &e);
}

bool Move(QWidget* to, QPoint global)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(to->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    return QCoreApplication::sendEvent(to, &e);
}

void HideControls(WMain* main)
{
    main->Controls(true);
    for (int i = 0; i < 3; i++)
        main->Controls(false);
    QVERIFY(main->head->isHidden());
}

bool ControlsShown(Win* win) { return !win->head->isHidden(); }
int Gain(Win* win) { return win->main->foot->gain->slider->value(); }
int Rate(Win* win) { return win->main->foot->rate->slider->value(); }
bool PauseIcon(Win* win)
{
    WFoot* foot = win->main->foot;
    return foot->play->icon().cacheKey() == foot->pauseIcon.cacheKey();
}
bool PlayIcon(Win* win)
{
    WFoot* foot = win->main->foot;
    return foot->play->icon().cacheKey() == foot->playIcon.cacheKey();
}

// A lesson open in the decoder as far as the window can tell: a playback is under way and
// its container is open with `available` seconds fetched.
void OpenLesson(Decoder* d, int available = 100)
{
    d->pendingStarts = 1;
    d->lastStart = d->stoppedUpTo + 1;   // a start nobody stopped
    d->opened = true;
    d->availableSec = available;
}

QString Stored(const QString& key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? QString::fromLocal8Bit(q.value(0).toByteArray()) : QString();
}

// Runs the event loop until the program quits (0) or 10 seconds pass (7).
int RunUntilQuit()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    return QApplication::exec();
}

enum Trigger { KeySpace, KeyMediaPlay, DoubleClick, FooterButton, KeyLeft, KeyRight, BackButton, ForwardButton };

void Fire(Win* win, Trigger t)
{
    switch (t) {
    case KeySpace: QVERIFY(Press(win, Qt::Key_Space, " ")); break;
    case KeyMediaPlay: QVERIFY(Press(win, Qt::Key_MediaPlay)); break;
    case DoubleClick: QVERIFY(Mouse(win->main, QEvent::MouseButtonDblClick, Qt::LeftButton)); break;
    case FooterButton: win->main->foot->play->click(); break;
    case KeyLeft: QVERIFY(Press(win, Qt::Key_Left)); break;
    case KeyRight: QVERIFY(Press(win, Qt::Key_Right)); break;
    case BackButton: QVERIFY(Mouse(win, QEvent::MouseButtonRelease, Qt::BackButton)); break;
    case ForwardButton: QVERIFY(Mouse(win, QEvent::MouseButtonRelease, Qt::ForwardButton)); break;
    }
}

class ExamWin : public Win {
public:
    bool exam = false;
    int asked = 0;

protected:
    bool examRunning() override
    {
        ++asked;
        return exam;
    }
};
}

Q_DECLARE_METATYPE(Trigger)

class TestWinEvents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Startup::PrepareApplication(); }

    // Every key press shows the controls; the keys of the table act and are handled, any
    // other key is passed on.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fullBefore");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("fullAfter");
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("rate");
        QTest::newRow("Escape, normal window: only the controls") << int(Qt::Key_Escape) << "" << false << true << false << 50 << 5;
        QTest::newRow("Escape leaves full screen") << int(Qt::Key_Escape) << "" << true << true << false << 50 << 5;
        QTest::newRow("Return enters full screen") << int(Qt::Key_Return) << "\r" << false << true << true << 50 << 5;
        QTest::newRow("Return leaves full screen") << int(Qt::Key_Return) << "\r" << true << true << false << 50 << 5;
        QTest::newRow("Enter enters full screen") << int(Qt::Key_Enter) << "\r" << false << true << true << 50 << 5;
        QTest::newRow("Enter leaves full screen") << int(Qt::Key_Enter) << "\r" << true << true << false << 50 << 5;
        QTest::newRow("Up: volume up") << int(Qt::Key_Up) << "" << false << true << false << 51 << 5;
        QTest::newRow("Down: volume down") << int(Qt::Key_Down) << "" << false << true << false << 49 << 5;
        QTest::newRow("[: slower") << int(Qt::Key_BracketLeft) << "[" << false << true << false << 50 << 4;
        QTest::newRow("]: faster") << int(Qt::Key_BracketRight) << "]" << false << true << false << 50 << 6;
        QTest::newRow("Up in full screen") << int(Qt::Key_Up) << "" << true << true << true << 51 << 5;
        QTest::newRow("Space, nothing open") << int(Qt::Key_Space) << " " << false << true << false << 50 << 5;
        QTest::newRow("media Play, nothing open") << int(Qt::Key_MediaPlay) << "" << false << true << false << 50 << 5;
        QTest::newRow("Left, nothing open") << int(Qt::Key_Left) << "" << false << true << false << 50 << 5;
        QTest::newRow("Right, nothing open") << int(Qt::Key_Right) << "" << false << true << false << 50 << 5;
        QTest::newRow("a letter") << int(Qt::Key_A) << "a" << false << false << false << 50 << 5;
        QTest::newRow("F5") << int(Qt::Key_F5) << "" << true << false << true << 50 << 5;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << "" << false << false << false << 50 << 5;
        QTest::newRow("media Pause") << int(Qt::Key_MediaPause) << "" << false << false << false << 50 << 5;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, fullBefore);
        QFETCH(bool, handled);
        QFETCH(bool, fullAfter);
        QFETCH(int, gain);
        QFETCH(int, rate);
        WinFixture<> f;
        Win* win = f.win.get();
        if (fullBefore)
            win->showFullScreen();
        QCOMPARE(win->isFullScreen(), fullBefore);
        HideControls(win->main);
        const QPoint pos = win->pos();

        QCOMPARE(Press(win, key, text), handled);
        QVERIFY(ControlsShown(win));
        QCOMPARE(win->isFullScreen(), fullAfter);
        QCOMPARE(Gain(win), gain);
        QCOMPARE(Rate(win), rate);
        QVERIFY(!win->isMaximized() && !win->isMinimized());
        QVERIFY(!win->playing);
        if (!fullBefore && !fullAfter)
            QCOMPARE(win->pos(), pos);
    }

    // Keys a focused child uses itself (typing into a field) never reach the window; the
    // keys it leaves alone still do.
    void focusedChildKeepsItsKeys()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        OpenLesson(win->decoder);
        win->lastPos = 30;
        auto* field = new QLineEdit(win->side);
        field->show();
        field->setFocus();
        QTest::keyClicks(field, "] [ ");
        QTest::keyClick(field, Qt::Key_Left);
        QCOMPARE(field->text(), QStringLiteral("] [ "));
        QCOMPARE(field->cursorPosition(), 3);
        QCOMPARE(Rate(win), 5);
        QVERIFY(!win->decoder->player()->playing);
        QVERIFY(!win->decoder->seekPending);

        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(win->isFullScreen());
        win->decoder->opened = false;
        win->decoder->pendingStarts = 0;
    }

    // The play/pause toggle, from each of its triggers: it flips an open lesson's playback
    // and shows the matching icon; with nothing open it only shows the play icon.
    void playPause_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::newRow("Space") << KeySpace;
        QTest::newRow("media Play key") << KeyMediaPlay;
        QTest::newRow("double-click on the player") << DoubleClick;
        QTest::newRow("footer button") << FooterButton;
    }
    void playPause()
    {
        QFETCH(Trigger, trigger);
        WinFixture<> f;
        Win* win = f.win.get();
        Player* player = win->decoder->player();
        OpenLesson(win->decoder);
        HideControls(win->main);

        Fire(win, trigger);
        QVERIFY(player->playing);
        QVERIFY(win->playing);
        QVERIFY(PauseIcon(win));
        QVERIFY(ControlsShown(win));

        Fire(win, trigger);
        QVERIFY(!player->playing);
        QVERIFY(!win->playing);
        QVERIFY(PlayIcon(win));

        // Stopped: the playback's flags stay as they are.
        Fire(win, trigger);
        QVERIFY(player->playing && win->playing);
        win->decoder->Stop();
        player->playing = false;
        Fire(win, trigger);
        QVERIFY(!player->playing);
        QVERIFY(!win->playing);
        QVERIFY(PlayIcon(win));
        win->decoder->opened = false;
        win->decoder->pendingStarts = 0;
    }

    // Ten-second steps from the last reported second, by keys and the mouse's side buttons.
    void steps_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("sought");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("mode");
        QTest::newRow("Left: backward") << KeyLeft << 30 << true << 20 << 1;
        QTest::newRow("Right: forward") << KeyRight << 30 << true << 40 << 16;
        QTest::newRow("back button") << BackButton << 30 << true << 20 << 1;
        QTest::newRow("forward button") << ForwardButton << 30 << true << 40 << 16;
        QTest::newRow("back near the start (the decoder clamps)") << KeyLeft << 4 << true << -6 << 1;
        QTest::newRow("forward beyond the fetched part") << KeyRight << 95 << false << 0 << 0;
    }
    void steps()
    {
        QFETCH(Trigger, trigger);
        QFETCH(int, last);
        QFETCH(bool, sought);
        QFETCH(int, target);
        QFETCH(int, mode);
        WinFixture<> f;
        Win* win = f.win.get();
        Decoder* d = win->decoder;
        OpenLesson(d, 100);
        win->lastPos = last;
        Fire(win, trigger);
        QCOMPARE(bool(d->seekPending), sought);
        if (sought) {
            QCOMPARE(int(d->seekTarget), target);
            QCOMPARE(int(d->seekMode), mode);
        }
        d->seekPending = false;
        d->opened = false;
        d->pendingStarts = 0;
    }

    void dragMovesTheWindow()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        win->move(200, 150);
        QTRY_COMPARE(win->pos(), QPoint(200, 150));
        QVERIFY(Mouse(win->main, QEvent::MouseButtonPress, Qt::LeftButton, {300, 300}));
        QVERIFY(win->dragging);
        QVERIFY(Move(win->main, {330, 320}));
        QTRY_COMPARE(win->pos(), QPoint(230, 170));
        QVERIFY(Move(win->main, {340, 320}));
        QTRY_COMPARE(win->pos(), QPoint(240, 170));
        QVERIFY(Mouse(win->main, QEvent::MouseButtonRelease, Qt::LeftButton, {340, 320}));
        QVERIFY(!win->dragging);
        Move(win->main, {400, 400});
        QTest::qWait(20);
        QCOMPARE(win->pos(), QPoint(240, 170));

        // Another button ends a drag.
        QVERIFY(Mouse(win->main, QEvent::MouseButtonPress, Qt::LeftButton, {300, 300}));
        QVERIFY(Mouse(win->main, QEvent::MouseButtonPress, Qt::RightButton, {300, 300}));
        QVERIFY(!win->dragging);
        QVERIFY(!win->isFullScreen());
    }

    void fullScreenDoesNotMove()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        win->showFullScreen();
        QTRY_VERIFY(win->isFullScreen());
        const QPoint pos = win->pos();
        QVERIFY(Mouse(win->main, QEvent::MouseButtonPress, Qt::LeftButton, {300, 300}));
        QVERIFY(!win->dragging);
        Move(win->main, {350, 340});
        QTest::qWait(20);
        QCOMPARE(win->pos(), pos);
        QVERIFY(win->isFullScreen());
    }

    void middleReleaseTogglesFullScreen()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        QVERIFY(Mouse(win->main, QEvent::MouseButtonRelease, Qt::MiddleButton));
        QVERIFY(win->isFullScreen());
        QVERIFY(Mouse(win->main, QEvent::MouseButtonRelease, Qt::MiddleButton));
        QVERIFY(!win->isFullScreen());
        QVERIFY(Mouse(win->main, QEvent::MouseButtonRelease, Qt::LeftButton));
        QVERIFY(!win->isFullScreen());
    }

    void wheelStepsTheVolume_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("gain");
        QTest::newRow("up") << QPoint(0, 120) << 51;
        QTest::newRow("small up") << QPoint(0, 15) << 51;
        QTest::newRow("down") << QPoint(0, -120) << 49;
        QTest::newRow("sideways only") << QPoint(120, 0) << 49;
    }
    void wheelStepsTheVolume()
    {
        QFETCH(QPoint, angle);
        QFETCH(int, gain);
        WinFixture<> f;
        Win* win = f.win.get();
        QWheelEvent e(QPointF(50, 50), QPointF(win->main->mapToGlobal(QPoint(50, 50))), QPoint(), angle,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QVERIFY(QCoreApplication::sendEvent(win->main, &e));
        QCOMPARE(Gain(win), gain);
    }

    void hoverShowsTheControls()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        HideControls(win->main);
        QHoverEvent e(QEvent::HoverMove, QPointF(40, 40), QPointF(30, 30));
        QVERIFY(QCoreApplication::sendEvent(win->main, &e));
        QVERIFY(ControlsShown(win));
    }

    // With "ppause" on, leaving the window pauses an open lesson and coming back resumes it,
    // also when the user had paused it. With "ppause" off focus changes do nothing.
    void focus_data()
    {
        QTest::addColumn<bool>("ppause");
        QTest::addColumn<bool>("open");
        QTest::newRow("ppause on, lesson open") << true << true;
        QTest::newRow("ppause on, nothing open") << true << false;
        QTest::newRow("ppause off, lesson open") << false << true;
    }
    void focus()
    {
        QFETCH(bool, ppause);
        QFETCH(bool, open);
        WinFixture<> f;
        Win* win = f.win.get();
        Player* player = win->decoder->player();
        CONFS->ppause = ppause;
        if (open)
            OpenLesson(win->decoder);

        // The user paused (or the lesson ended, rewound and paused); the window is left and
        // activated again: it stays paused, only the controls show.
        player->running = open;
        player->playing = false;
        HideControls(win->main);
        QEvent activate(QEvent::WindowActivate);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(win, &deactivate);
        QCoreApplication::sendEvent(win, &activate);
        QVERIFY(!player->playing);
        QVERIFY(!win->playing);
        QCOMPARE(ControlsShown(win), ppause);

        // Playing, and the window is left.
        player->playing = true;
        win->playing = true;
        HideControls(win->main);
        QCoreApplication::sendEvent(win, &deactivate);
        QCOMPARE(bool(player->playing), !(ppause && open));
        QCOMPARE(win->playing, !ppause);
        QCOMPARE(ControlsShown(win), ppause);
        if (ppause)
            QVERIFY(PlayIcon(win));

        // Back in the window: what leaving it paused plays on, as a press of Play would.
        QCoreApplication::sendEvent(win, &activate);
        QCOMPARE(bool(player->playing), true);
        QCOMPARE(win->playing, !ppause || open);
        if (ppause)
            QCOMPARE(PauseIcon(win), open);
        // Once only: leaving with nothing playing and coming back again resumes nothing.
        if (ppause && open) {
            player->Pause();
            win->playing = false;
            QCoreApplication::sendEvent(win, &deactivate);
            QCoreApplication::sendEvent(win, &activate);
            QVERIFY(!player->playing);
            QVERIFY(!win->playing);
        }

        player->running = false;
        win->decoder->opened = false;
        win->decoder->pendingStarts = 0;
    }

    // Every second the window is marked as shown and, while a lesson plays, counts an idle
    // tick: the third one hides the controls.
    void timer()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        win->main->Controls(true);
        win->setAttribute(Qt::WA_Mapped, false);
        QTRY_VERIFY_WITH_TIMEOUT(win->testAttribute(Qt::WA_Mapped), 2000);
        QCOMPARE(win->main->idleTicks, 0);
        QVERIFY(ControlsShown(win));

        win->playing = true;
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(!ControlsShown(win), 5000);
        QVERIFY2(clock.elapsed() > 1900, qPrintable(QString::number(clock.elapsed())));
        win->playing = false;
    }

    // Closing stores speed and volume, also when they did not change, and quits; the window
    // object stays for start-up to delete.
    void closeStoresAndQuits()
    {
        WinFixture<ExamWin> f;
        Win* win = f.win.get();
        CONFS->pgain = 73;   // changed in memory only, as the volume slider does
        QCOMPARE(Stored("prate"), QString());
        QCOMPARE(Stored("pgain"), QString());
        QTimer::singleShot(0, win, [win] { win->close(); });
        QCOMPARE(RunUntilQuit(), 0);
        QVERIFY(!win->isVisible());
        QCOMPARE(Stored("prate"), QStringLiteral("5"));
        QCOMPARE(Stored("pgain"), QStringLiteral("73"));
        QVERIFY(win->decoder->IsShutDown());
    }

    void closeRefusedWhileAnExamRuns()
    {
        WinFixture<ExamWin> f;
        ExamWin* win = f.win.get();
        win->exam = true;
        QVERIFY(!win->close());
        QCOMPARE(win->asked, 1);
        QVERIFY(win->isVisible());
        QCOMPARE(Stored("prate"), QString());
        QCOMPARE(Stored("pgain"), QString());
        QVERIFY(!win->decoder->IsShutDown());

        win->exam = false;
        QTimer::singleShot(0, win, [win] { win->close(); });
        QCOMPARE(RunUntilQuit(), 0);
        QCOMPARE(win->asked, 2);
        QCOMPARE(Stored("prate"), QStringLiteral("5"));
        QVERIFY(!win->isVisible());
    }

    // The set-up lets pending events run while the window is on screen: a close request among
    // them neither closes the half-built window nor gets lost.
    void closeDuringSetUpWaitsForTheWindow()
    {
        TestStore store;
        QVERIFY(Database::Open());
        CONFS = new Configs;
        bool requested = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<Win*>(w) && w->isVisible()) {
                    requested = true;
                    QVERIFY(!w->close());
                }
        });
        auto win = std::make_unique<Win>();
        QVERIFY(requested);
        QVERIFY(win->isVisible());
        QCOMPARE(Stored("prate"), QString());
        QCOMPARE(RunUntilQuit(), 0);
        QVERIFY(!win->isVisible());
        QCOMPARE(Stored("prate"), QStringLiteral("5"));
        win.reset();
    }

    // A click on any of the footer's sliders leaves the keys to the window: afterwards Left
    // and Right still step through the lesson and Up and Down still set the volume.
    void keysAfterASliderClick()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        CONFS->pratea = true;   // no fast-rate notice over the window
        WMain* main = win->main;
        WFoot* foot = main->foot;
        main->logo->hide();      // gone with the first lesson's loading
        main->hasMedia = true;   // a lesson is open, its controls up
        main->Controls(true);
        QVERIFY(foot->isVisible());
        foot->Prepare(100, "Lesson", nullptr);
        foot->line->Fetched(100);
        Decoder* d = win->decoder;
        OpenLesson(d, 100);
        QWindow* window = win->windowHandle();
        const auto at = [win](QWidget* w, QPoint p) { return w->mapTo(win, p); };

        const std::pair<QWidget*, WSlider*> sliders[] = {
            {nullptr, foot->line}, {foot->gain, foot->gain->slider}, {foot->rate, foot->rate->slider}};
        for (const auto& [control, slider] : sliders) {
            if (control) {   // the volume and speed sliders open under the pointer
                QTest::mouseMove(window, at(main, main->rect().center()));
                QTest::mouseMove(window, at(control, control->rect().center()));
                QTRY_VERIFY(slider->isVisible());
            }
            QSignalSpy changes(slider, &QSlider::valueChanged);
            QTest::mouseClick(window, Qt::LeftButton, {},
                              at(slider, QPoint(slider->width() / 4, slider->height() / 2)));
            QCOMPARE(changes.count(), 1);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->main));   // a click on the player focuses it
            d->seekPending = false;   // the time line's own seek
            win->lastPos = 30;
            const int line = foot->line->value(), gain = Gain(win), rate = Rate(win);

            QTest::keyClick(window, Qt::Key_Right);
            QVERIFY(d->seekPending);
            QCOMPARE(int(d->seekTarget), 40);
            d->seekPending = false;
            QTest::keyClick(window, Qt::Key_Left);
            QVERIFY(d->seekPending);
            QCOMPARE(int(d->seekTarget), 20);
            d->seekPending = false;
            QTest::keyClick(window, Qt::Key_Up);
            QCOMPARE(Gain(win), gain + 1);
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(Gain(win), gain);
            QCOMPARE(foot->line->value(), line);
            QCOMPARE(Rate(win), rate);
        }
        d->opened = false;
        d->pendingStarts = 0;
    }
};

QTEST_MAIN(TestWinEvents)
#include "tst_winevents.moc"
