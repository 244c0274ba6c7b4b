// Every button of the window that shows only an icon (header, control bar, sidebar page
// headers, list rows) carries a name for assistive tools and a tooltip, both in the
// interface language. The window is walked as those tools see it, through the toolkit's
// accessibility interface, with a course list entry, a course page and a download row in it.
#include "tst_win.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/WSide.h"
#include "downloads/SDownloads.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSegment.h"
#include "player/SliderAccess.h"
#include "player/MError.h"
#include "player/MNext.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WSlider.h"
#include "ui/Spoken.h"
#include "library/Progress.h"

#include <functional>

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QApplication>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTranslator>

namespace {
// Where a widget sits, for the failure message: its class and object names up to the window.
QString Path(QObject* o)
{
    // Builds the path by prepending while climbing the parent chain, so it reads from the top
    // object down to o; each part is the class name, followed by # and the object name when there
    // is one.
    QStringList parts;
    for (; o; o = o->parent())
        parts.prepend(QString::fromLatin1(o->metaObject()->className())
                      + (o->objectName().isEmpty() ? QString() : "#" + o->objectName()));
    return parts.join('/');
}

// The icon-only buttons found under the interface, each with its accessible name.
void Walk(QAccessibleInterface* node, QList<QPair<QAbstractButton*, QString>>* out)
{
    // A null child ends only that branch, so one gap in the accessibility tree doesn't stop the
    // rest of the walk.
    if (!node)
        return;
    // Only buttons whose face is the icon alone are collected: blank or whitespace text and a
    // non-null icon.
    if (node->role() == QAccessible::Button)
        if (auto* button = qobject_cast<QAbstractButton*>(node->object()))
            if (button->text().trimmed().isEmpty() && !button->icon().isNull())
                *out << qMakePair(button, node->text(QAccessible::Name));
    // Recurses through the accessibility tree, the tree assistive tools walk, rather than the
    // QObject tree.
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), out);
}

// Farsi is written in Arabic script, so this tells a translated name from one left in English.
bool ArabicScript(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}
}

class TestAccessible : public QObject {
    Q_OBJECT


private slots:
    void initTestCase() { Startup::PrepareApplication(); }

