// The sidebar: its set-up, showing the course list or the add-course page, a failed course
// query, the course page coming in for an opened course and leaving it again, and the pages
// that do not exist yet.
#include "TestShell.h"

#include "library/LTitle.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WSearch.h"
#include "library/WCourse.h"
#include "ui/BButton.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

// The pages not hidden, by role.
QStringList Shown(WSide* side)
{
    QStringList out;
    if (!side->courses->isHidden())
        out << "courses";
    if (side->course && !side->course->isHidden())
        out << "course";
    if (!side->add->isHidden())
        out << "add";
    return out;
}

QList<WCourse*> Entries(WSide* side)
{
    return side->courses->content ? side->courses->content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly)
                                  : QList<WCourse*>();
}

}  // namespace

class TestWSide : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LoadResources(); }

    // Set-up: the name the style sheet selects, a fixed width, no height of its own, and the
    // interface direction.
    void setUp_data()
    {
        QTest::addColumn<bool>("ltr");
        QTest::newRow("left to right") << true;
        QTest::newRow("right to left") << false;
    }
    void setUp()
    {
        QFETCH(bool, ltr);
        LibraryFixture f(ltr);
        WSide* side = f.win->side;
        QCOMPARE(side->objectName(), QStringLiteral("side"));
        QCOMPARE(side->minimumWidth(), 350);
        QCOMPARE(side->maximumWidth(), 350);
        QCOMPARE(side->minimumHeight(), 0);
        QCOMPARE(side->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(side->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(side->layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
        QVERIFY(!side->course);
        QVERIFY(!side->downloads);
        QVERIFY(!side->settings);
        // Every page starts hidden; Home decides.
        QCOMPARE(Shown(side), QStringList());
        QVERIFY(side->courses->back->isHidden());
        QCOMPARE(side->courses->title->text(), QStringLiteral("Courses List"));
        QCOMPARE(side->courses->back->toolTip(), QStringLiteral("Back to Courses"));
        QCOMPARE(side->courses->searchButton->toolTip(), QStringLiteral("Search"));
        QCOMPARE(side->courses->add->toolTip(), QStringLiteral("Add Course"));
        QCOMPARE(side->courses->download->toolTip(), QStringLiteral("Scheduled Downloads"));
        QCOMPARE(side->courses->setting->toolTip(), QStringLiteral("Settings"));
    }

    // An empty library shows the add-course page, with no way back to an empty list; with a
    // course the list shows it and the add page's back button leads to it.
    void homeEmptyOrNot()
    {
        LibraryFixture f;
        WSide* side = f.win->side;
        side->Home();
        QCOMPARE(Shown(side), QStringList{"add"});
        QVERIFY(side->add->back->isHidden());
        QVERIFY(Entries(side).isEmpty());

        QTemporaryDir folder;
        AddCourse(1, "First", folder.path());
        side->Home();
        QCOMPARE(Shown(side), QStringList{"courses"});
        QCOMPARE(Entries(side).size(), 1);
        QVERIFY(side->courses->isEnabled());

        side->courses->add->click();
        QCOMPARE(Shown(side), QStringList{"add"});
        QVERIFY(!side->add->back->isHidden());
        side->add->back->click();
        QCOMPARE(Shown(side), QStringList{"courses"});
        QVERIFY(f.win->dbErrors.isEmpty());
    }

    // A failed course query goes to the window's database-error report and the library
    // looks empty.
    void failedQuery()
    {
        LibraryFixture f;
        QTemporaryDir folder;
        AddCourse(1, "First", folder.path());
        QSqlDatabase::database().close();
        f.win->side->Home();
        QCOMPARE(f.win->dbErrors.size(), 1);
        QCOMPARE(Shown(f.win->side), QStringList{"add"});
        QVERIFY(Entries(f.win->side).isEmpty());
    }

    // The download list and the settings page do not exist yet: their buttons stay hidden
    // and asking for them changes nothing.
    void laterPages()
    {
        LibraryFixture f;
        QTemporaryDir folder;
        AddCourse(1, "First", folder.path());
        WSide* side = f.win->side;
        side->Home();
        side->Init();
        QVERIFY(side->course);
        QVERIFY(side->courses->download->isHidden());
        QVERIFY(side->courses->setting->isHidden());
        side->Download();
        side->Setting();
        QCOMPARE(Shown(side), QStringList{"courses"});
        QVERIFY(f.win->calls.isEmpty());
        // A second Init keeps the page.
        SCourse* page = side->course;
        side->Init();
        QCOMPARE(side->course, page);
    }

    // An opened course: the list is disabled and hidden and the course page shows the
    // document. Its back button leaves the course only while a course is open and no exam
    // runs; then the lesson stops, the course closes and the list is rebuilt.
    void openAndLeave()
    {
        LibraryFixture f;
        QTemporaryDir folder;
        AddCourse(1, "First", folder.path());
        WSide* side = f.win->side;
        TestShell* win = f.win.get();
        side->Home();
        side->Init();
        win->courseOpen = true;
        side->ShowCourse(QDir(folder.path()), QJsonObject{{"name", "First"}},
                         QJsonDocument::fromJson(R"([{"type":"txt","stat":1,"name":"Read me"}])").array(), {});
        QCOMPARE(Shown(side), QStringList{"course"});
        QVERIFY(!side->courses->isEnabled());
        QCOMPARE(side->course->title->text(), QStringLiteral("First"));
        QCOMPARE(side->course->Rows().size(), 1);
        QVERIFY(!side->course->back->isHidden());

        win->examRunning = true;
        side->course->back->click();
        QCOMPARE(win->examAsked, 1);
        QVERIFY(win->calls.isEmpty());
        QCOMPARE(Shown(side), QStringList{"course"});

        win->examRunning = false;
        side->course->back->click();
        QCOMPARE(win->calls, QStringList({"Stop", "CloseCourse", "Idle", "ShowSide"}));
        QVERIFY(!win->courseOpen);
        QCOMPARE(Shown(side), QStringList{"courses"});
        QVERIFY(side->courses->isEnabled());
        QCOMPARE(Entries(side).size(), 1);

        // Without an open course the button does nothing.
        win->calls.clear();
        side->course->show();
        side->course->back->click();
        QVERIFY(win->calls.isEmpty());
    }

    // Home rebuilds the list from the store each time and closes its search.
    void homeRebuilds()
    {
        LibraryFixture f;
        QTemporaryDir folder;
        AddCourse(1, "First", folder.path());
        WSide* side = f.win->side;
        side->Home();
        QPointer<QWidget> oldContent = side->courses->content;
        side->courses->searchButton->click();
        QVERIFY(!side->courses->searchBar->isHidden());
        AddCourse(2, "Second", folder.path());
        side->Home();
        QVERIFY(side->courses->searchBar->isHidden());
        QVERIFY(!side->courses->row->isHidden());
        QCOMPARE(Entries(side).size(), 2);
        // The old entries go once the event loop runs: a menu of theirs may still be open.
        QVERIFY(oldContent);
        QVERIFY(side->courses->content != oldContent);
        QTRY_VERIFY(!oldContent);
    }

    // A course name wider than the sidebar is cut with an ellipsis at the title's width, so
    // the page's own buttons stay inside the sidebar; a short one is drawn whole. Both sides.
    void longTitleKeepsTheButtons_data()
    {
        QTest::addColumn<bool>("ltr");
        QTest::newRow("left to right") << true;
        QTest::newRow("right to left") << false;
    }
    void longTitleKeepsTheButtons()
    {
        QFETCH(bool, ltr);
        LibraryFixture f(ltr);
        QTemporaryDir folder;
        AddCourse(1, "First", folder.path());
        WSide* side = f.win->side;
        side->setFixedWidth(350);
        side->setStyleSheet("QLabel { font: bold 18px; }");
        side->Home();
        side->Init();
        f.win->courseOpen = true;
        const QString name = QStringLiteral("Getting Started with the Whole Wide Course");
        side->ShowCourse(QDir(folder.path()), QJsonObject{{"name", name}}, QJsonArray{}, {});
        QVERIFY(QTest::qWaitForWindowExposed(side));
        SCourse* page = side->course;
        auto* title = dynamic_cast<LTitle*>(page->title);
        QVERIFY(title);
        QTRY_VERIFY(page->searchButton->isVisible());
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) > title->width());
        const QRect button(page->searchButton->mapTo(page, QPoint(0, 0)), page->searchButton->size());
        QVERIFY2(page->rect().contains(button), "the search button left the page");
        QVERIFY(title->Shown().endsWith(QChar(0x2026)));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->Shown()) <= title->contentsRect().width());
        QCOMPARE(title->text(), WSearch::Elide(name));   // the text itself stays as it was set

        side->ShowCourse(QDir(folder.path()), QJsonObject{{"name", "First"}}, QJsonArray{}, {});
        QTRY_COMPARE(page->title->text().right(5), QStringLiteral("First"));
        QCOMPARE(title->Shown(), title->text());
    }
};

QTEST_MAIN(TestWSide)
#include "tst_wside.moc"
