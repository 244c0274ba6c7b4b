/*
 * Reads and writes the small key-value course file. Parse checks the size, NUL bytes and UTF-8,
 * then walks the lines into a map of key to value and line number, requiring the version line
 * first and refusing repeated keys. It then validates each known key into a local CourseFile,
 * which is copied to *out only when every check has passed. Load reads at most one byte past the
 * size limit and hands the bytes to Parse. Text writes the values back in the form Parse accepts,
 * and FolderName derives a folder name from a course name.
 */
#include "library/CourseFile.h"
#include "core/ServerName.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

namespace {

// Shared by Parse and Load; Load reads one byte more than this, so an oversized stream still fails
// Parse's size check.
constexpr qint64 MaxFileSize = 1024 * 1024;
constexpr int MaxDomainLength = 200;
// Compared with QString::size, so it counts UTF-16 units, not bytes.
constexpr int MaxFolderName = 120;
// Key of the required first line; Text writes it with value 1, and Parse accepts no other value.
const char* const Magic = "orvacourse";

// True only for ASCII hex digits, so a passing string converts to Latin-1 without loss; the empty
// string passes, so callers check the length first.
bool IsHex(const QString& s)
{
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// Host names are case-insensitive, so capitals are taken and lowered; only ASCII letters,
// because lowering other scripts can turn a look-alike (the Kelvin sign) into an ASCII one.
QString LowerAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// Each label is 1 to 63 characters, starts and ends with a letter or digit, and follows a dot:
// ".cdn.example" passes, while "cdn.example", ".a..b" and ".-x" fail; capitals fail too, which is
// why LowerAscii runs first.
bool ValidDomain(const QString& d)
{
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+")));
    return !d.isEmpty() && d.size() <= MaxDomainLength && rule.match(d).hasMatch();
}

QString LineError(int line, const QString& what)
{
    return QStringLiteral("Line %1: %2").arg(line).arg(what);
}

// Text of the file quoted in a message, kept short so a stray long line cannot flood it.
QString Quote(const QString& s)
{
    return s.size() <= 40 ? s : s.left(40) + QStringLiteral("…");
}

// A value together with its line, so a later check can point its error at that line.
struct Value {
    QString text;
    int line = 0;
};

// Sets the message only when the caller asked for one and always returns false, so each check can
// end in return Fail(...).
bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

}  // namespace

bool CourseFile::Parse(const QByteArray& text, const QString& defaultDomain, CourseFile* out,
                       QString* error)
{
    if (text.size() > MaxFileSize)
        return Fail(error, QStringLiteral("The file is larger than 1 MiB, so it is not a course file."));
    if (text.contains('\0'))
        return Fail(error, QStringLiteral("The file contains a NUL byte, so it is not a course file."));

    // A byte-order mark at the start is dropped by the codec; any other undecodable byte,
    // or a sequence cut off at the end, refuses the file rather than guessing.
    QTextCodec::ConverterState state;
    // The state counts undecodable bytes and an unfinished sequence at the end, which the returned
    // text alone would not report.
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return Fail(error, QStringLiteral("The file is not valid UTF-8 text."));

    // Line ends are "\n" or "\r\n"; the trimming below takes the "\r" away.
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    bool sawMagic = false;
    QHash<QString, Value> values;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // "key:" at the end of a line is a key with an empty value (the trimming took the
        // space); the checks of each key say what an empty value lacks.
        QString key, value;
        // Only the first ": " splits the line, so "info: {"a": 1}" keeps the whole JSON as its
        // value; "key:value" with no space and no trailing colon is rejected.
        const int colon = line.indexOf(QLatin1String(": "));
        if (colon >= 0) {
            key = line.left(colon).trimmed();
            value = line.mid(colon + 2).trimmed();
        } else if (line.endsWith(QLatin1Char(':'))) {
            key = line.chopped(1).trimmed();
        } else {
            if (!sawMagic)
                return Fail(error, QStringLiteral("This is not a course file."));
            return Fail(error, LineError(number, QStringLiteral("expected a line of the form \"key: value\".")));
        }
        // The version line must be the first meaningful line; because it is stored in values, a
        // second "orvacourse" line is refused as a repeated key.
        if (!sawMagic) {
            if (key != QLatin1String(Magic))
                return Fail(error, QStringLiteral("This is not a course file."));
            if (value != QLatin1String("1"))
                return Fail(error, LineError(number, QStringLiteral("this course file has format version %1, which this program cannot read.").arg(Quote(value))));
            sawMagic = true;
            values.insert(key, Value{value, number});
            continue;
        }
        // A line such as ": x", or a lone ":", leaves an empty key.
        if (key.isEmpty())
            return Fail(error, LineError(number, QStringLiteral("expected a line of the form \"key: value\".")));
        if (values.contains(key))
            return Fail(error, LineError(number, QStringLiteral("the key %1 appears twice.").arg(Quote(key))));
        values.insert(key, Value{value, number});
    }
    if (!sawMagic)
        return Fail(error, QStringLiteral("This is not a course file."));

