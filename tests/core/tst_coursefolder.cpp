// Which folders may hold a course, and that removing a course's files removes those and
// nothing else: every folder is planted with the course's files and a stranger's, under a
// temporary home, and the whole tree is compared afterwards.
#include "core/CourseFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray Lesson = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray Other = QByteArray::fromHex("fedcba9876543210fedcba98");
const QString Hex = QString::fromLatin1(Lesson.toHex());

// The files the course owns in its folder, relative to it.
const QStringList OwnedFiles = {Hex + ".kivo",          Hex + "L.kivo",      Hex + ".en.vtt",
                                Hex + "L.fa-IR.vtt",    "data/cover.png",    "data/sub/pic.png"};
// Files beside them that belong to someone else.
const QStringList StrangerFiles = {"notes.txt", QString::fromLatin1(Other.toHex()) + ".kivo",
                                   Hex + ".en.vtt.bak", Hex + ".kivo.txt", "data/mine.png"};

CourseFolder::Owned Course()
{
    CourseFolder::Owned owned;
    owned.lessons = {Lesson};
    owned.images = QStringList{"cover.png", "sub/pic.png", "../notes.txt", "/etc/passwd"};
    return owned;
}

void Plant(const QString& folder, const QStringList& files)
{
    for (const QString& name : files) {
        const QString path = folder + '/' + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
}

// Every file, folder and link below root, relative to it.
QStringList Tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isSymLink() ? "@" : "");
    }
    out.sort();
    return out;
}
}

