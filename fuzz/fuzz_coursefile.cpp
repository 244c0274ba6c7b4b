// libFuzzer target for the course file. A file the reader accepts must give keys of the
// documented sizes, and the text written for those values must read back to the same values;
// a file it refuses must come with a message. The folder name made from the summary's name
// must be a usable folder name. See fuzz/README.md.
#include "fuzz/FuzzCheck.h"
#include "library/CourseDocument.h"
#include "library/CourseFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

namespace {

bool LowerHex(const QString& s)
{
    for (const QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

// The summary's content as a text with the U+FEFF at the start of every key and string
// value taken out, and the keys of each object sorted. Qt 5.15's JSON reader drops a U+FEFF
// at the start of a key or a text each time it reads one (and sorts such a key by its raw
// form, so value() cannot find it), so these lose one U+FEFF per write and read. Two keys
// of one object that are equal without it are written as the same key, and reading that
// back keeps one of them: *collided says so, and the caller does not compare then.
// Everything else must come back as written.
QString Content(const QJsonValue& v, bool* collided)
{
    auto text = [](QString s) {
        int n = 0;
        while (n < s.size() && s[n] == QChar(0xfeff))
            ++n;
        s.remove(0, n);
        return QString::number(s.size()) + QLatin1Char(':') + s;  // length first: unambiguous
    };
    if (v.isObject()) {
        QStringList entries;
        QSet<QString> keys;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString key = text(it.key());
            if (keys.contains(key))
                *collided = true;
            keys.insert(key);
            entries << key + Content(it.value(), collided);
        }
        entries.sort();
        return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (v.isArray()) {
        QStringList elements;
        for (const QJsonValue& e : v.toArray())
            elements << Content(e, collided);
        return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (v.isString())
        return text(v.toString());
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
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
    bool collided = false;
    const QString before = Content(f.info, &collided);
    if (!collided)
        FUZZ_CHECK(Content(back.info, &collided) == before);

    const QString folder = CourseFile::FolderName(CourseDocument::Text(f.info.value(QLatin1String("name"))));
    FUZZ_CHECK(!folder.isEmpty() && folder.size() <= 120);
    FUZZ_CHECK(folder != QLatin1String(".") && folder != QLatin1String(".."));
    FUZZ_CHECK(!folder.startsWith(QLatin1Char(' ')) && !folder.endsWith(QLatin1Char(' ')));
    for (const QChar c : folder)
        FUZZ_CHECK(!QStringLiteral("/\\:*?\"<>|").contains(c) && c.category() != QChar::Other_Control);
    return 1;
}
