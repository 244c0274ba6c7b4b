// The course list: its order, the entries' looks and clicks, the debounced search of the
// side panes, and the course menu (web pages, storage folder, deleting files or the course).
#include "Browser.h"
#include "Shown.h"
#include "TestShell.h"

#include "core/Globals.h"
#include "library/SAdd.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WSegment.h"
#include "library/CourseDocument.h"
#include "library/CourseStore.h"
#include "library/WSPane.h"
#include "ui/BButton.h"
#include "ui/WLoad.h"

#include <QClipboard>
#include <QDirIterator>
#include <QScopeGuard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QList<WCourse*> Entries(WSide* side)
{
    return side->courses->content ? side->courses->content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly)
                                  : QList<WCourse*>();
}

QStringList Names(WSide* side, bool shownOnly = false)
{
    QStringList names;
    for (WCourse* c : Entries(side))
        if (!shownOnly || !c->isHidden())
            names << c->searchName;
    return names;
}

// A pane that only records its searches.
class Recorder : public WSPane {
public:
    QStringList searches;
    void Search(const QString& text) override { searches << text; }
};

// A window with courses in the list; course n lives in folder/n.
struct List {
    LibraryFixture f;
    QTemporaryDir folder;
    WSide* side = f.win->side;

    QString Path(int n) const { return folder.path() + "/" + QString::number(n); }
    WCourse* Entry(const QString& lowerName) const
    {
        for (WCourse* c : Entries(side))
            if (c->searchName == lowerName)
                return c;
        return nullptr;
    }
    QAction* Action(WCourse* c, QMenu* menu, const QString& text) { return ActionOf(c->MenuActions(menu), text); }
};

}  // namespace