class TestCourseFolder : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QString up, home, library;
    QByteArray oldHome, oldData;
    QString oldCurrent;

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        // Never the real home: HOME and the data folder both point into the temporary tree.
        oldHome = qgetenv("HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        oldCurrent = QDir::currentPath();
        up = QFileInfo(root.path()).canonicalFilePath() + "/up";
        home = up + "/home";
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
        QCoreApplication::setApplicationName("Orvaplayer");
        library = home + "/.local/share/Orvaplayer";
        QVERIFY(QDir().mkpath(library));
        QCOMPARE(QDir::homePath(), home);
        QVERIFY(QDir::setCurrent(home));
    }
    void cleanupTestCase()
    {
        QDir::setCurrent(oldCurrent);
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldData);
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("folder");   // "~" stands for the temporary home
        QTest::addColumn<int>("verdict");
        using V = CourseFolder::Verdict;
        QTest::newRow("empty") << "" << int(V::Empty);
        QTest::newRow("relative") << "course" << int(V::Relative);
        QTest::newRow("dot") << "." << int(V::Relative);
        QTest::newRow("root") << "/" << int(V::Root);
        QTest::newRow("root spelt long") << "/./tmp/.." << int(V::Root);
        QTest::newRow("home") << "~" << int(V::Home);
        QTest::newRow("home with a slash") << "~/" << int(V::Home);
        QTest::newRow("home through ..") << "~/course/.." << int(V::Home);
        QTest::newRow("ancestor of home") << "~/.." << int(V::Home);
        QTest::newRow("link to home") << "~/link" << int(V::Home);
        QTest::newRow("library folder") << "~/.local/share/Orvaplayer" << int(V::Library);
        QTest::newRow("inside the library folder") << "~/.local/share/Orvaplayer/courses" << int(V::Library);
        QTest::newRow("above the library folder") << "~/.local" << int(V::Library);
        QTest::newRow("a file") << "~/file.txt" << int(V::NotFolder);
        QTest::newRow("course folder") << "~/course" << int(V::Fine);
        QTest::newRow("new folder through a link") << "~/link/new course" << int(V::Fine);
        QTest::newRow("folder elsewhere, not made yet") << "/nonexistent-orva/course" << int(V::Fine);
    }
    void verdicts()
    {
        QFETCH(QString, folder);
        QFETCH(int, verdict);
        QVERIFY(QDir().mkpath(home + "/course"));
        QFile::link(home, home + "/link");
        Plant(home, {"file.txt"});
        if (folder.startsWith('~'))
            folder = home + folder.mid(1);
        QCOMPARE(int(CourseFolder::Check(folder)), verdict);
        QCOMPARE(CourseFolder::Usable(folder), verdict == int(CourseFolder::Verdict::Fine));
    }

    // Every folder holds the course's files and a stranger's; only a folder that passes
    // loses anything, and then only the course's files (and folders left empty by them).
    void removesOnlyTheCoursesOwnFiles_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("folderGoes");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("relative") << "course" << false << false;
        QTest::newRow("root") << "/" << false << false;
        QTest::newRow("home") << "~" << false << false;
        QTest::newRow("ancestor of home") << "~/.." << false << false;
        QTest::newRow("library folder") << "~/.local/share/Orvaplayer" << false << false;
        QTest::newRow("link to home") << "~/link" << false << false;
        QTest::newRow("missing folder") << "~/gone" << false << false;
        QTest::newRow("folder with a stranger's file") << "~/course" << true << false;
        QTest::newRow("folder with the course's files only") << "~/only" << true << true;
    }
    void removesOnlyTheCoursesOwnFiles()
    {
        QFETCH(QString, folder);
        QFETCH(bool, allowed);
        QFETCH(bool, folderGoes);
        QDir(up).removeRecursively();
        QVERIFY(QDir().mkpath(library));
        const QStringList everything = OwnedFiles + StrangerFiles;
        for (const QString& f : {up, home, library, home + "/course"})
            Plant(f, everything);
        Plant(home + "/only", OwnedFiles);
        Plant(library, {"kv5.db"});
        QVERIFY(QFile::link(home, home + "/link"));
        if (folder.startsWith('~'))
            folder = home + folder.mid(1);

        const QStringList before = Tree(up);
        const CourseFolder::Removal removal = CourseFolder::Remove(folder, Course(), true);
        QCOMPARE(removal.allowed, allowed);
        QCOMPARE(removal.failed, 0);
        QCOMPARE(removal.folderRemoved, folderGoes);

        QStringList expected = before;
        if (allowed) {
            const QString rel = QDir(up).relativeFilePath(folder);
            for (const QString& f : OwnedFiles)
                expected.removeAll(rel + '/' + f);
            expected.removeAll(rel + "/data/sub");
            if (folderGoes) {
                expected.removeAll(rel + "/data");
                expected.removeAll(rel);
            }
            QCOMPARE(removal.removed, OwnedFiles.size());
        } else {
            QCOMPARE(removal.removed, 0);
        }
        QCOMPARE(Tree(up), expected);
    }

    // Links inside a course folder are not followed: a "data" that leads elsewhere and a
    // folder below "data" that leads home lose nothing; a lesson file that is a link loses
    // the link, never what it points to.
    void linksInsideTheFolderAreNotFollowed()
    {
        QDir(up).removeRecursively();
        const QString course = home + "/course", elsewhere = up + "/elsewhere";
        Plant(home, {"cover.png", "pic.png", "target.kivo"});
        Plant(elsewhere, {"cover.png"});
        Plant(course, {"notes.txt"});
        QVERIFY(QFile::link(elsewhere, course + "/data"));
        QVERIFY(QFile::link(home + "/target.kivo", course + '/' + Hex + ".kivo"));
        const QString other = home + "/other";
        Plant(other, {"notes.txt"});
        QVERIFY(QDir().mkpath(other + "/data"));
        QVERIFY(QFile::link(home, other + "/data/sub"));

        const QStringList before = Tree(up);
        CourseFolder::Removal removal = CourseFolder::Remove(course, Course(), true);
        QVERIFY(removal.allowed);
        QCOMPARE(removal.removed, 1);
        QStringList expected = before;
        expected.removeAll("home/course/" + Hex + ".kivo@");
        QCOMPARE(Tree(up), expected);

        removal = CourseFolder::Remove(other, Course(), true);
        QVERIFY(removal.allowed);
        QCOMPARE(removal.removed, 0);
        QCOMPARE(Tree(up), expected);
    }
};

QTEST_GUILESS_MAIN(TestCourseFolder)
#include "tst_coursefolder.moc"
