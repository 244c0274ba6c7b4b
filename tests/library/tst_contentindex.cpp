// What the course page reads from the document instead of its rows: the numbers and gating
// exams of the items, which exam keeps an item closed, the search over names and plain-text
// descriptions, the item of a lesson id and the segments' tallies. No window.
#include "library/ContentIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

CourseDocument Doc(const char* content, const char* user = "{}")
{
    return CourseDocument::Read(QByteArray("{}"), QByteArray(content), QByteArray(user));
}

// "name:number:segment:gate" per item, the gate by the name of the gating exam ("-": none).
QStringList Layout(const CourseDocument& doc)
{
    QStringList out;
    for (const CourseItem& item : doc.items) {
        const int gate = item.prerequisiteExam;
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(item.name)
                   .arg(item.number)
                   .arg(item.segment < 0 ? QStringLiteral("-") : doc.segments[item.segment].name)
                   .arg(gate < 0 ? QStringLiteral("-") : doc.items[gate].name);
    }
    return out;
}

// Names of the items and segments a query shows, items first, each in document order.
QStringList Shown(const CourseDocument& doc, const ContentIndex::Match& m)
{
    QStringList out;
    for (int i = 0; i < m.items.size(); ++i)
        if (m.items[i])
            out << doc.items[i].name;
    for (int s = 0; s < m.segments.size(); ++s)
        if (m.segments[s])
            out << "[" + doc.segments[s].name + "]";
    return out;
}

const char* const Searchable = R"([
  {"type":"txt","stat":1,"_id":"000000000000000000000001","name":"Welcome","desc":"Salt &amp; Pepper&#33;"},
  {"type":"seg","stat":1,"name":"Basics","desc":"first <b>steps</b><style>p {color: red}</style>"},
  {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"Installing Tools",
   "desc":"see <a href='https://example.com/secret-page'>the notes</a> on st<b>ove</b>s"},
  {"type":"aud","stat":1,"cdn":[1],"_id":"000000000000000000000003","name":"Talk",
   "desc":"<p>one</p><p>two</p>   <!-- hidden remark -->"},
  {"type":"seg","stat":1,"name":"Advanced"},
  {"type":"exm","stat":1,"_id":"000000000000000000000004","name":"Final QUIZ","exam":{"time":10}},
  {"type":"seg","stat":1,"name":"Empty Part","desc":"nothing here yet"}
])";

}  // namespace

