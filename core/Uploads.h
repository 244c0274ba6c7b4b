// The upload queue: reports for the course server (watched intervals, exam results) are
// stored in the `uploads` table before anything goes out, and a row is deleted only after the
// server answered a request carrying it with a 2xx status. Any other outcome (a refused
// connection, a time-out, a 4xx or 5xx, and a redirection, which is never followed: the course
// server's address does not change by a server's word) leaves its row, unchanged, for the
// next start; there is no retry within a run. Records are sent byte for byte, one request each,
// never merged or reordered, and nothing about them reaches the user.
//
// No widgets. GUI thread only (the store's connection and the network manager live there);
// replies arrive on it too, and several may be in flight at once.
#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace Uploads {
// The stored record: byte 109 - kind, byte 2 (the format), the course's client tag as kept,
// then lid and cid (12 bytes each) and the payload. kind -1 gives "n", -2 gives "o".
QByteArray Record(int kind, const QByteArray& tag, const QByteArray& lid, const QByteArray& cid,
                  const QByteArray& payload);
// Whether a finished reply means the server took the record: no network error and a status
// from 200 to 299, with or without a body. Redirections (3xx, whether or not they name a
// place), statuses from 400 up, time-outs, refused connections and certificate failures are
// not; the reply's body is never read.
bool Taken(const QNetworkReply* reply);
// The same reading from the parts: the reply's network error code and its HTTP status (0
// when there was none).
bool Taken(int networkError, int status);
// A new record identifier: 32 lower-case hex digits from the system's random source.
QByteArray NewRecordId();
// Stores a record with a new identifier and the server it goes to (in `uploadids`, beside
// the row, in one transaction); returns its row id, or -1 when a statement failed.
qint64 Store(const QByteArray& record, const QString& server = QString(), const QString& publisher = QString());
// Every stored row as (id, body), in the table's order. A failing query gives none.
QList<QPair<qint64, QByteArray>> Stored();
// A stored row whole.
struct Row {
    qint64 id = -1;
    QByteArray body;
    QByteArray recordId;   // empty for a row stored before identifiers existed
    QString server, publisher;
};
QList<Row> StoredRows();
// The identifier of a row, made and stored now when it has none yet. Empty when the row
// cannot be read or written (the record is then sent without the header).
QByteArray RecordIdOf(qint64 id);
// Deletes one row.
void Remove(qint64 id);
}

class UploadQueue : public QObject {
public:
    // net: the manager the requests go through (its time-out and reply deletion apply);
    // url: the course server's endpoint.
    UploadQueue(QNetworkAccessManager* net, const QUrl& url, QObject* parent = nullptr);

    // id < 0: payload is a new report of kind id for the course (tag, lid, cid); it is wrapped
    // and stored, then sent unless deferOnly (it then waits for the next start). A record
    // whose INSERT failed is still sent once, unstored. id >= 0: body is the stored record of
    // that row, sent unchanged.
    // server, publisher: the course's own course server (empty: url's).
    void Upload(int id, const QByteArray& body, bool deferOnly, const QByteArray& tag = QByteArray(),
                const QByteArray& lid = QByteArray(), const QByteArray& cid = QByteArray(),
                const QString& server = QString(), const QString& publisher = QString());
    // Sends every stored row at once, in the table's order (start-up delivery).
    void Deliver();

    QUrl url;

private:
    void Send(const Uploads::Row& row);
    QNetworkAccessManager* net;
};
