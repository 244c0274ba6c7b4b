/*
 * Keeps one caption choice per (lid, cid) pair in the default connection's store. Every call first
 * makes sure the table exists through Table, then prepares its statement. Read and Latest both
 * turn the first result row into a Choice through From. Write replaces the course's row and stamps
 * the current time in ms, and Latest orders by that stamp.
 */
#include "core/CaptionChoice.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace CaptionChoice {
namespace {

bool Table(QSqlQuery& q)
{
    // This runs on every call; IF NOT EXISTS makes it do nothing after the first time. When it
    // fails, callers return an empty Choice or false.
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS captions (lid BLOB, cid BLOB, lang TEXT, "
                                 "shown INTEGER, at INTEGER, PRIMARY KEY (lid, cid))"));
}

Choice From(QSqlQuery& q)
{
    Choice c;
    // A failing statement or no row gives known = false, shown = false and an empty lang.
    if (!q.exec() || !q.next())
        return c;
    c.known = true;
    c.lang = q.value(0).toString();
    c.shown = q.value(1).toInt() != 0;
    return c;
}

}  // namespace

Choice Read(const QByteArray& lid, const QByteArray& cid)
{
    QSqlQuery q;
    if (!Table(q))
        return {};
    q.prepare(QStringLiteral("SELECT lang, shown FROM captions WHERE lid = ? AND cid = ?"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    return From(q);
}

Choice Latest()
{
    QSqlQuery q;
    if (!Table(q))
        return {};
    // Ties in at, such as two writes in the same millisecond, go to the higher rowid.
    q.prepare(QStringLiteral("SELECT lang, shown FROM captions ORDER BY at DESC, rowid DESC LIMIT 1"));
    return From(q);
}

bool Write(const QByteArray& lid, const QByteArray& cid, const Choice& choice)
{
    QSqlQuery q;
    if (!Table(q))
        return false;
    // REPLACE on the (lid, cid) key overwrites the course's earlier row, and the fresh at makes it
    // the one Latest returns.
    q.prepare(QStringLiteral("REPLACE INTO captions (lid, cid, lang, shown, at) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(choice.lang);
    q.addBindValue(choice.shown ? 1 : 0);
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    return q.exec();
}

}  // namespace CaptionChoice
