// Pictures from the course server, read safely. Any reader the toolkit has may otherwise be
// chosen by a file's contents, and some of them load more than the file: an SVG picture names
// other files (<image xlink:href="/any/path">) and the toolkit's SVG reader fetches them, even
// from a buffer. So every picture of a course (lesson images, embedded description images,
// exam pictures, covers, and every read of a picture's size) goes through here: the format is
// told from the file's first bytes, must be one of a few raster formats that name nothing
// else, and the reader is then held to that format.
//
// No widgets; any thread (the toolkit's image readers are reentrant).
#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace Picture {

// The allowed format the bytes begin with ("png", "jpeg", "gif", "bmp", "webp"), or empty.
QByteArray Format(const QByteArray& head);

// The picture's size from its header, without decoding it; invalid when the device does not
// hold a picture of an allowed format. The device must be open for reading and is read from
// its current position.
QSize Size(QIODevice* device);
QSize Size(const QString& path);

// The decoded picture, or a null image unless the file holds at most maxBytes bytes of an
// allowed format and its header gives at most maxPixels pixels (a small file may unpack into
// more memory than the machine has). format, when given, receives the format's name.
QImage Read(const QString& path, qint64 maxBytes, qint64 maxPixels, QByteArray* format = nullptr);
QImage Read(const QByteArray& bytes, qint64 maxPixels, QByteArray* format = nullptr);

}  // namespace Picture
