// The whole player by keyboard, in a real window on the X server: key presses go where the
// keyboard sends them (the focused widget), never a click. A course opens from the list,
// a segment opens, a lesson plays and pauses, the key sheet opens and closes, the page goes
// back to the list and the window closes with Ctrl+Q; opened again, the course lands on the
// lesson to continue. In English and in Farsi, where Tab runs right to left.
#include "tst_win.h"
#include "app/KeySheet.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WSlider.h"
#include "ui/BButton.h"
#include "ui/Spoken.h"
#include "ui/WDialog.h"

#include <QAccessible>

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTranslator>

namespace {
const char* const Played = "0000000000000000000000c3";   // the lesson in the second segment

QWidget* Focus()
{
    return QApplication::focusWidget();
}

// A key as the keyboard sends it: to the focused widget (the window when none has it).
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* to = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->focusWidget() : Focus();
    if (!to)
        to = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
    QTest::keyClick(to, key, mods);
}

QString Describe(QWidget* w)
{
    if (!w)
        return "nothing";
    QString out = QString::fromLatin1(w->metaObject()->className()) + "#" + w->objectName();
    if (auto* row = qobject_cast<WContent*>(w))
        out += " " + row->item.name;
    return out;
}

void Shot(QWidget* window, const QString& name)
{
    const QImage shot = window->screen()->grabWindow(0).toImage();
    const QString path = QDir::temp().filePath("orva-keys-" + name + ".png");
    shot.save(path);
    qInfo("screenshot: %s", qPrintable(path));
}
}

class TestKeyboard : public QObject {
    Q_OBJECT
    QTemporaryDir media;
    QString lesson;

