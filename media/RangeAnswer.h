// Which answers of a content server carry a lesson's file from the requested offset on.
//
// Both fetches (the playing lesson's and the download list's) ask for "the file from byte N"
// with their own query parameter, "bytes=N". Our servers answer 200 with the rest of the
// file. A stock web server, which knows offsets only as byte ranges, answers the same request
// with 206 Partial Content and a Content-Range, as HTTP defines it: that body is the same as
// a 200's when the range starts at N, and only then. A 206 for any other range (or without a
// readable one) is a failed request, handled like any other failure.
//
// Header-only, so the download list's transfer uses it without the engine's libraries.
#pragma once
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace RangeAnswer {

// Whether a body with this status and Content-Range header is the file from `offset` on.
// Every status other than 206 is left to the caller's own rules (true here).
inline bool FromOffset(int status, const QByteArray& contentRange, qint64 offset)
{
    if (status != 206)
        return true;
    static const QRegularExpression form(
        QStringLiteral("^bytes ([0-9]{1,18})-([0-9]{1,18})/([0-9]{1,18}|\\*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(contentRange.trimmed()));
    if (!m.hasMatch())
        return false;
    const qint64 first = m.captured(1).toLongLong();
    const qint64 last = m.captured(2).toLongLong();
    return first == offset && last >= first;
}

// The same for a reply; the offset is the "bytes" parameter of the URL it asked for.
inline bool FromOffset(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 offset =
        QUrlQuery(reply.request().url()).queryItemValue(QStringLiteral("bytes")).toLongLong();
    return FromOffset(status, reply.rawHeader("Content-Range"), offset);
}

}  // namespace RangeAnswer
