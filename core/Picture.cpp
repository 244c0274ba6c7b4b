/*
 * Reads course pictures only in a few raster formats told from their first bytes, never by the
 * toolkit's own guessing. Format matches the leading bytes, Hold peeks them and locks the reader
 * to that format, and Decode checks the header's pixel count before decoding. The path Read caps
 * the file's bytes, then passes them to the buffer Read and on to Decode.
 */
#include "core/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// A reader held to the allowed format of the device's first bytes, or none.
bool Hold(QImageReader& reader, QIODevice* device)
{
    // peek leaves the bytes in place, so the reader still starts at the device's current position.
    const QByteArray format = Picture::Format(device->peek(16));
    if (format.isEmpty())
        return false;
    reader.setDevice(device);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);   // the format above or nothing, whatever the file says
    reader.setDecideFormatFromContent(false);
    return reader.canRead();
}

QImage Decode(QIODevice* device, qint64 maxPixels, QByteArray* format)
{
    QImageReader reader;
    if (!Hold(reader, device))
        return {};
    const QSize size = reader.size();
    // Widened to qint64 so a header of, say, 65535 by 65535 cannot overflow int and slip under the
    // limit.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    if (format)
        *format = reader.format();
    return reader.read();
}

}  // namespace

namespace Picture {

QByteArray Format(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("BM"))
        return "bmp";
    // WEBP sits at offset 8, after "RIFF" and a four-byte length.
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

QSize Size(QIODevice* device)
{
    QImageReader reader;
    if (!device || !Hold(reader, device))
        return {};
    return reader.size();
}

QSize Size(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Size(&file);
}

QImage Read(const QString& path, qint64 maxBytes, qint64 maxPixels, QByteArray* format)
{
    QFile file(path);
    if (file.size() > maxBytes || !file.open(QIODevice::ReadOnly))
        return {};
    // Read whole first: the size checked above may have changed since.
    QByteArray bytes = file.read(maxBytes + 1);
    // Asking for one byte more than allowed shows a file that grew past maxBytes after the size
    // check.
    if (bytes.size() > maxBytes)
        return {};
    return Read(bytes, maxPixels, format);
}

QImage Read(const QByteArray& bytes, qint64 maxPixels, QByteArray* format)
{
    QByteArray copy = bytes;
    // QBuffer takes a non-const array, hence the local copy.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Decode(&buffer, maxPixels, format);
}

}  // namespace Picture
