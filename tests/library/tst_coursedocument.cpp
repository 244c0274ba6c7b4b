// Reading the course document: which entries become numbered items in which segment, the
// gates between exams and later items, lengths, the value rules for every kind of key,
// identifier bytes, media and exam fields, and the image names to fetch.
#include "library/CourseDocument.h"

#include <QJsonDocument>
#include <QtTest>

#include <limits>

namespace {

// Turns the test's JSON text into the UTF-8 bytes that the byte overload of CourseDocument::Read
// parses.
QByteArray Json(const QString& s)
{
    return s.toUtf8();
}

// Passes an empty object as the course summary, so only the content array and, where passed exams
// matter, the user state vary between tests.
CourseDocument ReadContent(const QByteArray& content, const QByteArray& userState = "{}")
{
    return CourseDocument::Read(QByteArray("{}"), content, userState);
}

// The page as the course page would build it: top items, then "[segment]" and its items,
// each item as number + type. Also checks what the page relies on: the top items come first,
// and every other item is listed once, by the segment its own index names.
QString Layout(const CourseDocument& doc)
{
    QStringList out;
    // The top items are the leading run of items whose segment is -1; the loop stops at the first
    // item that belongs to a segment.
    int top = 0;
    for (; top < doc.items.size() && doc.items[top].segment == -1; ++top)
        out << QString::number(doc.items[top].number) + doc.items[top].type;
    // Counts the items written so far. Each segment's list must go on exactly from this index, so
    // the lists of all segments, taken in order, cover consecutive indexes.
    int listed = top;
    for (int s = 0; s < doc.segments.size(); ++s) {
        out << QLatin1Char('[') + doc.segments[s].name + QLatin1Char(']');
        for (int i : doc.segments[s].items) {
            // For example, after two top items, segment 0 must list 2, 3 and so on. A list that
            // starts at 3, or an item whose own segment names another segment, returns this text,
            // so the QCOMPARE shows the fault instead of a layout.
            if (i != listed || doc.items[i].segment != s)
                return QStringLiteral("segment %1 lists item %2 out of place").arg(s).arg(i);
            out << QString::number(doc.items[i].number) + doc.items[i].type;
            ++listed;
        }
    }
    // Any item after the last listed one, such as a later item with segment -1, is reported as
    // unlisted.
    if (listed != doc.items.size())
        return QStringLiteral("%1 items in no list").arg(doc.items.size() - listed);
    // The result reads like "[A] 1vid 2txt 4exm": the item's number and its type, with segment
    // names in brackets.
    return out.join(QLatin1Char(' '));
}

// A 24-digit hex id reused as "_id" values and in user states; QByteArray::fromHex turns it into
// the 12 bytes the tests compare against mid.
const char* kId = "5f2b0c9e8d7a6b5c4d3e2f10";

}  // namespace

