#include "core/Database.h"
#include "core/Salvage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVariant>

namespace {
const char* const Schema[] = {
    "CREATE TABLE licences (lid BLOB PRIMARY KEY, user BLOB, info TEXT, tag BLOB, cpath TEXT, "
    "cdomain TEXT, state BLOB)",
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
    "star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
    "low INTEGER, size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
};
const char* const LicenceColumns[] = {"lid", "user", "info", "tag", "cpath", "cdomain", "state"};

// The values each course of a licence has of its own. Created with every new store and on
// opening a store of ours made before the table existed; the fixed tables stay as they are.
const char* const CourseKeysTable =
    "CREATE TABLE IF NOT EXISTS coursekeys (lid BLOB, cid BLOB, tag BLOB, cpath TEXT, "
    "cdomain TEXT, state BLOB, PRIMARY KEY (lid, cid))";
// A course without its own row (stored before the table existed, carried over from the older
// store, or added by an earlier build of ours) takes the values of its licence row: the best
// knowledge there is. Courses that have a row keep it untouched, so running this at every
// opening changes nothing once each course has one.
const char* const CourseKeysFill =
    "INSERT OR IGNORE INTO coursekeys (lid, cid, tag, cpath, cdomain, state) "
    "SELECT c.lid, c.cid, l.tag, l.cpath, l.cdomain, l.state FROM courses c "
    "JOIN licences l ON l.lid = c.lid";

// What the learner did in each course: per lesson the stretches watched (merged, in seconds,
// "from-to" pairs joined by commas) and whether a text lesson was opened; per course the
// lesson started last and the speed chosen. Kept here only, never sent to the server. Made
// like `coursekeys`: with every new store and on opening a store of ours made before them.
const char* const LearnerTables[] = {
    "CREATE TABLE IF NOT EXISTS progress (lid BLOB, cid BLOB, id BLOB, spans TEXT, opened INTEGER, "
    "PRIMARY KEY (lid, cid, id))",
    "CREATE TABLE IF NOT EXISTS learner (lid BLOB, cid BLOB, last BLOB, rate INTEGER, PRIMARY KEY (lid, cid))",
};

// The course server a course names for itself (its course file's "server" and "publisher");
// a course without a row talks to the built-in one, as every course did before. Made like
// `coursekeys`.
const char* const CourseServersTable =
    "CREATE TABLE IF NOT EXISTS courseservers (lid BLOB, cid BLOB, server TEXT, publisher TEXT, "
    "PRIMARY KEY (lid, cid))";
// What the upload queue keeps beside each record since records carry an identifier and a
// course server of their own: keyed by the `uploads` row, so the fixed table keeps its form
// for every program that shares the store. A row without one reads as a record of the
// built-in server that gets its identifier at its first send. Made like `coursekeys`.
const char* const UploadIdsTable =
    "CREATE TABLE IF NOT EXISTS uploadids (id INTEGER PRIMARY KEY, rid TEXT, server TEXT, publisher TEXT)";

int Version(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT val FROM configs WHERE key='ver'")) || !q.next())
        return 0;
    const QVariant v = q.value(0);
    const QString text = v.type() == QVariant::ByteArray ? QString::fromLocal8Bit(v.toByteArray())
                                                         : v.toString();
    return text.toInt();
}

// Copies the rows of the old store's licences and courses. Rows whose key exists already are
// rejected by the primary key and the stored row stays.
void CopyOldStore(QSqlDatabase& old, QSqlDatabase& db)
{
    QSqlQuery from(old), to(db);
    if (from.exec(QStringLiteral("SELECT * FROM licences"))) {
        QStringList cols;
        for (const char* c : LicenceColumns)
            if (from.record().indexOf(QLatin1String(c)) >= 0)
                cols << QLatin1String(c);
        if (cols.contains(QLatin1String("lid"))) {
            const QString sql = QStringLiteral("INSERT INTO licences (%1) VALUES (%2)")
                                    .arg(cols.join(','), QString(QStringLiteral("?,")).repeated(cols.size()).chopped(1));
            while (from.next()) {
                to.prepare(sql);
                for (const QString& c : cols)
                    to.addBindValue(from.value(c));
                to.exec();
            }
        }
    }
    if (from.exec(QStringLiteral("SELECT * FROM courses"))) {
        while (from.next()) {
            to.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"));
            for (const char* c : {"lid", "cid", "info", "path"})
                to.addBindValue(from.value(QLatin1String(c)));
            to.exec();
        }
    }
}

void Migrate(const QDir& dir, QSqlDatabase& db)
{
    const QString oldPath = dir.absoluteFilePath(QStringLiteral("kv.db"));
    if (!QFile::exists(oldPath))
        return;
    const QString conn = QStringLiteral("kv4");
    bool opened = false;
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        old.setDatabaseName(oldPath);
        opened = old.open();
        if (opened)
            CopyOldStore(old, db);
        old.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (opened) {
        const QString backup = QStringLiteral("kv4@%1.db")
                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm")));
        QFile::rename(oldPath, dir.absoluteFilePath(backup));
    }
}
}