    for (const char* required : {"lid", "cid", "tag", "cpath"})
        if (!values.contains(QLatin1String(required)))
            return Fail(error, QStringLiteral("Required key %1 is missing.").arg(QLatin1String(required)));

    // Filled locally, so *out is left untouched on every failure.
    CourseFile f;
    const Value lid = values.value(QStringLiteral("lid"));
    if (lid.text.size() != 24 || !IsHex(lid.text))
        return Fail(error, LineError(lid.line, QStringLiteral("the licence key (lid) must be 24 hexadecimal digits.")));
    f.lid = QByteArray::fromHex(lid.text.toLatin1());

    const Value cid = values.value(QStringLiteral("cid"));
    if (cid.text.size() != 24 || !IsHex(cid.text))
        return Fail(error, LineError(cid.line, QStringLiteral("the course key (cid) must be 24 hexadecimal digits.")));
    f.cid = QByteArray::fromHex(cid.text.toLatin1());

    const Value tag = values.value(QStringLiteral("tag"));
    // Each byte takes two digits, so 2 to 128 digits give 1 to 64 bytes; for example, 16 digits
    // give 8 bytes, and 3 digits are refused.
    if (tag.text.size() < 2 || tag.text.size() > 128 || tag.text.size() % 2 != 0 || !IsHex(tag.text))
        return Fail(error, LineError(tag.line, QStringLiteral("the client tag (tag) must be an even number of hexadecimal digits, from 2 to 128.")));
    f.tag = QByteArray::fromHex(tag.text.toLatin1());

    const Value cpath = values.value(QStringLiteral("cpath"));
    if (cpath.text.size() != 40 || !IsHex(cpath.text))
        return Fail(error, LineError(cpath.line, QStringLiteral("the course path (cpath) must be 40 hexadecimal digits.")));
    f.cpath = cpath.text.toLower();

    // An absent cdomain takes defaultDomain without a check; a present one is lowered and then
    // validated, so ".CDN.Example" is stored as ".cdn.example".
    if (values.contains(QStringLiteral("cdomain"))) {
        const Value d = values.value(QStringLiteral("cdomain"));
        f.cdomain = LowerAscii(d.text);
        if (!ValidDomain(f.cdomain))
            return Fail(error, LineError(d.line, QStringLiteral(
                "the content domain (cdomain) must be a dot followed by host-name labels "
                "(letters, digits and hyphens, separated by dots), at most 200 characters, "
                "without a port or a path.")));
    } else {
        f.cdomain = defaultDomain;
    }

    if (values.contains(QStringLiteral("server"))) {
        const Value server = values.value(QStringLiteral("server"));
        // The form returned by ServerName::Normal is what gets stored, and an empty result is
        // taken here as refusal.
        f.server = ServerName::Normal(server.text);
        if (f.server.isEmpty())
            return Fail(error, LineError(server.line, QStringLiteral(
                "the course server (server) must be a host name or an IP address, optionally "
                "followed by \":\" and a port, without a scheme, a path or anything else.")));
    }
    if (values.contains(QStringLiteral("publisher"))) {
        const Value publisher = values.value(QStringLiteral("publisher"));
        if (!ServerName::ValidPublisher(publisher.text))
            return Fail(error, LineError(publisher.line, QStringLiteral(
                "the publisher identifier (publisher) must be 24 hexadecimal digits.")));
        f.publisher = publisher.text.toLower();
    }