class TestSCourses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LoadResources(); }

    // The list reads each course's kept summary, not its document: a summary made from the
    // document stored now is shown as it is (here one that says more than the document, which
    // only the summary can), with its lesson to continue; a course without one has its
    // document read once and its summary kept; a newer document makes the summary stale.
    void summaryKeptAndRead()
    {
        List l;
        const QByteArray three = R"([{"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000001","name":"One","time":60000},
            {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"50%2 off %1","time":60000},
            {"type":"txt","stat":1,"_id":"000000000000000000000003","name":"Three"}])";
        AddCourse(1, "Kept", l.Path(1), three, 5);
        l.side->Home();
        WCourse* c = l.Entry("kept");
        QVERIFY(c);
        QCOMPARE(c->tally->text(), WSegment::TallyText(0, 3));
        QVERIFY(c->resume->isHidden());
        QCOMPARE(Rows("SELECT done, total, sync, last FROM summaries"), QStringList{"0|3|1|"});

        CourseStore::Summary kept;
        kept.sync = 1;
        kept.done = 7;
        kept.total = 9;
        kept.last = QByteArray::fromHex("000000000000000000000002");
        kept.number = 2;
        kept.name = "50%2 off %1";
        QCOMPARE(CourseStore::StoreSummary(Key(1), Key(101), kept).type(), QSqlError::NoError);
        l.side->Home();
        c = l.Entry("kept");
        QCOMPARE(c->tally->text(), WSegment::TallyText(7, 9));
        QVERIFY(c->resume->isVisibleTo(c));
        QVERIFY2(c->resume->text().contains("2. 50%2 off %1"), qPrintable(c->resume->text()));

        // A refreshed document (another stamp): the summary is made from it again.
        const QByteArray info = QJsonDocument(QJsonObject{{"name", "Kept"}}).toJson(QJsonDocument::Compact);
        QCOMPARE(CourseStore::StoreDocument(Key(1), Key(101), info, three, 2).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreLast(Key(1), Key(101), QByteArray::fromHex("000000000000000000000003")).type(),
                 QSqlError::NoError);
        l.side->Home();
        c = l.Entry("kept");
        QCOMPARE(c->tally->text(), WSegment::TallyText(0, 3));
        QVERIFY2(c->resume->text().contains("3. Three"), qPrintable(c->resume->text()));
        QCOMPARE(Rows("SELECT done, total, sync, number, name FROM summaries"), QStringList{"0|3|2|3|Three"});

        // What Summarize counts: done as the progress says, and only a last lesson the
        // document holds.
        const CourseDocument doc = CourseDocument::Read(info, three, QByteArray("{}"));
        Progress::Lessons progress;
        progress[QByteArray::fromHex("000000000000000000000001")].watched = {{0, 60}};
        progress[QByteArray::fromHex("000000000000000000000003")].opened = true;
        const CourseStore::Summary made =
            CourseStore::Summarize(doc, progress, [](int) { return false; }, QByteArray::fromHex("0000000000000000000000ff"), 2);
        QCOMPARE(made.done, 2);
        QCOMPARE(made.total, 3);
        QVERIFY(made.last.isEmpty());
    }

    // Most recently opened first; courses never opened after all others.
    void order()
    {
        List l;
        AddCourse(1, "Opened at 300", l.Path(1), "[]", 300);
        AddCourse(2, "Never opened", l.Path(2));
        AddCourse(3, "Opened at 100", l.Path(3), "[]", 100);
        AddCourse(4, "Opened at 200", l.Path(4), "[]", 200);
        l.side->Home();
        QCOMPARE(Names(l.side), QStringList({"opened at 300", "opened at 200", "opened at 100", "never opened"}));
    }

    // An entry shows the name (cut, after the direction mark, the lower-case name as tool
    // tip) and the description; a left click anywhere on it opens the course.
    void entry()
    {
        List l;
        AddCourse(7, "Kitchen Basics", l.Path(7), "[]", 5, "Cook <a href='https://example.com/x'>well</a>");
        l.side->Home();
        WCourse* c = l.Entry("kitchen basics");
        QVERIFY(c);
        QCOMPARE(c->objectName(), QStringLiteral("course"));
        QCOMPARE(c->name->text(), QStringLiteral("\u200EKitchen Basics"));
        QCOMPARE(c->name->toolTip(), QStringLiteral("kitchen basics"));
        QCOMPARE(ShownText(c->desc), QStringLiteral("\u200ECook well"));
        QVERIFY(c->desc->text().contains("<a href=\"https://example.com/x\">"));
        QCOMPARE(c->desc->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(c->searchText, QStringLiteral("cook <a href='https://example.com/x'>well</a>"));
        QCOMPARE(c->path, l.Path(7));
        QCOMPARE(c->cpath, QStringLiteral("0123456789abcdef0123456789abcdef01234567"));

        QCOMPARE(MenuFrom([&] { QTest::mouseClick(c->name, Qt::RightButton); }).size(), 6);
        QVERIFY(l.f.win->opened.isEmpty());
        QTest::mouseClick(c->desc, Qt::LeftButton);
        QTest::mouseClick(c->name, Qt::LeftButton);
        QTest::mouseClick(c, Qt::MiddleButton);
        QCOMPARE(l.f.win->opened.size(), 2);
        QCOMPARE(l.f.win->opened[0].first, Key(7));
        QCOMPARE(l.f.win->opened[0].second, Key(107));
    }

    // The list is built from the stored summaries while the window is made. A description
    // naming FIFOs, /dev/zero and pictures outside the course's "data" folder builds and
    // paints at once (before, every start hung): the text shows, the picture from "data"
    // shows, the others are not read. Its links open only when they are http or https.
    void hostileDescription()
    {
        List l;
        const QString data = l.Path(1) + "/data";
        QVERIFY(QDir().mkpath(data));
        const QString fifo = l.folder.path() + "/fifo";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(data + "/fifo.png").constData(), 0600), 0);
        SavePicture(data + "/cover.png", Qt::red);
        SavePicture(l.Path(1) + "/outside.png", Qt::cyan);
        SavePicture(l.folder.path() + "/far.png", Qt::yellow);
        AddCourse(1, "Course", l.Path(1), "[]", 1,
                  "<body background='" + fifo + "'>Learn <img src='" + fifo + "'><img src='fifo.png'><img src='/dev/zero'>"
                  "<img src='" + l.folder.path() + "/far.png'><img src='../outside.png'>"
                  "<img src='cover.png'> more <a href='file:///etc/passwd'>here</a>");

        QElapsedTimer clock;
        clock.start();
        l.side->Home();
        WCourse* c = l.Entry("course");
        QVERIFY(c);
        const QImage shown = l.f.win->grab().toImage();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!c->desc->isHidden());
        const QString text = ShownText(c->desc);
        QVERIFY2(text.contains("Learn") && text.contains("more here"), qPrintable(text));
        QVERIFY(HasColour(shown, Qt::red));
        QVERIFY(!HasColour(shown, Qt::cyan));
        QVERIFY(!HasColour(shown, Qt::yellow));

        QVERIFY(!c->desc->openExternalLinks());
        Browser browser;
        const QStringList schemes{"https", "file", "orva"};
        for (const QString& s : schemes)
            QDesktopServices::setUrlHandler(s, &browser, "Open");
        for (const char* link : {"file:///etc/passwd", "orva://course/open", "https://example.com/ok"})
            emit c->desc->linkActivated(link);
        for (const QString& s : schemes)
            QDesktopServices::unsetUrlHandler(s);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://example.com/ok")});
    }

    // Names are text: tags show as written in the entry, its tool tip and the dialogs.
    void namesAreText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tag") << "1. The <div> tag";
        QTest::newRow("image") << "<img src=/dev/zero> Zero";
        QTest::newRow("entity") << "Salt &amp; Pepper";
    }
    void namesAreText()
    {
        QFETCH(QString, name);
        List l;
        AddCourse(1, name, l.Path(1));
        l.side->Home();
        WCourse* c = l.Entry(name.toLower());
        QVERIFY(c);
        QCOMPARE(ShownText(c->name), "\u200E" + name);
        QCOMPARE(ShownTip(c->name->toolTip()), name.toLower());
        QVERIFY(c->name->grab().width() > 0);

        const QStringList questions{"Delete " + name.toLower() + " Files?", "Delete " + name.toLower() + " Course?"};
        const QStringList entries{"Delete Files", "Delete Course"};
        for (int i = 0; i < 2; ++i) {
            QMenu menu;
            l.Action(c, &menu, entries[i])->trigger();
            QTRY_COMPARE(Dialogs(l.f.win.get()).size(), 1);
            WDialog* d = Dialogs(l.f.win.get())[0];
            QLabel* message = nullptr;
            for (QLabel* label : d->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    message = label;
            QVERIFY(message);
            QCOMPARE(ShownText(message), questions[i]);
            QVERIFY(Press(d, "Cancel"));
            QTRY_VERIFY(Dialogs(l.f.win.get()).isEmpty());
        }
    }

    // Typing keeps the list hidden behind the spinner until 1.5 seconds after the last
    // change; then the pane searches once with the whole text in lower case. Closing shows
    // everything at once, and the emptied box searches once more 1.5 seconds later.
    void debounce()
    {
        LibraryFixture f;
        Recorder pane;
        pane.show();
        QVERIFY(pane.searchBar->isHidden());
        pane.searchButton->click();
        QVERIFY(!pane.searchBar->isHidden());
        QVERIFY(pane.row->isHidden());
        QCOMPARE(pane.edit->placeholderText(), QStringLiteral("Search"));
        QCOMPARE(pane.edit->layoutDirection(), Qt::RightToLeft);

        QTest::keyClick(pane.edit, Qt::Key_A, Qt::ShiftModifier);
        QVERIFY(pane.scroll->isHidden());
        QVERIFY(!pane.spinner->isHidden());
        QTest::qWait(1000);
        QTest::keyClick(pane.edit, Qt::Key_B);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(pane.searches.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(pane.searches, QStringList{"ab"}, 4000);
        QVERIFY(clock.elapsed() >= 1400);
        QVERIFY(!pane.scroll->isHidden());
        QVERIFY(pane.spinner->isHidden());

        pane.closeButton->click();
        QCOMPARE(pane.searches, QStringList({"ab", ""}));
        QVERIFY(pane.searchBar->isHidden());
        QVERIFY(!pane.row->isHidden());
        QVERIFY(pane.edit->text().isEmpty());
        QVERIFY(pane.scroll->isHidden());
        QVERIFY(!pane.spinner->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(pane.searches, QStringList({"ab", "", ""}), 4000);
        QVERIFY(!pane.scroll->isHidden());
        QVERIFY(pane.spinner->isHidden());
    }

    // The list's search: name or description markup (a link target too), lower case.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << "" << QStringList{"baking bread", "python for kids", "knitting"};
        QTest::newRow("name") << "py" << QStringList{"python for kids"};
        QTest::newRow("description") << "flour" << QStringList{"baking bread"};
        QTest::newRow("link target") << "wool-shop" << QStringList{"knitting"};
        QTest::newRow("markup") << "<b>" << QStringList{"python for kids"};
        QTest::newRow("none") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        List l;
        AddCourse(1, "Baking Bread", l.Path(1), "[]", 3, "Flour and water");
        AddCourse(2, "Python for Kids", l.Path(2), "[]", 2, "<b>Fun</b>");
        AddCourse(3, "Knitting", l.Path(3), "[]", 1, "See <a href='https://example.com/wool-shop'>here</a>");
        l.side->Home();
        l.side->courses->Search("zzz");
        l.side->courses->Search(query);
        QCOMPARE(Names(l.side, true), shown);
    }

    // A big library: a screenful of entries at once, the rest from the event loop in the
    // store's order. Entries that come later take the search in force; the list keeps its
    // scroll position while they join; a hidden list makes none until it shows again.
    void bigLibrary()
    {
        List l;
        const int n = SCourses::firstMade * 8 + 5;   // many turns: the checks below run while entries still come
        QStringList all;
        for (int i = 1; i <= n; ++i) {
            AddCourse(i, QStringLiteral("Course %1").arg(i), l.Path(i), "[]", 1000 - i);
            all << QStringLiteral("course %1").arg(i);
        }
        SCourses* list = l.side->courses;

        l.side->Home();
        const QStringList first = Names(l.side, true);
        QVERIFY(first.size() >= SCourses::firstMade);
        QCOMPARE(first, all.mid(0, first.size()));
        QVERIFY(list->Pending() > 0);
        list->Search("course 4");
        QTRY_COMPARE(list->Pending(), 0);
        QCOMPARE(Names(l.side), all);
        QCOMPARE(Names(l.side, true), all.filter(QRegularExpression("^course 4\\d*$")));
        for (WCourse* c : Entries(l.side))
            QCOMPARE(c->parentWidget(), list->content);

        l.side->Home();
        QCOMPARE(Names(l.side, true), all.mid(0, SCourses::firstMade));   // the search was closed
        QScrollBar* bar = list->scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int at = bar->value();
        QTRY_COMPARE(list->Pending(), 0);
        QTRY_VERIFY(bar->maximum() > at);   // the last entries' layout comes from the event loop
        QCOMPARE(bar->value(), at);
        // Every entry laid out in order below the one before it.
        const QList<WCourse*> entries = Entries(l.side);
        QCOMPARE(entries.size(), n);
        for (int i = 1; i < entries.size(); ++i)
            QVERIFY(entries[i]->geometry().top() >= entries[i - 1]->geometry().bottom());

        l.side->Home();
        list->hide();
        const int pending = list->Pending();
        QVERIFY(pending > 0);
        QTest::qWait(200);
        QCOMPARE(list->Pending(), pending);
        list->show();
        QTRY_COMPARE(list->Pending(), 0);
        QCOMPARE(Names(l.side), all);
    }

    // The web pages of the menu, in order with the other entries.
    void webPages()
    {
        List l;
        AddCourse(1, "Course", l.Path(1));
        l.side->Home();
        WCourse* c = l.Entry("course");
        QMenu menu;
        const QList<QAction*> actions = c->MenuActions(&menu);
        QCOMPARE(Texts(actions), QStringList({"Support Page", "Download Page", "Show Storage Location",
                                              "Change Storage Location", "Delete Files", "Delete Course"}));
        QCOMPARE(menu.actions(), actions);

        Browser browser;
        QDesktopServices::setUrlHandler("https", &browser, "Open");
        actions[0]->trigger();
        actions[1]->trigger();
        QDesktopServices::unsetUrlHandler("https");
        const QString lid = QString::fromLatin1(Key(1).toHex());
        const QString cid = QString::fromLatin1(Key(101).toHex());
        QCOMPARE(browser.opened, QList<QUrl>({QUrl("https://" + domain + "/" + lid + "/" + cid),
                                              QUrl("https://" + domain + "/" + lid + "/" + c->cpath + "/#" + cid)}));
    }

    // The storage folder goes to the system as written; when the system cannot open it, a
    // dialog shows the folder with a button that copies it.
    void showStorage()
    {
        List l;
        AddCourse(1, "Course", l.Path(1));
        l.side->Home();
        WCourse* c = l.Entry("course");

        Browser system;
        QDesktopServices::setUrlHandler(QString(), &system, "Open");
        QMenu menu;
        l.Action(c, &menu, "Show Storage Location")->trigger();
        QDesktopServices::unsetUrlHandler(QString());
        QCOMPARE(system.opened, QList<QUrl>{QUrl(l.Path(1))});
        QVERIFY(Dialogs(l.f.win.get()).isEmpty());

        // The test platform opens nothing.
        l.Action(c, &menu, "Show Storage Location")->trigger();
        QTRY_COMPARE(Dialogs(l.f.win.get()).size(), 1);
        WDialog* d = Dialogs(l.f.win.get())[0];
        QVERIFY(MessageOf(d).contains(l.Path(1)));
        QCOMPARE(ButtonsOf(d), QStringList{"Copy"});
        QVERIFY(Press(d, "Copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), l.Path(1));
    }

    // A cancelled folder chooser changes nothing; a picked folder becomes the course's
    // storage folder in the store and in the entry. The files are not moved.
    void changeStorage()
    {
        List l;
        AddCourse(1, "Course", l.Path(1));
        QVERIFY(QDir().mkpath(l.Path(1)));
        l.side->Home();
        WCourse* c = l.Entry("course");
        QString title, start;
        QString answer;
        Hook<decltype(WPane::chooseFolder)> chooser(WPane::chooseFolder, [&](QWidget*, const QString& t, const QString& s) {
            title = t;
            start = s;
            return answer;
        });
        QMenu menu;
        l.Action(c, &menu, "Change Storage Location")->trigger();
        QCOMPARE(title, QStringLiteral("Choose New Location"));
        QCOMPARE(start, l.Path(1));
        QCOMPARE(c->path, l.Path(1));
        QCOMPARE(Rows("SELECT path FROM courses"), QStringList{l.Path(1)});

        answer = l.Path(9);
        l.Action(c, &menu, "Change Storage Location")->trigger();
        QCOMPARE(c->path, l.Path(9));
        QCOMPARE(Rows("SELECT path FROM courses"), QStringList{l.Path(9)});
        QVERIFY(QDir(l.Path(1)).exists());
    }

    // "Delete Files" asks first and then removes the course's files and the storage folder
    // itself, now empty; the course stays.
    void deleteFiles()
    {
        List l;
        AddCourse(1, "Course", l.Path(1), "[{\"type\": \"txt\", \"_id\": \"01\", \"imgs\": [\"a.png\"]}]");
        QVERIFY(QDir().mkpath(l.Path(1) + "/data"));
        QFile file(l.Path(1) + "/data/a.png");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        l.side->Home();
        WCourse* c = l.Entry("course");
        // The window is asked to stop a download into the folder first, on the delete only.
        const QString key = QString::fromLatin1(c->lid.toHex() + ' ' + c->cid.toHex());
        for (const QString& answer : {QStringLiteral("Cancel"), QStringLiteral("Delete Files")}) {
            QVERIFY(l.f.win->released.isEmpty());   // nothing yet, nor after Cancel
            QMenu menu;
            l.Action(c, &menu, "Delete Files")->trigger();
            QTRY_COMPARE(Dialogs(l.f.win.get()).size(), 1);
            WDialog* d = Dialogs(l.f.win.get())[0];
            QVERIFY(MessageOf(d).contains("Delete course Files?"));
            QCOMPARE(ButtonsOf(d), QStringList({"Cancel", "Delete Files"}));
            QVERIFY(QDir(l.Path(1)).exists());
            QVERIFY(Press(d, answer));
        }
        QVERIFY(!QDir(l.Path(1)).exists());
        QVERIFY(QDir(l.folder.path()).exists());
        QCOMPARE(l.f.win->released, QStringList{key});
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"1"});
        QCOMPARE(Entries(l.side).size(), 1);
    }

    // "Delete Files" of a course whose stored folder is one no course may use (an empty text
    // names the working folder) deletes nothing and says so; in a usable folder it deletes
    // the course's own files by name and nothing else. Every folder of a temporary home holds
    // the course's files and a stranger's, and the whole tree is compared afterwards.
    void deleteFilesTouchesOnlyTheCoursesOwn_data()
    {
        QTest::addColumn<QString>("stored");   // "~" stands for the temporary home
        QTest::addColumn<bool>("deletes");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "course" << false;
        // No row for the root folder: should the check ever break, this path would empty
        // the machine rather than a temporary tree (the check's own test covers the root).
        QTest::newRow("home") << "~" << false;
        QTest::newRow("ancestor of home") << "~/.." << false;
        QTest::newRow("library folder") << "@" << false;
        QTest::newRow("link to home") << "~/link" << false;
        QTest::newRow("folder with a stranger's file") << "~/course" << true;
    }
    void deleteFilesTouchesOnlyTheCoursesOwn()
    {
        QFETCH(QString, stored);
        QFETCH(bool, deletes);
        List l;
        QTemporaryDir root;
        const QString up = QFileInfo(root.path()).canonicalFilePath() + "/up", home = up + "/home";
        QVERIFY(QDir().mkpath(home + "/course"));
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("HOME", home.toLocal8Bit());
        QVERIFY(QDir::setCurrent(home));
        auto restore = qScopeGuard([&] {
            QDir::setCurrent(oldCurrent);
            qputenv("HOME", oldHome);
        });
        const QString lesson = "0123456789abcdef01234567";
        const QStringList owned{lesson + ".kivo", lesson + "L.kivo", lesson + ".en.vtt", "data/cover.png", "data/pic.png"};
        const QStringList stranger{"notes.txt", "fedcba9876543210fedcba98.kivo", "data/mine.png"};
        const QString library = l.f.store.Folder();
        for (const QString& folder : {up, home, home + "/course", library})
            for (const QString& name : owned + stranger) {
                QVERIFY(QDir().mkpath(QFileInfo(folder + "/" + name).absolutePath()));
                QFile f(folder + "/" + name);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        QVERIFY(QFile::link(home, home + "/link"));
        const QString path = stored == "@" ? library : stored.startsWith('~') ? home + stored.mid(1) : stored;
        AddCourse(1, "Course", home + "/course",
                  "[{\"type\": \"vid\", \"_id\": \"" + lesson.toLatin1() + "\", \"img\": \"pic.png\"}]");
        QVERIFY(Rows(QStringLiteral("UPDATE courses SET info = '{\"name\":\"Course\",\"img\":\"cover.png\"}', path = '%1'").arg(path)).isEmpty());
        l.side->Home();
        WCourse* c = l.Entry("course");
        QVERIFY(c);
        auto tree = [](const QString& top) {
            QStringList out;
            for (QDirIterator it(QFileInfo(top).absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                 QDirIterator::Subdirectories);
                 it.hasNext();) {
                it.next();
                out << it.filePath();
            }
            out.sort();
            return out;
        };
        const QStringList before = tree(up), libraryBefore = tree(library + "/x");

        QMenu menu;
        l.Action(c, &menu, "Delete Files")->trigger();
        QTRY_COMPARE(Dialogs(l.f.win.get()).size(), 1);
        QVERIFY(Press(Dialogs(l.f.win.get())[0], "Delete Files"));

        QStringList expected = before;
        if (deletes) {
            for (const QString& name : owned)
                expected.removeAll(home + "/course/" + name);
            QVERIFY(Dialogs(l.f.win.get()).isEmpty());
        } else {
            QTRY_COMPARE(Dialogs(l.f.win.get()).size(), 1);
            WDialog* refusal = Dialogs(l.f.win.get())[0];
            QVERIFY2(MessageOf(refusal).contains("Folder Refused " + QDir::toNativeSeparators(path) + "."),
                     qPrintable(MessageOf(refusal)));
            QVERIFY(Press(refusal, ButtonsOf(refusal).value(0)));
        }
        QCOMPARE(tree(up), expected);
        QCOMPARE(tree(library + "/x"), libraryBefore);
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"1"});
    }

    // "Delete Course" asks first, then removes the course row only: its files and queued
    // downloads stay, and the list is rebuilt from the event loop. Deleting the only course
    // leaves the add-course page.
    void deleteCourse()
    {
        List l;
        AddCourse(1, "First", l.Path(1), "[]", 20);
        AddCourse(2, "Second", l.Path(2), "[]", 10);
        QVERIFY(QDir().mkpath(l.Path(1)));
        QCOMPARE(CourseStore::QueueDownload(Key(1), Key(101), QByteArray(12, 'm'), false, 10, "x").type(),
                 QSqlError::NoError);
        l.side->Home();

        for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
            WCourse* c = l.Entry(name);
            QVERIFY(c);
            QMenu menu;
            l.Action(c, &menu, "Delete Course")->trigger();
            QTRY_COMPARE(Dialogs(l.f.win.get()).size(), 1);
            WDialog* d = Dialogs(l.f.win.get())[0];
            QVERIFY(MessageOf(d).contains("Delete " + name + " Course?"));
            QCOMPARE(ButtonsOf(d), QStringList({"Cancel", "Delete Course"}));
            QVERIFY(Press(d, "Delete Course"));
            // The entry is still there until the event loop runs the rebuild.
            QCOMPARE(l.Entry(name), c);
            QTRY_VERIFY(!l.Entry(name));
        }
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"0"});
        QCOMPARE(Rows("SELECT count(*) FROM downloads"), QStringList{"1"});
        QVERIFY(QDir(l.Path(1)).exists());
        QVERIFY(l.side->courses->isHidden());
        QVERIFY(!l.side->add->isHidden());
    }
};

QTEST_MAIN(TestSCourses)
#include "tst_scourses.moc"
