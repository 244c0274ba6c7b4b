// libFuzzer target for the course file. A file the reader accepts must give keys of the
// documented sizes, and the text written for those values must read back to the same values;
// a file it refuses must come with a message. The folder name made from the summary's name
// must be a usable folder name. See fuzz/README.md.
#include "fuzz/FuzzCheck.h"
#include "library/CourseDocument.h"
#include "library/CourseFile.h"

#include <QJsonArray>
#include <QVariantList>
#include <QVariantMap>

namespace {

bool LowerHex(const QString& s)
{
    for (const QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

// The summary's content with every U+FEFF taken out of its keys and texts. Qt 5.15's JSON
// reader drops a U+FEFF at the start of a key or a text each time it reads one (and sorts
// such a key by its raw form, so value() cannot find it), so these lose one U+FEFF per
// write and read. Everything else must come back as written.
QVariant Content(const QJsonValue& v)
{
    if (v.isObject()) {
        QVariantMap m;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(QString(it.key()).remove(QChar(0xfeff)), Content(it.value()));
        return m;
    }
    if (v.isArray()) {
        QVariantList l;
        for (const QJsonValue& e : v.toArray())
            l << Content(e);
        return l;
    }
    if (v.isString())
        return v.toString().remove(QChar(0xfeff));
    return v.toVariant();
}

}  // namespace

int OrvaFuzzOne(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const QString defaultDomain = QStringLiteral(".cdn.default.test");
    CourseFile f;
    QString error;
    if (!CourseFile::Parse(text, defaultDomain, &f, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(f.lid.size() == 12 && f.cid.size() == 12);
    FUZZ_CHECK(f.tag.size() >= 1 && f.tag.size() <= 64);
    FUZZ_CHECK(f.cpath.size() == 40 && LowerHex(f.cpath));
    FUZZ_CHECK(f.cdomain.startsWith(QLatin1Char('.')) && f.cdomain.size() <= 200);

    CourseFile back;
    QString backError;
    FUZZ_CHECK(CourseFile::Parse(f.Text(), defaultDomain, &back, &backError));
    FUZZ_CHECK(back.lid == f.lid && back.cid == f.cid && back.tag == f.tag);
    FUZZ_CHECK(back.cpath == f.cpath && back.cdomain == f.cdomain);
    FUZZ_CHECK(Content(back.info) == Content(f.info));

    const QString folder = CourseFile::FolderName(CourseDocument::Text(f.info.value(QLatin1String("name"))));
    FUZZ_CHECK(!folder.isEmpty() && folder.size() <= 120);
    FUZZ_CHECK(folder != QLatin1String(".") && folder != QLatin1String(".."));
    FUZZ_CHECK(!folder.startsWith(QLatin1Char(' ')) && !folder.endsWith(QLatin1Char(' ')));
    for (const QChar c : folder)
        FUZZ_CHECK(!QStringLiteral("/\\:*?\"<>|").contains(c) && c.category() != QChar::Other_Control);
    return 1;
}
