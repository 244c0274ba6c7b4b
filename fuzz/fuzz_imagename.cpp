// libFuzzer target for the image-name check. The first byte picks how the rest becomes a
// name: UTF-8 text, or raw UTF-16 (JSON escapes can carry any code unit, lone surrogates
// and control characters included). A name the check lets through must stay inside the
// "data" folder once joined to it, and its image URL must keep the API's host and query
// and add no fragment. See fuzz/README.md.
#include "core/ImageName.h"
#include "fuzz/FuzzCheck.h"
#include "library/CourseServer.h"

#include <QDir>
#include <QStringList>
#include <QUrl>

int OrvaFuzzOne(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const QString name = data[0] & 1
        ? QString(reinterpret_cast<const QChar*>(QByteArray(rest, int(size - 1)).constData()), int(size - 1) / 2)
        : QString::fromUtf8(rest, int(size - 1));

    const bool safe = ImageName::Safe(name);
    const QUrl url = CourseServer::ImageUrl(QStringLiteral("https://h.test/c/?k=1"), name);
    if (!safe)
        return 0;

    const QString base = QStringLiteral("/course/data");
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + name);
    FUZZ_CHECK(joined.startsWith(base + QLatin1Char('/')));
    FUZZ_CHECK(joined == base + QLatin1Char('/') + name);  // nothing to resolve
    for (const QChar c : name)
        FUZZ_CHECK(c != QLatin1Char('\\') && c != QLatin1Char(':') && c.category() != QChar::Other_Control);

    FUZZ_CHECK(url.isValid());
    FUZZ_CHECK(url.scheme() == QLatin1String("https") && url.host() == QLatin1String("h.test"));
    FUZZ_CHECK(url.query() == QLatin1String("k=1") && !url.hasFragment());
    const QString path = url.path(QUrl::FullyDecoded);
    FUZZ_CHECK(path.startsWith(QLatin1String("/c/img/")));
    for (const QString& part : path.mid(7).split(QLatin1Char('/')))
        FUZZ_CHECK(!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."));
    return 1;
}