namespace Database {
QString Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString FilePath() { return QDir(Folder()).absoluteFilePath(QStringLiteral("kv5.db")); }

namespace {
// Creates the schema of a new file and carries over what an older store holds (see Open).
void Prepare(QSqlDatabase& db, const QDir& dir)
{
    const int version = Version(db);
    if (version == 0) {
        QSqlQuery q(db);
        for (const char* statement : Schema)
            q.exec(QLatin1String(statement));
        q.exec(QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '1')"));
    } else if (version != 1) {
        return;   // a newer store: used as it is, never migrated
    }
    QSqlQuery q(db);
    q.exec(QLatin1String(CourseKeysTable));
    for (const char* statement : LearnerTables)
        q.exec(QLatin1String(statement));
    q.exec(QLatin1String(CourseServersTable));
    q.exec(QLatin1String(UploadIdsTable));
    Migrate(dir, db);
    q.exec(QLatin1String(CourseKeysFill));
}

// The files SQLite keeps beside a store: a journal left by a write that did not finish
// belongs to its store and must move with it, or it would be played into the next one.
const char* const Companions[] = {"-journal", "-wal", "-shm"};
}

bool Open()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const QDir dir(Folder());
    dir.mkpath(QStringLiteral("."));
    db.setDatabaseName(dir.absoluteFilePath(QStringLiteral("kv5.db")));
    if (!db.open())
        return false;
    Prepare(db, dir);
    return true;
}

void Remove()
{
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
    QFile::remove(FilePath());
}

QString SetAside()
{
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
    const QString path = FilePath();
    if (!QFile::exists(path))
        return {};
    const QDir dir(Folder());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    QString aside = dir.absoluteFilePath(QStringLiteral("kv5@%1.db").arg(stamp));
    for (int n = 2; QFile::exists(aside); ++n)
        aside = dir.absoluteFilePath(QStringLiteral("kv5@%1-%2.db").arg(stamp).arg(n));
    if (!QFile::rename(path, aside))
        return {};
    for (const char* suffix : Companions) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion))
            QFile::rename(companion, aside + QLatin1String(suffix));
    }
    return aside;
}

Recovery Recover()
{
    Recovery recovery;
    recovery.kept = SetAside();
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isValid()) {
        recovery.opened = Open();
        db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    } else {
        const QDir dir(Folder());
        recovery.opened = db.open();
        if (recovery.opened)
            Prepare(db, dir);
    }
    if (recovery.opened && !recovery.kept.isEmpty()) {
        recovery.salvage = Salvage::Copy(recovery.kept, db);
        // Courses whose own keys were lost take their licence row's, as on opening.
        QSqlQuery(db).exec(QLatin1String(CourseKeysFill));
    }
    return recovery;
}
}
