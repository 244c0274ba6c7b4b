#include "core/Salvage.h"

#include "core/CourseFolder.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <set>

namespace {
// Row numbers looked up one by one between the two walks: enough for any gap a damaged page
// leaves in a store of ours, small enough that a garbled table cannot keep the reset busy.
constexpr qint64 ProbeLimit = 200000;
constexpr qint64 BlindProbes = 1000;

const QString Connection = QStringLiteral("salvage");

bool PlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch() && !name.startsWith(QLatin1String("sqlite_"));
}

struct Column {
    QString name;
    bool key = false;
};

QList<Column> Columns(QSqlDatabase& db, const QString& table)
{
    QList<Column> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        return out;
    while (q.next())
        out.append({q.value(1).toString(), q.value(5).toInt() > 0});
    return out;
}

// The row numbers of table that can be found: a walk from the start and one from the end,
// each up to the first page it cannot read, then single look-ups in between.
std::set<qint64> RowIds(QSqlDatabase& from, const QString& table)
{
    std::set<qint64> ids;
    QSqlQuery q(from);
    q.setForwardOnly(true);
    qint64 last = 0;
    if (q.exec(QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY rowid").arg(table))) {
        while (q.next()) {
            last = q.value(0).toLongLong();
            ids.insert(last);
        }
        if (!q.lastError().isValid())
            return ids;   // the whole table was read
    }
    // Without a walk from the end there is no known end: only a short stretch is tried (a
    // table whose first page is damaged has nothing to find).
    qint64 first = last + 1 + BlindProbes;
    if (q.exec(QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY rowid DESC").arg(table))) {
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            if (!ids.insert(id).second)
                break;
            first = id;
        }
    }
    QSqlQuery probe(from);
    probe.setForwardOnly(true);
    probe.prepare(QStringLiteral("SELECT 1 FROM \"%1\" WHERE rowid = ?").arg(table));
    for (qint64 id = last + 1; id < first && id <= last + ProbeLimit; ++id) {
        probe.addBindValue(id);
        if (probe.exec() && probe.next())
            ids.insert(id);
        probe.finish();
    }
    return ids;
}

QString Quoted(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << QLatin1Char('"') + n + QLatin1Char('"');
    return out.join(QLatin1Char(','));
}

// Columns that hold JSON text, and what a new row holds there. `required`: also when the
// column could not be read at all (a course's document; the other columns may stay empty).
struct JsonColumn {
    const char* table;
    const char* column;
    const char* empty;
    bool required;
};
const JsonColumn JsonColumns[] = {
    {"courses", "data", "[]", true},
    {"courses", "info", "{}", false},
    {"licences", "user", "{}", false},
    {"licences", "info", "{}", false},
};

bool Json(const QVariant& value)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(value.toByteArray(), &error);
    return error.error == QJsonParseError::NoError;
}

// A whole number (stored as one, not as text) from lo to hi.
bool Whole(const QVariant& v, qint64 lo, qint64 hi)
{
    switch (int(v.type())) {
    case QVariant::Int:
    case QVariant::LongLong:
    case QVariant::UInt:
    case QVariant::ULongLong:
        return v.toLongLong() >= lo && v.toLongLong() <= hi;
    default:
        return false;
    }
}

bool Hex40(const QVariant& v)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{40}$"));
    return hex.match(v.toString()).hasMatch();
}

bool Domain(const QVariant& v)
{
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+")));
    const QString d = v.toString();
    return d.size() <= 200 && rule.match(d).hasMatch();
}

// An upload record as the queue writes it: kind byte ('n' or 'o'), format byte 2, the client
// tag, lid and cid (12 bytes each), the payload.
bool UploadRecord(const QVariant& v)
{
    const QByteArray b = v.toByteArray();
    return b.size() >= 2 + 24 && (b.at(0) == 'n' || b.at(0) == 'o') && b.at(1) == 2;
}

// The speed control's steps.
constexpr qint64 MaxRateStep = 35;