    static QJsonArray Content(qint64 size)
    {
        return QJsonArray{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Using the player"}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "0000000000000000000000a1"}, {"name", "Welcome"},
                        {"time", 75000}, {"size", QJsonArray{1000, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "0000000000000000000000b2"}, {"name", "Reading"}},
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Going further"}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", Played}, {"name", "Controls and chapters"},
                        {"time", 8000}, {"size", QJsonArray{double(size), 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "0000000000000000000000d4"}, {"name", "Shortcuts"},
                        {"time", 60000}, {"size", QJsonArray{1000, 0}}, {"cdn", QJsonArray{1}}}};
    }

    // One course in a fresh store, its document stored, its lesson's file in its folder.
    void AddCourse(TestStore& store)
    {
        CourseFile file;
        file.lid = QByteArray(12, 'l');
        file.cid = QByteArray(12, 'c');
        file.tag = "ab";
        file.cpath = QString(40, 'a');
        file.info = QJsonObject{{"name", "Keyboard course"}};
        QSqlError error;
        const QString folder = store.Home() + "/course";
        QCOMPARE(CourseStore::Add(file, folder, &error), CourseStore::AddResult::Added);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(lesson, folder + "/" + Played + ".kivo"));
        QVERIFY(!CourseStore::StoreDocument(file.lid, file.cid, QJsonDocument(file.info).toJson(),
                                            QJsonDocument(Content(QFileInfo(lesson).size())).toJson(), 1)
                     .isValid());
    }

    static WContent* Row(Win* win, const QString& name)
    {
        SCourse* page = win->side->course;
        for (int i = 0; page && i < page->document.items.size(); ++i)
            if (page->document.items[i].name == name)
                return page->Made(i);
        return nullptr;
    }

    // Opens the course from the list by Return and waits for its page.
    static void OpenByKey(Win* win)
    {
        QTRY_VERIFY(qobject_cast<WCourse*>(Focus()));
        Press(win, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(win->courseOpen && win->side->course && win->side->course->isVisible()
                                     && win->side->isEnabled(),
                                 10000);
    }

private slots:
    void initTestCase()
    {
        Startup::PrepareApplication();
        lesson = media.filePath("lesson.kivo");
        QProcess tool;
        tool.start(KIVOTOOL, {"gen", "--duration", "8", "--size", "320x180", "--fps", "25", "--gop", "25", lesson});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
    }

    void wholeRoundByKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Farsi") << "Farsi";
    }
    void wholeRoundByKeys()
    {
        QFETCH(QString, language);
        const bool ltr = language == "English";
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        QCoreApplication::installTranslator(&catalog);
        WinFixture<> f(ltr);
        AddCourse(f.store);
        f.win->side->Home();
        Win* win = f.win.get();
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));

        // The list: the focus starts on its first entry.
        win->side->Home();
        QTRY_VERIFY2(qobject_cast<WCourse*>(Focus()), qPrintable(Describe(Focus())));

        // Tab walks the list page's header buttons in reading order: left to right in English,
        // right to left in Farsi.
        SCourses* list = win->side->courses;
        list->searchButton->setFocus();
        QList<int> xs;
        for (int i = 0; i < 6 && Focus() && list->row->isAncestorOf(Focus()); ++i) {
            xs << Focus()->mapTo(win, QPoint(Focus()->width() / 2, 0)).x();
            Press(win, Qt::Key_Tab);
        }
        QVERIFY2(xs.size() >= 3, qPrintable(QString::number(xs.size())));
        for (int i = 1; i < xs.size(); ++i)
            QVERIFY2(ltr ? xs[i] > xs[i - 1] : xs[i] < xs[i - 1], qPrintable(QString("tab stop %1 at x %2 after %3").arg(i).arg(xs[i]).arg(xs[i - 1])));
        ListKeys_FocusList(win);

        // Return opens the course at the first unfinished lesson, its row focused.
        OpenByKey(win);
        WContent* welcome = Row(win, "Welcome");
        QVERIFY(welcome);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(welcome));
        QVERIFY(welcome->segment->expanded);

        // Down to the second segment's header; the arrow that points into the text opens it.
        Press(win, Qt::Key_Down);
        QCOMPARE(Focus(), static_cast<QWidget*>(Row(win, "Reading")));
        Press(win, Qt::Key_Down);
        auto* head = dynamic_cast<WSegHead*>(Focus());
        QVERIFY2(head, qPrintable(Describe(Focus())));
        QVERIFY(!head->segment->expanded);
        Press(win, ltr ? Qt::Key_Left : Qt::Key_Right);   // the closing way: nothing to close
        QVERIFY(!head->segment->expanded);
        Press(win, ltr ? Qt::Key_Right : Qt::Key_Left);
        QVERIFY(head->segment->expanded);
        Press(win, Qt::Key_Down);
        WContent* played = Row(win, "Controls and chapters");
        QCOMPARE(Focus(), static_cast<QWidget*>(played));
        // End and Home reach the page's ends.
        Press(win, Qt::Key_End);
        QCOMPARE(Focus(), static_cast<QWidget*>(Row(win, "Shortcuts")));
        Press(win, Qt::Key_Up);
        QCOMPARE(Focus(), static_cast<QWidget*>(played));

        // Return plays it and the focus stays on its row; Space from the row pauses.
        Press(win, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(win->playing && win->lastPos >= 1, 15000);
        QCOMPARE(win->current, played);
        QCOMPARE(Focus(), static_cast<QWidget*>(played));
        Press(win, Qt::Key_Space);
        QVERIFY(!win->playing);
        QCOMPARE(Focus(), static_cast<QWidget*>(played));
        const int pausedAt = win->lastPos;

        // The key sheet, in the interface language; Escape closes it and the focus comes back.
        Press(win, Qt::Key_F1);
        QTRY_VERIFY(dynamic_cast<WDialog*>(QApplication::activeModalWidget()));
        auto* sheet = QApplication::activeModalWidget();
        QCOMPARE(sheet->objectName(), QStringLiteral("keys"));
        const QStringList texts = [&] {
            QStringList out;
            for (QLabel* l : sheet->findChildren<QLabel*>())
                out << l->text();
            return out;
        }();
        const QString joined = texts.join('\n');
        for (const KeySheet::Entry& e : KeySheet::Entries())
            QVERIFY2(joined.contains(e.action.toHtmlEscaped()), qPrintable(e.action));
        QCOMPARE(joined.contains("Play or pause"), ltr);
        QTest::qWait(300);
        Shot(win, "sheet-" + language);
        Press(win, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(played));
        QVERIFY(!win->playing);

        // F6 moves to the player and back to the row; M mutes and unmutes from the player.
        Press(win, Qt::Key_F6);
        QCOMPARE(Focus(), static_cast<QWidget*>(win->main));
        const int volume = win->main->foot->gain->slider->value();
        QVERIFY(volume > 0);
        Press(win, Qt::Key_M);
        QCOMPARE(win->main->foot->gain->slider->value(), 0);
        Press(win, Qt::Key_M);
        QVERIFY(win->main->foot->gain->slider->value() > 0);
        Press(win, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(Focus(), static_cast<QWidget*>(played));

        // Escape goes back to the list (the lesson stops), the focus on the course.
        Press(win, Qt::Key_Escape);
        QTRY_VERIFY(win->side->courses->isVisible());
        QVERIFY(!win->courseOpen);
        QTRY_VERIFY(qobject_cast<WCourse*>(Focus()));

        // Ctrl+Q closes the window as its close button does: the position is kept.
        Press(win, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(win->isHidden());
        QVERIFY(CourseStore::Position(QByteArray::fromHex(Played)) >= std::max(1, pausedAt - 1));

        // Opened again: the course lands on the lesson to continue, in its segment, focused.
        f.win.reset();
        f.win = std::make_unique<Win>();
        win = f.win.get();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        OpenByKey(win);
        played = Row(win, "Controls and chapters");
        QVERIFY(played);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(played));
        QVERIFY(played->segment->expanded);
        QVERIFY(played->last);
        // In view, centred as far as the page allows.
        const QRect view = win->side->course->scroll->viewport()->rect();
        const QRect at(played->mapTo(win->side->course->scroll->viewport(), QPoint(0, 0)), played->size());
        QVERIFY(view.contains(at));
        QTest::qWait(300);
        Shot(win, "reopened-" + language);
        // Return plays it from where it was left.
        Press(win, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(win->playing && win->lastPos >= 1, 15000);
        QCOMPARE(win->current, played);
        Press(win, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(win->isHidden());
        QCoreApplication::removeTranslator(&catalog);
    }

private:
    // Back in the list after walking its header.
    static void ListKeys_FocusList(Win* win)
    {
        win->side->Home();
        QTRY_VERIFY(qobject_cast<WCourse*>(Focus()));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
