#include "library/CourseServer.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {

void AppendBigEndian(QByteArray& out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xff);
}

// The stamp may come as decimal text or as a whole JSON number; anything that is not
// exactly a signed 64-bit whole number reads as 0, which asks for the whole document again.
qint64 ReadStamp(const QJsonValue& v)
{
    if (v.isString()) {
        static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{1,19}")));
        const QString s = v.toString();
        if (!decimal.match(s).hasMatch())
            return 0;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    if (!v.isDouble())
        return 0;
    // The JSON reader keeps whole numbers that fit 64 bits exactly as integers; others
    // arrive as doubles and are taken only when whole and inside the range.
    const QVariant var = v.toVariant();
    if (var.type() == QVariant::LongLong)
        return var.toLongLong();
    const double d = v.toDouble();
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d)
        return 0;
    return qint64(d);
}

}  // namespace

namespace CourseServer {

QByteArray RefreshBody(const QByteArray& tag, const QByteArray& lid, const QByteArray& cid,
                       qint64 sync, const QByteArray& state)
{
    QByteArray body;
    body.reserve(2 + tag.size() + 12 + 12 + 8 + 4);
    body += char(11);
    body += char(2);
    body += tag;
    body += lid;
    body += cid;
    AppendBigEndian(body, quint64(sync), 8);
    body += state.size() == 4 ? state : QByteArray(4, '\0');
    return body;
}

QUrl ImageUrl(const QString& api, const QString& name)
{
    const QByteArray insert = "img/" + QUrl::toPercentEncoding(name, "/") + '?';
    QByteArray url = api.toUtf8();
    url.replace('?', insert);
    // Strict parsing keeps every percent escape as it is, so an encoded "?", "#" or "%" of
    // the name stays part of the path.
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

Answer ReadAnswer(const QByteArray& body)
{
    Answer a;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return a;
    const QJsonObject o = doc.object();

    const QJsonValue crs = o.value(QLatin1String("crs"));
    if (crs.isObject()) {
        a.hasCourse = true;
        const QJsonObject c = crs.toObject();
        const QJsonValue info = c.value(QLatin1String("info"));
        const QJsonValue data = c.value(QLatin1String("data"));
        a.info = info.isObject() ? info.toObject() : QJsonObject();
        a.data = data.isArray() ? data.toArray() : QJsonArray();
    }
    a.sync = ReadStamp(o.value(QLatin1String("sync")));

    const QJsonValue state = o.value(QLatin1String("state"));
    if (state.isString()) {
        static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{8}")));
        const QString s = state.toString();
        if (hex.match(s).hasMatch()) {
            a.hasState = true;
            a.state = QByteArray::fromHex(s.toLatin1());
        }
    }
    return a;
}

QString ContentPath(const QString& cdomain, const QByteArray& lid, const QString& cpath,
                    const QByteArray& cid)
{
    const QLatin1Char slash('/');
    return cdomain + slash + QString::fromLatin1(lid.toHex()) + slash + cpath + slash
           + QString::fromLatin1(cid.toHex()) + slash;
}

}  // namespace CourseServer