    if (values.contains(QStringLiteral("info"))) {
        const Value info = values.value(QStringLiteral("info"));
        // The leading-brace check gives the object message before parsing, for text such as an
        // array or a bare string.
        if (!info.text.startsWith(QLatin1Char('{')))
            return Fail(error, LineError(info.line, QStringLiteral("the course summary (info) must be a JSON object.")));
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(info.text.toUtf8(), &pe);
        if (pe.error != QJsonParseError::NoError)
            return Fail(error, LineError(info.line, QStringLiteral("the course summary (info) is not valid JSON (%1 at character %2).")
                                                        .arg(pe.errorString()).arg(pe.offset + 1)));
        if (!doc.isObject())
            return Fail(error, LineError(info.line, QStringLiteral("the course summary (info) must be a JSON object.")));
        f.info = doc.object();
    }

    if (out)
        *out = f;
    return true;
}

bool CourseFile::Load(const QString& path, const QString& defaultDomain, CourseFile* out,
                      QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
    // Refused unread when the size is known; read no further than the limit otherwise
    // (devices and pipes report no size).
    if (file.size() > MaxFileSize)
        return Fail(error, QStringLiteral("The file is larger than 1 MiB, so it is not a course file."));
    // Reading limit+1 bytes means a longer stream hands Parse more than MaxFileSize bytes, and
    // Parse then refuses it.
    const QByteArray text = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Fail(error, QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
    return Parse(text, defaultDomain, out, error);
}

QByteArray CourseFile::Text() const
{
    QByteArray t;
    // toHex writes lower case, which matches what Parse keeps, so running Text and then Parse
    // gives back the same lid, cid and tag bytes.
    t += Magic;
    t += ": 1\n";
    t += "lid: " + lid.toHex() + '\n';
    t += "cid: " + cid.toHex() + '\n';
    t += "tag: " + tag.toHex() + '\n';
    t += "cpath: " + cpath.toLower().toUtf8() + '\n';
    // Empty optional values are left out; Parse then reads the absent cdomain as defaultDomain,
    // and an absent server or publisher as empty.
    if (!cdomain.isEmpty())
        t += "cdomain: " + cdomain.toUtf8() + '\n';
    if (!server.isEmpty())
        t += "server: " + server.toUtf8() + '\n';
    if (!publisher.isEmpty())
        t += "publisher: " + publisher.toLower().toUtf8() + '\n';
    // Compact JSON escapes line breaks inside strings, so the summary stays on one line.
    t += "info: " + QJsonDocument(info).toJson(QJsonDocument::Compact) + '\n';
    return t;
}

QString CourseFile::FolderName(const QString& courseName)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString s;
    s.reserve(courseName.size());
    for (const QChar c : courseName) {
        // Forbidden and control characters become spaces, and a space is skipped when the last
        // kept character is a space, so "a / b" gives "a b".
        const QChar put = (forbidden.contains(c) || c.category() == QChar::Other_Control) ? QLatin1Char(' ') : c;
        if (put == QLatin1Char(' ') && s.endsWith(QLatin1Char(' ')))
            continue;
        s += put;
    }
    // Applied twice: once to the cleaned name, and again after the cut, which can expose a
    // trailing dot or space.
    auto trimEnds = [](QString& t) {
        auto edge = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('.'); };
        int b = 0, e = t.size();
        while (b < e && edge(t[b]))
            ++b;
        while (e > b && edge(t[e - 1]))
            --e;
        t = t.mid(b, e - b);
    };
    trimEnds(s);
    // File systems limit a name to about 255 bytes; a shorter cut keeps room for UTF-8.
    if (s.size() > MaxFolderName) {
        int cut = MaxFolderName;
        // A cut between a surrogate pair would leave half a character, so the cut moves back by
        // one when the last kept unit is a high surrogate, giving 119 units.
        if (s.at(cut - 1).isHighSurrogate())
            --cut;
        s.truncate(cut);
        trimEnds(s);
    }
    // A name made only of dots, spaces or forbidden characters, such as "..", trims to empty and
    // falls back to "Course".
    if (s.isEmpty())
        return QStringLiteral("Course");
    return s;
}
