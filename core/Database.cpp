#include "core/Database.h"
#include "core/Salvage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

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
void Prepare(QSqlDatabase& db, const QDir& dir, bool migrate = true)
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
    if (migrate)
        Migrate(dir, db);
    q.exec(QLatin1String(CourseKeysFill));
}

// The files SQLite keeps beside a store: a journal left by a write that did not finish
// belongs to its store and must move with it, or it would be played into the next one.
const char* const Companions[] = {"-journal", "-wal", "-shm"};
}

namespace {
const QString PlanName = QStringLiteral("kv5.reset");
const QString NewName = QStringLiteral("kv5.new.db");
const QString ScratchName = QStringLiteral("kv5.scratch.db");
const QString NewConnection = QStringLiteral("reset-new");
constexpr int MaxTries = 2;

// Makes a rename or a new file in the folder survive a power loss.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool SyncFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(f.handle()) == 0;
}

struct Plan {
    QString kept;   // file name in the folder
    QString phase;  // "salvage" or "swap"
    int tries = 1;
};

bool WritePlan(const QDir& dir, const Plan& plan)
{
    QSaveFile f(dir.absoluteFilePath(PlanName));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject o{{QStringLiteral("kept"), plan.kept},
                        {QStringLiteral("phase"), plan.phase},
                        {QStringLiteral("tries"), plan.tries}};
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (!f.commit())   // written, synced, then renamed into place
        return false;
    SyncFolder(dir.absolutePath());
    return true;
}

bool ReadPlan(const QDir& dir, Plan* plan)
{
    QFile f(dir.absoluteFilePath(PlanName));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    plan->kept = o.value(QStringLiteral("kept")).toString();
    plan->phase = o.value(QStringLiteral("phase")).toString();
    plan->tries = o.value(QStringLiteral("tries")).toInt(1);
    // Only a plain name of ours beside the store is ever renamed to.
    static const QRegularExpression keptName(QStringLiteral("^kv5@[0-9-]+\\.db$"));
    if (!keptName.match(plan->kept).hasMatch())
        plan->kept.clear();
    return true;
}

void RemoveWithCompanions(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : Companions)
        QFile::remove(path + QLatin1String(suffix));
}

// A name for the damaged copy that neither it nor any of its journals has yet.
QString KeptName(const QDir& dir)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    auto taken = [&](const QString& name) {
        if (QFileInfo::exists(dir.absoluteFilePath(name)))
            return true;
        for (const char* suffix : Companions)
            if (QFileInfo::exists(dir.absoluteFilePath(name + QLatin1String(suffix))))
                return true;
        return false;
    };
    QString name = QStringLiteral("kv5@%1.db").arg(stamp);
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("kv5@%1-%2.db").arg(stamp).arg(n);
    return name;
}

// Moves the store's journal files to the kept name's; each rename checked. On a failure the
// ones moved go back and false is returned. Journals already moved (a resumed swap) are left.
bool MoveCompanions(const QDir& dir, const QString& kept)
{
    const QString store = dir.absoluteFilePath(QStringLiteral("kv5.db"));
    QStringList moved;
    for (const char* suffix : Companions) {
        const QString from = store + QLatin1String(suffix);
        const QString to = dir.absoluteFilePath(kept) + QLatin1String(suffix);
        if (!QFileInfo::exists(from))
            continue;
        if (QFileInfo::exists(to) || !QFile::rename(from, to)) {
            for (const QString& back : moved)
                QFile::rename(dir.absoluteFilePath(kept) + back, store + back);
            return false;
        }
        moved << QLatin1String(suffix);
    }
    return true;
}

enum class Swapped { Done, Stopped, Failed };