// Checks the values of one row like fresh input. Returns false when the row is left out;
// values that are merely out of range are set to what a new row holds.
bool Acceptable(const QString& table, const QStringList& names, QVariantList& values)
{
    auto at = [&](const char* column) -> QVariant* {
        const int i = names.indexOf(QLatin1String(column));
        return i < 0 ? nullptr : &values[i];
    };
    auto orNull = [&](const char* column, bool (*ok)(const QVariant&)) {
        if (QVariant* v = at(column))
            if (!v->isNull() && !ok(*v))
                *v = QVariant();
    };
    if (table == QLatin1String("courses")) {
        const QVariant* path = at("path");
        if (path && !CourseFolder::Usable(path->toString()))
            return false;
        if (QVariant* sync = at("sync"))
            if (!Whole(*sync, 0, std::numeric_limits<qint64>::max()))
                *sync = 0;
        if (QVariant* last = at("last"))
            if (!last->isNull() && !Whole(*last, 0, std::numeric_limits<qint64>::max()))
                *last = QVariant();
    } else if (table == QLatin1String("learner")) {
        if (QVariant* rate = at("rate"))
            if (!rate->isNull() && !Whole(*rate, 0, MaxRateStep))
                *rate = QVariant();
    } else if (table == QLatin1String("metas")) {
        const QVariant* num = at("num");
        if (num && !Whole(*num, 0, std::numeric_limits<qint64>::max()))
            return false;
    } else if (table == QLatin1String("downloads")) {
        const QVariant* low = at("low");
        const QVariant* size = at("size");
        if ((low && !Whole(*low, 0, 1)) || (size && !Whole(*size, 1, std::numeric_limits<qint64>::max())))
            return false;
    } else if (table == QLatin1String("progress")) {
        if (QVariant* opened = at("opened"))
            if (!opened->isNull() && !Whole(*opened, 0, 1))
                *opened = 0;
    } else if (table == QLatin1String("uploads")) {
        const QVariant* body = at("body");
        if (body && !UploadRecord(*body))
            return false;
    } else if (table == QLatin1String("coursekeys") || table == QLatin1String("licences")) {
        orNull("cpath", [](const QVariant& v) { return Hex40(v); });
        orNull("cdomain", [](const QVariant& v) { return Domain(v); });
        orNull("state", [](const QVariant& v) { return v.toByteArray().size() == 4; });
        // A course's own row without a usable course path is worth less than its licence's
        // values, which the opening fills in when the row is missing.
        const QVariant* cpath = at("cpath");
        if (table == QLatin1String("coursekeys") && cpath && cpath->isNull())
            return false;
    }
    return true;
}

