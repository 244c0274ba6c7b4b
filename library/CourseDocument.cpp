/*
 * Reads a course from three JSON texts, a summary object, an array of content entries and a
 * user-state object, into a CourseDocument, and lists the lesson ids, image names and exam ids its
 * entries name. Read walks the content array once, in order: a segment entry opens a segment that
 * the following items join, other kept entries become numbered items, and each prerequisite exam
 * becomes the gate of the items after it. Every JSON value passes through Number, Text or the Of
 * helpers, which turn a value of the wrong type into 0, empty text or an empty container instead
 * of failing. Files and ExamIds descend into nested "items" to any depth and do not look at
 * "stat".
 */
#include "library/CourseDocument.h"

#include "core/WebVtt.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// Const, so that looping over the result reads the shared array instead of copying it.
const QJsonArray ArrayOf(const QJsonValue& v)
{
    return v.isArray() ? v.toArray() : QJsonArray();
}

QJsonObject ObjectOf(const QJsonValue& v)
{
    return v.isObject() ? v.toObject() : QJsonObject();
}

QStringList Texts(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : ArrayOf(v))
        out << CourseDocument::Text(e);
    return out;
}

// Minutes to seconds without overflowing: absurd lengths are shown as no length anyway.
int MinutesToSeconds(int minutes)
{
    // Clamped rather than wrapped: 40,000,000 minutes is 2,400,000,000 seconds, past the int
    // range, and becomes the int maximum.
    const qint64 s = qint64(minutes) * 60;
    if (s > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (s < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(s);
}

void Pair(const QJsonValue& v, int out[2])
{
    const QJsonArray a = ArrayOf(v);
    out[0] = CourseDocument::Number(a.at(0));  // a short array: at() past the end is Undefined, which reads 0
    out[1] = CourseDocument::Number(a.at(1));
}

// Chapters and questions carry image names too, so the walk goes into every "items" first.
void CollectImages(const QJsonArray& list, QStringList& names, QSet<QString>& seen)
{
    // Names keep first-seen order; empty names and repeats are dropped, and `seen` is shared
    // across the recursion so a name met at any depth is added once.
    auto add = [&](const QString& name) {
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    };
    for (const QJsonValue& v : list) {
        const QJsonObject o = ObjectOf(v);
        CollectImages(ArrayOf(o.value(QLatin1String("items"))), names, seen);
        add(CourseDocument::Text(o.value(QLatin1String("img"))));
        for (const QJsonValue& i : ArrayOf(o.value(QLatin1String("imgs"))))
            add(CourseDocument::Text(i));
    }
}

// The ids of every entry of the given types, hidden ones too, at any depth.
void CollectIds(const QJsonArray& list, const QStringList& types, QList<QByteArray>& ids)
{
    for (const QJsonValue& v : list) {
        const QJsonObject o = ObjectOf(v);
        CollectIds(ArrayOf(o.value(QLatin1String("items"))), types, ids);
        const QString id = CourseDocument::Text(o.value(QLatin1String("_id")));
        // Entries without a text "_id" add nothing, whatever their type.
        if (types.contains(CourseDocument::Text(o.value(QLatin1String("type")))) && !id.isEmpty())
            ids << CourseDocument::IdBytes(id);
    }
}

CourseQuestion ReadQuestion(const QJsonObject& o)
{
    CourseQuestion q;
    q.id = CourseDocument::Text(o.value(QLatin1String("_id")));
    // mid holds the id's hex digits packed by IdBytes.
    q.mid = CourseDocument::IdBytes(q.id);
    q.desc = CourseDocument::Text(o.value(QLatin1String("desc")));
    q.img = CourseDocument::Text(o.value(QLatin1String("img")));
    q.opts = Texts(o.value(QLatin1String("opts")));
    return q;
}

// Passed means the user state lists the exam's identifier text exactly as written: an
// identifier in another letter case is another text. A missing or non-text "_id" names
// no exam, so it is never passed.
bool Passed(const QJsonValue& id, const QJsonArray& passedExams)
{
    if (!id.isString())
        return false;
    const QString text = id.toString();
    for (const QJsonValue& e : passedExams)
        if (e.isString() && e.toString() == text)
            return true;
    return false;
}

}  // namespace

LessonMedia CourseItem::Lesson() const
{
    LessonMedia m;
    m.id = mid;
    m.lengthSec = length;
    // Both slots of size and server mask are copied in order.
    for (int i = 0; i < 2; ++i) {
        m.size[i] = media.size[i];
        m.servers[i] = media.cdn[i];
    }
    return m;
}

int CourseDocument::Number(const QJsonValue& v)
{
    // Strings, booleans, null and missing values read as 0.
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // NaN fails both comparisons; the bounds are exact in a double.
    if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())))
        return 0;
    // A fraction reads as 0, not truncated: 2.5 gives 0, 2.0 gives 2.
    if (std::trunc(d) != d)
        return 0;
    return int(d);
}

