/*
 * Reads the course server's "A-B" build-range answer into a verdict and builds the update-check
 * and support-page addresses by plain string edits.
 */
#include "core/UpdateCheck.h"

#include <QList>

namespace UpdateCheck {

Verdict Read(const QByteArray& answer, int build)
{
    const QList<QByteArray> parts = answer.split('-');
    if (parts.size() != 2)
        return Current;
    const int oldest = parts[0].trimmed().toInt();   // 0 when not a number
    const int newest = parts[1].trimmed().toInt();
    if (newest <= build)
        return Current;
    // With build 40: "35-42" gives Newer, "41-42" gives Required, and "35-40" gives Current,
    // because newest is not above the build.
    return oldest > build ? Required : Newer;
}

QUrl Url(const QString& api)
{
    QString url = api;
    const int query = url.indexOf(QLatin1Char('?'));
    // Only the first "?" is replaced; a template without one is used unchanged.
    if (query >= 0)
        url.replace(query, 1, QStringLiteral("player/?"));
    return QUrl(url);
}

QString SupportUrl(const QString& host, const QByteArray& lid, const QByteArray& cid)
{
    return QStringLiteral("https://") + host + QLatin1Char('/') + QString::fromLatin1(lid.toHex()) +
           QLatin1Char('/') + QString::fromLatin1(cid.toHex());
}

}  // namespace UpdateCheck
