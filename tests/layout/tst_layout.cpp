// The layers hold: every #include of the tree (quoted, or angled when it names a file of the
// tree) is resolved as the compiler would, relative to the including file first, then to the
// tree's root, and the folder it lands in must be the including file's own or one that its
// line of the layer table (layers.txt) names. Includes that resolve nowhere in the tree are
// generated headers (moc, the build settings) or the tests' own include path, and are not
// judged. A top-level folder of sources without a line in the table fails too, so a new
// folder has to take its place in the layers. The README shows the same table.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What each top-level folder may include besides its own files, in the table's order (from
// the ground up); "*" means any folder.
struct Table {
    QStringList folders;
    QHash<QString, QStringList> may;
    QStringList errors;   // "layers.txt:LINE: what is wrong"
    QStringList lines;    // the table's own lines, comments and blank lines left out
};

Table ReadTable(const QString& text)
{
    Table t;
    static const QRegularExpression line(QStringLiteral("^([a-z0-9_-]+):((?:\\s+(?:[a-z0-9_-]+|\\*))*)\\s*$"));
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        const QString row = rows[i];
        const QString where = QStringLiteral("layers.txt:%1: ").arg(i + 1);
        if (row.trimmed().isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        t.lines << row;
        const QRegularExpressionMatch m = line.match(row);
        if (!m.hasMatch()) {
            t.errors << where + QStringLiteral("not \"folder: folders it may include\"");
            continue;
        }
        const QString folder = m.captured(1);
        if (t.may.contains(folder)) {
            t.errors << where + QStringLiteral("\"%1\" has a line already").arg(folder);
            continue;
        }
        const QStringList names = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& name : names) {
            // Only folders of the lines above: the table is its own proof that nothing cycles.
            if (name != QLatin1String("*") && !t.may.contains(name))
                t.errors << where + QStringLiteral("%1 may only name folders above it, not \"%2\"").arg(folder, name);
        }
        t.folders << folder;
        t.may.insert(folder, names);
    }
    return t;
}

bool IsSource(const QString& name)
{
    static const QRegularExpression source(QStringLiteral("\\.(h|hpp|c|cc|cpp|cxx|mm|h\\.in)$"));
    return source.match(name).hasMatch();
}

// A build folder inside the tree holds generated sources that are not the tree's own.
bool IsBuildFolder(const QDir& dir)
{
    return dir.exists(QStringLiteral("CMakeCache.txt"));
}

void Sources(const QDir& dir, QStringList* out)
{
    if (IsBuildFolder(dir))
        return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (f.isDir())
            Sources(QDir(f.filePath()), out);
        else if (IsSource(f.fileName()))
            *out << f.filePath();
    }
}

// The top-level folder a path of the tree lies in; empty for a path outside the tree or a
// file at its root.
QString FolderOf(const QDir& root, const QString& path)
{
    const QString rel = root.relativeFilePath(QDir::cleanPath(path));
    if (rel.startsWith(QLatin1String("../")) || !rel.contains(QLatin1Char('/')))
        return {};
    return rel.section(QLatin1Char('/'), 0, 0);
}

// Every include that runs against the table, as "FILE:LINE: what", and every folder of
// sources the table does not name.
QStringList Check(const QString& rootPath, const Table& table)
{
    const QDir root(rootPath);
    QStringList out;
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([\"<])([^\">]+)[\">]"));
    for (const QString& top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QStringList files;
        Sources(QDir(root.filePath(top)), &files);
        if (files.isEmpty())
            continue;
        if (!table.may.contains(top)) {
            out << QStringLiteral("%1/: holds sources but has no line in the layer table").arg(top);
            continue;
        }
        const QStringList may = table.may.value(top);
        if (may.contains(QLatin1String("*")))
            continue;
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                out << root.relativeFilePath(path) + QStringLiteral(": unreadable");
                continue;
            }
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                const QRegularExpressionMatch m = include.match(lines[i]);
                if (!m.hasMatch())
                    continue;
                const QString name = m.captured(2);
                QString found;
                const QString beside = QFileInfo(path).dir().filePath(name);
                if (m.captured(1) == QLatin1String("\"") && QFileInfo::exists(beside))
                    found = beside;
                else if (QFileInfo::exists(root.filePath(name)))
                    found = root.filePath(name);
                if (found.isEmpty())
                    continue;
                const QString target = FolderOf(root, found);
                if (target.isEmpty() || target == top || may.contains(target))
                    continue;
                out << QStringLiteral("%1:%2: %3 is in %4/, which %5/ may not include (%6)")
                           .arg(root.relativeFilePath(path))
                           .arg(i + 1)
                           .arg(m.captured(1) + name + (m.captured(1) == QLatin1String("<") ? ">" : "\""), target, top,
                                may.isEmpty() ? QStringLiteral("it includes no other folder")
                                              : QStringLiteral("it may include ") + may.join(QStringLiteral("/, ")) + QLatin1Char('/'));
            }
        }
    }
    return out;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

using Files = QList<QPair<QString, QByteArray>>;
Q_DECLARE_METATYPE(Files)

class TestLayout : public QObject {
    Q_OBJECT

    Table table;

private slots:
    void initTestCase()
    {
        const QString text = ReadText(QStringLiteral(LAYERS));
        QVERIFY2(!text.isEmpty(), LAYERS " is missing or empty");
        table = ReadTable(text);
    }

