// Caption files as they come from publishers' tools, and broken ones: what is kept, what is
// left out with a note, and what the picture and the transcript get from each cue.
#include "core/WebVtt.h"

#include <QtTest>

#include <cmath>

namespace {

// One line per cue: "start-end id|text", times in ms; the text's line ends as "/".
QString Dump(const WebVtt::Track& t)
{
    // Each cue becomes "start-end id|text", and the cues are joined by "\n", so a cue's own line
    // breaks must be changed first or they would look like a cue boundary.
    QStringList out;
    for (const WebVtt::Cue& c : t.cues) {
        QString text = c.text;
        text.replace(QLatin1Char('\n'), QLatin1Char('/'));
        // A cue without an id leaves the space followed at once by the bar: a 1 s to 4 s cue
        // "Hello" with no id dumps as "1000-4000 |Hello".
        out << QStringLiteral("%1-%2 %3|%4").arg(c.startMs).arg(c.endMs).arg(c.id, text);
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

// Data-driven tests of WebVtt::Parse, ActiveAt, ValidLanguage and FileName: each *_data slot adds
// named rows, and its partner slot runs once per row with QFETCH.
class TestWebVtt : public QObject {
    Q_OBJECT
private slots:
    // The rows give raw bytes, whether the file counts as WebVTT, the dumped cues and the expected
    // problems in the order reported.
    void files_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("cues");
        QTest::addColumn<QStringList>("problems");  // each expected problem's start ("line 7")

        QTest::newRow("minimal") << QByteArray("WEBVTT\n\n00:01.000 --> 00:04.000\nHello\n") << true
                                 << "1000-4000 |Hello" << QStringList();
        // Header text after the signature and header lines such as Kind are skipped, and numeric
        // cue ids are kept as ids; 01:02:03.004 gives 3600000 + 120000 + 3000 + 4 = 3723004 ms.
        QTest::newRow("BOM, CRLF, header text, hours")
            << QByteArray("\xEF\xBB\xBFWEBVTT - made by a tool\r\nKind: captions\r\nLanguage: en\r\n\r\n"
                          "1\r\n00:00:01.500 --> 00:00:03.250\r\nFirst line\r\nsecond line\r\n\r\n"
                          "2\r\n01:02:03.004 --> 01:02:05.000\r\nLater\r\n")
            << true << "1500-3250 1|First line/second line\n3723004-3725000 2|Later" << QStringList();
        QTest::newRow("CR only, no final newline")
            << QByteArray("WEBVTT\r\r00:01.000 --> 00:02.000\rA\r\r00:03.000 --> 00:04.000\rB") << true
            << "1000-2000 |A\n3000-4000 |B" << QStringList();
        // STYLE, REGION and NOTE blocks, including a NOTE after the cues and a region setting on
        // the timing line, yield no cue and no problem.
        QTest::newRow("NOTE, STYLE, REGION blocks")
            << QByteArray("WEBVTT\n\nSTYLE\n::cue { color: yellow }\n\nREGION\nid:r1 width:40%\n\n"
                          "NOTE a comment\nspanning lines\n\nNOTE\nanother\n\n"
                          "00:01.000 --> 00:02.000 region:r1\nSpoken\n\nNOTE after cues\n")
            << true << "1000-2000 |Spoken" << QStringList();
        // The hour field may have one digit or more than two: 123 h is 123 × 3600000 = 442800000
        // ms.
        QTest::newRow("ids with arrows elsewhere, one-digit and long hours")
            << QByteArray("WEBVTT\n\nintro-cue\n0:00:01.000 --> 0:00:02.000\nOne\n\n"
                          "123:00:00.000 --> 123:00:01.000\nFar\n")
            << true << "1000-2000 intro-cue|One\n442800000-442801000 |Far" << QStringList();
        // A timing line right after the signature, or right after a cue's text, starts a new cue
        // rather than adding text to the previous one.
        QTest::newRow("cue right after header, cue without blank line between")
            << QByteArray("WEBVTT\n00:01.000 --> 00:02.000\nA\n00:02.000 --> 00:03.000\nB\n") << true
            << "1000-2000 |A\n2000-3000 |B" << QStringList();
        QTest::newRow("no spaces around arrow, tabs")
            << QByteArray("WEBVTT\n\n00:01.000-->00:02.000\nA\n\n\t00:03.000\t-->\t00:04.000\nB\n") << true
            << "1000-2000 |A\n3000-4000 |B" << QStringList();
        // Cues come out sorted by start, and then by end: B (1000-3000) goes before A (1000-9000),
        // although A comes first in the file.
        QTest::newRow("out of order, overlapping, sorted")
            << QByteArray("WEBVTT\n\n00:05.000 --> 00:06.000\nC\n\n00:01.000 --> 00:09.000\nA\n\n"
                          "00:01.000 --> 00:03.000\nB\n")
            << true << "1000-3000 |B\n1000-9000 |A\n5000-6000 |C" << QStringList();
        // A cue with no text, or one whose end equals its start, is still kept.
        QTest::newRow("empty cues kept")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:03.000\n\n") << true
            << "1000-2000 |\n3000-3000 |" << QStringList();
        // Each broken block is dropped and adds one problem named after the line where the block
        // starts, while good cues on either side are kept; the valid flag stays true.
        QTest::newRow("broken cues skipped, rest kept")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nGood\n\n"
                          "00:01,000 --> 00:02,000\nSRT commas\n\n"  // line 6
                          "00:05.000 --> 00:04.000\nBackwards\n\n"   // line 9
                          "00:61.000 --> 00:62.000\nSixty-one\n\n"   // line 12
                          "00:01.00 --> 00:02.000\nShort fraction\n\n"  // line 15
                          "just text\nwithout timing\n\n"            // line 18
                          "00:07.000 -> 00:08.000\nThin arrow\n\n"   // line 21, no "-->": text
                          "00:09.000 --> \nNo end\n\n"               // line 24
                          "00:10.000 --> 00:11.000\nGood too\n")
            << true << "1000-2000 |Good\n10000-11000 |Good too"
            << QStringList{"line 6", "line 9", "line 12", "line 15", "line 18", "line 21", "line 24"};
        QTest::newRow("not WebVTT: SRT")
            << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHello\n") << false << "" << QStringList{"line 1"};
        QTest::newRow("not WebVTT: signature glued") << QByteArray("WEBVTTX\n\n00:01.000 --> 00:02.000\nA\n")
                                                     << false << "" << QStringList{"line 1"};
        QTest::newRow("not WebVTT: lower case") << QByteArray("webvtt\n\n00:01.000 --> 00:02.000\nA\n")
                                                << false << "" << QStringList{"line 1"};
        // Empty input fails the signature check like any other non-WebVTT file.
        QTest::newRow("empty input") << QByteArray() << false << "" << QStringList{"line 1"};
        // The signature alone, without a line end or any cues, is a valid empty track.
        QTest::newRow("signature alone") << QByteArray("WEBVTT") << true << "" << QStringList();
        // The explicit length 37 keeps the NUL and the byte after it, which a plain C-string
        // constructor would cut off; the invalid byte and the NUL each turn into U+FFFD.
        QTest::newRow("invalid UTF-8 and NUL in text")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\na\xFF\x00z\n", 37) << true
            << QString::fromUtf8("1000-2000 |a\xEF\xBF\xBD\xEF\xBF\xBDz") << QStringList();
    }
    void files()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, valid);
        QFETCH(QString, cues);
        QFETCH(QStringList, problems);
        const WebVtt::Track t = WebVtt::Parse(file);
        QCOMPARE(t.valid, valid);
        QCOMPARE(Dump(t), cues);
        // The counts must match first, so the index k below stays in range for both lists.
        QCOMPARE(t.problems.size(), problems.size());
        for (int k = 0; k < problems.size(); ++k)
            QVERIFY2(t.problems[k].startsWith(problems[k] + QLatin1Char(':')), qPrintable(t.problems[k]));
    }

    // Cue text: tags, entities, voices and ruby into plain text and safe rich text.
    void text_data()
    {
        // Each payload is one cue's text, and both the plain text and the rich text it gives are
        // checked.
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");

        QTest::newRow("plain") << "Hello world" << "Hello world" << "Hello world";
        QTest::newRow("b i u kept") << "<b>bold</b> <i>it</i> <u>under</u>" << "bold it under"
                                    << "<b>bold</b> <i>it</i> <u>under</u>";
        // Tags still open at the end of the cue are closed in the HTML, innermost first.
        QTest::newRow("nested, closed at end") << "<i>a <b>b" << "a b" << "<i>a <b>b</b></i>";
        // An end tag that does not match the innermost open tag is dropped, so "</b>" here
        // disappears and "c" stays in italics.
        QTest::newRow("mismatched end ignored") << "<i>a</b>c</i>" << "ac" << "<i>ac</i>";
        // Only b, i and u reach the HTML; any other tag is removed but its contents stay.
        QTest::newRow("class, lang, span-like tags dropped")
            << "<c.yellow.bg_blue>x</c> <lang en-GB>y</lang> <font color=red>z</font>" << "x y z" << "x y z";
        // A voice tag becomes a "Name: " prefix, and its classes after the dot are dropped; the
        // entity is decoded in the text and escaped again in the HTML.
        QTest::newRow("voice as prefix") << "<v.loud Dr. Ada Lee>Look &amp; see</v>" << "Dr. Ada Lee: Look & see"
                                         << "Dr. Ada Lee: Look &amp; see";
        // The tag ends at the first ">", so the voice name is "<b", "Bob" is text, "</b>" closes
        // nothing, and the ">" that follows is literal text, escaped in the HTML.
        QTest::newRow("voice name with markup escaped") << "<v <b>Bob</b>>Hi" << "<b: Bob>Hi"
                                                        << "&lt;b: Bob&gt;Hi";
        // Each voice gets its own prefix, and a line break becomes <br> in the HTML.
        QTest::newRow("two voices") << "<v A>Hi</v>\n<v B>Yo" << "A: Hi\nB: Yo" << "A: Hi<br>B: Yo";
        QTest::newRow("voice without name") << "<v>Hi" << "Hi" << "Hi";
        // Each rt annotation follows its base text in parentheses.
        QTest::newRow("ruby") << "<ruby>漢<rt>kan</rt>字<rt>ji</rt></ruby>!" << "漢(kan)字(ji)!"
                              << "漢(kan)字(ji)!";
        // Closing ruby also closes an rt still open inside it.
        QTest::newRow("ruby closed around open rt") << "<ruby>漢<rt>kan</ruby>" << "漢(kan)" << "漢(kan)";
        // An rt outside any ruby is dropped, but its text is kept.
        QTest::newRow("rt outside ruby ignored") << "a<rt>b</rt>" << "ab" << "ab";
        QTest::newRow("timestamp tags") << "Never <00:00:01.000>drink <00:00:01.500>liquid"
                                        << "Never drink liquid" << "Never drink liquid";
        // Known named entities are decoded; in the HTML only the ones that are markup characters
        // are escaped again.
        QTest::newRow("named entities") << "&amp;&lt;&gt;&nbsp;&lrm;&rlm;&quot;"
                                        << QString::fromUtf8("&<>\xC2\xA0\xE2\x80\x8E\xE2\x80\x8F\"")
                                        << QString::fromUtf8("&amp;&lt;&gt;\xC2\xA0\xE2\x80\x8E\xE2\x80\x8F&quot;");
        // Decimal and hex forms are both read, with either case of x; a zero, a lone surrogate and
        // a value past the Unicode range each give U+FFFD.
        QTest::newRow("numeric entities") << "&#65;&#x42;&#X63;&#x1F600;&#0;&#xD800;&#99999999999;"
                                          << QString::fromUtf8("ABc\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")
                                          << QString::fromUtf8("ABc\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
        // Unknown entities, "&#;" and bare ampersands stay as written in the text, and the HTML
        // escapes each "&".
        QTest::newRow("unknown and bare ampersands stay") << "R&D &bogus; &#; a & b" << "R&D &bogus; &#; a & b"
                                                          << "R&amp;D &amp;bogus; &amp;#; a &amp; b";
        // Markup spelled with entities stays text in both outputs, while a real script tag is
        // dropped and keeps only its contents.
        QTest::newRow("markup from entities stays text") << "&lt;img src=x&gt;<script>x</script>"
                                                         << "<img src=x>x" << "&lt;img src=x&gt;x";
        // A "<" with no closing ">" before the end of the cue drops everything after it.
        QTest::newRow("unclosed tag at end") << "a <b" << "a " << "a ";
        QTest::newRow("lines") << "one\ntwo" << "one\ntwo" << "one<br>two";
    }
    void text()
    {
        QFETCH(QString, payload);
        QFETCH(QString, text);
        QFETCH(QString, html);
        // The payload is wrapped in a minimal one-cue file, so the row only has to state the cue
        // text.
        const WebVtt::Track t = WebVtt::Parse("WEBVTT\n\n00:01.000 --> 00:02.000\n" + payload.toUtf8() + "\n");
        QCOMPARE(t.cues.size(), 1);
        QCOMPARE(t.cues[0].text, text);
        QCOMPARE(t.cues[0].html, html);
    }

    // The cases show that the direction follows the first letter with a strong direction in the
    // spoken text: digits do not count, the voice name does not count, and an RLM mark does count.
    void direction_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("English") << "Hello" << false;
        QTest::newRow("Farsi") << QString::fromUtf8("سلام دنیا") << true;
        QTest::newRow("digits then Farsi") << QString::fromUtf8("12 سلام") << true;
        QTest::newRow("Latin voice, Farsi words") << QString::fromUtf8("<v Ali>سلام") << true;
        QTest::newRow("Arabic voice, English words") << QString::fromUtf8("<v علی>Hello") << false;
        QTest::newRow("RLM first") << "&rlm;Hello" << true;
        QTest::newRow("no strong character") << "123 ..." << false;
    }
    void direction()
    {
        QFETCH(QString, payload);
        QFETCH(bool, rtl);
        const WebVtt::Track t = WebVtt::Parse("WEBVTT\n\n00:01.000 --> 00:02.000\n" + payload.toUtf8() + "\n");
        QCOMPARE(t.cues.size(), 1);
        QCOMPARE(t.cues[0].rightToLeft, rtl);
    }

    // The settings follow the timing line; a row whose line is not set checks only the alignment.
    void settings_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("lineSet");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("line");
        using A = WebVtt::Cue::Align;
        // With no settings the alignment is Center and no line is set.
        QTest::newRow("none") << "" << int(A::Center) << false << false << 0.0;
        QTest::newRow("align start, line percent") << "align:start line:10%" << int(A::Start) << true << true << 10.0;
        QTest::newRow("line number negative") << "line:-2 align:end" << int(A::End) << true << false << -2.0;
        // A line value may have a fraction when it is a percentage, and an alignment after the
        // comma leaves the cue's align setting unchanged.
        QTest::newRow("line with alignment, fraction") << "line:12.5%,end" << int(A::Center) << true << true << 12.5;
        // When align appears more than once the last one wins, and "middle" maps to Center.
        QTest::newRow("left, right, middle") << "align:left align:right align:middle" << int(A::Center) << false
                                             << false << 0.0;
        QTest::newRow("right") << "align:right" << int(A::Right) << false << false << 0.0;
        // Unknown keys are ignored, and so are line values that are out of range, empty, not
        // numbers, or non-integer without %; an unknown align value is ignored too.
        QTest::newRow("unknown and broken ignored")
            << "vertical:rl size:50% position:10% line:abc line:101% line:% line:1.5 align:diagonal region:x"
            << int(A::Center) << false << false << 0.0;
    }
    void settings()
    {
        QFETCH(QString, settings);
        QFETCH(int, align);
        QFETCH(bool, lineSet);
        QFETCH(bool, percent);
        QFETCH(double, line);
        const WebVtt::Track t =
            WebVtt::Parse("WEBVTT\n\n00:01.000 --> 00:02.000 " + settings.toUtf8() + "\nText\n");
        QCOMPARE(t.cues.size(), 1);
        QCOMPARE(int(t.cues[0].align), align);
        QCOMPARE(t.cues[0].lineSet, lineSet);
        if (lineSet) {
            QCOMPARE(t.cues[0].linePercent, percent);
            QCOMPARE(t.cues[0].line, line);
        }
    }

    // The cues, once sorted, are a 1000-2000, long 1000-20000, b 5000-6000, c 5500-6500 and zero
    // 30000-30000; a cue shows when start ≤ ms < end.
    void active_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("before all") << qint64(0) << "";
        QTest::newRow("at start, shorter first") << qint64(1000) << "a,long";
        // At 2000 ms cue a has reached its end, which is excluded, so only long is left.
        QTest::newRow("end excluded") << qint64(2000) << "long";
        QTest::newRow("overlap, earliest first") << qint64(5500) << "long,b,c";
        QTest::newRow("gap inside long") << qint64(7000) << "long";
        QTest::newRow("at long end") << qint64(20000) << "";
        // Since the end is excluded and start equals end, no ms can fall inside a zero-length cue.
        QTest::newRow("zero length never shown") << qint64(30000) << "";
    }
    void active()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, shown);
        const WebVtt::Track t = WebVtt::Parse(
            "WEBVTT\n\n00:05.000 --> 00:06.000\nb\n\n00:01.000 --> 00:20.000\nlong\n\n"
            "00:01.000 --> 00:02.000\na\n\n00:05.500 --> 00:06.500\nc\n\n00:30.000 --> 00:30.000\nzero\n");
        QStringList got;
        // ActiveAt returns indices into t.cues in sorted order, and the loop turns them back into
        // texts.
        for (int k : WebVtt::ActiveAt(t, ms))
            got << t.cues[k].text;
        QCOMPARE(got.join(QLatin1Char(',')), shown);
    }

    // The rows show a first subtag of two or three ASCII letters, further subtags of one to eight
    // ASCII letters or digits, and at most 35 characters in all.
    void languages_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("valid");
        QTest::newRow("en") << "en" << true;
        QTest::newRow("fa") << "fa" << true;
        QTest::newRow("three letters") << "ckb" << true;
        QTest::newRow("region") << "en-GB" << true;
        QTest::newRow("script and region") << "zh-Hant-TW" << true;
        QTest::newRow("numeric region") << "es-419" << true;
        // 3 + 1 + 8 + 1 + 8 + 1 + 8 + 1 + 4 = 35, the longest tag accepted; one more digit is
        // refused.
        QTest::newRow("35 characters") << "abc-12345678-12345678-12345678-1234" << true;
        QTest::newRow("36 characters") << "abc-12345678-12345678-12345678-12345" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one letter") << "e" << false;
        QTest::newRow("private use") << "x-klingon" << false;
        QTest::newRow("grandfathered") << "i-navajo" << false;
        QTest::newRow("digit first") << "1en" << false;
        QTest::newRow("subtag too long") << "en-123456789" << false;
        QTest::newRow("empty subtag") << "en--GB" << false;
        QTest::newRow("trailing dash") << "en-" << false;
        QTest::newRow("underscore") << "en_GB" << false;
        QTest::newRow("path") << "../en" << false;
        QTest::newRow("slash") << "en/x" << false;
        QTest::newRow("dot") << "en.x" << false;
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("fä") << false;
    }
    void languages()
    {
        QFETCH(QString, tag);
        QFETCH(bool, valid);
        QCOMPARE(WebVtt::ValidLanguage(tag), valid);
        const QString id = QStringLiteral("0123456789abcdef01234567");
        // FileName gives "id.tag.vtt" for a good tag and an empty string otherwise, so a tag like
        // "../en" can never reach a path.
        QCOMPARE(WebVtt::FileName(id, tag), valid ? id + '.' + tag + ".vtt" : QString());
    }

    void fileIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lesson id") << "5f2b0c9e8d7a6b5c4d3e2f10" << true;
        QTest::newRow("upper case") << "5F2B" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("low variant name") << "5f2b0c9e8d7a6b5c4d3e2f10L" << false;
        QTest::newRow("path") << "../5f2b" << false;
        // The rows show that ids of hex digits in either case pass, and that a letter outside hex,
        // a path, an empty id or one of 65 characters is refused.
        QTest::newRow("too long") << QString(65, QLatin1Char('a')) << false;
    }
    void fileIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(WebVtt::FileName(id, QStringLiteral("fa")), valid ? id + ".fa.vtt" : QString());
    }

    // Broken input of every size never stops the reader and keeps the problem list short.
    void manyBrokenBlocks()
    {
        QByteArray file("WEBVTT\n\n");
        for (int k = 0; k < 5000; ++k)
            file += "00:0x.000 --> 00:01.000\nbad\n\n";
        // The last cue opens many nested tags and then has 100000 unclosed "<", which must still
        // give one cue and not stop the parser.
        file += "00:01.000 --> 00:02.000\n<b><i><u><ruby><rt>" + QByteArray(100000, '<') + "\n";
        const WebVtt::Track t = WebVtt::Parse(file);
        QVERIFY(t.valid);
        QCOMPARE(t.cues.size(), 1);
        // However many blocks are broken, the problem list is capped, so it stays short.
        QVERIFY(t.problems.size() <= 101);
        QVERIFY(t.problems.first().startsWith(QLatin1String("line 3:")));
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestWebVtt)
#include "tst_webvtt.moc"
