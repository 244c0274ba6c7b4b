// A soak of the whole program: the real main window on an X server, over the demo course that
// the reference server serves (course server over TLS, content servers behind its proxy),
// gets random input for a given time while the server answers content requests with random
// faults (5xx, dropped connections, stalls, slow bodies) and the driver adds refused course
// requests now and then. The input: clicks anywhere in the window and the sidebar,
// double-clicks, right-clicks, the wheel, drags on the sliders, every key of the window's key
// table and some typing, opening courses, lessons, exams, the download list, the settings page
// and the add-course page; menus and dialogs that open are driven too or closed, so a modal
// dialog never stops the run.
//
// Checked all the time: a crash or a sanitizer report ends the process (the sanitizer build
// stops at its first report, also for undefined behaviour), and a watchdog thread ends it
// with the stack of the GUI thread when the event loop does not answer for 5 seconds. At the
// end, after the window closed as a user closes it: the store passes SQLite's integrity
// check, every stored position lies within its lesson, every queued download and every
// watched-intervals report names a lesson of the course with plausible values, and no upload
// record is lost (each record the program stored is either still stored or arrived at the
// server).
//
// Environment: ORVA_SOAK_SEED (a number, or "random" for one from the clock; default a fixed
// seed), ORVA_SOAK_SECONDS (default 60 in the sanitizer build, 20 in the normal one) and
// ORVA_SOAK_TRACE (when set, one line per action with the state it met). The
// seed is printed first; the same seed gives the same sequence of input and server faults
// (timing on a busy machine still makes two runs differ in detail).
//
// Nothing leaves the test's temporary folders and 127.0.0.1: HOME and the XDG folders point
// into them, the file dialogs answer from the driver, URLs "opened in the browser" are only
// counted, external programs cannot be started (PATH is emptied once the servers run) and a
// reset of the store relaunches /bin/true.
#include "Browser.h"
#include "RefCourseServer.h"
#include "TestStore.h"
#include "app/Startup.h"
#include "app/WHead.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Uploads.h"
#include "lessons/MExam.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WPane.h"
#include "library/WSide.h"
#include "ui/BButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSlider>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <map>
#include <memory>
#include <pthread.h>
#include <random>
#include <thread>
#include <unistd.h>

// Undefined behaviour stops the run at its first report, as every other sanitizer report
// does; options given in the environment still take precedence.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
// Present in the sanitizer build only.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {
constexpr qint64 kFixedSeed = 20261215;
constexpr int kHangMs = 5000;

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The stack of the thread that gets SIGUSR2 (the GUI thread, asked by the watchdog).
void PrintStack(int)
{
    static const char text[] = "soak: stack of the GUI thread:\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
}

// Ends the process when the GUI thread has not beaten for kHangMs: prints what it knows and
// the GUI thread's stack, then aborts.
class Watchdog {
public:
    explicit Watchdog(quint64 seed) : seed(seed), gui(pthread_self())
    {
        std::signal(SIGUSR2, PrintStack);
        Beat();
        thread = std::thread([this] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const qint64 silent = NowMs() - beat;
                if (silent > kHangMs) {
                    std::fprintf(stderr, "soak: FAIL: the event loop did not answer for %lld ms (seed %llu)\n",
                                 static_cast<long long>(silent), static_cast<unsigned long long>(this->seed));
                    pthread_kill(gui, SIGUSR2);
                    std::this_thread::sleep_for(std::chrono::seconds(2));
                    std::abort();
                }
            }
        });
    }
    ~Watchdog()
    {
        stop = true;
        thread.join();
    }
    void Beat() { beat = NowMs(); }

private:
    const quint64 seed;
    const pthread_t gui;
    std::atomic<qint64> beat{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

// A lesson or exam of the course document.
struct Item {
    QString type;
    qint64 ms = 0;             // a lesson's length
    qint64 size[2] = {0, 0};   // a lesson's file sizes: normal, low complexity
    int wait = 0;              // an exam's wait after a failed attempt, minutes
};

// Warnings the program logs, each distinct text printed once; counted for the summary.
QtMessageHandler previousHandler = nullptr;
std::map<QString, int> warnings;
void CountMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (warnings[text]++ == 0 || type == QtFatalMsg)
        previousHandler(type, context, text);
}

const char* const kSchemes[] = {"", "file", "http", "https", "mailto"};