    // The table itself: well formed, from the ground up, and every folder it names exists.
    void tableIsLayered()
    {
        QVERIFY2(table.errors.isEmpty(), qPrintable(table.errors.join(QLatin1Char('\n'))));
        QVERIFY(table.folders.startsWith(QStringLiteral("core")));
        for (const QString& folder : table.folders)
            QVERIFY2(QDir(QStringLiteral(SOURCE_DIR)).exists(folder), qPrintable(folder + QStringLiteral("/ is in the table but not in the tree")));
    }

    // The checker on small trees of its own, judged by the project's table.
    void fixture_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("expected");
        const QByteArray win = "#pragma once\n";
        QTest::newRow("upward include")
            << Files{{"app/Win.h", win}, {"media/Decoder.cpp", "#include \"media/Decoder.h\"\n#include <QString>\n#include \"app/Win.h\"\n"}, {"media/Decoder.h", win}}
            << QStringList{"media/Decoder.cpp:3: \"app/Win.h\" is in app/, which media/ may not include (it may include core/)"};
        QTest::newRow("relative path up")
            << Files{{"app/Win.h", win}, {"core/sub/A.cpp", "  #  include \"../../app/Win.h\"\n"}}
            << QStringList{"core/sub/A.cpp:1: \"../../app/Win.h\" is in app/, which core/ may not include (it includes no other folder)"};
        QTest::newRow("angled include of the tree")
            << Files{{"library/WSide.h", win}, {"player/WMain.cpp", "\n#include <library/WSide.h>\n"}}
            << QStringList{"player/WMain.cpp:2: <library/WSide.h> is in library/, which player/ may not include (it may include core/, media/, ui/)"};
        QTest::newRow("sideways, not named")
            << Files{{"downloads/SDownloads.h", win}, {"library/WPane.h", "#include \"downloads/SDownloads.h\"\n"}}
            << QStringList{"library/WPane.h:1: \"downloads/SDownloads.h\" is in downloads/, which library/ may not include (it may include core/, media/, ui/, player/)"};
        QTest::newRow("a layer includes a tool")
            << Files{{"tests/common/TestStore.h", win}, {"core/Database.cpp", "#include \"tests/common/TestStore.h\"\n"}}
            << QStringList{"core/Database.cpp:1: \"tests/common/TestStore.h\" is in tests/, which core/ may not include (it includes no other folder)"};
        QTest::newRow("folder without a line")
            << Files{{"net/Socket.cpp", "#include \"core/Globals.h\"\n"}, {"core/Globals.h", win}}
            << QStringList{"net/: holds sources but has no line in the layer table"};
        QTest::newRow("allowed: down, sideways as named, own folder, local, generated")
            << Files{{"core/Globals.h", win}, {"library/WPane.h", win}, {"downloads/Row.h", win},
                     {"downloads/SDownloads.cpp", "#include \"downloads/SDownloads.h\"\n#include \"Row.h\"\n#include \"library/WPane.h\"\n"
                                                  "#include \"core/Globals.h\"\n#include \"BuildConfig.h\"\n#include \"SDownloads.moc\"\n"},
                     {"downloads/SDownloads.h", win}}
            << QStringList{};
        QTest::newRow("tools and tests include anything")
            << Files{{"app/Win.h", win}, {"tests/app/tst_win.h", "#include \"app/Win.h\"\n"}, {"bench/play/main.cpp", "#include \"app/Win.h\"\n"}}
            << QStringList{};
        QTest::newRow("not an include")
            << Files{{"app/Win.h", win}, {"media/A.cpp", "// #include \"app/Win.h\"\nconst char* s = \"#include \\\"app/Win.h\\\"\";\n"}}
            << QStringList{};
        QTest::newRow("build folder in the tree")
            << Files{{"app/Win.h", win}, {"build/CMakeCache.txt", ""}, {"build/media/moc_A.cpp", "#include \"../../app/Win.h\"\n"}}
            << QStringList{};
    }
    void fixture()
    {
        QFETCH(Files, files);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        for (const auto& [path, text] : files)
            QVERIFY(Write(tree.filePath(path), text));
        QCOMPARE(Check(tree.path(), table), expected);
    }

    void tableErrors()
    {
        const Table t = ReadTable(QStringLiteral("# x\nbase:\ntop: base mid\nmid: base\nbase: top\nodd line\n"));
        QCOMPARE(t.errors, (QStringList{"layers.txt:3: top may only name folders above it, not \"mid\"",
                                        "layers.txt:5: \"base\" has a line already",
                                        "layers.txt:6: not \"folder: folders it may include\""}));
    }

    void projectKeepsTheLayers()
    {
        const QStringList found = Check(QStringLiteral(SOURCE_DIR), table);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("\n") + found.join(QLatin1Char('\n'))));
    }

    // The README's Architecture section shows the table line for line.
    void readmeShowsTheTable()
    {
        const QString readme = ReadText(QStringLiteral(SOURCE_DIR "/README.md"));
        const int architecture = readme.indexOf(QLatin1String("\n## Architecture"));
        QVERIFY2(architecture >= 0, "README.md has no Architecture section");
        const int next = readme.indexOf(QLatin1String("\n## "), architecture + 1);
        const QString section = readme.mid(architecture, next < 0 ? -1 : next - architecture);
        QVERIFY2(section.contains(table.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')),
                 "the README's Architecture section does not show the lines of tests/layout/layers.txt as they are");
    }
};

QTEST_APPLESS_MAIN(TestLayout)
#include "tst_layout.moc"
