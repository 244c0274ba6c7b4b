#include "core/Uploads.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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

qint64 Store(const QByteArray& record)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
    q.addBindValue(record);
    if (!q.exec())
        return -1;
    const QVariant id = q.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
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

void Remove(qint64 id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?"));
    q.addBindValue(id);
    q.exec();
}

}  // namespace Uploads

UploadQueue::UploadQueue(QNetworkAccessManager* net, const QUrl& url, QObject* parent)
    : QObject(parent), url(url), net(net)
{
}

void UploadQueue::Upload(int id, const QByteArray& body, bool deferOnly, const QByteArray& tag,
                         const QByteArray& lid, const QByteArray& cid)
{
    if (id >= 0) {
        Send(id, body);
        return;
    }
    // Stored before anything goes out, so a crash, a failed request or the program closing
    // cannot lose it.
    const QByteArray record = Uploads::Record(id, tag, lid, cid, body);
    const qint64 row = Uploads::Store(record);
    if (deferOnly)
        return;
    Send(row, record);
}

void UploadQueue::Deliver()
{
    for (const auto& row : Uploads::Stored())
        Send(row.first, row.second);
}

void UploadQueue::Send(qint64 id, const QByteArray& record)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    // Whatever the manager's own policy: a redirection is an answer that did not take it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = net->post(request, record);
    connect(reply, &QNetworkReply::finished, this, [reply, id] {
        // A record that was never stored (id -1) has nothing to delete.
        if (Uploads::Taken(reply) && id >= 0)
            Uploads::Remove(id);
    });
}
