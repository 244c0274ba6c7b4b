// The scheduled download's addresses and outcome texts: plain code, no network.
//
// The URL template a queued item is fetched from keeps two placeholders open: "%1" for the
// scheme suffix ("s" on odd retries, so attempts alternate between HTTP and HTTPS) and "%2"
// for the content server's number. The query is the download queue's own layout, which
// differs in order from the playing lesson's fetch: "?r=R&f=F&v=33&bytes=B".
#pragma once
#include <QByteArray>
#include <QString>

class QRandomGenerator;

namespace Transfer {

constexpr int kClientVersion = 33;   // the client protocol version every request carries

// "http%1://dl%2" + cdomain + "/" + hex lid + "/" + cpath + "/" + hex cid + "/" + file.
// cdomain starts with "." (the content domain); file is the item's file name.
QString Template(const QString& cdomain, const QByteArray& lid, const QString& cpath,
                 const QByteArray& cid, const QString& file);

// The server mask ("cdn") of the lesson with the 12 identifier bytes mid in a stored content
// list (JSON text), for its low-complexity variant when low; 0 when the list does not name
// the lesson, as the player reads the document.
int LessonMask(const QByteArray& content, const QByteArray& mid, bool low);

// The content host the download list asks first for a variant held by the servers of mask:
// the host a playing lesson's fetch would ask first for the same mask (the even host dl<2n>
// of a server n the mask names, servers taken in the same random order; a mask below 1 names
// server 0), so a server that does not hold the file is not asked first.
int FirstHost(int mask, QRandomGenerator& rng);

// The scheme suffix of retry r: "s" when r is odd, empty when even.
QString Suffix(int r);

// The template filled for server n and retry r, with the query for layout version f and the
// byte offset from which the server is to send the rest of the file.
QString Url(const QString& urlTemplate, int f, int n, int r, qint64 bytes);

// The translation key of an outcome code's tool tip (context "WDownload"), or nullptr when
// the code has no text of its own (-1, 0 and HTTP statuses other than 498 and 499). Code 4
// (the server answers without sending the rest of the file) says the server does not have
// the whole file.
const char* TooltipKey(int code);

// The translated tool tip of an outcome code, "%1" filled with detail; empty when the code
// has no text.
QString Tooltip(int code, int detail);

}  // namespace Transfer
