#include "library/CourseStore.h"
#include "core/ServerName.h"

#include "library/CourseDocument.h"
#include "library/CourseFile.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>

namespace {

// The default connection as it is: a closed store is not opened again behind the caller's
// back (after a reset the file is gone, and reopening would create an empty one).
QSqlDatabase Db()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// The error of a failed statement. Qt refuses statements on a closed connection without
// setting any error, so a failure without one is reported as a connection error, never
// as success.
QSqlError Failure(const QSqlQuery& q)
{
    if (q.lastError().type() != QSqlError::NoError)
        return q.lastError();
    const QSqlError db = Db().lastError();
    if (db.type() != QSqlError::NoError)
        return db;
    return QSqlError(QStringLiteral("The database is not open."), QString(), QSqlError::ConnectionError);
}

// Prepares and runs one statement with positional values.
bool Run(QSqlQuery& q, const char* sql, std::initializer_list<QVariant> values, QSqlError* error)
{
    if (!q.prepare(QLatin1String(sql))) {
        *error = Failure(q);
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = Failure(q);
        return false;
    }
    *error = QSqlError();
    return true;
}

QSqlError Exec(const char* sql, std::initializer_list<QVariant> values)
{
    QSqlQuery q(Db());
    QSqlError error;
    Run(q, sql, values, &error);
    return error;
}

// Starts a transaction on the open store; a closed store or a refused start fails with an
// error that says so.
bool Begin(QSqlDatabase& db, QSqlError* error)
{
    if (db.isOpen() && db.transaction())
        return true;
    *error = db.lastError().type() != QSqlError::NoError
                 ? db.lastError()
                 : QSqlError(QStringLiteral("The database is not open."), QString(), QSqlError::ConnectionError);
    return false;
}

// Commits; a refused commit rolls back and fails with the driver's error.
bool Commit(QSqlDatabase& db, QSqlError* error)
{
    if (db.commit()) {
        *error = QSqlError();
        return true;
    }
    *error = db.lastError();
    db.rollback();
    return false;
}

// JSON text is kept as text in the TEXT columns, so the store stays readable as text.
QVariant Text(const QByteArray& utf8)
{
    return QString::fromUtf8(utf8);
}

// The course list's small per-course summaries: derived values, made again from the course's
// own rows whenever they are missing or stale, so a store without the table is no loss.
const char* const SummariesTable =
    "CREATE TABLE IF NOT EXISTS summaries (lid BLOB, cid BLOB, sync INTEGER, done INTEGER, total INTEGER, "
    "last BLOB, number INTEGER, name TEXT, media INTEGER, PRIMARY KEY (lid, cid))";

// What the course list reads of every course, so the list never touches the content lists.
const char* const CourseListIndex =
    "CREATE INDEX IF NOT EXISTS courselist ON courses (lid, cid, last, sync, path, info)";

}  // namespace

