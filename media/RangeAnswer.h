// Which answers of a content server carry a lesson's file from the requested offset on.
//
// Both fetches (the playing lesson's and the download list's) ask for "the file from byte N"
// with their own query parameter, "bytes=N". Our servers answer 200 with the rest of the
// file. A stock web server, which knows offsets only as byte ranges, answers the same request
// with 206 Partial Content and a Content-Range, as HTTP defines it: that body is the same as
// a 200's when the range starts at N, and only then.
//
// A cache in front of a server, or a server that ignores the query, may answer a request
// from N > 0 with 200 and the whole file: appended after the N bytes held, that makes a
// corrupt lesson. So an answer is taken only when it fits the file (Judge):
//  - 200 from N > 0: its Content-Length must be exactly size - N (no length: refused);
//    from 0 the caller's own rules apply (a shorter file on the server is told by its end);
//  - 206: the range must start at N, end inside the file, and state the file's size as its
//    total; a range that ends before the total is taken, and the fetch goes on from its end;
//  - 416 Range Not Satisfiable: the server has nothing from N on ("nothing more");
//  - any other status is left to the caller's rules.
// A refused answer is a failed request: nothing of it is written.
//
// Header-only, so the download list's transfer uses it without the engine's libraries.
#pragma once
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace RangeAnswer {

enum class Verdict {
    Fits,          // the body is the file from the offset on (or the status is not ours to judge)
    Refused,       // a body that does not fit there: a failed request, nothing written
    NothingMore,   // 416: the server holds nothing from the offset on
};

struct Range {
    qint64 first = -1, last = -1, total = -1;   // total -1: "*"
};

// Parses "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"); false when malformed.
inline bool ParseRange(const QByteArray& contentRange, Range& out)
{
    static const QRegularExpression form(
        QStringLiteral("^bytes ([0-9]{1,18})-([0-9]{1,18})/([0-9]{1,18}|\\*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(contentRange.trimmed()));
    if (!m.hasMatch())
        return false;
    out.first = m.captured(1).toLongLong();
    out.last = m.captured(2).toLongLong();
    out.total = m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong();
    return out.last >= out.first;
}

// Whether a body with this status and Content-Range header is the file from `offset` on.
// Every status other than 206 is left to the caller's own rules (true here).
inline bool FromOffset(int status, const QByteArray& contentRange, qint64 offset)
{
    if (status != 206)
        return true;
    Range range;
    return ParseRange(contentRange, range) && range.first == offset;
}

// The whole rule. contentLength: the answer's Content-Length, -1 when it has none; size:
// the complete file's bytes as the course gives them.
inline Verdict Judge(int status, const QByteArray& contentRange, qint64 contentLength, qint64 offset,
                     qint64 size)
{
    if (status == 416)
        return Verdict::NothingMore;
    if (status == 206) {
        Range range;
        if (!ParseRange(contentRange, range) || range.first != offset || range.total != size
            || range.last >= size)
            return Verdict::Refused;
        if (contentLength >= 0 && contentLength != range.last - range.first + 1)
            return Verdict::Refused;
        return Verdict::Fits;
    }
    if (status >= 200 && status <= 299 && offset > 0 && contentLength != size - offset)
        return Verdict::Refused;
    return Verdict::Fits;
}

// The same for a reply whose headers have come; the offset is the "bytes" parameter of the
// URL it asked for.
inline Verdict Judge(const QNetworkReply& reply, qint64 size)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 offset =
        QUrlQuery(reply.request().url()).queryItemValue(QStringLiteral("bytes")).toLongLong();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return Judge(status, reply.rawHeader("Content-Range"), length.isValid() ? length.toLongLong() : -1,
                 offset, size);
}

}  // namespace RangeAnswer