// Puts the damaged store and its journals back under the store's name.
void PutBack(const QDir& dir, const QString& kept)
{
    const QString store = dir.absoluteFilePath(QStringLiteral("kv5.db"));
    const QString aside = dir.absoluteFilePath(kept);
    if (!QFileInfo::exists(store))
        QFile::rename(aside, store);
    for (const char* suffix : Companions)
        if (!QFileInfo::exists(store + QLatin1String(suffix)))
            QFile::rename(aside + QLatin1String(suffix), store + QLatin1String(suffix));
    SyncFolder(dir.absolutePath());
}

// The second half of a reset, from a complete and synced new file: journals aside, the
// damaged store aside, the new file into place. Every step can be repeated after a kill; a
// failed rename puts back what had moved.
Swapped Swap(const QDir& dir, const QString& kept)
{
    const QString store = dir.absoluteFilePath(QStringLiteral("kv5.db"));
    const QString aside = dir.absoluteFilePath(kept);
    const QString fresh = dir.absoluteFilePath(NewName);
    auto stop = [](const char* step) { return Database::resetStop && Database::resetStop(step); };
    if (!QFileInfo::exists(fresh))
        return QFileInfo::exists(store) ? Swapped::Done : Swapped::Failed;   // swapped before
    if (QFileInfo::exists(store)) {
        if (!MoveCompanions(dir, kept))
            return Swapped::Failed;
        if (stop("sides moved"))
            return Swapped::Stopped;
        if (QFileInfo::exists(aside) || !QFile::rename(store, aside)) {
            PutBack(dir, kept);
            return Swapped::Failed;
        }
        SyncFolder(dir.absolutePath());
        if (stop("store moved"))
            return Swapped::Stopped;
    }
    if (!QFile::rename(fresh, store)) {
        PutBack(dir, kept);
        return Swapped::Failed;
    }
    SyncFolder(dir.absolutePath());
    return Swapped::Done;
}

// What a scratch copy still holds, copied into a new file that is then committed and synced.
// Returns the courses the new file holds; -1 when nothing could be written.
int Fill(const QDir& dir, Database::Recovery& recovery)
{
    const QString scratch = dir.absoluteFilePath(ScratchName);
    const QString fresh = dir.absoluteFilePath(NewName);
    int courses = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), NewConnection);
        db.setDatabaseName(fresh);
        if (db.open()) {
            Prepare(db, dir, false);
            recovery.salvage = Salvage::Copy(scratch, db);
            // Courses whose own keys were lost take their licence row's, as on opening.
            QSqlQuery fill(db);
            fill.exec(QLatin1String(CourseKeysFill));
            QSqlQuery count(db);
            if (recovery.salvage.committed && count.exec(QStringLiteral("SELECT count(*) FROM courses")) && count.next())
                courses = count.value(0).toInt();
            count.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(NewConnection);
    RemoveWithCompanions(scratch);
    if (courses >= 0 && !SyncFile(fresh))
        courses = -1;
    return courses;
}

bool OpenDefault(const QDir& dir)
{
    QSqlDatabase db = QSqlDatabase::contains() ? QSqlDatabase::database(QSqlDatabase::defaultConnection, false)
                                               : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.absoluteFilePath(QStringLiteral("kv5.db")));
    if (!db.open())
        return false;
    Prepare(db, dir);
    return true;
}

