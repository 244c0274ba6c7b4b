/*
 * Turns a queued lesson into fetch addresses and its outcome codes into row tool tips: Template
 * builds the address with scheme and host number left open, Url fills them for each attempt,
 * LessonMask and FirstHost choose the host asked first, and Tooltip finds a code's text through
 * TooltipKey.
 */
#include "downloads/Transfer.h"

#include "library/CourseDocument.h"
#include "media/Downloader.h"

#include <QCoreApplication>

namespace Transfer {

QString Template(const QString& cdomain, const QByteArray& lid, const QString& cpath,
                 const QByteArray& cid, const QString& file)
{
    const QLatin1Char slash('/');
    return QStringLiteral("http%1://dl%2") + cdomain + slash + QString::fromLatin1(lid.toHex()) + slash
           + cpath + slash + QString::fromLatin1(cid.toHex()) + slash + file;
}

int LessonMask(const QByteArray& content, const QByteArray& mid, bool low)
{
    // Only the content list is parsed; the two other documents are given as empty JSON objects.
    const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), content, QByteArray("{}"));
    for (const CourseItem& item : doc.items)
        if (item.kind == CourseItem::Media && item.mid == mid)
            return item.media.cdn[low ? 1 : 0];
    return 0;
}

int FirstHost(int mask, QRandomGenerator& rng)
{
    return HostNumber(ServerOrder(mask, rng), 0);
}

QString Suffix(int r)
{
    return (r & 1) ? QStringLiteral("s") : QString();
}

QString Url(const QString& urlTemplate, int f, int n, int r, qint64 bytes)
{
    // One pass over both placeholders, so nothing inserted is read as a placeholder again.
    return urlTemplate.arg(Suffix(r), QString::number(n))
           + QStringLiteral("?r=%1&f=%2&v=%3&bytes=%4").arg(r).arg(f).arg(kClientVersion).arg(bytes);
}

const char* TooltipKey(int code)
{
    switch (code) {
    case 1: return QT_TRANSLATE_NOOP("WDownload", "File Space.");
    case 2: return QT_TRANSLATE_NOOP("WDownload", "File Open %1.");
    case 3: return QT_TRANSLATE_NOOP("WDownload", "File Write %1.");
    case 4: return QT_TRANSLATE_NOOP("WDownload", "DL Short.");
    case 498: return QT_TRANSLATE_NOOP("WDownload", "DL Expired.");
    case 499: return QT_TRANSLATE_NOOP("WDownload", "DL Limited.");
    default: return nullptr;
    }
}

QString Tooltip(int code, int detail)
{
    const char* key = TooltipKey(code);
    if (!key)
        return QString();
    const QString text = QCoreApplication::translate("WDownload", key);
    // Only codes 2 and 3 have a %1 to fill; QString::arg on the other texts would warn about a
    // missing placeholder.
    return code == 2 || code == 3 ? text.arg(detail) : text;
}

}  // namespace Transfer
