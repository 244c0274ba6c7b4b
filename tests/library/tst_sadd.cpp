// The add-course page: a course file from the publisher adds the course with its storage
// folder; malformed files, courses already in the library, folders that cannot be made and
// failed statements are reported and add nothing.
#include "TestShell.h"

#include "library/SAdd.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "ui/BButton.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

CourseFile Sample(const QString& name = QStringLiteral("Kitchen: Basics"))
{
    CourseFile f;
    f.lid = QByteArray::fromHex("4f0c5e2a9b1d3c7e8f601a2b");
    f.cid = QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f10");
    f.tag = QByteArray::fromHex("9a3c51e07b2d48f6");
    f.cpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    f.cdomain = QStringLiteral(".cdn.orva.test");
    f.info = QJsonObject{{"name", name}, {"desc", "Cooking at home"}};
    return f;
}

// A window with an empty library, its home folder in a temporary folder, and the file
// and folder choosers answered by the test.
struct Adding {
    LibraryFixture f;
    QTemporaryDir home;
    QByteArray savedHome = qgetenv("HOME");
    WSide* side = f.win->side;
    SAdd* page = side->add;
    QString file;            // what the file chooser answers
    QString folder;          // what the folder chooser answers
    QStringList asked;       // the choosers' titles and filters
    Hook<decltype(WPane::chooseFile)> fileHook{WPane::chooseFile,
                                               [this](QWidget*, const QString& title, const QString&, const QString& filter) {
                                                   asked << title << filter;
                                                   return file;
                                               }};
    Hook<decltype(WPane::chooseFolder)> folderHook{WPane::chooseFolder, [this](QWidget*, const QString& title, const QString&) {
                                                       asked << title;
                                                       return folder;
                                                   }};

    Adding()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        side->Home();
    }
    ~Adding() { qputenv("HOME", savedHome); }

    QString Write(const QByteArray& text, const QString& name = QStringLiteral("course.orvacourse"))
    {
        const QString path = home.path() + "/" + name;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return QString();
        return path;
    }
    QList<WCourse*> Entries() const
    {
        return side->courses->content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

}  // namespace