// Puts back what the run replaced, also when a check ends it early.
struct Restore {
    QByteArray path = qgetenv("PATH");
    ~Restore()
    {
        if (previousHandler)
            qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
        qputenv("PATH", path);
        WPane::chooseFile = nullptr;
        WPane::chooseFolder = nullptr;
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
};
}  // namespace

// A control command of the server, answered within 10 s; the body on status 200, a null array
// otherwise. Polls instead of running an event loop of its own: once the window has closed, the
// program has asked the application to quit, and a new event loop would return at once.
QByteArray Ask(quint16 port, const QString& command)
{
    QNetworkAccessManager direct;
    direct.setProxy(QNetworkProxy::NoProxy);
    std::unique_ptr<QNetworkReply> reply(
        direct.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/_ctl/%2").arg(port).arg(command)))));
    QElapsedTimer waited;
    waited.start();
    while (!reply->isFinished() && waited.elapsed() < 10000)
        QTest::qWait(20);
    if (!reply->isFinished() || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return QByteArray();
    const QByteArray body = reply->readAll();
    return body.isNull() ? QByteArray("") : body;
}

// The random input. Every step schedules the next one before it acts, as its own single-shot
// timer: a step that opens a menu or a dialog with a loop of its own stays on the stack while
// the following steps run inside that loop (and drive the menu or dialog).
class Driver : public QObject {
public:
    Driver(Win* win, quint64 seed, qint64 seconds, RefCourseServer* server)
        : win(win), rng(seed), seconds(seconds), server(server)
    {
        direct.setProxy(QNetworkProxy::NoProxy);
    }

    void Run()
    {
        clock.start();
        QTimer::singleShot(0, this, [this] { Step(); });
    }

    bool finished = false;
    std::map<QString, qint64> events;   // actions taken, by kind
    std::map<QString, qint64> reached;  // what they opened
    QStringList findings;               // what must not happen, e.g. a store-error dialog

    // Random numbers, also for the file-dialog stand-ins.
    int Below(int n) { return n <= 1 ? 0 : int(rng() % quint64(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    void Step()
    {
        if (clock.elapsed() >= seconds * 1000) {
            // Time is up: menus and dialogs are closed until none is left.
            if (CloseOpen())
                QTimer::singleShot(20, this, [this] { Step(); });
            else
                finished = true;
            return;
        }
        // Now and then the input rests for a few seconds, so lessons play on, positions are
        // stored and watched stretches are reported.
        int gap = 2 + Below(40);
        if (Chance(2)) {
            ++events["rest"];
            gap = 2000 + Below(6000);
        }
        QTimer::singleShot(gap, this, [this] { Step(); });
        Observe();
        if (QWidget* popup = QApplication::activePopupWidget())
            return Popup(popup);
        if (QWidget* dialog = OpenDialog())
            return Dialog(dialog);
        Act();
    }

    // Counts what the input reached: courses, lessons, text lessons and exams opened.
    void Observe()
    {
        if (win->courseOpen && !wasOpen)
            ++reached["course opened"];
        wasOpen = win->courseOpen;
        if (win->current && win->current != lastItem) {
            ++reached[win->current->kind == WContent::MEDIA  ? QStringLiteral("lesson opened")
                      : win->current->kind == WContent::TEXT ? QStringLiteral("text lesson opened")
                                                             : QStringLiteral("exam opened")];
        }
        lastItem = win->current;
        if (win->playing && !wasPlaying)
            ++reached["playing"];
        wasPlaying = win->playing;
    }

    // Closes one open menu or dialog; false when none is open.
    bool CloseOpen()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return true;
        }
        if (QWidget* dialog = OpenDialog()) {
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
            else
                dialog->close();
            return true;
        }
        return false;
    }

    static QWidget* OpenDialog()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && qobject_cast<QDialog*>(top))
                return top;
        return nullptr;
    }

    void Popup(QWidget* popup)
    {
        ++events["menu"];
        if (auto* menu = qobject_cast<QMenu*>(popup)) {
            QList<QAction*> actions;
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator())
                    actions << a;
            if (!actions.isEmpty() && Chance(70)) {
                Click(menu, menu->actionGeometry(actions[Below(actions.size())]).center(), Qt::LeftButton);
                return;
            }
        } else if (Chance(60)) {
            Click(popup, RandomPoint(popup->rect()), Qt::LeftButton);
            return;
        }
        Key(popup, Qt::Key_Escape);
    }

    void Dialog(QWidget* dialog)
    {
        ++events["dialog"];
        // A reset deletes the store (and would restart the program): the soak leaves it to
        // its own tests. A store error is a finding of its own.
        const QStringList refused{QStringLiteral("Reset DB"), QCoreApplication::translate("Win", "Reset APP"),
                                  QCoreApplication::translate("SSettings", "Restart")};
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if (b->text() == refused[1] && !findings.contains(QStringLiteral("store error dialog")))
                findings << QStringLiteral("store error dialog");
            if (b->isVisible() && b->isEnabled() && !refused.contains(b->text()))
                buttons << b;
        }
        const int pick = Below(10);
        if (pick < 7 && !buttons.isEmpty()) {
            QAbstractButton* b = buttons[Below(buttons.size())];
            Click(b, b->rect().center(), Qt::LeftButton);
        } else if (pick < 9) {
            Click(dialog, RandomPoint(dialog->rect()), Qt::LeftButton);
        } else if (auto* d = qobject_cast<QDialog*>(dialog)) {
            d->reject();
        } else {
            dialog->close();
        }
    }

    void Act()
    {
        const int pick = Below(100);
        if (trace)
            std::fprintf(stderr, "soak: %lld ms: action %d, course %d, item %s, playing %d, focus %s\n",
                         static_cast<long long>(clock.elapsed()), pick, int(win->courseOpen),
                         win->current ? qPrintable(QString::fromLatin1(win->current->metaObject()->className())) : "-",
                         int(win->playing),
                         QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-");
        if (pick < 24) {
            ++events["click"];
            ClickAt(Qt::LeftButton, false);
        } else if (pick < 29) {
            ++events["double-click"];
            ClickAt(Qt::LeftButton, true);
        } else if (pick < 35) {
            ++events["right-click"];
            ClickAt(Qt::RightButton, false);
        } else if (pick < 37) {
            ++events["other button"];
            static const Qt::MouseButton others[] = {Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton};
            ClickAt(others[Below(3)], false);
        } else if (pick < 43) {
            ++events["wheel"];
            Wheel();
        } else if (pick < 50) {
            ++events["slider drag"];
            Drag();
        } else if (pick < 62) {
            ++events["key"];
            static const int table[] = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space,
                                        Qt::Key_MediaPlay, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                        Qt::Key_Down, Qt::Key_BracketLeft, Qt::Key_BracketRight};
            const int key = table[Below(int(std::size(table)))];
            QWidget* focus = QApplication::focusWidget();
            Key(focus && Chance(50) ? focus : win, key);
        } else if (pick < 66) {
            ++events["typing"];
            static const int keys[] = {Qt::Key_A, Qt::Key_E, Qt::Key_S, Qt::Key_1, Qt::Key_Tab,
                                       Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End};
            QWidget* focus = QApplication::focusWidget();
            Key(focus ? focus : win, keys[Below(int(std::size(keys)))]);
        } else if (pick < 82) {
            ++events["open row"];
            OpenRow();
        } else if (pick < 90) {
            ++events["page"];
            Page();
        } else if (pick < 94) {
            ++events["hover"];
            Hover();
        } else if (pick < 96) {
            ++events["resize"];
            static const QSize sizes[] = {{1100, 700}, {620, 800}, {900, 560}, {1280, 760}};
            if (!win->isFullScreen())
                win->resize(sizes[Below(4)]);
        } else if (pick < 98) {
            // Rare: each refused refresh closes the course page again.
            ++events["course-server fault"];
            static const char* const kinds[] = {"refresh", "image", "upload", "update", "exam", "any"};
            static const int statuses[] = {500, 502, 503, 504, 404, 400};
            Control(QStringLiteral("course?status=%1&kind=%2&count=%3")
                        .arg(statuses[Below(6)])
                        .arg(QLatin1String(kinds[Below(6)]))
                        .arg(1 + Below(2)));
        } else {
            ++events["content fault rate"];
            static const int percents[] = {0, 5, 15, 30, 60};
            Control(QStringLiteral("faults/random?seed=%1&percent=%2").arg(rng()).arg(percents[Below(5)]));
        }
    }

    // A control command to the server; the answer is not waited for.
    void Control(const QString& command)
    {
        QNetworkReply* reply = direct.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/_ctl/%2").arg(server->port).arg(command))));
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    QPoint RandomPoint(const QRect& r) { return {r.left() + Below(r.width()), r.top() + Below(r.height())}; }

    // A point of the window, the sidebar's half of the time.
    QPoint WindowPoint()
    {
        if (win->side->isVisible() && Chance(50))
            return RandomPoint(QRect(win->side->mapTo(win, QPoint(0, 0)), win->side->size()));
        return RandomPoint(win->rect());
    }

    // The deepest widget at a point of the window, or null for the window's close button:
    // closing is the end of the run, done once there.
    QWidget* At(const QPoint& p)
    {
        QWidget* w = win->childAt(p);
        if (!w)
            w = win;
        for (QWidget* up = w; up; up = up->parentWidget())
            if (up == win->head->close)
                return nullptr;
        return w;
    }

    void ClickAt(Qt::MouseButton button, bool twice)
    {
        const QPoint p = WindowPoint();
        if (QWidget* w = At(p))
            Click(w, w->mapFrom(win, p), button, twice);
    }

    static void Send(QWidget* w, QEvent* e)
    {
        if (w)
            QApplication::sendEvent(w, e);
    }

    static void Mouse(const QPointer<QWidget>& w, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        if (!w)
            return;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        Send(w, &e);
    }

    void Click(QWidget* target, const QPoint& at, Qt::MouseButton button, bool twice = false)
    {
        const QPointer<QWidget> w(target);
        Mouse(w, QEvent::MouseButtonPress, at, button, button);
        Mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        if (twice) {
            Mouse(w, QEvent::MouseButtonDblClick, at, button, button);
            Mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        }
        // A right click asks for the context menu too, as the window system does.
        if (button == Qt::RightButton && w) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
            Send(w, &menu);
        }
    }

    void Key(QWidget* target, int key)
    {
        const QPointer<QWidget> w(target);
        const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key).toLower())
                             : key == Qt::Key_1                    ? QStringLiteral("1")
                             : key == Qt::Key_Space                ? QStringLiteral(" ")
                                                                   : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        Send(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        if (w)
            Send(w, &release);
    }

    void Wheel()
    {
        const QPoint p = WindowPoint();
        QWidget* w = At(p);
        if (!w)
            return;
        const QPoint at = w->mapFrom(win, p);
        const int delta = (Chance(50) ? 1 : -1) * 120 * (1 + Below(3));
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        Send(w, &e);
    }

    void Drag()
    {
        QList<QSlider*> sliders;
        for (QSlider* s : win->findChildren<QSlider*>())
            if (s->isVisible() && s->width() > 2)
                sliders << s;
        if (sliders.isEmpty())
            return;
        const QPointer<QWidget> s(sliders[Below(sliders.size())]);
        const int y = s->height() / 2;
        QPoint at(Below(s->width()), y);
        Mouse(s, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int i = Below(6); i >= 0 && s; --i) {
            at = QPoint(Below(s->width() + 40) - 20, y);
            Mouse(s, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        Mouse(s, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void Hover()
    {
        const QPoint p = WindowPoint();
        if (QWidget* w = At(p)) {
            const QPoint at = w->mapFrom(win, p);
            QHoverEvent hover(QEvent::HoverMove, at, at);
            Send(w, &hover);
            Mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        }
    }

    // Opens a lesson, text lesson or exam of the course page, or a course of the list.
    void OpenRow()
    {
        // Most of the time from where a user would go: the course list when no course is
        // open, the sidebar shown.
        if (Chance(80)) {
            if (!win->side->isVisible())
                win->ShowSide();
            if (!win->courseOpen)
                win->side->Home();
        }
        QList<QWidget*> rows;
        for (WContent* row : win->side->findChildren<WContent*>())
            if (row->isVisible())
                rows << row;
        for (WCourse* row : win->side->findChildren<WCourse*>())
            if (row->isVisible())
                rows << row;
        if (rows.isEmpty())
            return;
        QWidget* row = rows[Below(rows.size())];
        Click(row, row->rect().center(), Qt::LeftButton, Chance(10));
    }

    // One of the sidebar's pages, as its buttons open them.
    void Page()
    {
        switch (Below(6)) {
        case 0: win->side->Download(); break;
        case 1: win->side->Setting(); break;
        case 2: win->side->Adding(); break;
        case 3: win->SideTog(); break;
        case 4: win->side->Home(); break;
        default:
            if (win->courseOpen && Chance(30))
                win->side->Leave();
            break;
        }
    }

    Win* win;
    std::mt19937_64 rng;
    const qint64 seconds;
    RefCourseServer* server;
    QNetworkAccessManager direct;
    QElapsedTimer clock;
    bool wasOpen = false, wasPlaying = false;
    const bool trace = qEnvironmentVariableIsSet("ORVA_SOAK_TRACE");   // one line per action
    QPointer<WContent> lastItem;
};

class TestSoak : public QObject {
    Q_OBJECT
    QTemporaryDir tls;

private slots:
    void initTestCase()
    {
        QVERIFY(tls.isValid());
        // The sanitizer build preloads its runtime (and the GL driver) into this process
        // only: the helper programs (openssl, python) would report their own leaks.
        qunsetenv("LD_PRELOAD");
        Startup::PrepareApplication();
        QVERIFY(TrustLocalCa(tls));
    }

    void soak()
    {
        const QByteArray seedText = qgetenv("ORVA_SOAK_SEED");
        quint64 seed = kFixedSeed;
        if (seedText == "random")
            seed = quint64(QDateTime::currentMSecsSinceEpoch());
        else if (!seedText.isEmpty())
            seed = seedText.toULongLong();
        const qint64 seconds = qEnvironmentVariableIsSet("ORVA_SOAK_SECONDS")
                                   ? qEnvironmentVariableIntValue("ORVA_SOAK_SECONDS")
                                   : ORVA_SOAK_DEFAULT_SECONDS;
        std::fprintf(stderr, "soak: seed %llu, %lld seconds (ORVA_SOAK_SEED=%llu ORVA_SOAK_SECONDS=%lld repeats it)\n",
                     static_cast<unsigned long long>(seed), static_cast<long long>(seconds),
                     static_cast<unsigned long long>(seed), static_cast<long long>(seconds));

        // The user's folders, inside the test's own.
        TestStore store;
        const QString home = store.Home() + "/home";
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());

        // The demo course, served with random content faults from the start.
        RefCourseServer server;
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStandardPaths::findExecutable("python3"),
                   {MAKE_DEMO, "--kivotool", KIVOTOOL, "--out", server.dir.path()});
        QVERIFY(make.waitForFinished(300000));
        QCOMPARE(make.exitCode(), 0);
        server.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);   // its own reports
        QVERIFY(server.Start(tls.path(), {"--content-tls-cert", tls.filePath("content.pem"), "--content-tls-key",
                                          tls.filePath("content.key")}));
        QVERIFY(!server.Ctl(QStringLiteral("faults/random?seed=%1&percent=15").arg(seed)).isNull());
        API = App::Api(QStringLiteral("127.0.0.1:%1").arg(server.coursePort));
        qputenv("ORVA_HTTP_PROXY", QByteArray("127.0.0.1:") + QByteArray::number(server.port));
        QString error;
        QVERIFY2(App::UseHttpProxy(&error), qPrintable(error));

        // What the checks at the end compare with.
        QFile json(server.Courses() + "/demo/course.json");
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject course = QJsonDocument::fromJson(json.readAll()).object();
        const QByteArray tag = QByteArray::fromHex(course["tag"].toString().toLatin1());
        const QByteArray keys = QByteArray::fromHex(course["lid"].toString().toLatin1())
                                + QByteArray::fromHex(course["cid"].toString().toLatin1());
        QHash<QByteArray, Item> items;
        for (const QJsonValue v : course["data"].toArray()) {
            const QJsonObject o = v.toObject();
            Item item;
            item.type = o["type"].toString();
            item.ms = o["time"].toVariant().toLongLong();
            item.size[0] = o["size"].toArray().at(0).toVariant().toLongLong();
            item.size[1] = o["size"].toArray().at(1).toVariant().toLongLong();
            item.wait = o["exam"].toObject()["wait"].toInt();
            if (o.contains("_id"))
                items.insert(QByteArray::fromHex(o["_id"].toString().toLatin1()), item);
        }
        QVERIFY(items.size() >= 6);

        // The library holds the course, as the add-course page leaves it.
        QVERIFY(Database::Open());
        CONFS = new Configs;
        const QString courseFile = server.dir.filePath("files/demo.orvacourse");
        CourseFile file;
        QVERIFY2(CourseFile::Load(courseFile, App::ContentDomain(), &file, &error), qPrintable(error));
        QSqlError sqlError;
        QVERIFY(CourseStore::Add(file, home + "/Demo Course", &sqlError) == CourseStore::AddResult::Added);
        const QString badCourseFile = store.Home() + "/bad.orvacourse";
        {
            QFile bad(badCourseFile);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("orvacourse: 1\nlid: 12\n");
        }

        // Nothing the program hands to the system leaves the machine.
        Browser browser;
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "Open");
        Configs::relaunchProgram = QStringLiteral("/bin/true");
        const QString noPrograms = store.Home() + "/no-programs";
        QVERIFY(QDir().mkpath(noPrograms));
        Restore restore;
        qputenv("PATH", noPrograms.toLocal8Bit());
        warnings.clear();
        previousHandler = qInstallMessageHandler(CountMessages);
        const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
        {
            Watchdog watchdog(seed);
            QTimer beat;
            QObject::connect(&beat, &QTimer::timeout, [&watchdog] { watchdog.Beat(); });
            beat.start(100);

            auto win = std::make_unique<Win>();
            QVERIFY(QTest::qWaitForWindowExposed(win.get()));
            Driver driver(win.get(), seed, seconds, &server);
            WPane::chooseFile = [&driver, courseFile, badCourseFile](QWidget*, const QString&, const QString&,
                                                                     const QString&) {
                const int pick = driver.Below(3);
                return pick == 0 ? courseFile : pick == 1 ? badCourseFile : QString();
            };
            WPane::chooseFolder = [&driver, home](QWidget*, const QString&, const QString&) {
                if (driver.Chance(30))
                    return QString();
                const QString folder = home + QStringLiteral("/storage%1").arg(driver.Below(3));
                QDir().mkpath(folder);
                return folder;
            };
            driver.Run();
            while (!driver.finished)
                QTest::qWait(50);

            // Closed as a user closes it; an exam in progress is ended first ("End Exam").
            win->close();
            QTest::qWait(200);
            if (win->isVisible()) {
                while (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                if (win->exam->isVisible())
                    win->exam->End();
                QTest::qWait(200);
                while (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                win->close();
                QTest::qWait(200);
            }
            QVERIFY2(!win->isVisible(), "the window did not close");
            win.reset();
            beat.stop();

            std::fprintf(stderr, "soak: events:");
            qint64 total = 0;
            for (const auto& [kind, n] : driver.events) {
                std::fprintf(stderr, " %s %lld;", qPrintable(kind), static_cast<long long>(n));
                total += n;
            }
            std::fprintf(stderr, " total %lld\nsoak: reached:", static_cast<long long>(total));
            for (const auto& [kind, n] : driver.reached)
                std::fprintf(stderr, " %s %lld;", qPrintable(kind), static_cast<long long>(n));
            std::fprintf(stderr, "\n");
            for (const QString& finding : driver.findings)
                std::fprintf(stderr, "soak: FINDING: %s\n", qPrintable(finding));
            QVERIFY2(driver.findings.isEmpty(), qPrintable(driver.findings.join("; ")));
        }
        // The server lived through it (its own sanitizer reports went to the output).
        QCOMPARE(server.process.state(), QProcess::Running);
        const QByteArray statsText = Ask(server.port, "stats");
        QVERIFY2(!statsText.isNull(), "the server's control commands do not answer");
        const QString stats = QString::fromUtf8(statsText).simplified();
        int faulted = 0;
        for (const QString& line : QString::fromUtf8(Ask(server.port, "log")).split('\n', Qt::SkipEmptyParts))
            faulted += line.endsWith(QStringLiteral(" random"));
        std::fprintf(stderr, "soak: server: %s; %d random content faults; %d distinct warnings; %d URLs opened\n",
                     qPrintable(stats), faulted, int(warnings.size()), int(browser.opened.size()));

        // The store at the end.
        QSqlQuery q;
        QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));

        // Positions lie within their lesson; an exam's stamp lies within the run.
        QVERIFY(q.exec("SELECT id, num FROM metas WHERE key=0"));
        int positions = 0;
        const qint64 endedMs = QDateTime::currentMSecsSinceEpoch();
        while (q.next()) {
            const QByteArray id = q.value(0).toByteArray();
            const qint64 num = q.value(1).toLongLong();
            QVERIFY2(items.contains(id), qPrintable("a stored number for no item: " + id.toHex()));
            const Item& item = items[id];
            if (item.type == "exm") {
                // A failed attempt stores its time; the server's wait stores a time that
                // leaves that wait, up to the exam's own wait before now.
                QVERIFY2(num == 0 || (num >= startedMs / 1000 - item.wait * 60 - 2 && num <= endedMs / 1000 + 2),
                         qPrintable(QStringLiteral("exam stamp %1").arg(num)));
            } else {
                ++positions;
                QVERIFY2(num >= 0 && num * 1000 <= item.ms + 1000,
                         qPrintable(QStringLiteral("position %1 s in a lesson of %2 ms").arg(num).arg(item.ms)));
            }
        }

        // Queued downloads name a lesson's variant with its size.
        QVERIFY(q.exec("SELECT mid, low, size FROM downloads"));
        int queued = 0;
        while (q.next()) {
            ++queued;
            const QByteArray mid = q.value(0).toByteArray();
            const int low = q.value(1).toInt();
            QVERIFY2(items.contains(mid) && (low == 0 || low == 1), qPrintable(mid.toHex()));
            QCOMPARE(q.value(2).toLongLong(), items[mid].size[low]);
        }

        // Upload records: every one the program stored is still stored or reached the server.
        QVERIFY(q.exec("SELECT seq FROM sqlite_sequence WHERE name='uploads'"));
        const qint64 stored = q.next() ? q.value(0).toLongLong() : 0;
        QList<QByteArray> records;   // kind letter + lid + cid + payload
        for (const auto& row : Uploads::Stored()) {
            QVERIFY2(row.second.mid(2, tag.size()) == tag, qPrintable(row.second.toHex()));
            records << row.second.left(1) + row.second.mid(2 + tag.size());
        }
        const int kept = records.size();
        const QRegularExpression line("^\\d+ kind=(-?\\d+) lid=([0-9a-f]*) cid=([0-9a-f]*) payload=([0-9a-f]*)$");
        int arrived = 0;
        const QByteArray uploads = Ask(server.port, "uploads");
        QVERIFY(!uploads.isNull());
        for (const QString& text : QString::fromUtf8(uploads).split('\n', Qt::SkipEmptyParts)) {
            const auto m = line.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            ++arrived;
            records << QByteArray(1, char(109 - m.captured(1).toInt())) + QByteArray::fromHex(m.captured(2).toLatin1())
                           + QByteArray::fromHex(m.captured(3).toLatin1())
                           + QByteArray::fromHex(m.captured(4).toLatin1());
        }
        std::fprintf(stderr,
                     "soak: store: %d positions, %d queued downloads; uploads: %lld stored by the program, "
                     "%d still stored, %d arrived at the server\n",
                     positions, queued, static_cast<long long>(stored), kept, arrived);
        QVERIFY2(kept + arrived >= stored,
                 qPrintable(QStringLiteral("%1 upload records lost").arg(stored - kept - arrived)));
        // Each record belongs to the course; watched stretches lie within their lesson.
        for (const QByteArray& r : records) {
            QVERIFY2(r.mid(1, 24) == keys, qPrintable(r.toHex()));
            const QByteArray payload = r.mid(25);
            if (r[0] != 'n')
                continue;
            QVERIFY2(payload.size() >= 12 && (payload.size() - 12) % 4 == 0, qPrintable(payload.toHex()));
            const QByteArray mid = payload.left(12);
            QVERIFY2(items.contains(mid), qPrintable(mid.toHex()));
            for (int i = 12; i < payload.size(); i += 4) {
                const int start = qint16((uchar(payload[i]) << 8) | uchar(payload[i + 1]));
                const int end = qint16((uchar(payload[i + 2]) << 8) | uchar(payload[i + 3]));
                QVERIFY2(0 <= start && start <= end && (end - 1) * 5 * 1000 <= items[mid].ms,
                         qPrintable(QStringLiteral("stretch %1..%2 (x5 s) in %3 ms").arg(start).arg(end).arg(items[mid].ms)));
            }
        }
        std::fprintf(stderr, "soak: passed, seed %llu\n", static_cast<unsigned long long>(seed));
    }
};

// Qt Test ends any test function after 5 minutes; a soak lasts as long as it was asked to (the
// suite's own time-out still bounds it there).
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSoak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"