QString CourseDocument::Text(const QJsonValue& v)
{
    return v.isString() ? v.toString() : QString();
}

QByteArray CourseDocument::IdBytes(const QString& hex)
{
    // Characters that are not hex digits are skipped; digits fill the 12 bytes high nibble first,
    // digits past 24 are ignored, and unfilled bytes stay zero, so "0a1B" gives 0x0A 0x1B followed
    // by ten zero bytes.
    QByteArray out(12, '\0');
    int digits = 0;
    for (const QChar c : hex) {
        if (digits == 24)
            break;
        const ushort u = c.unicode();
        int n;
        if (u >= '0' && u <= '9')
            n = u - '0';
        else if (u >= 'a' && u <= 'f')
            n = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            n = u - 'A' + 10;
        else
            continue;
        char* b = out.data() + digits / 2;
        *b = char(digits % 2 == 0 ? n << 4 : (uchar(*b) | n));
        ++digits;
    }
    return out;
}

QJsonObject CourseDocument::ParseObject(const QByteArray& json)
{
    const QJsonDocument d = QJsonDocument::fromJson(json);
    // Text that does not parse, or parses to an array, gives an empty object.
    return d.isObject() ? d.object() : QJsonObject();
}

QJsonArray CourseDocument::ParseArray(const QByteArray& json)
{
    const QJsonDocument d = QJsonDocument::fromJson(json);
    return d.isArray() ? d.array() : QJsonArray();
}

QString CourseDocument::LengthText(int seconds)
{
    // Negative lengths and lengths of a day or more have no text.
    if (seconds < 0 || seconds >= 24 * 3600)
        return QString();
    static const QRegularExpression leadingZero(QStringLiteral("^0:0?"));
    QString t = QStringLiteral("%1:%2:%3")
                    .arg(seconds / 3600)
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The regex trims a zero hour and a leading zero minute digit: 3725 gives "1:02:05", 725 gives
    // "12:05", 125 gives "2:05", 0 gives "0:00".
    return t.remove(leadingZero);
}

CourseDocument CourseDocument::Read(const QByteArray& summary, const QByteArray& content,
                                    const QByteArray& userState)
{
    return Read(ParseObject(summary), ParseArray(content), ParseObject(userState));
}

