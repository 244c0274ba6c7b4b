// The local store: creation, the version rule, migration of the older store, the per-course
// values of a store of ours made before they had their own table, reset.
#include "TestStore.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Uploads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
QStringList Rows(const QString& sql, QSqlDatabase db = QSqlDatabase::database())
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join('|');
    }
    return out;
}

// Writes a store file of the older generation with the given courses and licence rows.
void WriteOldStore(const QString& path, const QStringList& courseRows, const QString& licenceLid)
{
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        old.setDatabaseName(path);
        QVERIFY(old.open());
        QSqlQuery q(old);
        QVERIFY(q.exec("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, "
                       "sync INTEGER, PRIMARY KEY (lid, cid))"));
        QVERIFY(q.exec("CREATE TABLE licences (lid BLOB PRIMARY KEY, user BLOB, info TEXT, extra TEXT)"));
        for (const QString& row : courseRows) {
            const QStringList f = row.split('|');
            q.prepare("INSERT INTO courses (lid, cid, data, info, path, sync) VALUES (?, ?, 'doc', ?, ?, 7)");
            for (const QString& v : f)
                q.addBindValue(v);
            QVERIFY(q.exec());
        }
        q.prepare("INSERT INTO licences (lid, user, info, extra) VALUES (?, '{\"exams\":[]}', 'pub', 'x')");
        q.addBindValue(licenceLid);
        QVERIFY(q.exec());
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

// The fixed tables exactly as a store of ours creates them.
const QStringList FixedTables = {
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
    "star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
    "low INTEGER, size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
};

// Every table's rows, values as hex (NULL as "NULL"), for comparing a whole store.
QStringList Dump()
{
    QStringList out;
    for (const QString& table : Rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
            return {QStringLiteral("error: ") + q.lastError().text()};
        while (q.next()) {
            QStringList cols{table};
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.isNull(i) ? QStringLiteral("NULL") : QString::fromLatin1(q.value(i).toByteArray().toHex()));
            out << cols.join('|');
        }
    }
    return out;
}

// A version-1 store of ours as it was before courses had their own values: each licence row
// held the tag, course path, content domain and server state of its courses.
void WriteStoreWithoutCourseKeys(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE licences (lid BLOB PRIMARY KEY, user BLOB, info TEXT, tag BLOB, cpath TEXT, "
                       "cdomain TEXT, state BLOB)"));
        for (const QString& statement : FixedTables)
            QVERIFY(q.exec(statement));
        QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('ver', '1')"));
        // Licence L with courses A and B; course C of licence M, which has no licence row.
        QVERIFY(q.exec("INSERT INTO licences VALUES (x'4c', '{\"exams\":[\"e1\"]}', '{}', x'a1a2', "
                       "'1111111111111111111111111111111111111111', '.cdn-l.test', x'00000007')"));
        QVERIFY(q.exec("INSERT INTO courses (lid, cid, data, info, path, sync, last) VALUES "
                       "(x'4c', x'41', '[]', '{}', '/a', 5, 100), (x'4c', x'42', '[]', '{}', '/b', 6, NULL), "
                       "(x'4d', x'43', '[]', '{}', '/c', 0, NULL)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

constexpr int Positions = 600;

const QString LicencePath = QString(40, 'a'), KeysPathA = QString(40, '1'), KeysPathB = QString(40, '2');
const QByteArray UploadLid = QByteArray(12, 'l'), UploadCid = QByteArray(12, 'c');

QByteArray Upload(int i)
{
    return Uploads::Record(-1, "tag", UploadLid, UploadCid, QByteArray("report ") + QByteArray::number(i) + ' ' + QByteArray(200, 'r'));
}

// A store of ours in use: two courses (each with its licence, keys, folder, summary and
// document), then what accumulates while they are used: many positions of both, queued
// downloads, waiting uploads, the learner's state and a setting. A licence row holds other
// values than its course's own row, so a course's keys that came back from the licence row
// are told apart from its own.
void WriteStoreInUse()
{
    QVERIFY(Database::Open());
    QVERIFY(QSqlDatabase::database().transaction());   // one write, not one per row
    QSqlQuery q;
    for (const char* c : {"A", "B"}) {
        const QString n = QLatin1String(c);
        // As a course is added: the licence row also gets the course's values.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO licences (lid, user, info, tag, cpath, cdomain) VALUES "
                                      "('L%1', '{\"exams\":[\"e%1\"]}', '{}', 'ltag%1', '%2', '.lic.test')").arg(n, LicencePath)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO coursekeys (lid, cid, tag, cpath, cdomain) VALUES "
                                      "('L%1', 'C%1', 'tag%1', '%2', '.cdn-%3.test')").arg(n, n == "A" ? KeysPathA : KeysPathB, n.toLower())));
        q.prepare("INSERT INTO courses (lid, cid, data, info, path, sync, last) VALUES (?, ?, ?, ?, ?, 9, 1000)");
        q.addBindValue("L" + n);
        q.addBindValue("C" + n);
        q.addBindValue(QByteArray("[\"document ") + c + "\",\"" + QByteArray(1500, c[0]) + "\"]");
        q.addBindValue("{\"name\":\"Course " + n + "\"}");
        q.addBindValue("/courses/" + n);
        QVERIFY(q.exec());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES "
                                      "('L%1', 'C%1', 'M%1', 0, 100, 'lesson %1')").arg(n)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO learner (lid, cid, last, rate) VALUES ('L%1', 'C%1', 'M%1', 7)").arg(n)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO progress (lid, cid, id, spans, opened) VALUES ('L%1', 'C%1', 'M%1', '0-95', 0)").arg(n)));
    }
    for (int i = 0; i < Positions; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO metas (id, key, num) VALUES ('M%1-%2', 0, %2)").arg(i % 2 ? "B" : "A").arg(i)));
    for (int i = 0; i < 20; ++i) {
        q.prepare("INSERT INTO uploads (body) VALUES (?)");
        q.addBindValue(Upload(i));
        QVERIFY(q.exec());
    }
    QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('pgain', '80')"));
    q.finish();
    QVERIFY(QSqlDatabase::database().commit());
    TestStore::Close();
}