    void iconButtonsHaveNames_data()
    {
        // Each row runs the whole test with one translation catalogue, loaded from the resource
        // path ":/qm/" plus the row's language.
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Farsi") << "Farsi";
    }
    void iconButtonsHaveNames()
    {
        QFETCH(QString, language);
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        // Installed before the fixture builds the window, so every text set while the widgets are
        // built comes from this catalogue.
        QCoreApplication::installTranslator(&catalog);
        WinFixture<> f(language == "English");
        Win* win = f.win.get();

        // A course in the list, its page with rows of each kind, and a download row.
        CourseFile file;
        file.lid = QByteArray(12, 'l');
        file.cid = QByteArray(12, 'c');
        file.tag = "ab";
        file.cpath = QString(40, 'a');
        file.info = QJsonObject{{"name", "Course"}};
        QSqlError error;
        // The rest needs the course in the store; without it the list would have no entry whose
        // buttons could be checked.
        QCOMPARE(CourseStore::Add(file, f.store.Home() + "/c", &error), CourseStore::AddResult::Added);
        // Showing the list builds its entries, which puts their buttons into the tree the walk
        // reaches.
        win->side->Home();
        // One row of each kind, a segment header and video, text and exam lessons, so the buttons
        // of every row type are walked.
        const QJsonArray content{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "One"}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "00000000000000000000000a"}, {"name", "V"},
                        {"time", 4000}, {"size", QJsonArray{10, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000b"}, {"name", "T"}},
            QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", "00000000000000000000000c"}, {"name", "X"}}};
        win->side->ShowCourse(QDir(f.store.Home() + "/c"), QJsonObject{{"name", "Course"}}, content, QJsonObject{});
        win->downloads->Append(1, file.lid, file.cid, QByteArray(12, 'a'), 0, 10, "V");

        QList<QPair<QAbstractButton*, QString>> buttons;
        Walk(QAccessible::queryAccessibleInterface(win), &buttons);
        // A floor rather than an exact count: an empty or cut-short walk fails here, while extra
        // buttons do not.
        QVERIFY(buttons.size() >= 10);   // the walk reached the header, bar and pages
        QStringList nameless;
        for (const auto& [button, name] : buttons) {
            // A button passes only with both a name and a tooltip, and a name whose script fits
            // the row: no Arabic letters in English, some in Farsi, which catches a name left
            // untranslated.
            const bool ok = !name.isEmpty() && !button->toolTip().isEmpty()
                            && (language == "English" ? !ArabicScript(name) : ArabicScript(name));
            if (!ok)
                nameless << Path(button) + " name=\"" + name + "\" tip=\"" + button->toolTip() + "\"";
        }
        // Every failing button is reported at once, one per line, with its path, name and tooltip.
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join('\n')));
        QCoreApplication::removeTranslator(&catalog);
    }

    // Every page as assistive tools and the keyboard meet it: each control that can take the
    // focus has a name, each row says its state in its name, and Tab reaches every control.
    void everyPageNamedAndReached_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Farsi") << "Farsi";
    }
    void everyPageNamedAndReached()
    {
        QFETCH(QString, language);
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        QCoreApplication::installTranslator(&catalog);
        WinFixture<> f(language == "English");
        Win* win = f.win.get();
        // Tab and QApplication::focusWidget work on the active window, so it is made active before
        // any key is sent.
        QApplication::setActiveWindow(win);

        CourseFile file;
        file.lid = QByteArray(12, 'l');
        file.cid = QByteArray(12, 'c');
        file.tag = "ab";
        file.cpath = QString(40, 'a');
        file.info = QJsonObject{{"name", "Course"}};
        QSqlError error;
        QCOMPARE(CourseStore::Add(file, f.store.Home() + "/c", &error), CourseStore::AddResult::Added);
        // A lesson before any segment, a fully and a partly watched lesson, an exam, a text lesson
        // after it, and a second segment, so every row state shows up.
        const QJsonArray content{
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "000000000000000000000001"}, {"name", "Intro"},
                        {"time", 65000}, {"size", QJsonArray{10, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "One"}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "00000000000000000000000a"}, {"name", "V"},
                        {"time", 75000}, {"size", QJsonArray{10, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "aud"}, {"stat", 1}, {"_id", "00000000000000000000000d"}, {"name", "A"},
                        {"time", 60000}, {"size", QJsonArray{10, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", "00000000000000000000000c"}, {"name", "X"},
                        {"exam", QJsonObject{{"time", 2}, {"preq", 1}}}, {"items", QJsonArray{}}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000b"}, {"name", "T"}},
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Two"}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000e"}, {"name", "U"}}};
        win->downloads->Append(1, file.lid, file.cid, QByteArray(12, 'a'), 0, 10, "V");

        const auto tr = [](const char* key) { return QCoreApplication::translate("Spoken", key); };
        // The last state keeps only the translated words after the %1 placeholder, so a row
        // matches whatever number it shows.
        const QStringList states{tr("Done"), tr("Not Started"), tr("Locked By Exam"),
                                 tr("Watched %1").section(QLatin1String("%1"), 1).trimmed()};

        // The pages, each shown as the learner reaches it.
        const QList<QPair<QString, std::function<void()>>> pages{
            {"course list", [&] { win->side->Home(); }},
            {"course page",
             [&] {
                 win->side->ShowCourse(QDir(f.store.Home() + "/c"), QJsonObject{{"name", "Course"}}, content,
                                       QJsonObject{});
                 SCourse* page = win->side->course;
                 Progress::Lessons lessons;
                 // V is marked watched from 0 to 75 seconds of its 75 (75000 ms), so it is done; A
                 // from 0 to 24 of its 60, which is the 40 percent read below.
                 lessons[QByteArray::fromHex("00000000000000000000000a")].watched = {{0, 75}};
                 lessons[QByteArray::fromHex("00000000000000000000000d")].watched = {{0, 24}};
                 page->Marks(lessons, [](int) { return false; });
                 // Expanded so their rows are visible and enter the focus chain, and so every
                 // header must say it is expanded.
                 for (WSegment* segment : page->segments)
                     segment->Expand(true);
             }},
            {"downloads", [&] { win->side->Download(); }},
            {"settings", [&] { win->side->Setting(); }},
            {"add course", [&] { win->side->Adding(); }},
        };
        QStringList faults;
        for (const auto& [name, show] : pages) {
            show();
            // Lets the new page show and lay out before visibility and focus are read.
            QCoreApplication::processEvents();
            QList<QWidget*> focusable;
            // Only what Tab can stop on: visible, enabled, TabFocus in its policy, and inside the
            // main window itself, not in another top-level window.
            for (QWidget* w : win->findChildren<QWidget*>())
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == win)
                    focusable << w;
            // At least five controls per page, so a page that failed to show can't pass with
            // nothing to check.
            QVERIFY2(focusable.size() >= 5, qPrintable(name));
            for (QWidget* w : focusable) {
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
                // A widget without an accessibility interface gets an empty name and so counts as
                // nameless.
                const QString spoken = node ? node->text(QAccessible::Name) : QString();
                if (spoken.trimmed().isEmpty())
                    faults << name + ": no name: " + Path(w);
                if (qobject_cast<WContent*>(w)
                    && !std::any_of(states.begin(), states.end(), [&](const QString& s) { return spoken.contains(s); }))
                    faults << name + ": no state: " + Path(w) + " \"" + spoken + "\"";
                if (dynamic_cast<WSegHead*>(w) && !spoken.contains(tr("Expanded")))
                    faults << name + ": header without its state: \"" + spoken + "\"";
            }
            // Tab from the first control goes round every one of them.
            focusable.first()->setFocus(Qt::TabFocusReason);
            QSet<QWidget*> reached;
            // Twice the count plus ten presses (26 for 8 controls) is more than one full round,
            // and the bound stops the loop if focus sticks.
            for (int i = 0; i < focusable.size() * 2 + 10; ++i) {
                QWidget* now = QApplication::focusWidget();
                // Focus has left the application's widgets; what was reached so far is judged as
                // it stands.
                if (!now)
                    break;
                reached << now;
                QTest::keyClick(now, Qt::Key_Tab);
            }
            // Tab enters a group of radio buttons once; the arrows choose inside it.
            const auto groupReached = [&](QWidget* w) {
                auto* radio = qobject_cast<QRadioButton*>(w);
                if (!radio || !radio->group() || !radio->group()->exclusive())
                    return false;
                const QList<QAbstractButton*> members = radio->group()->buttons();
                return std::any_of(members.begin(), members.end(), [&](QAbstractButton* b) { return reached.contains(b); });
            };
            for (QWidget* w : focusable)
                if (!reached.contains(w) && !groupReached(w))
                    faults << name + ": Tab never reaches " + Path(w);

            // Full names are compared only in English, where the expected texts are known.
            if (name == "course page" && language == "English") {
                // The rows' names in full, with their states.
                SCourse* page = win->side->course;
                const auto spoken = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
                // 65000 ms reads as 1 minute 5 seconds; numbering runs 1..5 across both segments,
                // since headers take no number.
                QCOMPARE(spoken(page->Row(0)), QStringLiteral("1. Intro, video, 1 minute 5 seconds, not started"));
                QCOMPARE(spoken(page->Row(1)), QStringLiteral("2. V, video, 1 minute 15 seconds, done"));
                QCOMPARE(spoken(page->Row(2)), QStringLiteral("3. A, audio, 1 minute, 40 percent watched"));
                QCOMPARE(spoken(page->Row(3)), QStringLiteral("4. X, exam, 2 minutes, not started"));
                // The text lesson comes after the exam, and the exam has preq set, so the row
                // reads as locked.
                QCOMPARE(spoken(page->Row(4)), QStringLiteral("5. T, text, locked by an exam"));
                // Segment One holds V, A, X and T, of which only V is done: 1 of 4.
                QCOMPARE(spoken(page->segments[0]->head), QStringLiteral("One, 1 of 4 done, expanded"));
                // Collapsed to check both the spoken word and the expandable and collapsed state
                // flags, then expanded again.
                page->segments[1]->Expand(false);
                QCOMPARE(spoken(page->segments[1]->head), QStringLiteral("Two, 0 of 1 done, collapsed"));
                QAccessibleInterface* head = QAccessible::queryAccessibleInterface(page->segments[1]->head);
                QVERIFY(head->state().collapsed && head->state().expandable);
                page->segments[1]->Expand(true);
            }
        }
        // Faults from all the pages are reported together, after every page has run.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

        // The time line reads its value in words, with its range.
        WSlider* line = win->main->foot->line;
        // A range of 0..180 with the value 65 gives the maximum and current values checked below,
        // and reads as 1 minute 5 seconds of 3 minutes.
        line->setRange(0, 180);
        line->setValue(65);
        QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(slider->role(), QAccessible::Slider);
        QVERIFY(slider->valueInterface());
        QCOMPARE(slider->valueInterface()->maximumValue().toInt(), 180);
        QCOMPARE(slider->valueInterface()->currentValue().toInt(), 65);
        QCOMPARE(slider->text(QAccessible::Value), Spoken::TimeOf(65, 180));
        QVERIFY(!slider->text(QAccessible::Name).isEmpty());
        if (language == "English")
            QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("1 minute 5 seconds of 3 minutes"));
        // Removed so the next data row starts with only its own catalogue installed.
        QCoreApplication::removeTranslator(&catalog);
    }

};

// Creates the application and runs each private slot, once per row of its _data function.
QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
