#include "core/Uploads.h"
#include "core/Globals.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Uploads {

QByteArray Record(int kind, const QByteArray& tag, const QByteArray& lid, const QByteArray& cid,
                  const QByteArray& payload)
{
    QByteArray record;
    record.reserve(2 + tag.size() + lid.size() + cid.size() + payload.size());
    record.append(char(109 - kind));
    record.append(char(2));
    record.append(tag);
    record.append(lid);
    record.append(cid);
    record.append(payload);
    return record;
}

bool Taken(int networkError, int status)
{
    // The toolkit finishes an unfollowed redirection without an error, so the status decides.
    return networkError == QNetworkReply::NoError && status >= 200 && status <= 299;
}

bool Taken(const QNetworkReply* reply)
{
    return Taken(int(reply->error()), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

QByteArray NewRecordId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

qint64 Store(const QByteArray& record, const QString& server, const QString& publisher)
{
    // The record and what is kept beside it go in together: a record without its server
    // would go to another publisher's.
    QSqlDatabase db = QSqlDatabase::database();
    const bool transaction = db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
    q.addBindValue(record);
    bool ok = q.exec();
    const QVariant id = ok ? q.lastInsertId() : QVariant();
    ok = ok && id.isValid();
    if (ok) {
        q.prepare(QStringLiteral("INSERT INTO uploadids (id, rid, server, publisher) VALUES (?, ?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(QString::fromLatin1(NewRecordId()));
        q.addBindValue(server.isEmpty() ? QVariant(QVariant::String) : server);
        q.addBindValue(publisher.isEmpty() ? QVariant(QVariant::String) : publisher);
        ok = q.exec();
    }
    if (transaction && !(ok ? db.commit() : (db.rollback(), false)))
        ok = false;
    return ok ? id.toLongLong() : -1;
}

QList<QPair<qint64, QByteArray>> Stored()
{
    QList<QPair<qint64, QByteArray>> rows;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT * FROM uploads")))
        return rows;
    while (q.next())
        rows.append({q.value(QStringLiteral("id")).toLongLong(), q.value(QStringLiteral("body")).toByteArray()});
    return rows;
}

QList<Row> StoredRows()
{
    QList<Row> rows;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT u.id, u.body, i.rid, i.server, i.publisher FROM uploads u "
                               "LEFT JOIN uploadids i ON i.id = u.id ORDER BY u.id"))) {
        // A store without the side table (a newer one, used as it is) still delivers.
        for (const auto& row : Stored())
            rows << Row{row.first, row.second, QByteArray(), QString(), QString()};
        return rows;
    }
    while (q.next()) {
        Row row;
        row.id = q.value(0).toLongLong();
        row.body = q.value(1).toByteArray();
        row.recordId = q.value(2).toString().toLatin1();
        row.server = q.value(3).toString();
        row.publisher = q.value(4).toString();
        rows << row;
    }
    return rows;
}

QByteArray RecordIdOf(qint64 id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT rid FROM uploadids WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return QByteArray();
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toString().toLatin1();
    const QByteArray made = NewRecordId();
    q.prepare(QStringLiteral("INSERT INTO uploadids (id, rid) SELECT id, ? FROM uploads WHERE id = ? "
                             "ON CONFLICT (id) DO UPDATE SET rid = excluded.rid WHERE rid IS NULL"));
    q.addBindValue(QString::fromLatin1(made));
    q.addBindValue(id);
    // Sent with an identifier only when it is kept: a record sent again after a failed write
    // must not go out under a second one.
    return q.exec() && q.numRowsAffected() == 1 ? made : QByteArray();
}

void Remove(qint64 id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?"));
    q.addBindValue(id);
    q.exec();
    q.prepare(QStringLiteral("DELETE FROM uploadids WHERE id = ?"));
    q.addBindValue(id);
    q.exec();
}

}  // namespace Uploads

UploadQueue::UploadQueue(QNetworkAccessManager* net, const QUrl& url, QObject* parent)
    : QObject(parent), url(url), net(net)
{
}

void UploadQueue::Upload(int id, const QByteArray& body, bool deferOnly, const QByteArray& tag,
                         const QByteArray& lid, const QByteArray& cid, const QString& server,
                         const QString& publisher)
{
    Uploads::Row row;
    row.server = server;
    row.publisher = publisher;
    if (id >= 0) {
        row.id = id;
        row.body = body;
        row.recordId = Uploads::RecordIdOf(id);
        Send(row);
        return;
    }
    // Stored before anything goes out, so a crash, a failed request or the program closing
    // cannot lose it.
    row.body = Uploads::Record(id, tag, lid, cid, body);
    row.id = Uploads::Store(row.body, server, publisher);
    if (deferOnly)
        return;
    row.recordId = row.id >= 0 ? Uploads::RecordIdOf(row.id) : Uploads::NewRecordId();
    Send(row);
}

void UploadQueue::Deliver()
{
    for (Uploads::Row& row : Uploads::StoredRows()) {
        if (row.recordId.isEmpty())
            row.recordId = Uploads::RecordIdOf(row.id);
        Send(row);
    }
}

void UploadQueue::Send(const Uploads::Row& row)
{
    const qint64 id = row.id;
    // A course's own server is a course server: never through the content servers' proxy.
    if (!row.server.isEmpty())
        App::AddCourseHost(row.server);
    QNetworkRequest request(QUrl(App::CourseApi(url.toString(), row.server, row.publisher)));
    if (!row.recordId.isEmpty())
        request.setRawHeader("X-Record-Id", row.recordId);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    // Whatever the manager's own policy: a redirection is an answer that did not take it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = net->post(request, row.body);
    connect(reply, &QNetworkReply::finished, this, [reply, id] {
        // A record that was never stored (id -1) has nothing to delete.
        if (Uploads::Taken(reply) && id >= 0)
            Uploads::Remove(id);
    });
}