class TestSAdd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LoadResources(); }

    // Opening a course file shows the course and a folder named after it in the home
    // folder; "Add Course" makes the folder, stores the course and shows it in the list.
    void addFromFile()
    {
        Adding a;
        QVERIFY(!a.page->isHidden());
        QCOMPARE(a.page->title->text(), QStringLiteral("Add Course"));
        QVERIFY(a.page->details->isHidden());
        a.file = a.Write(Sample().Text());
        a.page->open->click();
        QCOMPARE(a.asked, QStringList({"Open Course File", "Course files (*.orvacourse)"}));
        QVERIFY(!a.page->details->isHidden());
        QVERIFY(a.page->name->text().contains("Kitchen: Basics"));
        const QString expected = a.home.path() + "/" + CourseFile::FolderName("Kitchen: Basics");
        QCOMPARE(a.page->folder, expected);
        QVERIFY(!QDir(expected).exists());

        a.page->confirm->click();
        QVERIFY(QDir(expected).exists());
        QCOMPARE(Rows("SELECT hex(lid), hex(cid), path FROM courses"),
                 QStringList{"4F0C5E2A9B1D3C7E8F601A2B|5F2B0C9E8D7A6B5C4D3E2F10|" + expected});
        QCOMPARE(Rows("SELECT hex(tag), cpath, cdomain FROM licences"),
                 QStringList{"9A3C51E07B2D48F6|0123456789abcdef0123456789abcdef01234567|.cdn.orva.test"});
        QVERIFY(a.page->isHidden());
        QVERIFY(!a.side->courses->isHidden());
        QCOMPARE(a.Entries().size(), 1);
        QCOMPARE(a.Entries()[0]->searchName, QStringLiteral("kitchen: basics"));
        QVERIFY(Dialogs(a.f.win.get()).isEmpty());
        QVERIFY(a.f.win->dbErrors.isEmpty());
    }

    // A course with its own course server says who publishes it, and the server is stored
    // with the course; a course without one says nothing of the kind.
    void publishedBy()
    {
        Adding a;
        a.file = a.Write(Sample().Text());
        a.page->open->click();
        QVERIFY(a.page->server->isHidden());
        a.file = a.Write(Sample().Text() + "server: Courses.Example.com:8443\npublisher: 00112233445566778899AABB\n");
        a.page->open->click();
        QVERIFY(!a.page->server->isHidden());
        QCOMPARE(a.page->server->text(), QStringLiteral("Published By courses.example.com:8443"));
        a.page->confirm->click();
        QCOMPARE(Rows("SELECT server, publisher FROM courseservers"),
                 QStringList{"courses.example.com:8443|00112233445566778899aabb"});
    }

    // "Choose Folder" replaces the folder; a cancelled chooser and a cancelled file chooser
    // change nothing.
    void chooseFolder()
    {
        Adding a;
        a.page->open->click();
        QVERIFY(a.page->details->isHidden());
        a.file = a.Write(Sample().Text());
        a.page->open->click();
        const QString first = a.page->folder;
        a.page->choose->click();
        QCOMPARE(a.page->folder, first);
        a.folder = a.home.path() + "/elsewhere/deep";
        a.page->choose->click();
        QCOMPARE(a.page->folder, a.folder);
        QCOMPARE(a.page->place->text(), QDir::toNativeSeparators(a.folder));
        a.page->Add();
        QVERIFY(QDir(a.folder).exists());
        QCOMPARE(Rows("SELECT path FROM courses"), QStringList{a.folder});
    }

    // A malformed or missing file is reported with its reason under the translated line,
    // with one "Close" button; nothing is written.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");   // empty: no file at all
        QTest::newRow("not a course file") << QByteArray("hello\nworld\n");
        QTest::newRow("short key") << Sample().Text().replace("lid: 4f0c5e2a9b1d3c7e8f601a2b", "lid: 4f0c");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("server with a path") << Sample().Text() + "server: courses.example.com/evil\n";
        QTest::newRow("server with user info") << Sample().Text() + "server: me@courses.example.com\n";
        QTest::newRow("publisher not hex") << Sample().Text() + "publisher: zz112233445566778899aabb\n";
    }
    void malformed()
    {
        QFETCH(QByteArray, text);
        Adding a;
        const QString path = text.isEmpty() ? a.home.path() + "/none.orvacourse" : a.Write(text);
        QVERIFY(!a.page->Open(path));
        QTRY_COMPARE(Dialogs(a.f.win.get()).size(), 1);
        WDialog* d = Dialogs(a.f.win.get())[0];
        QVERIFY(MessageOf(d).contains("Course File Error.<br>"));
        QVERIFY(MessageOf(d).size() > QStringLiteral("<div>Course File Error.<br></div>").size());
        QCOMPARE(ButtonsOf(d), QStringList{"Close"});
        QVERIFY(a.page->details->isHidden());
        a.page->Add();
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"0"});
        QCOMPARE(Rows("SELECT count(*) FROM licences"), QStringList{"0"});
        QCOMPARE(QDir(a.home.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(Press(d, "Close"));
    }

    // A course already in the library is reported and stays as it was; the folder made for
    // the second attempt goes again.
    void duplicate()
    {
        Adding a;
        a.file = a.Write(Sample().Text());
        a.page->open->click();
        a.page->confirm->click();
        const QStringList before = Rows("SELECT hex(lid), hex(cid), path, info FROM courses");
        QCOMPARE(before.size(), 1);

        a.side->courses->add->click();
        QVERIFY(!a.page->isHidden());
        QVERIFY(a.page->details->isHidden());
        a.file = a.Write(Sample("Renamed").Text(), "again.orvacourse");
        a.page->open->click();
        QVERIFY(!a.page->details->isHidden());
        a.page->Add();
        QTRY_COMPARE(Dialogs(a.f.win.get()).size(), 1);
        WDialog* d = Dialogs(a.f.win.get())[0];
        QVERIFY(MessageOf(d).contains("Course Exists."));
        QCOMPARE(ButtonsOf(d), QStringList{"Close"});
        QCOMPARE(Rows("SELECT hex(lid), hex(cid), path, info FROM courses"), before);
        QVERIFY(!QDir(a.page->folder).exists());
        QVERIFY(!a.page->isHidden());
    }

    // A folder that cannot be made is reported with its path; nothing is stored.
    void folderFails()
    {
        Adding a;
        const QString blocker = a.Write("not a folder", "blocker");
        QVERIFY(a.page->Open(a.Write(Sample().Text())));
        a.page->folder = blocker + "/course";
        a.page->Add();
        QTRY_COMPARE(Dialogs(a.f.win.get()).size(), 1);
        QVERIFY(MessageOf(Dialogs(a.f.win.get())[0]).contains("Folder Error " + blocker + "/course."));
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"0"});
    }

    // A folder the learner picks that no course may use (one day "Delete Files" of the course
    // would empty it) is refused with its path: nothing is made or stored.
    void unusableFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folder");   // "~" the temporary home, "@" the data folder
        QTest::newRow("home") << "~";
        QTest::newRow("ancestor of home") << "~/..";
        QTest::newRow("root") << "/";
        QTest::newRow("link to home") << "~/link";
        QTest::newRow("data folder") << "@";
        QTest::newRow("inside the data folder") << "@/courses";
        QTest::newRow("relative") << "courses";
    }
    void unusableFolderIsRefused()
    {
        QFETCH(QString, folder);
        Adding a;
        QVERIFY(QFile::link(a.home.path(), a.home.path() + "/link"));
        QVERIFY(a.page->Open(a.Write(Sample().Text())));
        if (folder.startsWith('~'))
            folder = a.home.path() + folder.mid(1);
        else if (folder.startsWith('@'))
            folder = a.f.store.Folder() + folder.mid(1);
        a.folder = folder;
        a.page->choose->click();
        const QStringList before = QDir(a.home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        a.page->Add();
        QTRY_COMPARE(Dialogs(a.f.win.get()).size(), 1);
        QVERIFY2(MessageOf(Dialogs(a.f.win.get())[0]).contains("Folder Refused " + QDir::toNativeSeparators(folder) + "."),
                 qPrintable(MessageOf(Dialogs(a.f.win.get())[0])));
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"0"});
        QVERIFY(!QFileInfo::exists(a.f.store.Folder() + "/courses"));
        QCOMPARE(QDir(a.home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // A failed statement goes to the window's database-error report; the folder made for
    // the course goes again.
    void storeFails()
    {
        Adding a;
        QVERIFY(a.page->Open(a.Write(Sample().Text())));
        QSqlDatabase::database().close();
        a.page->Add();
        QCOMPARE(a.f.win->dbErrors.size(), 1);
        QVERIFY(!QDir(a.page->folder).exists());
        QVERIFY(!a.page->isHidden());
    }
};

QTEST_MAIN(TestSAdd)
#include "tst_sadd.moc"
