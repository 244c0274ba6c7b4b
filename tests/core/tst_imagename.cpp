// Which image names from the server may be fetched and written below the "data" folder:
// real names with folder parts pass, anything that could leave the folder, name another
// drive or host, or hide a control character does not.
#include "core/ImageName.h"

#include <QtTest>

// Runs ImageName::Safe over a table of names, each row pairing a name with whether it should pass.
class TestImageName : public QObject {
    Q_OBJECT
private slots:
    // Accepted rows have folders, inner dots, hidden files, query characters and non-Latin
    // letters; each refused row breaks one rule.
    void safe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "a.png" << true;
        QTest::newRow("folder") << "sub/a.png" << true;
        QTest::newRow("deep folder") << "a/b/c/d.jpg" << true;
        // Dots matter only as whole parts: "a..b" and "...png" are plain names, unlike "." and
        // "..".
        QTest::newRow("dots inside") << "a..b/...png" << true;
        QTest::newRow("hidden file") << ".cover.png" << true;
        QTest::newRow("query characters") << "a?b#c%d e.png" << true;
        // Built from UTF-8 bytes so the name holds letters outside ASCII.
        QTest::newRow("non-Latin") << QString::fromUtf8("\xD8\xAA\xD8\xB5\xD9\x88\xDB\x8C\xD8\xB1.png") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absolute") << "/etc/x" << false;
        QTest::newRow("host") << "//x" << false;
        QTest::newRow("parent") << "../x" << false;
        QTest::newRow("parent inside") << "a/../../x" << false;
        QTest::newRow("parent at end") << "a/.." << false;
        QTest::newRow("current") << "./a" << false;
        QTest::newRow("current inside") << "a/./b" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot") << "." << false;
        // A drive letter is refused with or without a slash after it.
        QTest::newRow("drive relative") << "C:x" << false;
        QTest::newRow("drive absolute") << "c:/x" << false;
        QTest::newRow("UNC") << "\\\\host\\x" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("backslash parent") << "..\\x" << false;
        // QChar(0) is appended, because inside a literal it would end the C string.
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
        QTest::newRow("newline") << "a\nb.png" << false;
        QTest::newRow("C1 control") << QString("a") + QChar(0x85) + "b" << false;
        // A trailing slash leaves an empty last part, which names no file.
        QTest::newRow("folder without file") << "a/" << false;
        QTest::newRow("empty part") << "a//b" << false;
    }
    // Runs once for each row of safe_data.
    void safe()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(ImageName::Safe(name), safe);
    }
};

// No application object is made, since Safe needs no event loop.
QTEST_APPLESS_MAIN(TestImageName)
#include "tst_imagename.moc"
