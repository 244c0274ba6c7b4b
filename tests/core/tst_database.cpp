// The local store: creation, the version rule, migration of the older store, the per-course
// values of a store of ours made before they had their own table, reset.
#include "TestStore.h"
#include "core/Configs.h"
#include "core/Database.h"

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

// A store of ours in use: two courses (each with its licence, keys, folder, summary and
// document), then what accumulates while they are used: many positions of both, queued
// downloads, waiting uploads and a setting.
void WriteStoreInUse()
{
    QVERIFY(Database::Open());
    QSqlQuery q;
    for (const char* c : {"A", "B"}) {
        const QString n = QLatin1String(c);
        // As a course is added: the licence row also gets the course's values.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO licences (lid, user, info, tag, cpath, cdomain) VALUES "
                                      "('L%1', '{\"exams\":[\"e%1\"]}', '{}', 'tag%1', 'cpath%1', '.cdn%1')").arg(n)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO coursekeys (lid, cid, tag, cpath, cdomain) VALUES "
                                      "('L%1', 'C%1', 'tag%1', 'cpath%1', '.cdn%1')").arg(n)));
        q.prepare("INSERT INTO courses (lid, cid, data, info, path, sync, last) VALUES (?, ?, ?, ?, ?, 9, 1000)");
        q.addBindValue("L" + n);
        q.addBindValue("C" + n);
        q.addBindValue(QByteArray("[\"document ") + c + "\",\"" + QByteArray(1500, c[0]) + "\"]");
        q.addBindValue("{\"name\":\"Course " + n + "\"}");
        q.addBindValue("/courses/" + n);
        QVERIFY(q.exec());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES "
                                      "('L%1', 'C%1', 'M%1', 0, 100, 'lesson %1')").arg(n)));
    }
    for (int i = 0; i < Positions; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO metas (id, key, num) VALUES ('M%1-%2', 0, %2)").arg(i % 2 ? "B" : "A").arg(i)));
    for (int i = 0; i < 20; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO uploads (body) VALUES ('report %1 %2')").arg(i).arg(QString(200, 'r'))));
    QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('pgain', '80')"));
    q.finish();
    TestStore::Close();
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

    // A damaged store (cut short, or a stretch overwritten) is set aside byte for byte, never
    // deleted; the new store holds every row that could still be read, and only such rows.
    void damagedStoreIsSetAsideAndSalvaged_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("positions");   // of Positions, the rest were on damaged pages
        QTest::newRow("cut to half") << true << 0;
        QTest::newRow("4 KiB overwritten in the middle") << false << Positions;
    }
    void damagedStoreIsSetAsideAndSalvaged()
    {
        QFETCH(bool, cut);
        QFETCH(int, positions);
        TestStore store;
        WriteStoreInUse();
        QFile file(store.Folder() + "/kv5.db");
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        if (cut) {
            QVERIFY(file.resize(size / 2));
        } else {
            QVERIFY(file.seek(size / 2 - 2048));
            QByteArray junk(4096, '\0');
            for (int i = 0; i < junk.size(); ++i)
                junk[i] = char(i * 37 + 11);
            QCOMPARE(file.write(junk), qint64(junk.size()));
        }
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = file.readAll();
        file.close();

        QVERIFY(Database::Open());
        QVERIFY(Rows("PRAGMA integrity_check") != QStringList{"ok"});
        const Database::Recovery recovery = Database::Recover();
        QVERIFY(recovery.opened);
        QVERIFY(recovery.salvage.opened);

        // The damaged copy is kept beside the new store under a dated name, unchanged.
        QVERIFY2(QRegularExpression("/kv5@\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.db$").match(recovery.kept).hasMatch(),
                 qPrintable(recovery.kept));
        QCOMPARE(QFileInfo(recovery.kept).absolutePath(), store.Folder());
        QFile kept(recovery.kept);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == damaged);

        // The new store is sound: both courses with folder, summary, document and keys, the
        // learner's state, the queue, one version row, and the positions that were readable, each
        // with its own value.
        QCOMPARE(Rows("PRAGMA integrity_check"), QStringList{"ok"});
        QCOMPARE(Rows("SELECT c.lid, c.cid, c.path, c.sync, c.info, substr(c.data, 1, 13), k.tag, l.user FROM courses c "
                      "JOIN coursekeys k ON k.lid = c.lid AND k.cid = c.cid JOIN licences l ON l.lid = c.lid ORDER BY c.lid"),
                 QStringList({"LA|CA|/courses/A|9|{\"name\":\"Course A\"}|[\"document A\"|tagA|{\"exams\":[\"eA\"]}",
                              "LB|CB|/courses/B|9|{\"name\":\"Course B\"}|[\"document B\"|tagB|{\"exams\":[\"eB\"]}"}));
        QCOMPARE(recovery.salvage.courses, 2);
        QCOMPARE(Rows("SELECT name FROM downloads ORDER BY id"), QStringList({"lesson A", "lesson B"}));
        QCOMPARE(Rows("SELECT val FROM configs WHERE key = 'ver'"), QStringList{"1"});
        QCOMPARE(Rows("SELECT count(*) FROM metas WHERE num IS NOT CAST(substr(id, 4) AS INTEGER) OR key IS NOT 0"), QStringList{"0"});
        QCOMPARE(Rows("SELECT count(*) FROM metas"), QStringList{QString::number(positions)});
        QCOMPARE(Rows("SELECT count(*) FROM uploads WHERE body NOT LIKE 'report % rrrrrrrrrr%'"), QStringList{"0"});
        TestStore::Close();
        // Opened again later, the store is an ordinary one.
        QVERIFY(Database::Open());
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"2"});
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
        QVERIFY(other.exists());
        QVERIFY(media.exists());
        QTRY_VERIFY(QFile::exists(marker));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
