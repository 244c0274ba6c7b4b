// What the engine needs to know about one media lesson, without knowing the course page.
//
// The course page's row (WMedia) is a widget the engine never looks into: it only carries
// the pointer back in Decoder::Started so the window knows which row opened. The lesson's
// identity, file sizes and servers travel by value in LessonMedia.
//
// Metatype: WMedia* is declared an opaque pointer so it can cross queued connections while
// the class stays incomplete here. Every translation unit that names WMedia* in a signal or
// QVariant must see this header (the header that defines WMedia should include it), so
// that all of them register the type with the same flags.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

class WMedia;
Q_DECLARE_OPAQUE_POINTER(WMedia*)
Q_DECLARE_METATYPE(WMedia*)

struct LessonMedia {
    QByteArray id;            // 12 bytes
    qint64 size[2] = {0, 0};  // expected bytes of the normal and the low-complexity file; 0: absent
    int servers[2] = {0, 0};  // per variant: bit n set when content server n (0-9) holds it
    int lengthSec = 0;        // the lesson's length as the course gives it (a hint; 0 unknown)
};

// Which variant a playback uses: 1 (low-complexity) when preferred and present, else 0.
inline int LessonVariant(const LessonMedia& m, bool preferLow)
{
    return preferLow && m.size[1] != 0 ? 1 : 0;
}

// The file name in the course folder: 24 lower-case hex digits, "L" for the
// low-complexity variant, ".kivo".
inline QString LessonFileName(const QByteArray& id, bool low)
{
    return QString::fromLatin1(id.toHex()) + (low ? QStringLiteral("L.kivo") : QStringLiteral(".kivo"));
}