// Checks CourseDocument::Read item by item through its public fields; every test builds its own
// document from JSON text or objects.
class TestCourseDocument : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a content array with the layout Layout should print for it.
    void numbering_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("layout");
        // The unknown kind "quiz" takes number 3 but is not an item, so the exam is 4. The hidden
        // segment B starts no list, so the txt stays in A.
        QTest::newRow("kinds, hidden segment, unknown kind")
            << R"([{"type":"seg","stat":1,"name":"A"},{"type":"vid","stat":1,"cdn":[1,1]},
                   {"type":"seg","stat":0,"name":"B"},{"type":"txt","stat":1},
                   {"type":"quiz","stat":1},{"type":"exm","stat":1}])"
            << "[A] 1vid 2txt 4exm";
        // A stat that is missing, 0, text, fractional, a bool or null hides the entry. Hidden
        // entries take no number, so the only shown entry, the dls, is 1.
        QTest::newRow("stat missing, 0, not a whole number or not a number")
            << R"([{"type":"txt"},{"type":"txt","stat":0},{"type":"txt","stat":"1"},
                   {"type":"txt","stat":0.5},{"type":"txt","stat":true},{"type":"txt","stat":null},
                   {"type":"dls","stat":1}])"
            << "1dls";
        // Any whole stat other than 0 shows, including -1, 2 and 1.0.
        QTest::newRow("any other stat shows")
            << R"([{"type":"txt","stat":-1},{"type":"dls","stat":2},{"type":"txt","stat":1.0}])"
            << "1txt 2dls 3txt";
        // Of the five media entries only one survives, as 1vid; the dropped ones take no number,
        // so the txt is 2. An empty cdn does not drop a text entry.
        QTest::newRow("media without servers takes no number")
            << R"([{"type":"vid","stat":1,"cdn":[]},{"type":"aud","stat":1},
                   {"type":"vid","stat":1,"cdn":3},{"type":"aud","stat":1,"cdn":{"0":1}},
                   {"type":"vid","stat":1,"cdn":[0]},{"type":"txt","stat":1,"cdn":[]}])"
            << "1vid 2txt";
        // Neither the hidden vid nor the serverless aud takes a number, so the playable aud is 1.
        QTest::newRow("hidden media keeps the next number")
            << R"([{"type":"vid","stat":0,"cdn":[1]},{"type":"aud","stat":1,"cdn":[]},
                   {"type":"aud","stat":1,"cdn":[1]}])"
            << "1aud";
        // A hidden first segment opens no list, so the dls after it is still a top item. Numbers
        // run on into A, so its aud is 3.
        QTest::newRow("items before the first segment, hidden first segment")
            << R"([{"type":"txt","stat":1},{"type":"seg","stat":0,"name":"H"},
                   {"type":"dls","stat":1},{"type":"seg","stat":1,"name":"A"},
                   {"type":"aud","stat":1,"cdn":[1]}])"
            << "1txt 2dls [A] 3aud";
        // The txt after hidden B joins A as 2; C then continues with 3.
        QTest::newRow("hidden segment joins the previous one, numbers run on")
            << R"([{"type":"seg","stat":1,"name":"A"},{"type":"txt","stat":1},
                   {"type":"seg","stat":0,"name":"B"},{"type":"txt","stat":1},
                   {"type":"seg","stat":1,"name":"C"},{"type":"exm","stat":1}])"
            << "[A] 1txt 2txt [C] 3exm";
        // Segments with no items are kept. The txt after B belongs to B and is numbered 1, because
        // segments take no number.
        QTest::newRow("empty segments stay, segments take no number")
            << R"([{"type":"seg","stat":1,"name":"A"},{"type":"seg","stat":1,"name":"B"},
                   {"type":"txt","stat":1}])"
            << "[A] [B] 1txt";
        // Kinds are compared exactly. "Vid", "SEG", " txt" and 5 are unknown kinds that take
        // numbers 1 to 4 but are not items, so the txt is 5. "SEG" opens no segment.
        QTest::newRow("kind names are exact")
            << R"([{"type":"Vid","stat":1,"cdn":[1]},{"type":"SEG","stat":1,"name":"X"},
                   {"type":" txt","stat":1},{"type":5,"stat":1},{"type":"txt","stat":1}])"
            << "5txt";
        // The number, string, null and array entries are hidden and take no number, so the one
        // object entry is 1.
        QTest::newRow("entries that are not objects are hidden")
            << R"([5,"seg",null,[{"type":"txt","stat":1}],{"type":"txt","stat":1}])"
            << "1txt";
    }
    // A Layout error text fails the compare as readably as a wrong layout would.
    void numbering()
    {
        QFETCH(QString, content);
        QFETCH(QString, layout);
        QCOMPARE(Layout(ReadContent(Json(content))), layout);
    }

    void prerequisites_data()
    {
        // Each item as number:number of its gating exam, or "-".
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("gates");
        // The first exam gates everything after it. The second exam has preq 0, so it is gated but
        // does not take over, and the txt is still gated by exam 1.
        QTest::newRow("gating exam, then a non-gating one")
            << R"([{"type":"exm","stat":1,"exam":{"preq":1}},{"type":"vid","stat":1,"cdn":[1]},
                   {"type":"exm","stat":1,"exam":{"preq":0}},{"type":"txt","stat":1}])"
            << "1:- 2:1 3:1 4:1";
        // Exam 2 is not gated by itself, and the txt before it has no gate. The exam with preq -3
        // counts as gating, so it replaces exam 2 as the gate of the aud.
        QTest::newRow("the next gating exam takes over")
            << R"([{"type":"txt","stat":1},{"type":"exm","stat":1,"exam":{"preq":1}},
                   {"type":"exm","stat":1,"exam":{"preq":-3}},{"type":"aud","stat":1,"cdn":[1]}])"
            << "1:- 2:- 3:2 4:3";
        // A gate carries on across the start of a segment.
        QTest::newRow("across segments")
            << R"([{"type":"exm","stat":1,"exam":{"preq":1}},{"type":"seg","stat":1,"name":"A"},
                   {"type":"txt","stat":1}])"
            << "1:- 2:1";
        // The hidden exam takes no number and gates nothing, so the txt is 1 with no gate.
        QTest::newRow("a hidden exam gates nothing")
            << R"([{"type":"exm","stat":0,"exam":{"preq":1}},{"type":"txt","stat":1}])"
            << "1:-";
        // A preq at the entry's top level, a fractional or text preq, and an exam key that is an
        // array all leave the exam non-gating, so no item has a gate.
        QTest::newRow("preq outside the exam object, fractional or text")
            << R"([{"type":"exm","stat":1,"preq":1,"exam":{}},{"type":"exm","stat":1,"exam":{"preq":0.5}},
                   {"type":"exm","stat":1,"exam":{"preq":"1"}},{"type":"exm","stat":1,"exam":[1]},
                   {"type":"txt","stat":1}])"
            << "1:- 2:- 3:- 4:- 5:-";
    }
    // For each gated item it checks that the index points at an exam flagged prerequisite, then
    // prints that exam's number rather than its index.
    void prerequisites()
    {
        QFETCH(QString, content);
        QFETCH(QString, gates);
        const CourseDocument doc = ReadContent(Json(content));
        QStringList out;
        for (const CourseItem& it : doc.items) {
            QString gate = QStringLiteral("-");
            if (it.prerequisiteExam >= 0) {
                const CourseItem& exam = doc.items.at(it.prerequisiteExam);
                QCOMPARE(exam.kind, CourseItem::Exam);
                QVERIFY(exam.exam.prerequisite);
                gate = QString::number(exam.number);
            }
            out << QStringLiteral("%1:%2").arg(it.number).arg(gate);
        }
        QCOMPARE(out.join(QLatin1Char(' ')), gates);
    }

    void lengths_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        // These are the saturation bounds for lengths computed from minutes.
        const int max = std::numeric_limits<int>::max();
        const int min = std::numeric_limits<int>::min();
        // Media time is in milliseconds: 330000 / 1000 = 330 seconds, shown as 5:30.
        QTest::newRow("video ms") << R"({"type":"vid","time":330000})" << 330 << "5:30";
        // The division drops the remainder, so 59999 ms is 59 seconds, not 60.
        QTest::newRow("remainder dropped") << R"({"type":"vid","time":59999})" << 59 << "0:59";
        QTest::newRow("under a second") << R"({"type":"aud","time":999})" << 0 << "0:00";
        // -1500 ms truncates toward zero to -1, and LengthText shows nothing for a negative
        // length.
        QTest::newRow("negative media") << R"({"type":"aud","time":-1500})" << -1 << "";
        // 2147483647 ms gives 2147483 seconds, which is more than a day, so nothing is shown.
        QTest::newRow("largest media") << R"({"type":"vid","time":2147483647})" << 2147483 << "";
        // Text and attachment times are minutes, multiplied by 60: 5 gives 300 seconds.
        QTest::newRow("text minutes") << R"({"type":"txt","time":5})" << 300 << "5:00";
        // 62 minutes gives 3720 seconds, which is an hour or more, so it is shown as h:mm:ss.
        QTest::newRow("attachments minutes") << R"({"type":"dls","time":62})" << 3720 << "1:02:00";
        // An exam's length comes from exam.time in minutes (2 × 60 = 120); the entry's own "time"
        // of 99 is ignored.
        QTest::newRow("exam limit, entry time ignored")
            << R"({"type":"exm","time":99,"exam":{"time":2}})" << 120 << "2:00";
        QTest::newRow("exam without limit") << R"({"type":"exm","time":7})" << 0 << "0:00";
        // 2147483647 × 60 does not fit in an int; the length stops at the int maximum rather than
        // wrapping.
        QTest::newRow("huge minutes saturate") << R"({"type":"txt","time":2147483647})" << max << "";
        // The negative product likewise stops at the int minimum.
        QTest::newRow("huge negative minutes") << R"({"type":"exm","exam":{"time":-2147483648}})"
                                               << min << "";
        // 1439 × 60 = 86340 seconds, the last whole minute that is still shown.
        QTest::newRow("23:59:59 minutes") << R"({"type":"txt","time":1439})" << 86340 << "23:59:00";
        // 1440 minutes is exactly 86400 seconds, a full day, and LengthText shows nothing for it.
        QTest::newRow("a day of minutes") << R"({"type":"txt","time":1440})" << 86400 << "";
    }
    // Each entry gets stat 1 and cdn [1], so every kind, media included, becomes the document's
    // single item. The QJsonObject and QJsonArray overload of Read skips the text parsing.
    void lengths()
    {
        QFETCH(QString, entry);
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        QJsonObject e = QJsonDocument::fromJson(Json(entry)).object();
        e.insert(QStringLiteral("stat"), 1);
        e.insert(QStringLiteral("cdn"), QJsonArray{1});
        const CourseDocument doc = CourseDocument::Read(QJsonObject(), QJsonArray{e}, QJsonObject());
        QCOMPARE(doc.items.size(), 1);
        QCOMPARE(doc.items[0].length, seconds);
        QCOMPARE(CourseDocument::LengthText(doc.items[0].length), shown);
    }

    // Under an hour the text is m:ss with unpadded minutes; from an hour up it is h:mm:ss. A day
    // or more, and any negative value, gives empty text.
    void lengthText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("5:30") << 330 << "5:30";
        QTest::newRow("15:00") << 900 << "15:00";
        QTest::newRow("0:59") << 59 << "0:59";
        QTest::newRow("0:05") << 5 << "0:05";
        QTest::newRow("1:00") << 60 << "1:00";
        QTest::newRow("10:00") << 600 << "10:00";
        QTest::newRow("59:59") << 3599 << "59:59";
        QTest::newRow("1:00:00") << 3600 << "1:00:00";
        QTest::newRow("1:02:03") << 3723 << "1:02:03";
        QTest::newRow("10:00:00") << 36000 << "10:00:00";
        // 86399 = 23 × 3600 + 59 × 60 + 59.
        QTest::newRow("last second of a day") << 86399 << "23:59:59";
        QTest::newRow("a day") << 86400 << "";
        QTest::newRow("negative") << -1 << "";
        QTest::newRow("largest") << std::numeric_limits<int>::max() << "";
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << "";
    }
    void lengthText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CourseDocument::LengthText(seconds), text);
    }

    // One value written into every number key of a media and an exam entry.
    void numberRule_data()
    {
        // The rule: a JSON number that is whole and fits in an int is kept, and anything else
        // reads 0.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("whole") << "7" << 7;
        QTest::newRow("negative") << "-7" << -7;
        // 7.0 and 1e3 are whole numbers, so they are kept as 7 and 1000.
        QTest::newRow("zero fraction") << "7.0" << 7;
        QTest::newRow("exponent") << "1e3" << 1000;
        // A fraction reads 0; it is neither rounded nor truncated.
        QTest::newRow("fraction") << "7.5" << 0;
        QTest::newRow("small fraction") << "-0.5" << 0;
        QTest::newRow("tiny fraction") << "7.000001" << 0;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
        // Values just outside the int range read 0 and are not clamped, unlike the saturated
        // lengths.
        QTest::newRow("one above") << "2147483648" << 0;
        QTest::newRow("one below") << "-2147483649" << 0;
        // 4294967303 does not wrap modulo 2^32 to 7.
        QTest::newRow("2^32 + 7 does not wrap") << "4294967303" << 0;
        QTest::newRow("2^63") << "9223372036854775808" << 0;
        QTest::newRow("huge exponent") << "1e300" << 0;
        // Values that are not numbers read 0, even "7" as text.
        QTest::newRow("text") << "\"7\"" << 0;
        QTest::newRow("bool") << "true" << 0;
        QTest::newRow("null") << "null" << 0;
        QTest::newRow("array") << "[7]" << 0;
        QTest::newRow("object") << "{\"n\":7}" << 0;
    }
    // The value lands in cdn[1], size[0], a chapter's time and the exam's time, mark and wait.
    // cdn[0] = 1 keeps the aud playable, and size[1] = 5 checks that the neighbouring element is
    // untouched.
    void numberRule()
    {
        QFETCH(QString, value);
        QFETCH(int, number);
        const QString content = QStringLiteral(
            R"([{"type":"aud","stat":1,"cdn":[1,%1],"size":[%1,5],"items":[{"name":"c","time":%1}]},
                {"type":"exm","stat":1,"exam":{"time":%1,"mark":%1,"wait":%1}}])").arg(value);
        const CourseDocument doc = ReadContent(Json(content));
        // Both entries stay items whatever the value is, because only cdn[1] varies.
        QCOMPARE(doc.items.size(), 2);
        const CourseMedia& m = doc.items[0].media;
        QCOMPARE(m.size[0], number);
        QCOMPARE(m.size[1], 5);
        QCOMPARE(m.cdn[0], 1);
        QCOMPARE(m.cdn[1], number);
        QCOMPARE(m.chapters.size(), 1);
        QCOMPARE(m.chapters[0].start, number);
        const CourseExam& x = doc.items[1].exam;
        QCOMPARE(x.time, number);
        QCOMPARE(x.mark, number);
        QCOMPARE(x.wait, number);
    }

    // Number is called directly with values QJsonDocument cannot produce from text.
    void numberRuleOutsideJsonText()
    {
        // Values a caller can build in code but JSON text cannot hold.
        QCOMPARE(CourseDocument::Number(QJsonValue(std::numeric_limits<double>::quiet_NaN())), 0);
        QCOMPARE(CourseDocument::Number(QJsonValue(std::numeric_limits<double>::infinity())), 0);
        QCOMPARE(CourseDocument::Number(QJsonValue(-std::numeric_limits<double>::infinity())), 0);
        // 2^40 is whole but outside the int range, so it reads 0.
        QCOMPARE(CourseDocument::Number(QJsonValue(qint64(1) << 40)), 0);
        QCOMPARE(CourseDocument::Number(QJsonValue(QJsonValue::Undefined)), 0);
    }

    // One value written into every text key the reader keeps.
    void textRule_data()
    {
        // Only JSON strings are kept, verbatim, with markup untouched and only JSON escapes
        // decoded; every other type reads as empty text.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << "\"x <b>y</b>\"" << "x <b>y</b>";
        QTest::newRow("escapes") << "\"\\u00e9\\n\\\"\"" << QStringLiteral("\u00e9\n\"");
        QTest::newRow("empty") << "\"\"" << "";
        QTest::newRow("number") << "5" << "";
        QTest::newRow("bool") << "false" << "";
        QTest::newRow("null") << "null" << "";
        QTest::newRow("array") << "[\"x\"]" << "";
        QTest::newRow("object") << "{\"x\":\"y\"}" << "";
    }
    void textRule()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        // The summary's name, desc and img also follow the text rule.
        const QString info = QStringLiteral(R"({"name":%1,"desc":%1,"img":%1})").arg(value);
        const QString content = QStringLiteral(
            R"([{"type":"seg","stat":1,"name":%1,"desc":%1},
                {"type":"vid","stat":1,"cdn":[1],"name":%1,"desc":%1,"img":%1,"imgs":[%1],
                 "items":[{"name":%1,"time":3}]},
                {"type":"txt","stat":1,"text":%1},
                {"type":"exm","stat":1,"items":[{"desc":%1,"img":%1,"opts":[%1,"b"]}]}])").arg(value);
        // The same value goes into every kept text key of the summary, a segment, a media item, a
        // text item and an exam question.
        const CourseDocument doc = CourseDocument::Read(Json(info), Json(content), "{}");
        QCOMPARE(doc.summary.name, text);
        QCOMPARE(doc.summary.desc, text);
        QCOMPARE(doc.summary.img, text);
        QCOMPARE(doc.segments.size(), 1);
        QCOMPARE(doc.segments[0].name, text);
        QCOMPARE(doc.segments[0].desc, text);
        // The segment is not an item, so the three items are the vid, the txt and the exm.
        QCOMPARE(doc.items.size(), 3);
        const CourseItem& v = doc.items[0];
        QCOMPARE(v.name, text);
        QCOMPARE(v.desc, text);
        QCOMPARE(v.img, text);
        QCOMPARE(v.imgs, QStringList{text});
        QCOMPARE(v.media.chapters.size(), 1);
        QCOMPARE(v.media.chapters[0].name, text);
        QCOMPARE(v.media.chapters[0].start, 3);
        // items[1] is the txt entry, whose "text" key is its body.
        QCOMPARE(doc.items[1].text, text);
        // The exam has no "exam" object but is still an item, and its question comes from the
        // entry's "items".
        QCOMPARE(doc.items[2].exam.items.size(), 1);
        const CourseQuestion& q = doc.items[2].exam.items[0];
        QCOMPARE(q.desc, text);
        QCOMPARE(q.img, text);
        QCOMPARE(q.opts, (QStringList{text, QStringLiteral("b")}));
    }

    void containersOfTheWrongType()
    {
        // The user state gives "exams" as a string, so no exam can be passed.
        const CourseDocument doc = ReadContent(Json(QStringLiteral(
            R"([{"type":"vid","stat":1,"cdn":[1],"size":5,"items":{"name":"c","time":1},"imgs":"a.png"},
                {"type":"aud","stat":1,"cdn":[2],"size":[7],"items":[3,{"name":"n","time":4}]},
                {"type":"exm","stat":1,"_id":"%1","exam":[20],"items":{"desc":"q"}},
                {"type":"exm","stat":1,"items":["q",{"opts":"a"}]}])").arg(kId)),
            Json(QStringLiteral(R"({"exams":"%1"})").arg(kId)));
        QCOMPARE(doc.items.size(), 4);

        // A "size" that is not an array reads 0 in both slots. An "items" object gives no
        // chapters, and a string "imgs" gives no images.
        const CourseMedia& v = doc.items[0].media;
        QCOMPARE(v.size[0], 0);
        QCOMPARE(v.size[1], 0);
        QVERIFY(v.chapters.isEmpty());
        QVERIFY(doc.items[0].imgs.isEmpty());

        // A short array reads 0 past its end; an element that is not an object is an empty one.
        const CourseMedia& a = doc.items[1].media;
        QCOMPARE(a.size[0], 7);
        QCOMPARE(a.size[1], 0);
        QCOMPARE(a.cdn[0], 2);
        QCOMPARE(a.cdn[1], 0);
        QCOMPARE(a.chapters.size(), 2);
        QCOMPARE(a.chapters[0].name, QString());
        QCOMPARE(a.chapters[0].start, 0);
        QCOMPARE(a.chapters[1].name, QStringLiteral("n"));
        QCOMPARE(a.chapters[1].start, 4);

        // An "exam" that is an array acts as a missing one, so both the limit and the length are
        // 0, and an "items" object gives no questions.
        const CourseExam& x = doc.items[2].exam;
        QCOMPARE(x.time, 0);
        QCOMPARE(doc.items[2].length, 0);
        QVERIFY(x.items.isEmpty());
        QVERIFY(!x.passed);  // "exams" is not an array

        // Every element is a question, so the count stays the array's length.
        const CourseExam& y = doc.items[3].exam;
        QCOMPARE(y.items.size(), 2);
        QCOMPARE(y.items[0].desc, QString());
        // A question with no "_id" gets 12 zero bytes as its mid.
        QCOMPARE(y.items[0].mid, QByteArray(12, '\0'));
        QVERIFY(y.items[1].opts.isEmpty());
    }

    void malformedDocuments_data()
    {
        // Info, content and user state are parsed independently, so each can fail without
        // affecting the others.
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("passed");
        const QByteArray info = R"({"name":"Course"})";
        const QByteArray content = QStringLiteral(
            R"([{"type":"seg","stat":1,"name":"S"},{"type":"exm","stat":1,"_id":"%1"}])").arg(kId).toUtf8();
        const QByteArray user = QStringLiteral(R"({"exams":["%1"]})").arg(kId).toUtf8();
        // The valid content has one segment and one exam, and the exam is passed because the user
        // state lists its id.
        QTest::newRow("well formed") << info << content << user << "Course" << 1 << true;
        // A content that fails to parse in any way gives no items and no segments, while the
        // summary is still read.
        QTest::newRow("content cut short") << info << content.left(content.size() - 2) << user
                                           << "Course" << 0 << false;
        QTest::newRow("content trailing junk") << info << content + " x" << user << "Course" << 0 << false;
        QTest::newRow("content empty") << info << QByteArray() << user << "Course" << 0 << false;
        QTest::newRow("content an object") << info << QByteArray(R"({"0":{"type":"txt","stat":1}})")
                                           << user << "Course" << 0 << false;
        // 1e400 overflows a double, and the whole content is rejected, not just that key.
        QTest::newRow("content a number too large for a double")
            << info << QByteArray(R"([{"type":"txt","stat":1,"time":1e400}])") << user << "Course" << 0 << false;
        // Deep nesting is rejected by the parser, so the content reads as empty.
        QTest::newRow("content nested too deep")
            << info << QByteArray(100000, '[') << user << "Course" << 0 << false;
        // Bytes that are not UTF-8 reject the content.
        QTest::newRow("content not UTF-8 text") << info << QByteArray("[\"\xff\xfe\"]") << user
                                                << "Course" << 0 << false;
        // A summary that is not an object, or does not parse, gives an empty name, while the
        // content is still read.
        QTest::newRow("summary an array") << QByteArray(R"([{"name":"Course"}])") << content << user
                                          << "" << 1 << true;
        QTest::newRow("summary malformed") << QByteArray(R"({"name":"Course")") << content << user
                                           << "" << 1 << true;
        // A user state that is malformed, an array or empty only loses the passed flag.
        QTest::newRow("user state malformed") << info << content << user.left(user.size() - 1)
                                              << "Course" << 1 << false;
        QTest::newRow("user state an array") << info << content << QByteArray("[\"") + kId + "\"]"
                                             << "Course" << 1 << false;
        QTest::newRow("user state empty") << info << content << QByteArray() << "Course" << 1 << false;
    }
    void malformedDocuments()
    {
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, user);
        QFETCH(QString, name);
        QFETCH(int, items);
        QFETCH(bool, passed);
        const CourseDocument doc = CourseDocument::Read(info, content, user);
        QCOMPARE(doc.summary.name, name);
        QCOMPARE(doc.items.size(), items);
        // The items column also stands for the segment count, because the valid content has
        // exactly one of each.
        QCOMPARE(doc.segments.size(), items);
        // With the content rejected, images must be empty too.
        if (items)
            QCOMPARE(doc.items[0].exam.passed, passed);
        else
            QVERIFY(doc.images.isEmpty());
    }

    void idBytes_data()
    {
        // Hex digits are taken in order, case is folded, and every other character is skipped. The
        // first 24 digits make the 12 id bytes.
        QTest::addColumn<QString>("id");  // the "_id" value as JSON
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("lower case") << "\"5f2b0c9e8d7a6b5c4d3e2f10\"" << QByteArray("5f2b0c9e8d7a6b5c4d3e2f10");
        QTest::newRow("upper case") << "\"5F2B0C9E8D7A6B5C4D3E2F10\"" << QByteArray("5f2b0c9e8d7a6b5c4d3e2f10");
        // The junk characters between digits are dropped, leaving the same 24 digits.
        QTest::newRow("junk between digits")
            << "\"5f-2b 0c9e:8d7a6b5c4d3e2f10\"" << QByteArray("5f2b0c9e8d7a6b5c4d3e2f10");
        QTest::newRow("letters beyond f")
            << "\"g5fz2b0c9e8d7a6b5c4d3e2f10xyz\"" << QByteArray("5f2b0c9e8d7a6b5c4d3e2f10");
        // Non-ASCII digits are skipped like any other junk.
        QTest::newRow("digits of other scripts are not hex")
            << "\"\\u0665\\uff15" "5f2b0c9e8d7a6b5c4d3e2f10\"" << QByteArray("5f2b0c9e8d7a6b5c4d3e2f10");
        // Digits pair up across junk, so "5-f" still makes the byte 5f.
        QTest::newRow("junk inside one byte's digits")
            << "\"5-f2b0c9e8d7a6b5c4d3e2f10\"" << QByteArray("5f2b0c9e8d7a6b5c4d3e2f10");
        // A short run is zero-filled to 24 digits, so "abc" gives abc followed by 21 zeros.
        QTest::newRow("odd count fills the last nibble") << "\"abc\"" << QByteArray("abc000000000000000000000");
        QTest::newRow("too long keeps the first 24")
            << "\"5f2b0c9e8d7a6b5c4d3e2f10ffee\"" << QByteArray("5f2b0c9e8d7a6b5c4d3e2f10");
        // An empty id or a non-string id gives 12 zero bytes.
        QTest::newRow("empty") << "\"\"" << QByteArray(24, '0');
        QTest::newRow("not a text") << "51" << QByteArray(24, '0');
    }
    void idBytes()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, hex);
        const CourseDocument doc = ReadContent(Json(QStringLiteral(
            R"([{"type":"vid","stat":1,"cdn":[1],"_id":%1},
                {"type":"exm","stat":1,"_id":%1,"items":[{"_id":%1}]}])").arg(id)));
        QCOMPARE(doc.items.size(), 2);
        // The id is parsed back into a QJsonValue, so the kept id text is compared with what Text
        // makes of it. For 51 that text is empty, while mid is still zero bytes.
        const QJsonValue written = QJsonDocument::fromJson(Json("[" + id + "]")).array().at(0);
        // id keeps the raw text, while mid holds the bytes derived from it.
        QCOMPARE(doc.items[0].id, CourseDocument::Text(written));
        QCOMPARE(doc.items[0].mid.toHex(), hex);
        // Lesson() carries the same bytes as the item's mid.
        QCOMPARE(doc.items[0].Lesson().id.toHex(), hex);
        QCOMPARE(doc.items[1].mid.toHex(), hex);
        // Question ids follow the same rules as entry ids.
        QCOMPARE(doc.items[1].exam.items.at(0).mid.toHex(), hex);
        QCOMPARE(doc.items[1].exam.items.at(0).id, CourseDocument::Text(written));
    }

    void mediaFields()
    {
        const CourseDocument doc = ReadContent(Json(QStringLiteral(
            R"([{"type":"vid","stat":1,"_id":"%1","name":"Lesson One","desc":"<p>d</p>","img":"v.png",
                 "time":95000,"size":[1000000,250000],"cdn":[5,1023],
                 "items":[{"name":"Intro","time":0},{"name":"Body","time":40},{"name":"Half","time":60.5}]},
                {"type":"aud","stat":1,"_id":"%1","cdn":[1],"text":"not a text lesson"}])").arg(kId)));
        QCOMPARE(doc.items.size(), 2);
        const CourseItem& v = doc.items[0];
        QCOMPARE(v.kind, CourseItem::Media);
        QCOMPARE(v.type, QStringLiteral("vid"));
        QVERIFY(!v.media.audio);
        QCOMPARE(v.name, QStringLiteral("Lesson One"));
        QCOMPARE(v.desc, QStringLiteral("<p>d</p>"));
        QCOMPARE(v.img, QStringLiteral("v.png"));
        // 95000 ms gives 95 seconds.
        QCOMPARE(v.length, 95);
        QCOMPARE(v.media.size[0], 1000000);
        QCOMPARE(v.media.size[1], 250000);
        QCOMPARE(v.media.cdn[0], 5);
        QCOMPARE(v.media.cdn[1], 1023);
        QCOMPARE(v.media.chapters.size(), 3);
        QCOMPARE(v.media.chapters[1].name, QStringLiteral("Body"));
        QCOMPARE(v.media.chapters[1].start, 40);
        QCOMPARE(v.media.chapters[2].start, 0);  // a fractional start reads 0

        // Lesson() takes the item's id bytes, its sizes widened to qint64 and its servers from
        // cdn.
        const LessonMedia lesson = v.Lesson();
        QCOMPARE(lesson.id, QByteArray::fromHex(kId));
        QCOMPARE(lesson.size[0], qint64(1000000));
        QCOMPARE(lesson.size[1], qint64(250000));
        QCOMPARE(lesson.servers[0], 5);
        QCOMPARE(lesson.servers[1], 1023);
        // The file name is the id in lower-case hex followed by "L.kivo" when the second argument
        // is true.
        QCOMPARE(LessonFileName(lesson.id, true), QStringLiteral("5f2b0c9e8d7a6b5c4d3e2f10L.kivo"));

        const CourseItem& a = doc.items[1];
        // The aud type sets the audio flag, and the vid above leaves it clear.
        QVERIFY(a.media.audio);
        QCOMPARE(a.text, QString());  // only text lessons keep a body
        QCOMPARE(LessonVariant(a.Lesson(), true), 0);  // no low-complexity size
    }

    // The caption languages of a media lesson: valid tags kept in the publisher's order,
    // anything else left out; other items and older documents have none.
    void subs_data()
    {
        // An empty value means the "subs" key is left out entirely.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("absent (older documents)") << QString() << QStringList();
        QTest::newRow("publisher's order") << R"(["fa","en","pt-BR"])" << QStringList{"fa", "en", "pt-BR"};
        // Of these, only "en" and "zh-Hant-TW" are kept. The path-like entries, one-letter and
        // over-long parts, the empty text, "x-private", non-strings and the leading space are all
        // dropped.
        QTest::newRow("invalid ones dropped")
            << R"(["en","../x","e","english-language-tag","fa/..","","x-private",7,null,"zh-Hant-TW"," de"])"
            << QStringList{"en", "zh-Hant-TW"};
        // Repeats are matched without case, and the first spelling is the one kept.
        QTest::newRow("repeats dropped, case ignored") << R"(["en","fa","EN","en"])" << QStringList{"en", "fa"};
        QTest::newRow("not an array") << R"("en")" << QStringList();
    }
    void subs()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, kept);
        // The key is appended to both entries, so the txt receives it as well and must still keep
        // none.
        const QString subs = value.isEmpty() ? QString() : QStringLiteral(R"(,"subs":)") + value;
        const CourseDocument doc = ReadContent(Json(QStringLiteral(
            R"([{"type":"vid","stat":1,"_id":"%1","name":"V","time":1000,"size":[10,0],"cdn":[1]%2},
                {"type":"txt","stat":1,"_id":"%1","name":"T"%2}])").arg(kId, subs)));
        QCOMPARE(doc.items.size(), 2);
        QCOMPARE(doc.items[0].subs, kept);
        QCOMPARE(doc.items[1].subs, QStringList());
        // Nothing else of the lesson changes with the field.
        QCOMPARE(doc.items[0].name, QStringLiteral("V"));
        // 1000 ms gives a length of 1 second.
        QCOMPARE(doc.items[0].length, 1);
        QCOMPARE(doc.items[0].media.size[0], 10);
    }

    void textFields()
    {
        const CourseDocument doc = ReadContent(Json(QStringLiteral(
            R"([{"type":"txt","stat":1,"_id":"%1","name":"Read","time":3,"cdn":[1],"size":[9,9],
                 "text":"<p>a<img src='/img/p.png'></p>","items":[{"name":"c","time":1}]},
                {"type":"dls","stat":1,"text":"<a href='x'>file</a>"}])").arg(kId)));
        QCOMPARE(doc.items.size(), 2);
        const CourseItem& t = doc.items[0];
        QCOMPARE(t.kind, CourseItem::Text);
        QCOMPARE(t.type, QStringLiteral("txt"));
        QCOMPARE(t.text, QStringLiteral("<p>a<img src='/img/p.png'></p>"));
        // 3 minutes gives 180 seconds.
        QCOMPARE(t.length, 180);
        // Text items also get their mid from "_id".
        QCOMPARE(t.mid, QByteArray::fromHex(kId));
        // Media keys on a text entry mean nothing.
        QCOMPARE(t.media.size[0], 0);
        QCOMPARE(t.media.cdn[0], 0);
        QVERIFY(t.media.chapters.isEmpty());
        // A dls entry is of the Text kind, and its type string keeps "dls".
        QCOMPARE(doc.items[1].kind, CourseItem::Text);
        QCOMPARE(doc.items[1].type, QStringLiteral("dls"));
    }

    void examFields()
    {
        const CourseDocument doc = ReadContent(Json(QStringLiteral(
            R"([{"type":"exm","stat":1,"_id":"%1","name":"Final","time":9,
                 "exam":{"time":20,"mark":60,"wait":90,"preq":1,"online":1},
                 "items":[{"_id":"00000000000000000000000a","desc":"<b>2+2</b>","img":"q.png",
                           "opts":["4","3","5","22"]},
                          {"_id":"00000000000000000000000b","desc":"x","opts":["y","z"]}]},
                {"type":"exm","stat":1,"exam":{"preq":0,"online":0}}])").arg(kId)),
            Json(QStringLiteral(R"({"exams":["%1"]})").arg(kId)));
        QCOMPARE(doc.items.size(), 2);
        const CourseItem& e = doc.items[0];
        QCOMPARE(e.kind, CourseItem::Exam);
        QCOMPARE(e.name, QStringLiteral("Final"));
        // 20 minutes is 1200 seconds; the entry's own "time" of 9 is ignored.
        QCOMPARE(e.length, 20 * 60);
        const CourseExam& x = e.exam;
        QCOMPARE(x.time, 20);
        QCOMPARE(x.mark, 60);
        QCOMPARE(x.wait, 90);
        QVERIFY(x.prerequisite);
        QVERIFY(x.online);
        QVERIFY(x.passed);
        QCOMPARE(x.items.size(), 2);
        QCOMPARE(x.items[0].id, QStringLiteral("00000000000000000000000a"));
        // The hex digits "0a" end up as eleven zero bytes followed by the byte 0x0a.
        QCOMPARE(x.items[0].mid, QByteArray(11, '\0') + '\x0a');
        QCOMPARE(x.items[0].desc, QStringLiteral("<b>2+2</b>"));
        QCOMPARE(x.items[0].img, QStringLiteral("q.png"));
        QCOMPARE(x.items[0].opts, (QStringList{"4", "3", "5", "22"}));
        QCOMPARE(x.items[1].mid.toHex(), QByteArray("00000000000000000000000b"));
        QCOMPARE(x.items[1].img, QString());

        const CourseExam& y = doc.items[1].exam;
        QVERIFY(!y.prerequisite);
        QVERIFY(!y.online);
        QVERIFY(!y.passed);
        QVERIFY(y.items.isEmpty());
        // The second exam has preq 0 but is still gated by the first one, at index 0.
        QCOMPARE(doc.items[1].prerequisiteExam, 0);
    }

    void passed_data()
    {
        // An exam is passed when the user state's "exams" array holds a string identical to the
        // exam's "_id" text; the derived bytes play no part.
        QTest::addColumn<QString>("id");     // the exam's "_id" as JSON
        QTest::addColumn<QString>("exams");  // the user state's "exams" as JSON
        QTest::addColumn<bool>("passed");
        QTest::newRow("listed") << "\"5f2b0c9e8d7a6b5c4d3e2f10\""
                                << R"(["aaaaaaaaaaaaaaaaaaaaaaaa","5f2b0c9e8d7a6b5c4d3e2f10"])" << true;
        // The same id in a different case does not match, because the texts differ.
        QTest::newRow("listed in upper case") << "\"5f2b0c9e8d7a6b5c4d3e2f10\""
                                              << R"(["5F2B0C9E8D7A6B5C4D3E2F10"])" << false;
        QTest::newRow("written in upper case both times") << "\"5F2B0C9E8D7A6B5C4D3E2F10\""
                                                          << R"(["5F2B0C9E8D7A6B5C4D3E2F10"])" << true;
        // Both texts decode to the same bytes but are different texts, so they do not match.
        QTest::newRow("same bytes, other junk") << "\"5f2b0c9e8d7a6b5c4d3e2f10\""
                                                << R"(["5f2b-0c9e8d7a6b5c4d3e2f10"])" << false;
        QTest::newRow("not listed") << "\"5f2b0c9e8d7a6b5c4d3e2f10\"" << R"(["5f2b0c9e8d7a6b5c4d3e2f11"])"
                                    << false;
        QTest::newRow("exams not an array") << "\"5f2b0c9e8d7a6b5c4d3e2f10\""
                                            << R"("5f2b0c9e8d7a6b5c4d3e2f10")" << false;
        QTest::newRow("exams holds an object") << "\"5f2b0c9e8d7a6b5c4d3e2f10\""
                                               << R"([{"_id":"5f2b0c9e8d7a6b5c4d3e2f10"}])" << false;
        // A null id reads as empty text, yet listing "" still does not pass it.
        QTest::newRow("no id, empty text listed") << "null" << R"([""])" << false;
        // A number id is never matched, even by the same number.
        QTest::newRow("number id listed as number") << "51" << R"([51])" << false;
    }
    void passed()
    {
        QFETCH(QString, id);
        QFETCH(QString, exams);
        QFETCH(bool, passed);
        // The document holds one exam whose id and user state come from the row.
        const CourseDocument doc =
            ReadContent(Json(QStringLiteral(R"([{"type":"exm","stat":1,"_id":%1}])").arg(id)),
                        Json(QStringLiteral(R"({"exams":%1})").arg(exams)));
        QCOMPARE(doc.items.size(), 1);
        QCOMPARE(doc.items[0].exam.passed, passed);
    }

    void images()
    {
        // The summary's img is kept in summary.img but is not one of doc.images.
        const CourseDocument doc = CourseDocument::Read(QByteArray(R"({"name":"C","img":"cover.png"})"),
            QByteArray(R"([
              {"type":"seg","stat":1,"name":"S","img":"seg.png"},
              {"type":"vid","stat":1,"cdn":[1],"img":"v.png","imgs":["a.png","b.png"],
               "items":[{"name":"c1","img":"ch.png"}]},
              {"type":"txt","stat":0,"img":"hidden.png","text":"<img src='/img/inline.png'>"},
              {"type":"exm","stat":1,"img":"e.png","imgs":["a.png",5,"","c.png"],
               "items":[{"img":"q1.png","items":[{"imgs":["deep.png"]}]},"q.png",{"img":"v.png"}]},
              7,
              {"type":"dls","stat":1,"imgs":"notarray.png","img":["x.png"]},
              {"type":"vid","stat":1,"cdn":[],"img":"unplayable.png","items":{"img":"obj.png"}}
            ])"),
            QByteArray("{}"));
        // Nested "items" first, then "img", then "imgs"; hidden entries count; each name once.
        QCOMPARE(doc.images, (QStringList{"seg.png", "ch.png", "v.png", "a.png", "b.png", "hidden.png",
                                          "deep.png", "q1.png", "e.png", "c.png", "unplayable.png"}));
        QCOMPARE(doc.summary.img, QStringLiteral("cover.png"));
        // Only the vid, the exm and the dls are items. The hidden txt, the serverless vid and the
        // number 7 are not items, yet images are still collected from the hidden txt and the
        // serverless vid.
        QCOMPARE(doc.items.size(), 3);
        // items[1] is the exam. Its imgs keep their positions: the number 5 and the empty text
        // each read as "".
        QCOMPARE(doc.items[1].imgs, (QStringList{"a.png", "", "", "c.png"}));
        QCOMPARE(doc.items[1].img, QStringLiteral("e.png"));
        // A string "imgs" and an array "img" leave both fields empty, and their names are not
        // fetched.
        QVERIFY(doc.items[2].imgs.isEmpty());
        QCOMPARE(doc.items[2].img, QString());
    }
};

// No QApplication object is created; these tests only read documents.
QTEST_APPLESS_MAIN(TestCourseDocument)
#include "tst_coursedocument.moc"