namespace CourseStore {

bool Read(const QByteArray& lid, const QByteArray& cid, Record* out, QSqlError* error)
{
    QSqlError local;
    QSqlError* err = error ? error : &local;
    QSqlQuery q(Db());
    // A course without a licence row or own values (a hand-made or carried-over store)
    // still opens: those values read as empty and the caller supplies the defaults it needs.
    if (!Run(q,
             "SELECT c.path, c.info, c.data, c.sync, l.user, k.tag, k.state, k.cpath, k.cdomain, "
             "s.server, s.publisher "
             "FROM courses c LEFT JOIN licences l ON l.lid = c.lid "
             "LEFT JOIN coursekeys k ON k.lid = c.lid AND k.cid = c.cid "
             "LEFT JOIN courseservers s ON s.lid = c.lid AND s.cid = c.cid "
             "WHERE c.lid = ? AND c.cid = ?",
             {lid, cid}, err))
        return false;
    if (!q.next()) {
        // next() fails without an error when there is simply no row.
        if (q.lastError().type() != QSqlError::NoError) {
            *err = q.lastError();
        }
        return false;
    }
    Record r;
    r.lid = lid;
    r.cid = cid;
    r.path = q.value(0).toString();
    r.info = q.value(1).toByteArray();
    r.data = q.value(2).toByteArray();
    r.sync = q.value(3).toLongLong();
    r.user = q.value(4).toByteArray();
    r.tag = q.value(5).toByteArray();
    r.state = q.value(6).toByteArray();
    if (r.state.size() != 4)
        r.state = QByteArray(4, '\0');
    r.cpath = q.value(7).toString();
    r.cdomain = q.value(8).toString();
    // The stored values are checked again: a store edited by hand (or salvaged) must not send
    // a course's requests somewhere its file could not have named.
    r.server = ServerName::Normal(q.value(9).toString());
    r.publisher = ServerName::ValidPublisher(q.value(10).toString()) ? q.value(10).toString().toLower() : QString();
    if (out)
        *out = r;
    return true;
}

QList<Entry> List(QSqlError* error)
{
    QSqlError local;
    QSqlError* err = error ? error : &local;
    QList<Entry> list;
    {
        QSqlQuery make(Db());
        if (!Run(make, SummariesTable, {}, err))
            return list;
    }
    // The columns the list reads lie after each course's content list in its row, so reading
    // them from the table walks every content list (hundreds of megabytes in a big library);
    // an index holding them answers the list alone. Made by the first list (one pass over the
    // table); a store where it cannot be made is read from the table.
    QSqlError noIndex;
    QSqlQuery index(Db());
    const bool indexed = Run(index, CourseListIndex, {}, &noIndex);
    QSqlQuery q(Db());
    // Never-opened courses (no `last`) after all others, in the order they were added. A
    // summary counts only when it was made from the document stored now.
    const char* const select =
        "SELECT c.lid, c.cid, c.path, c.info, k.cpath, s.sync, s.done, s.total, s.last, s.number, s.name, "
        "s.media FROM courses c %1 "
        "LEFT JOIN coursekeys k ON k.lid = c.lid AND k.cid = c.cid "
        "LEFT JOIN summaries s ON s.lid = c.lid AND s.cid = c.cid AND s.sync = c.sync AND c.sync != 0 "
        "ORDER BY c.last IS NULL, c.last DESC, c.rowid";
    const QByteArray sql = QString::fromLatin1(select)
                               .arg(indexed ? QStringLiteral("INDEXED BY courselist") : QString())
                               .toLatin1();
    if (!Run(q, sql.constData(), {}, err))
        return list;
    while (q.next()) {
        Entry e;
        e.lid = q.value(0).toByteArray();
        e.cid = q.value(1).toByteArray();
        e.path = q.value(2).toString();
        e.info = q.value(3).toByteArray();
        e.cpath = q.value(4).toString();
        e.summarized = !q.value(5).isNull();
        if (e.summarized) {
            e.summary.sync = q.value(5).toLongLong();
            e.summary.done = q.value(6).toInt();
            e.summary.total = q.value(7).toInt();
            e.summary.last = q.value(8).toByteArray();
            e.summary.number = q.value(9).toInt();
            e.summary.name = q.value(10).toString();
            e.summary.media = q.value(11).toInt() != 0;
        }
        list << e;
    }
    if (q.lastError().type() != QSqlError::NoError) {
        *err = q.lastError();
        return {};
    }
    return list;
}

QSqlError StoreDocument(const QByteArray& lid, const QByteArray& cid, const QByteArray& info,
                        const QByteArray& data, qint64 sync)
{
    return Exec("UPDATE courses SET info=?, data=?, sync=? WHERE lid = ? AND cid = ?",
                {Text(info), data, sync, lid, cid});
}

QSqlError StoreState(const QByteArray& lid, const QByteArray& cid, const QByteArray& state)
{
    return Exec("INSERT INTO coursekeys (lid, cid, state) "
                "SELECT lid, cid, ? FROM courses WHERE lid = ? AND cid = ? "
                "ON CONFLICT (lid, cid) DO UPDATE SET state = excluded.state",
                {state, lid, cid});
}

QSqlError Opened(const QByteArray& lid, const QByteArray& cid, qint64 ms)
{
    return Exec("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?", {ms, lid, cid});
}

QSqlError SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path)
{
    return Exec("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?", {path, lid, cid});
}

QSqlError Delete(const QByteArray& lid, const QByteArray& cid)
{
    // The course's own values and everything the learner did in it go with it, so adding the
    // course again starts from its file, as a new course.
    QSqlDatabase db = Db();
    QSqlError error;
    if (!Begin(db, &error))
        return error;
    QSqlQuery q(db);
    // The exams' start records are kept by exam id: the stored document names them.
    if (!Run(q, "SELECT data FROM courses WHERE lid=? AND cid=?", {lid, cid}, &error)) {
        db.rollback();
        return error;
    }
    QList<QByteArray> exams;
    if (q.next())
        exams = CourseDocument::ExamIds(CourseDocument::ParseArray(q.value(0).toByteArray()));
    bool ok = !q.lastError().isValid();
    if (!ok)
        error = q.lastError();
    q.finish();
    for (const QByteArray& exam : exams)
        ok = ok && Run(q, "DELETE FROM metas WHERE id=? AND key=0", {exam}, &error);
    ok = ok && Run(q, "DELETE FROM courses WHERE lid=? AND cid=?", {lid, cid}, &error)
         && Run(q, "DELETE FROM coursekeys WHERE lid=? AND cid=?", {lid, cid}, &error)
         && Run(q, "DELETE FROM progress WHERE lid=? AND cid=?", {lid, cid}, &error)
         && Run(q, "DELETE FROM learner WHERE lid=? AND cid=?", {lid, cid}, &error)
         && Run(q, "DELETE FROM courseservers WHERE lid=? AND cid=?", {lid, cid}, &error);
    if (!ok) {
        db.rollback();
        return error;
    }
    Commit(db, &error);
    return error;
}