class TestContentIndex : public QObject {
    Q_OBJECT
private slots:
    // Numbers run over the whole course and are taken by entries of unknown kinds too; hidden
    // entries take none and a hidden segment does not end the one before; a gating exam gates
    // every later item up to the next gating exam, not itself.
    void numbersAndGates_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("layout");
        QTest::newRow("hidden segment, unknown kind") << QByteArray(R"([
            {"type":"seg","stat":1,"name":"A"},
            {"type":"vid","stat":1,"cdn":[1],"name":"V"},
            {"type":"seg","stat":0,"name":"B"},
            {"type":"txt","stat":1,"name":"T"},
            {"type":"zip","stat":1,"name":"Z"},
            {"type":"exm","stat":1,"name":"E"}])")
            << QStringList{"V:1:A:-", "T:2:A:-", "E:4:A:-"};
        QTest::newRow("hidden and serverless entries take no number") << QByteArray(R"([
            {"type":"txt","name":"Unset"},
            {"type":"vid","stat":1,"cdn":[],"name":"Nowhere"},
            {"type":"txt","stat":1,"name":"First"},
            {"type":"seg","stat":1,"name":"S"},
            {"type":"aud","stat":1,"cdn":[2],"name":"Second"}])")
            << QStringList{"First:1:-:-", "Second:2:S:-"};
        QTest::newRow("gates across segments") << QByteArray(R"([
            {"type":"exm","stat":1,"name":"E1","exam":{"preq":1}},
            {"type":"seg","stat":1,"name":"S1"},
            {"type":"vid","stat":1,"cdn":[1],"name":"V"},
            {"type":"exm","stat":1,"name":"E2","exam":{"preq":0}},
            {"type":"seg","stat":1,"name":"S2"},
            {"type":"txt","stat":1,"name":"T"},
            {"type":"exm","stat":1,"name":"E3","exam":{"preq":1}},
            {"type":"dls","stat":1,"name":"D"}])")
            << QStringList{"E1:1:-:-", "V:2:S1:E1", "E2:3:S1:E1", "T:4:S2:E1", "E3:5:S2:E1", "D:6:S2:E3"};
    }
    void numbersAndGates()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, layout);
        QCOMPARE(Layout(CourseDocument::Read(QByteArray("{}"), content, QByteArray("{}"))), layout);
    }

    // The exam that keeps an item closed: its gate while that is not passed, none once it is,
    // none for items without a gate or outside the document.
    void gate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("passed");
        QTest::addColumn<int>("gate");
        QTest::newRow("gated, not passed") << 1 << QList<int>{} << 0;
        QTest::newRow("gated, passed") << 1 << QList<int>{0} << -1;
        QTest::newRow("the gate itself") << 0 << QList<int>{} << -1;
        QTest::newRow("later gate not passed") << 4 << QList<int>{0} << 3;
        QTest::newRow("later gate passed, first not") << 4 << QList<int>{3} << -1;
        QTest::newRow("below the document") << -1 << QList<int>{} << -1;
        QTest::newRow("past the document") << 5 << QList<int>{} << -1;
    }
    void gate()
    {
        QFETCH(int, index);
        QFETCH(QList<int>, passed);
        QFETCH(int, gate);
        const CourseDocument doc = Doc(R"([
            {"type":"exm","stat":1,"name":"E1","exam":{"preq":1}},
            {"type":"seg","stat":1,"name":"S1"},
            {"type":"vid","stat":1,"cdn":[1],"name":"V"},
            {"type":"seg","stat":1,"name":"S2"},
            {"type":"txt","stat":1,"name":"T"},
            {"type":"exm","stat":1,"name":"E2","exam":{"preq":1}},
            {"type":"txt","stat":1,"name":"U"}])");
        QCOMPARE(doc.items.size(), 5);
        QCOMPARE(ContentIndex::Gate(doc, index, [&](int i) { return passed.contains(i); }), gate);
    }

    // The plain text a description is searched in.
    void plainText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("text");
        QTest::newRow("inline tags keep words whole") << "st<b>ep</b>s" << "steps";
        QTest::newRow("blocks part words") << "<p>one</p><p>two</p><br>three<li>four" << "one two three four";
        QTest::newRow("attributes and link targets") << "<a href='https://x/secret' title=\"a > b\">notes</a>" << "notes";
        QTest::newRow("style, script, title, comment")
            << "<style>p {}</style>a<script>var x = '<b>';</script>b<title>t</title>c<!-- d -->e" << "abce";
        QTest::newRow("references") << "Salt &amp; Pepper &lt;3 &#33;&#x41;&nbsp;&bogus; & x" << "Salt & Pepper <3 !A &bogus; & x";
        QTest::newRow("tag names in any case")
            << "<P>one</P><Div>two</DIV><STYLE>p {}</Style>th<B>ree</B>" << "one two three";
        QTest::newRow("white space") << "  a \n\t b  " << "a b";
        QTest::newRow("a lone angle") << "1 < 2 and 3<4" << "1 < 2 and 3<4";
        QTest::newRow("unclosed tag") << "text <b class='x" << "text";
        QTest::newRow("unclosed style") << "text<style>rest" << "text";
        QTest::newRow("empty") << "" << "";
    }
    void plainText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, text);
        QCOMPARE(ContentIndex::PlainText(markup), text);
    }

    // Items match their lower-cased name or the plain text of their description; segments
    // show through a shown item or their own name or description, case ignored. Tag and
    // attribute text no longer matches.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << "" << QStringList{"Welcome", "Installing Tools", "Talk", "Final QUIZ",
                                                     "[Basics]", "[Advanced]", "[Empty Part]"};
        QTest::newRow("item name, any case") << "quiz" << QStringList{"Final QUIZ", "[Advanced]"};
        QTest::newRow("segment name") << "basics" << QStringList{"[Basics]"};
        QTest::newRow("segment description text") << "first steps" << QStringList{"[Basics]"};
        QTest::newRow("segment style sheet") << "color" << QStringList{};
        QTest::newRow("segment without items") << "nothing" << QStringList{"[Empty Part]"};
        QTest::newRow("decoded entities") << "salt & pepper!" << QStringList{"Welcome"};
        QTest::newRow("word across inline tags") << "stoves" << QStringList{"Installing Tools", "[Basics]"};
        QTest::newRow("link text") << "the notes" << QStringList{"Installing Tools", "[Basics]"};
        QTest::newRow("link target") << "secret-page" << QStringList{};
        QTest::newRow("tag text") << "<b>" << QStringList{};
        QTest::newRow("blocks") << "one two" << QStringList{"Talk", "[Basics]"};
        QTest::newRow("comment") << "remark" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        const CourseDocument doc = Doc(Searchable);
        const ContentIndex index(doc);
        QCOMPARE(Shown(doc, index.Search(query)), shown);
    }

    // An empty document and an index made without one answer every query with nothing.
    void emptyDocument()
    {
        const ContentIndex none;
        QVERIFY(none.Search("a").items.isEmpty());
        const CourseDocument doc = Doc("not json");
        const ContentIndex::Match m = ContentIndex(doc).Search("");
        QVERIFY(m.items.isEmpty() && m.segments.isEmpty());
    }

    // Continuing finds the lesson by its id; an exam with the same id is not a lesson.
    void lesson_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<int>("index");
        QTest::newRow("media") << QByteArray::fromHex("000000000000000000000002") << 1;
        QTest::newRow("text after an exam of the same id") << QByteArray::fromHex("000000000000000000000005") << 3;
        QTest::newRow("exam only") << QByteArray::fromHex("000000000000000000000004") << -1;
        QTest::newRow("unknown") << QByteArray::fromHex("0000000000000000000000ff") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void lesson()
    {
        QFETCH(QByteArray, id);
        QFETCH(int, index);
        const CourseDocument doc = Doc(R"([
            {"type":"exm","stat":1,"_id":"000000000000000000000004","name":"E"},
            {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"V"},
            {"type":"exm","stat":1,"_id":"000000000000000000000005","name":"E5"},
            {"type":"txt","stat":1,"_id":"000000000000000000000005","name":"T"}])");
        QCOMPARE(ContentIndex::Lesson(doc, id), index);
    }

    // The tallies of all segments in one pass agree with counting each segment alone, and
    // count done media, opened texts and passed exams; items before the first segment are in
    // no tally.
    void tallies()
    {
        const CourseDocument doc = Doc(R"([
            {"type":"txt","stat":1,"_id":"000000000000000000000009","name":"Top"},
            {"type":"seg","stat":1,"name":"A"},
            {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000001","name":"V1","time":100000},
            {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"V2","time":100000},
            {"type":"exm","stat":1,"_id":"000000000000000000000003","name":"E"},
            {"type":"seg","stat":1,"name":"B"},
            {"type":"txt","stat":1,"_id":"000000000000000000000004","name":"T"},
            {"type":"seg","stat":1,"name":"C"}])");
        Progress::Lessons lessons;
        lessons[QByteArray::fromHex("000000000000000000000001")].watched = {{0, 95}};
        lessons[QByteArray::fromHex("000000000000000000000002")].watched = {{0, 50}};
        lessons[QByteArray::fromHex("000000000000000000000004")].opened = true;
        lessons[QByteArray::fromHex("000000000000000000000009")].opened = true;
        const auto passed = [](int i) { return i == 3; };
        const QVector<Progress::Tally> t = ContentIndex::Tallies(doc, lessons, passed);
        QCOMPARE(t.size(), 3);
        const QList<QPair<int, int>> expected{{2, 3}, {1, 1}, {0, 0}};
        for (int s = 0; s < t.size(); ++s) {
            QCOMPARE(qMakePair(t[s].done, t[s].total), expected[s]);
            const Progress::Tally alone = Progress::Count(doc, lessons, passed, s);
            QCOMPARE(qMakePair(alone.done, alone.total), expected[s]);
        }
    }
};

QTEST_MAIN(TestContentIndex)
#include "tst_contentindex.moc"