void CopyTable(QSqlDatabase& from, QSqlDatabase& to, const QString& table, Salvage::Result& result)
{
    const QList<Column> newColumns = Columns(to, table);
    QStringList oldNames;
    for (const Column& c : Columns(from, table))
        oldNames << c.name;
    QStringList names;
    QList<bool> keys;
    // A course without its folder cannot be used (and an empty folder would name the
    // working folder): its folder counts as part of its key.
    const bool courses = table == QLatin1String("courses");
    for (const Column& c : newColumns)
        if (oldNames.contains(c.name)) {
            names << c.name;
            keys << (c.key || (courses && c.name == QLatin1String("path")));
        }
    if (names.isEmpty())
        return;
    const bool configs = table == QLatin1String("configs");
    const int dataCol = courses ? names.indexOf(QStringLiteral("data")) : -1;
    const int syncCol = courses ? names.indexOf(QStringLiteral("sync")) : -1;

    QSqlQuery row(from), cell(from), insert(to);
    row.setForwardOnly(true);
    cell.setForwardOnly(true);
    row.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE rowid = ?").arg(Quoted(names), table));
    insert.prepare(QStringLiteral("INSERT OR IGNORE INTO \"%1\" (%2) VALUES (%3)")
                       .arg(table, Quoted(names),
                            QString(QStringLiteral("?,")).repeated(names.size()).chopped(1)));
    for (const qint64 id : RowIds(from, table)) {
        QVariantList values;
        row.addBindValue(id);
        if (row.exec() && row.next()) {
            for (int i = 0; i < names.size(); ++i)
                values << row.value(i);
        }
        row.finish();
        bool usable = true;
        for (int i = 0; i < values.size(); ++i)
            usable &= !keys.at(i) || !values.at(i).isNull();
        if (values.isEmpty()) {
            // Column by column: the parts on readable pages come back.
            for (int i = 0; i < names.size() && usable; ++i) {
                cell.prepare(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE rowid = ?").arg(names.at(i), table));
                cell.addBindValue(id);
                if (cell.exec() && cell.next() && !(keys.at(i) && cell.value(0).isNull()))
                    values << cell.value(0);
                else if (keys.at(i))
                    usable = false;
                else
                    values << QVariant();
                cell.finish();
            }
        }
        if (!usable) {
            ++result.skipped;
            continue;
        }
        if (configs && values.value(names.indexOf(QStringLiteral("key"))).toString() == QLatin1String("ver"))
            continue;   // the new store's own version row
        // A page that lost its second half still lists its rows, all empty; rows of ours
        // are numbered from 1.
        bool content = false;
        for (int i = 0; i < names.size(); ++i)
            content |= !keys.at(i) && !values.at(i).isNull() && names.at(i) != QLatin1String("id");
        if (id < 1 || !content) {
            ++result.skipped;
            continue;
        }
        if (!Acceptable(table, names, values)) {
            ++result.skipped;
            continue;
        }
        // JSON columns whose bytes were damaged are set back to what a new row holds.
        for (const JsonColumn& j : JsonColumns) {
            const int col = table == QLatin1String(j.table) ? names.indexOf(QLatin1String(j.column)) : -1;
            if (col < 0 || (!values.at(col).isNull() && Json(values.at(col))))
                continue;
            if (values.at(col).isNull() && !j.required)
                continue;
            values[col] = QByteArray(j.empty);
            // A course without its document starts as a new one: stamp 0, so the next
            // refresh fetches the whole document.
            if (col == dataCol && syncCol >= 0)
                values[syncCol] = 0;
        }
        for (const QVariant& v : values)
            insert.addBindValue(v);
        if (insert.exec() && insert.numRowsAffected() > 0) {
            ++result.rows;
            if (courses)
                ++result.courses;
        } else {
            ++result.skipped;
        }
        insert.finish();
    }
}
}

namespace Salvage {
Result Copy(const QString& damagedPath, QSqlDatabase to)
{
    Result result;
    {
        QSqlDatabase from = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        from.setDatabaseName(damagedPath);
        if (from.open()) {
            QStringList tables, statements;
            QSqlQuery q(from);
            q.setForwardOnly(true);
            // A file shorter than its header says is refused whole unless the schema is
            // "writable"; the schema is only read, never written.
            q.exec(QStringLiteral("PRAGMA writable_schema = ON"));
            if (q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'"))) {
                result.opened = true;
                while (q.next()) {
                    tables << q.value(0).toString();
                    statements << q.value(1).toString();
                }
            }
            q.finish();
            const QStringList known = to.tables();
            to.transaction();
            for (int i = 0; i < tables.size(); ++i) {
                const QString& table = tables.at(i);
                if (!PlainName(table))
                    continue;
                if (!known.contains(table)) {
                    // A table a later build of ours added: made as the damaged file made it.
                    if (!statements.at(i).startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                        continue;
                    QSqlQuery create(to);
                    if (!create.exec(statements.at(i)))
                        continue;
                }
                CopyTable(from, to, table, result);
            }
            result.committed = to.commit();
            if (!result.committed)
                to.rollback();
        }
        from.close();
    }
    QSqlDatabase::removeDatabase(Connection);
    return result;
}
}