CourseDocument CourseDocument::Read(const QJsonObject& summary, const QJsonArray& content,
                                    const QJsonObject& userState)
{
    CourseDocument doc;
    doc.summary.name = Text(summary.value(QLatin1String("name")));
    doc.summary.desc = Text(summary.value(QLatin1String("desc")));
    doc.summary.img = Text(summary.value(QLatin1String("img")));

    // Without an "exams" array no exam is passed.
    const QJsonArray passedExams = ArrayOf(userState.value(QLatin1String("exams")));

    int number = 0;
    int segment = -1;
    // number counts kept non-segment entries, segment is the index of the last segment met and
    // prerequisite the index of the last gating exam; -1 means none yet.
    int prerequisite = -1;
    for (const QJsonValue& v : content) {
        const QJsonObject e = ObjectOf(v);
        const QString type = Text(e.value(QLatin1String("type")));
        const bool media = type == QLatin1String("vid") || type == QLatin1String("aud");

        // A media entry no server holds cannot play, so it is not offered at all.
        if (Number(e.value(QLatin1String("stat"))) == 0
            || (media && ArrayOf(e.value(QLatin1String("cdn"))).isEmpty()))
            continue;

        // Segments take no item number and are not items.
        if (type == QLatin1String("seg")) {
            CourseSegment s;
            s.name = Text(e.value(QLatin1String("name")));
            s.desc = Text(e.value(QLatin1String("desc")));
            doc.segments << s;
            segment = doc.segments.size() - 1;
            continue;
        }

        // Kinds this program does not know still take their number, so the numbers stay the
        // same as in players that know them.
        ++number;

        CourseItem item;
        item.type = type;
        item.number = number;
        const int time = Number(e.value(QLatin1String("time")));
        bool gates = false;
        if (media) {
            item.kind = CourseItem::Media;
            // Media "time" is in milliseconds, truncated to seconds: 90500 gives 90.
            item.length = time / 1000;
            item.media.audio = type == QLatin1String("aud");
            Pair(e.value(QLatin1String("size")), item.media.size);
            Pair(e.value(QLatin1String("cdn")), item.media.cdn);
            QSet<QString> langs;
            // Languages that WebVtt::ValidLanguage accepts are kept once each, compared without
            // case, first spelling kept: "en", "EN", "de" gives "en", "de".
            for (const QString& lang : Texts(e.value(QLatin1String("subs"))))
                if (WebVtt::ValidLanguage(lang) && !langs.contains(lang.toLower())) {
                    langs.insert(lang.toLower());
                    item.subs << lang;
                }
            for (const QJsonValue& c : ArrayOf(e.value(QLatin1String("items")))) {
                const QJsonObject o = ObjectOf(c);
                item.media.chapters << Chapter{Text(o.value(QLatin1String("name"))),
                                               Number(o.value(QLatin1String("time")))};
            }
        } else if (type == QLatin1String("txt") || type == QLatin1String("dls")) {
            item.kind = CourseItem::Text;
            // Text and download entries give "time" in minutes.
            item.length = MinutesToSeconds(time);
            item.text = Text(e.value(QLatin1String("text")));
        } else if (type == QLatin1String("exm")) {
            item.kind = CourseItem::Exam;
            const QJsonObject x = ObjectOf(e.value(QLatin1String("exam")));
            CourseExam& exam = item.exam;
            exam.time = Number(x.value(QLatin1String("time")));
            exam.mark = Number(x.value(QLatin1String("mark")));
            exam.wait = Number(x.value(QLatin1String("wait")));
            // Any nonzero number sets these flags; a missing value reads as 0, false.
            exam.prerequisite = Number(x.value(QLatin1String("preq"))) != 0;
            exam.online = Number(x.value(QLatin1String("online"))) != 0;
            exam.passed = Passed(e.value(QLatin1String("_id")), passedExams);
            for (const QJsonValue& q : ArrayOf(e.value(QLatin1String("items"))))
                exam.items << ReadQuestion(ObjectOf(q));
            // An exam's length comes from its own "time", in minutes.
            item.length = MinutesToSeconds(exam.time);
            gates = exam.prerequisite;
        } else {
            // An unknown type has already used its number, so the numbers of later items skip it.
            continue;
        }

        item.id = Text(e.value(QLatin1String("_id")));
        item.mid = IdBytes(item.id);
        item.name = Text(e.value(QLatin1String("name")));
        item.desc = Text(e.value(QLatin1String("desc")));
        item.img = Text(e.value(QLatin1String("img")));
        item.imgs = Texts(e.value(QLatin1String("imgs")));
        item.segment = segment;
        // A gating exam takes the gate that was current before it, never itself.
        item.prerequisiteExam = prerequisite;

        doc.items << item;
        const int index = doc.items.size() - 1;
        // Items before the first segment join no segment's list.
        if (segment >= 0)
            doc.segments[segment].items << index;
        if (gates)
            prerequisite = index;
    }

    QSet<QString> seen;
    // Images are gathered from the whole content array, entries skipped above included.
    CollectImages(content, doc.images, seen);
    return doc;
}

CourseFolder::Owned CourseDocument::Files(const QJsonObject& summary, const QJsonArray& content)
{
    CourseFolder::Owned owned;
    // Lesson ids are those of "vid" and "aud" entries at any depth, in the walk's order, nested
    // ones before their parent.
    CollectIds(content, {QStringLiteral("vid"), QStringLiteral("aud")}, owned.lessons);
    QSet<QString> seen;
    const QString cover = Text(summary.value(QLatin1String("img")));
    // The cover comes first and is marked seen, so the walk does not list it again.
    if (!cover.isEmpty()) {
        owned.images << cover;
        seen.insert(cover);
    }
    CollectImages(content, owned.images, seen);
    return owned;
}

QList<QByteArray> CourseDocument::ExamIds(const QJsonArray& content)
{
    QList<QByteArray> ids;
    CollectIds(content, {QStringLiteral("exm")}, ids);
    return ids;
}
