// The course server's requests and answers as plain values: the refresh request's body, the
// image URL (which image names may be fetched at all is ImageName's), the refresh answer and
// the content path media URLs carry. No network, no widgets.
//
// The refresh answer (this program's own choice of encoding, which the reference server
// speaks): a JSON object. "crs": {"info": {...}, "data": [...]} when the stored document is
// out of date; "sync": the new document's stamp as a decimal text (a JSON number that is a
// whole number is taken too), signed 64-bit; "state": the 4 bytes of server state as 8 hex
// digits, sent back with the next refresh. A stamp that is missing or unreadable reads as 0.
#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace CourseServer {

// byte 11, byte 2, tag, lid (12), cid (12), sync (8, big-endian, signed), state (4; zero
// bytes when state is not 4 bytes long).
QByteArray RefreshBody(const QByteArray& tag, const QByteArray& lid, const QByteArray& cid,
                       qint64 sync, const QByteArray& state);

// The image request: the API template with every "?" replaced by "img/" + name + "?". The
// name is percent-encoded (its "/" kept), so "?", "#" or "%" in a name cannot change the
// query or the path.
QUrl ImageUrl(const QString& api, const QString& name);

struct Answer {
    bool hasCourse = false;   // "crs" present: info and data replace the stored document
    QJsonObject info;
    QJsonArray data;
    qint64 sync = 0;
    bool hasState = false;
    QByteArray state;         // 4 bytes when hasState
};
// Reads a refresh answer body; a body that is not a JSON object reads as no course and no
// state.
Answer ReadAnswer(const QByteArray& body);

// The content path of a course: cdomain, then the lower-case hex of lid, the course path
// value (as given) and the lower-case hex of cid, each of the four followed by "/"
// (".cdn.x/<lid>/<cpath>/<cid>/"); a media URL is "http://dl" + N + this + file name.
QString ContentPath(const QString& cdomain, const QByteArray& lid, const QString& cpath,
                    const QByteArray& cid);

}  // namespace CourseServer