// Runs a reset from its start (the store is closed). `tries` counts the runs of this reset.
Database::Recovery Run(const QDir& dir, int tries)
{
    Database::Recovery recovery;
    const QString store = dir.absoluteFilePath(QStringLiteral("kv5.db"));
    const QString scratch = dir.absoluteFilePath(ScratchName);
    const QString fresh = dir.absoluteFilePath(NewName);
    auto stop = [](const char* step) { return Database::resetStop && Database::resetStop(step); };
    auto giveUp = [&] {
        RemoveWithCompanions(fresh);
        RemoveWithCompanions(scratch);
        QFile::remove(dir.absoluteFilePath(PlanName));
        SyncFolder(dir.absolutePath());
    };
    if (!QFileInfo::exists(store))
        return recovery;
    Plan plan{KeptName(dir), QStringLiteral("salvage"), tries};
    RemoveWithCompanions(fresh);
    RemoveWithCompanions(scratch);
    if (!WritePlan(dir, plan))
        return recovery;
    if (stop("planned"))
        return recovery;

    // The copy SQLite may write to (a hot journal is played into it), never the original.
    bool copied = QFile::copy(store, scratch);
    for (const char* suffix : {"-journal", "-wal"}) {
        const QString side = store + QLatin1String(suffix);
        if (copied && QFileInfo::exists(side))
            copied = QFile::copy(side, scratch + QLatin1String(suffix));
    }
    if (!copied) {
        giveUp();
        return recovery;
    }
    if (stop("scratch"))
        return recovery;
    const int courses = Fill(dir, recovery);
    if (courses < 0 || recovery.salvage.rows == 0) {
        // Nothing came back: the damaged store stays as the only copy, untouched.
        giveUp();
        recovery.restored = true;
        return recovery;
    }
    recovery.courses = courses;
    if (stop("filled"))
        return recovery;
    plan.phase = QStringLiteral("swap");
    if (!WritePlan(dir, plan)) {
        giveUp();
        return recovery;
    }
    if (stop("swapping"))
        return recovery;
    switch (Swap(dir, plan.kept)) {
    case Swapped::Stopped:
        return recovery;
    case Swapped::Failed:
        giveUp();
        return recovery;
    case Swapped::Done:
        break;
    }
    if (stop("swapped"))
        return recovery;
    QFile::remove(dir.absoluteFilePath(PlanName));
    SyncFolder(dir.absolutePath());
    recovery.kept = dir.absoluteFilePath(plan.kept);
    return recovery;
}

// A start that finds a reset's plan: a complete new file is swapped in; otherwise what the
// reset made is removed (the damaged store was not touched yet) and the reset runs again.
void Resume(const QDir& dir)
{
    Plan plan;
    if (!ReadPlan(dir, &plan)) {
        // No reset under way: leftovers of one that ended are removed.
        RemoveWithCompanions(dir.absoluteFilePath(ScratchName));
        RemoveWithCompanions(dir.absoluteFilePath(NewName));
        return;
    }
    if (plan.phase == QLatin1String("swap") && !plan.kept.isEmpty() && Swap(dir, plan.kept) == Swapped::Done) {
        QFile::remove(dir.absoluteFilePath(PlanName));
        SyncFolder(dir.absolutePath());
        return;
    }
    if (!plan.kept.isEmpty())
        PutBack(dir, plan.kept);
    RemoveWithCompanions(dir.absoluteFilePath(ScratchName));
    if (plan.phase != QLatin1String("swap") || QFileInfo::exists(dir.absoluteFilePath(QStringLiteral("kv5.db"))))
        RemoveWithCompanions(dir.absoluteFilePath(NewName));
    QFile::remove(dir.absoluteFilePath(PlanName));
    SyncFolder(dir.absolutePath());
    if (plan.phase != QLatin1String("swap") && plan.tries < MaxTries)
        Run(dir, plan.tries + 1);
}
}

bool (*resetStop)(const char* step) = nullptr;

bool Open()
{
    const QDir dir(Folder());
    dir.mkpath(QStringLiteral("."));
    Resume(dir);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.absoluteFilePath(QStringLiteral("kv5.db")));
    if (!db.open())
        return false;
    Prepare(db, dir);
    return true;
}

void Remove()
{
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
    // A journal left beside it would be played into the next store made under the name.
    RemoveWithCompanions(FilePath());
}

Recovery Recover()
{
    const QDir dir(Folder());
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
    Recovery recovery = Run(dir, 1);
    if (resetStop && QFileInfo::exists(dir.absoluteFilePath(PlanName)))
        return recovery;   // stopped as by a kill: nothing more happens in this run
    recovery.opened = OpenDefault(dir);
    return recovery;
}
}