QSqlError QueueDownload(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
                        bool low, qint64 size, const QString& name, int* id)
{
    QSqlQuery q(Db());
    QSqlError error;
    if (Run(q, "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)",
            {lid, cid, mid, low ? 1 : 0, size, name}, &error) && id)
        *id = q.lastInsertId().toInt();
    return error;
}

Progress::Lessons ReadProgress(const QByteArray& lid, const QByteArray& cid, QSqlError* error)
{
    QSqlError local;
    QSqlError* err = error ? error : &local;
    Progress::Lessons lessons;
    QSqlQuery q(Db());
    if (!Run(q, "SELECT id, spans, opened FROM progress WHERE lid = ? AND cid = ?", {lid, cid}, err))
        return lessons;
    while (q.next())
        lessons.insert(q.value(0).toByteArray(),
                       Progress::Lesson{Progress::Parse(q.value(1).toString()), q.value(2).toInt() != 0});
    if (q.lastError().type() != QSqlError::NoError)
        *err = q.lastError();
    return lessons;
}

QSqlError StoreProgress(const QByteArray& lid, const QByteArray& cid, const QByteArray& id,
                        const Progress::Lesson& lesson)
{
    // What is stored is added to, never replaced: the part in memory may lack what an earlier
    // run stored (a read that failed), and a failed read here writes nothing.
    QSqlDatabase db = Db();
    QSqlError error;
    if (!Begin(db, &error))
        return error;
    QSqlQuery q(db);
    if (!Run(q, "SELECT spans, opened FROM progress WHERE lid = ? AND cid = ? AND id = ?", {lid, cid, id}, &error)) {
        db.rollback();
        return error;
    }
    Progress::Lesson merged = lesson;
    if (q.next()) {
        merged.watched += Progress::Parse(q.value(0).toString());
        merged.opened = merged.opened || q.value(1).toInt() != 0;
    }
    if (q.lastError().isValid()) {
        error = q.lastError();
        db.rollback();
        return error;
    }
    q.finish();
    if (!Run(q, "REPLACE INTO progress (lid, cid, id, spans, opened) VALUES (?, ?, ?, ?, ?)",
             {lid, cid, id, Progress::Text(Progress::Merge(merged.watched)), merged.opened ? 1 : 0}, &error)) {
        db.rollback();
        return error;
    }
    Commit(db, &error);
    return error;
}

Summary Summarize(const CourseDocument& doc, const Progress::Lessons& lessons, const std::function<bool(int)>& passed,
                  const QByteArray& last, qint64 sync)
{
    Summary summary;
    summary.sync = sync;
    const Progress::Tally tally = Progress::Count(doc, lessons, passed);
    summary.done = tally.done;
    summary.total = tally.total;
    if (!last.isEmpty()) {
        for (const CourseItem& item : doc.items) {
            if (item.mid != last)
                continue;
            summary.last = last;
            summary.number = item.number;
            summary.name = item.name;
            summary.media = item.kind == CourseItem::Media;
            break;
        }
    }
    return summary;
}

QSqlError StoreSummary(const QByteArray& lid, const QByteArray& cid, const Summary& summary)
{
    const QSqlError made = Exec(SummariesTable, {});
    if (made.type() != QSqlError::NoError)
        return made;
    return Exec("REPLACE INTO summaries (lid, cid, sync, done, total, last, number, name, media) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {lid, cid, summary.sync, summary.done, summary.total, summary.last, summary.number, summary.name,
                 summary.media ? 1 : 0});
}

int Position(const QByteArray& id)
{
    QSqlQuery q(Db());
    QSqlError error;
    return Run(q, "SELECT num FROM metas WHERE id = ? AND key = 0", {id}, &error) && q.next() ? q.value(0).toInt() : 0;
}