// The rows every table of the store in use holds besides `metas`, as Recover counts them.
constexpr int OtherRows = 2 * 6 + 20 + 1;

// Overwrites one leaf page of `metas` in the middle of the table (neither its first nor its
// last) with junk. *first: the first position on it (its rowid - 1); *count: its rows.
void DamageMetasLeaf(const QString& path, int* first, int* count)
{
    qint64 page = 0, pageSize = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec("SELECT pageno, ncell FROM dbstat WHERE name = 'metas' AND pagetype = 'leaf' ORDER BY path"),
                 qPrintable(q.lastError().text()));
        QList<QPair<qint64, int>> leaves;
        while (q.next())
            leaves.append({q.value(0).toLongLong(), q.value(1).toInt()});
        QVERIFY2(leaves.size() >= 3, "metas spans too few pages to have a middle one");
        const int middle = leaves.size() / 2;
        *first = 0;
        for (int i = 0; i < middle; ++i)
            *first += leaves.at(i).second;
        *count = leaves.at(middle).second;
        page = leaves.at(middle).first;
        QVERIFY(q.exec("PRAGMA page_size") && q.next());
        pageSize = q.value(0).toLongLong();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((page - 1) * pageSize));
    QByteArray junk(int(pageSize), '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char(i * 37 + 11);
    QCOMPARE(file.write(junk), pageSize);
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The positions a store should hold when those from first on (count of them) were lost.
QStringList PositionsWithout(int first, int count)
{
    QStringList out;
    for (int i = 0; i < Positions; ++i)
        if (i < first || i >= first + count)
            out << QStringLiteral("M%1-%2|%2").arg(i % 2 ? "B" : "A").arg(i);
    return out;
}

const char* stopAt = nullptr;
bool StopAt(const char* step)
{
    return stopAt && qstrcmp(step, stopAt) == 0;
}
}

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void freshStoreHasSchemaAndOneVersionRow()
    {
        TestStore store;
        QVERIFY(!QDir(store.Folder()).exists());
        QVERIFY(Database::Open());
        QCOMPARE(Database::FilePath(), store.Folder() + "/kv5.db");
        QVERIFY(QFile::exists(Database::FilePath()));
        QCOMPARE(Rows("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
                 QStringList({"table|configs", "table|coursekeys", "table|courses", "table|courseservers",
                              "table|downloads", "table|learner", "table|licences", "table|metas",
                              "table|progress", "index|uniq", "table|uploadids", "table|uploads"}));
        for (const QString& statement : FixedTables)
            QCOMPARE(Rows("SELECT sql FROM sqlite_master WHERE sql = '" + statement + "'"), QStringList{statement});
        QCOMPARE(Rows("SELECT key, val FROM configs"), QStringList{"ver|1"});
        for (const char* table : {"courses", "downloads", "uploads", "metas", "licences", "coursekeys", "progress",
                                  "learner"})
            QCOMPARE(Rows(QStringLiteral("SELECT count(*) FROM %1").arg(table)), QStringList{"0"});
        // The downloads index allows one row per course, item and variant.
        QVERIFY(Rows("INSERT INTO downloads (lid, cid, mid, low) VALUES (1, 2, 3, 0)").isEmpty());
        QVERIFY(Rows("INSERT INTO downloads (lid, cid, mid, low) VALUES (1, 2, 3, 1)").isEmpty());
        QVERIFY(Rows("INSERT INTO downloads (lid, cid, mid, low) VALUES (1, 2, 3, 0)").value(0).startsWith("error"));
    }

    void reopeningKeepsRowsAndAddsNoVersionRow()
    {
        TestStore store;
        QVERIFY(Database::Open());
        Rows("INSERT INTO uploads (body) VALUES ('x')");
        TestStore::Close();
        QVERIFY(Database::Open());
        QCOMPARE(Rows("SELECT body FROM uploads"), QStringList{"x"});
        QCOMPARE(Rows("SELECT count(*) FROM configs WHERE key='ver'"), QStringList{"1"});
    }

    void olderStoreIsCarriedOverAndBackedUp()
    {
        TestStore store;
        QVERIFY(Database::Open());   // an existing version-1 store with one course
        Rows("INSERT INTO courses (lid, cid, info, path) VALUES ('L1', 'C1', 'kept', '/kept')");
        TestStore::Close();
        const QString old = store.Folder() + "/kv.db";
        WriteOldStore(old, {"L1|C1|old info|/old", "L2|C2|second|/courses/second"}, "L2");

        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(Database::Open());
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(Rows("SELECT lid, cid, info, path, data IS NULL, sync IS NULL FROM courses ORDER BY lid"),
                 QStringList({"L1|C1|kept|/kept|1|1", "L2|C2|second|/courses/second|1|1"}));
        QCOMPARE(Rows("SELECT lid, user, info, tag IS NULL FROM licences"),
                 QStringList{"L2|{\"exams\":[]}|pub|1"});
        // The carried-over course with a licence row takes that row's (here empty) values.
        QCOMPARE(Rows("SELECT lid, cid, tag IS NULL, cpath IS NULL FROM coursekeys"), QStringList{"L2|C2|1|1"});
        QVERIFY(!QFile::exists(old));
        const QStringList files = QDir(store.Folder()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(1), QStringLiteral("kv5.db"));
        const QString backup = files.at(0);
        const QString fmt = QStringLiteral("yyyy-MM-dd-hh-mm");
        QVERIFY2(backup == "kv4@" + before.toString(fmt) + ".db" || backup == "kv4@" + after.toString(fmt) + ".db",
                 qPrintable(backup));
    }

    // A version-1 store of ours without `coursekeys`: each course takes its licence row's
    // values once; opening again changes nothing; a course an earlier build added meanwhile
    // takes the licence row's values then, while the others keep their own.
    void storeWithoutCourseKeysIsCarriedOver()
    {
        TestStore store;
        QVERIFY(QDir().mkpath(store.Folder()));
        WriteStoreWithoutCourseKeys(store.Folder() + "/kv5.db");

        QVERIFY(Database::Open());
        const QString l = "a1a2|1111111111111111111111111111111111111111|.cdn-l.test|00000007";
        QCOMPARE(Rows("SELECT hex(lid), hex(cid), lower(hex(tag)), cpath, cdomain, hex(state) FROM coursekeys ORDER BY cid"),
                 QStringList({"4C|41|" + l, "4C|42|" + l}));
        // Nothing else changed: the courses, the licence row with its old columns, the version.
        QCOMPARE(Rows("SELECT hex(lid), hex(cid), path, sync, last FROM courses ORDER BY cid"),
                 QStringList({"4C|41|/a|5|100", "4C|42|/b|6|", "4D|43|/c|0|"}));
        QCOMPARE(Rows("SELECT user, lower(hex(tag)), cpath, cdomain, hex(state) FROM licences"),
                 QStringList{"{\"exams\":[\"e1\"]}|" + l});
        QCOMPARE(Rows("SELECT key, val FROM configs"), QStringList{"ver|1"});
        for (const QString& statement : FixedTables)
            QCOMPARE(Rows("SELECT count(*) FROM sqlite_master WHERE sql = '" + statement + "'"), QStringList{"1"});
        // The learner's tables are made too, empty, and take rows.
        QCOMPARE(Rows("SELECT count(*) FROM progress"), QStringList{"0"});
        QVERIFY(Rows("INSERT INTO learner (lid, cid, last, rate) VALUES (x'4c', x'41', x'01', 10)").isEmpty());

        TestStore::Close();
        QVERIFY(Database::Open());
        const QStringList once = Dump();
        TestStore::Close();
        QVERIFY(Database::Open());
        QCOMPARE(Dump(), once);

        // A refreshes (its own state); an earlier build of ours adds course D under L and, as
        // it did, writes D's values into the licence row.
        QVERIFY(Rows("UPDATE coursekeys SET state = x'0a0b0c0d' WHERE cid = x'41'").isEmpty());
        QVERIFY(Rows("INSERT INTO courses (lid, cid, path) VALUES (x'4c', x'44', '/d')").isEmpty());
        QVERIFY(Rows("UPDATE licences SET tag = x'd1', cpath = 'dddddddddddddddddddddddddddddddddddddddd', "
                     "cdomain = '.cdn-d.test', state = NULL").isEmpty());
        TestStore::Close();
        QVERIFY(Database::Open());
        QCOMPARE(Rows("SELECT hex(cid), lower(hex(tag)), cpath, cdomain, hex(state) FROM coursekeys ORDER BY cid"),
                 QStringList({"41|a1a2|1111111111111111111111111111111111111111|.cdn-l.test|0A0B0C0D",
                              "42|" + l, "44|d1|dddddddddddddddddddddddddddddddddddddddd|.cdn-d.test|"}));
    }

    void newerVersionIsLeftAlone()
    {
        TestStore store;
        QVERIFY(QDir().mkpath(store.Folder()));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prep");
            db.setDatabaseName(store.Folder() + "/kv5.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
            QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('ver', '2')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("prep");
        WriteOldStore(store.Folder() + "/kv.db", {"L1|C1|old|/old"}, "L1");

        QVERIFY(Database::Open());
        QCOMPARE(Rows("SELECT name FROM sqlite_master ORDER BY name"),
                 QStringList({"configs", "sqlite_autoindex_configs_1"}));
        QCOMPARE(Rows("SELECT key, val FROM configs"), QStringList{"ver|2"});
        QVERIFY(QFile::exists(store.Folder() + "/kv.db"));
    }

    void unopenableStoreFails()
    {
        TestStore store;
        // The data folder's place is taken by a file, so the store cannot be created.
        QFile blocker(store.Folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!Database::Open());
    }

    // A damaged store (cut short, a stretch overwritten, one page in the middle of a table
    // lost) is set aside byte for byte, never deleted; the new store holds every row that could
    // still be read, and only such rows, each with its own values.
    void damagedStoreIsSetAsideAndSalvaged_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("positions");   // of Positions, the rest were on damaged pages (leaf: computed)
        QTest::newRow("cut to half") << "cut" << 0;
        QTest::newRow("4 KiB overwritten in the middle") << "overwrite" << Positions;
        QTest::newRow("a middle leaf page of metas") << "leaf" << -1;
    }
    void damagedStoreIsSetAsideAndSalvaged()
    {
        QFETCH(QString, damage);
        QFETCH(int, positions);
        TestStore store;
        WriteStoreInUse();
        const QString path = store.Folder() + "/kv5.db";
        int first = Positions, lost = 0;
        if (damage == "leaf") {
            DamageMetasLeaf(path, &first, &lost);
            QVERIFY(lost > 0 && first > 0 && first + lost < Positions);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            if (damage == "cut") {
                QVERIFY(file.resize(size / 2));
            } else {
                QVERIFY(file.seek(size / 2 - 2048));
                QByteArray junk(4096, '\0');
                for (int i = 0; i < junk.size(); ++i)
                    junk[i] = char(i * 37 + 11);
                QCOMPARE(file.write(junk), qint64(junk.size()));
            }
        }
        const QByteArray damaged = Bytes(path);

        QVERIFY(Database::Open());
        QVERIFY(Rows("PRAGMA integrity_check") != QStringList{"ok"});
        const Database::Recovery recovery = Database::Recover();
        QVERIFY(recovery.opened);
        QVERIFY(recovery.salvage.opened);
        QVERIFY(recovery.salvage.committed);
        QVERIFY(!recovery.restored);

        // The damaged copy is kept beside the new store under a dated name, unchanged.
        QVERIFY2(QRegularExpression("/kv5@\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.db$").match(recovery.kept).hasMatch(),
                 qPrintable(recovery.kept));
        QCOMPARE(QFileInfo(recovery.kept).absolutePath(), store.Folder());
        QVERIFY(Bytes(recovery.kept) == damaged);
        QCOMPARE(QDir(store.Folder()).entryList(QDir::Files, QDir::Name),
                 QStringList({"kv5.db", QFileInfo(recovery.kept).fileName()}));

        // The new store is sound: both courses with folder, summary, document and their own
        // keys, the learner's state, one version row, and the positions that were readable,
        // each with its own value.
        QCOMPARE(Rows("PRAGMA integrity_check"), QStringList{"ok"});
        QCOMPARE(Rows("SELECT c.lid, c.cid, c.path, c.sync, c.info, substr(c.data, 1, 13), l.user FROM courses c "
                      "JOIN licences l ON l.lid = c.lid ORDER BY c.lid"),
                 QStringList({"LA|CA|/courses/A|9|{\"name\":\"Course A\"}|[\"document A\"|{\"exams\":[\"eA\"]}",
                              "LB|CB|/courses/B|9|{\"name\":\"Course B\"}|[\"document B\"|{\"exams\":[\"eB\"]}"}));
        // The dialog's count is what the new store holds.
        QCOMPARE(recovery.courses, 2);
        QCOMPARE(recovery.salvage.courses, 2);
        QCOMPARE(Rows("SELECT val FROM configs WHERE key = 'ver'"), QStringList{"1"});
        QCOMPARE(Rows("SELECT count(*) FROM metas WHERE num IS NOT CAST(substr(id, 4) AS INTEGER) OR key IS NOT 0"), QStringList{"0"});
        // Uploads that came back are the records as they were stored.
        QSqlQuery uploads("SELECT body FROM uploads ORDER BY id");
        int upload = 0;
        while (uploads.next()) {
            while (upload < 20 && uploads.value(0).toByteArray() != Upload(upload))
                ++upload;
            QVERIFY2(upload < 20, "an upload came back changed or out of order");
        }
        if (damage == "leaf") {
            // Only the rows of the lost page are missing: those before and after it came back,
            // and everything else whole, every course with its own keys, not its licence's.
            QCOMPARE(Rows("SELECT id, num FROM metas ORDER BY rowid"), PositionsWithout(first, lost));
            QCOMPARE(Rows("SELECT lid, cid, tag, cpath, cdomain FROM coursekeys ORDER BY lid"),
                     QStringList({"LA|CA|tagA|" + KeysPathA + "|.cdn-a.test", "LB|CB|tagB|" + KeysPathB + "|.cdn-b.test"}));
            QCOMPARE(Rows("SELECT lid, tag, cpath, cdomain FROM licences ORDER BY lid"),
                     QStringList({"LA|ltagA|" + LicencePath + "|.lic.test", "LB|ltagB|" + LicencePath + "|.lic.test"}));
            QCOMPARE(Rows("SELECT name FROM downloads ORDER BY id"), QStringList({"lesson A", "lesson B"}));
            QCOMPARE(Rows("SELECT lid, cid, last, rate FROM learner ORDER BY lid"), QStringList({"LA|CA|MA|7", "LB|CB|MB|7"}));
            QCOMPARE(Rows("SELECT lid, spans FROM progress ORDER BY lid"), QStringList({"LA|0-95", "LB|0-95"}));
            QCOMPARE(Rows("SELECT count(*) FROM uploads"), QStringList{"20"});
            QCOMPARE(Rows("SELECT key, val FROM configs ORDER BY key"), QStringList({"pgain|80", "ver|1"}));
            QCOMPARE(recovery.salvage.rows, OtherRows + Positions - lost);
        } else {
            QCOMPARE(Rows("SELECT count(*) FROM metas"), QStringList{QString::number(positions)});
        }
        TestStore::Close();
        // Opened again later, the store is an ordinary one.
        QVERIFY(Database::Open());
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"2"});
    }

    // A reset stopped at any step (as by a kill or a power loss) and the program started
    // again: the start finishes the reset, or rolls it back and runs it again, so the learner
    // always ends with the salvaged store in place and the damaged one kept with its journal.
    void resetSurvivesAKillAtEveryStep_data()
    {
        QTest::addColumn<QString>("step");
        for (const char* step : {"planned", "scratch", "filled", "swapping", "sides moved", "store moved", "swapped", ""})
            QTest::newRow(*step ? step : "not stopped") << step;
    }
    void resetSurvivesAKillAtEveryStep()
    {
        QFETCH(QString, step);
        TestStore store;
        WriteStoreInUse();
        const QString path = store.Folder() + "/kv5.db";
        int first = 0, lost = 0;
        DamageMetasLeaf(path, &first, &lost);
        const QByteArray damaged = Bytes(path);
        QVERIFY(Database::Open());
        // A journal beside the store that is not the store's to play: it must stay with the
        // damaged copy.
        const QByteArray journal("not a journal of this store");
        {
            QFile side(path + "-journal");
            QVERIFY(side.open(QIODevice::WriteOnly));
            side.write(journal);
        }
        const QByteArray stepName = step.toLatin1();
        stopAt = stepName.isEmpty() ? nullptr : stepName.constData();
        Database::resetStop = StopAt;
        Database::Recover();
        Database::resetStop = nullptr;
        stopAt = nullptr;
        TestStore::Close();

        QVERIFY(Database::Open());
        QCOMPARE(Rows("SELECT id, num FROM metas ORDER BY rowid"), PositionsWithout(first, lost));
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"2"});
        QCOMPARE(Rows("SELECT count(*) FROM uploads"), QStringList{"20"});
        const QStringList files = QDir(store.Folder()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.at(0), QStringLiteral("kv5.db"));
        QVERIFY2(QRegularExpression("^kv5@[0-9-]+\\.db$").match(files.at(1)).hasMatch(), qPrintable(files.join(' ')));
        QCOMPARE(files.at(2), files.at(1) + "-journal");
        QVERIFY(Bytes(store.Folder() + '/' + files.at(1)) == damaged);
        QVERIFY(Bytes(store.Folder() + '/' + files.at(2)) == journal);
    }

    // A write cut short leaves a hot journal beside the store: the salvage reads the store as
    // it was before that write (the journal played into a scratch copy), and the damaged file
    // and its journal are kept as they were.
    void hotJournalIsPlayedIntoTheCopy()
    {
        TestStore store;
        WriteStoreInUse();
        const QString path = store.Folder() + "/kv5.db";
        QByteArray crashedStore, crashedJournal;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA cache_size = 2"));
            QVERIFY(db.transaction());
            QVERIFY(q.exec("UPDATE metas SET num = -1"));
            QVERIFY(q.exec("UPDATE courses SET path = '/changed'"));
            // The small cache has spilled changed pages into the file; the journal holds the
            // pages as they were. This is what a kill at this moment leaves.
            crashedStore = Bytes(path);
            crashedJournal = Bytes(path + "-journal");
            QVERIFY(db.rollback());
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QVERIFY(crashedJournal.size() > 512);
        QVERIFY(crashedStore != Bytes(path));
        for (const auto& f : {qMakePair(path, crashedStore), qMakePair(path + "-journal", crashedJournal)}) {
            QFile out(f.first);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(f.second), qint64(f.second.size()));
        }

        const Database::Recovery recovery = Database::Recover();
        QVERIFY(recovery.opened);
        QVERIFY(!recovery.kept.isEmpty());
        QCOMPARE(recovery.courses, 2);
        QCOMPARE(Rows("SELECT count(*) FROM metas WHERE num = CAST(substr(id, 4) AS INTEGER)"), QStringList{QString::number(Positions)});
        QCOMPARE(Rows("SELECT path FROM courses ORDER BY lid"), QStringList({"/courses/A", "/courses/B"}));
        QVERIFY(Bytes(recovery.kept) == crashedStore);
        QVERIFY(Bytes(recovery.kept + "-journal") == crashedJournal);
        QVERIFY(!QFile::exists(path + "-journal"));
    }

    // Nothing readable: the store is put back where it was, unchanged, nothing else is left
    // beside it, and the result says so.
    void nothingBackLeavesTheStoreInPlace()
    {
        TestStore store;
        QVERIFY(QDir().mkpath(store.Folder()));
        const QString path = store.Folder() + "/kv5.db";
        QByteArray junk(8192, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char(i * 13 + 5);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        QVERIFY(Database::Open());
        const Database::Recovery recovery = Database::Recover();
        QVERIFY(recovery.restored);
        QVERIFY(recovery.kept.isEmpty());
        QCOMPARE(recovery.courses, 0);
        QVERIFY(Bytes(path) == junk);
        QCOMPARE(QDir(store.Folder()).entryList(QDir::Files), QStringList{"kv5.db"});
    }

    // Two resets in the same second, with a journal already lying under the name the first
    // would take: every kept copy gets a name of its own and stays as it was.
    void keptCopiesAreNeverOverwritten()
    {
        TestStore store;
        WriteStoreInUse();
        const QString folder = store.Folder();
        const QDateTime now = QDateTime::currentDateTime();
        QStringList decoys;
        for (const QDateTime& t : {now, now.addSecs(1)}) {
            const QString name = folder + "/kv5@" + t.toString("yyyy-MM-dd-hh-mm-ss") + ".db-wal";
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone else's");
            decoys << name;
        }
        QVERIFY(Database::Open());
        const QByteArray before = Bytes(folder + "/kv5.db");
        const Database::Recovery one = Database::Recover();
        const QByteArray firstKept = Bytes(one.kept);
        const Database::Recovery two = Database::Recover();
        QVERIFY(!one.kept.isEmpty() && !two.kept.isEmpty());
        QVERIFY(one.kept != two.kept);
        QVERIFY(firstKept == before);
        QVERIFY(Bytes(one.kept) == before);
        QVERIFY(QFile::exists(two.kept));
        for (const QString& d : decoys) {
            QVERIFY(Bytes(d) == "someone else's");
            QVERIFY(!QFile::exists(d.chopped(4)));   // no kept copy was given a name whose journal exists
        }
        QCOMPARE(Rows("SELECT count(*) FROM metas"), QStringList{QString::number(Positions)});
    }

    // Salvaged values are checked like fresh input: folders no course may use, numbers out of
    // range or stored as text, malformed upload records, invalid course paths and domains.
    void salvagedValuesAreCheckedLikeFreshInput()
    {
        TestStore store;
        QVERIFY(Database::Open());
        const QString home = QDir::homePath();
        QSqlQuery q;
        for (const QString& sql : QStringList{
                 "INSERT INTO licences (lid, user, info, tag, cpath, cdomain, state) VALUES "
                 "('L', '{}', '{}', 'ltag', '" + LicencePath + "', 'evil.test/x', x'01')",
                 "INSERT INTO courses (lid, cid, path, sync, last) VALUES ('L', 'good', '/courses/good', 'soon', 'x'), "
                 "('L', 'empty', '', 1, 1), ('L', 'relative', 'courses/rel', 1, 1), ('L', 'root', '/', 1, 1), "
                 "('L', 'home', '" + home + "', 1, 1), ('L', 'above', '" + QFileInfo(home).absolutePath() + "', 1, 1), "
                 "('L', 'library', '" + store.Folder() + "', 1, 1)",
                 "INSERT INTO coursekeys (lid, cid, tag, cpath, cdomain, state) VALUES "
                 "('L', 'good', 'tag', 'not hex', '.cdn.test', x'00000001')",
                 "INSERT INTO learner (lid, cid, last, rate) VALUES ('L', 'good', 'm', 'fast'), ('L', 'a', 'm', 36), "
                 "('L', 'b', 'm', -1), ('L', 'c', 'm', 35), ('L', 'd', 'm', 2.5)",
                 "INSERT INTO metas (id, key, num) VALUES ('ok', 0, 12), ('text', 0, 'abc'), ('negative', 0, -5)",
                 "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES ('L', 'good', 'm1', 0, 10, 'fine'), "
                 "('L', 'good', 'm2', 2, 10, 'bad variant'), ('L', 'good', 'm3', 1, 'big', 'bad size'), "
                 "('L', 'good', 'm4', 1, 0, 'no size')",
                 "INSERT INTO progress (lid, cid, id, spans, opened) VALUES ('L', 'good', 'm', '0-10', 7)",
             })
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + "\n" + sql));
        for (const QByteArray& body : {Upload(1), QByteArray("report 1"), QByteArray("n") + QByteArray(40, 'x')}) {
            q.prepare("INSERT INTO uploads (body) VALUES (?)");
            q.addBindValue(body);
            QVERIFY(q.exec());
        }
        q.finish();
        const Database::Recovery recovery = Database::Recover();
        QVERIFY(recovery.opened && !recovery.kept.isEmpty());
        QCOMPARE(recovery.courses, 1);
        QCOMPARE(Rows("SELECT cid, path, sync, last IS NULL FROM courses"), QStringList{"good|/courses/good|0|1"});
        // The course's own row had no valid course path: it takes its licence's values, with the
        // licence's invalid domain left empty.
        QCOMPARE(Rows("SELECT cid, tag, cpath, cdomain IS NULL, state IS NULL FROM coursekeys"),
                 QStringList{"good|ltag|" + LicencePath + "|1|1"});
        QCOMPARE(Rows("SELECT cid, rate IS NULL, rate FROM learner ORDER BY cid"),
                 QStringList({"a|1|", "b|1|", "c|0|35", "d|1|", "good|1|"}));
        QCOMPARE(Rows("SELECT id, num FROM metas"), QStringList{"ok|12"});
        QCOMPARE(Rows("SELECT name FROM downloads"), QStringList{"fine"});
        QCOMPARE(Rows("SELECT spans, opened FROM progress"), QStringList{"0-10|0"});
        QSqlQuery bodies("SELECT body FROM uploads");
        QVERIFY(bodies.next());
        QVERIFY(bodies.value(0).toByteArray() == Upload(1));
        QVERIFY(!bodies.next());
    }

    void resetDeletesOnlyTheStoreAndRestarts()
    {
        TestStore store;
        QVERIFY(Database::Open());
        CONFS = new Configs;
        QVERIFY(CONFS->Update("pgain", 80));
        QFile other(store.Folder() + "/keep.txt");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QFile journal(store.Folder() + "/kv5.db-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("a journal of the store");
        journal.close();
        const QString course = store.Home() + "/course";
        QVERIFY(QDir().mkpath(course));
        QFile media(course + "/0123456789abcdef01234567.kivo");
        QVERIFY(media.open(QIODevice::WriteOnly));
        media.close();

        // The restarted "program" records that it ran.
        const QString marker = store.Home() + "/restarted";
        const QString script = store.Home() + "/relaunch.sh";
        QFile sh(script);
        QVERIFY(sh.open(QIODevice::WriteOnly));
        sh.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        sh.close();
        sh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Configs::relaunchProgram = script;

        QTimer::singleShot(0, [] { Configs::Reset(); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });   // Reset failed to quit
        QCOMPARE(QCoreApplication::exec(), 0);

        QVERIFY(!QFile::exists(store.Folder() + "/kv5.db"));
        QVERIFY(!journal.exists());
        QVERIFY(other.exists());
        QVERIFY(media.exists());
        QTRY_VERIFY(QFile::exists(marker));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