Learner ReadLearner(const QByteArray& lid, const QByteArray& cid, QSqlError* error)
{
    QSqlError local;
    QSqlError* err = error ? error : &local;
    Learner learner;
    QSqlQuery q(Db());
    if (Run(q, "SELECT last, rate FROM learner WHERE lid = ? AND cid = ?", {lid, cid}, err) && q.next()) {
        learner.last = q.value(0).toByteArray();
        // A speed that is not a whole step of the control (text, out of range) is none.
        const QVariant rate = q.value(1);
        const bool whole = rate.type() == QVariant::LongLong || rate.type() == QVariant::Int;
        const qlonglong step = whole ? rate.toLongLong() : -1;
        learner.rate = step >= 0 && step <= 35 ? int(step) : -1;
    }
    return learner;
}

QSqlError StoreLast(const QByteArray& lid, const QByteArray& cid, const QByteArray& id)
{
    return Exec("INSERT INTO learner (lid, cid, last) VALUES (?, ?, ?) "
                "ON CONFLICT (lid, cid) DO UPDATE SET last = excluded.last",
                {lid, cid, id});
}

QSqlError StoreRate(const QByteArray& lid, const QByteArray& cid, int rate)
{
    return Exec("INSERT INTO learner (lid, cid, rate) VALUES (?, ?, ?) "
                "ON CONFLICT (lid, cid) DO UPDATE SET rate = excluded.rate",
                {lid, cid, rate});
}

AddResult Add(const CourseFile& file, const QString& path, QSqlError* error)
{
    QSqlError local;
    QSqlError* err = error ? error : &local;
    QSqlDatabase db = Db();
    if (!Begin(db, err))
        return AddResult::Failed;
    auto fail = [&]() {
        db.rollback();
        return AddResult::Failed;
    };

    {
        QSqlQuery q(db);
        if (!Run(q, "SELECT 1 FROM courses WHERE lid=? AND cid=?", {file.lid, file.cid}, err))
            return fail();
        if (q.next()) {
            q.finish();
            db.rollback();
            *err = QSqlError();
            return AddResult::Duplicate;
        }
        if (q.lastError().type() != QSqlError::NoError) {
            *err = q.lastError();
            return fail();
        }
    }
    {
        // A new course: summary from the file, empty content list, stamp 0 until the first
        // refresh, never opened (`last` NULL). `star` is left alone, as everywhere.
        QSqlQuery q(db);
        const QByteArray info = QJsonDocument(file.info).toJson(QJsonDocument::Compact);
        if (!Run(q,
                 "INSERT INTO courses (lid, cid, data, info, path, sync, last) "
                 "VALUES (?, ?, ?, ?, ?, 0, NULL)",
                 {file.lid, file.cid, QByteArray("[]"), Text(info), path}, err))
            return fail();
    }
    {
        // The course's own values. A row left under this key (by a course an earlier build
        // of ours deleted) is replaced whole, server state included: the course starts anew.
        QSqlQuery q(db);
        if (!Run(q,
                 "REPLACE INTO coursekeys (lid, cid, tag, cpath, cdomain, state) "
                 "VALUES (?, ?, ?, ?, ?, NULL)",
                 {file.lid, file.cid, file.tag, file.cpath, file.cdomain}, err))
            return fail();
    }
    {
        // The course server the file names, if any; a row left under this key goes, so a
        // course added again talks to the server its file names now.
        QSqlQuery q(db);
        if (!Run(q, "DELETE FROM courseservers WHERE lid=? AND cid=?", {file.lid, file.cid}, err))
            return fail();
        if ((!file.server.isEmpty() || !file.publisher.isEmpty())
            && !Run(q, "INSERT INTO courseservers (lid, cid, server, publisher) VALUES (?, ?, ?, ?)",
                    {file.lid, file.cid, file.server, file.publisher}, err))
            return fail();
    }
    {
        // A licence row that exists belongs to the licence's other courses too and stays as
        // it is, the learner's state included. A new one also gets this course's values in
        // its old per-course columns, which an earlier build of ours still reads.
        QSqlQuery q(db);
        if (!Run(q,
                 "INSERT INTO licences (lid, user, info, tag, cpath, cdomain, state) "
                 "VALUES (?, '{}', '{}', ?, ?, ?, NULL) ON CONFLICT(lid) DO NOTHING",
                 {file.lid, file.tag, file.cpath, file.cdomain}, err))
            return fail();
    }
    if (!Commit(db, err))
        return AddResult::Failed;
    return AddResult::Added;
}

}  // namespace CourseStore
