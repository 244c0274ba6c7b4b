// Course files: reading every field, the forms a hand-edited file may take, refusing
// malformed files with a sentence that names the fault, writing the text back, and the
// folder name made from a course name.
#include "library/CourseFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fallback content domain passed to every Parse and Load call; it differs from the fixture's
// ".cdn.orva.test", so a test can tell whether cdomain came from the file or from this default.
const QString Default = QStringLiteral(".cdn.default.test");

// A valid file; each malformed case below changes one thing in it.
QByteArray Valid()
{
    return "orvacourse: 1\n"
           "lid: 4f0c5e2a9b1d3c7e8f601a2b\n"
           "cid: 5f2b0c9e8d7a6b5c4d3e2f10\n"
           "tag: 9a3c51e07b2d48f6\n"
           "cpath: 0123456789abcdef0123456789abcdef01234567\n"
           "cdomain: .cdn.orva.test\n"
           "info: {\"name\":\"Course\"}\n";
}

// Copies Valid() and replaces the first line containing `line` (a key with its colon), through its
// newline, with `with`; an empty `with` deletes the line, so the lines after it move up by one. If
// the key is not found, the result is a text that is not a course file.
QByteArray Replace(const QByteArray& line, const QByteArray& with)
{
    QByteArray t = Valid();
    // A search for a key such as "lid:" has exactly one match in Valid(), so the first match is
    // the intended line.
    const int at = t.indexOf(line);
    if (at < 0)
        return "missing fixture line";
    // Every fixture line ends in '\n', so end is found. Example for "lid:": at = 14 (after
    // "orvacourse: 1\n"), the newline sits at 43, and 43 + 1 - 14 = 30 bytes are replaced, the
    // whole lid line.
    const int end = t.indexOf('\n', at);
    t.replace(at, end + 1 - at, with);
    return t;
}

// A file holding the sentinel values, to show that a refused file leaves them alone.
CourseFile Sentinel()
{
    // A lid of 8 bytes can never come from a valid file, where lid is always 12 bytes. Tests check
    // lid and cdomain after a refusal to show that Parse did not write into its output.
    CourseFile f;
    f.lid = "sentinel";
    f.cdomain = QStringLiteral(".sentinel");
    return f;
}

}  // namespace

// Each private slot is one test; a slot ending in _data supplies rows, and the slot of the same
// name without _data runs once per row.
class TestCourseFile : public QObject {
    Q_OBJECT
private slots:
    void readsEveryField()
    {
        // A file as a person might edit it: byte-order mark, Windows line ends, comments,
        // blank and indented lines, upper-case hex, unknown keys, spaces around values.
        const QByteArray text =
            "\xEF\xBB\xBF# issued for the test\r\n"
            "\r\n"
            "orvacourse: 1\r\n"
            "  # an indented comment\r\n"
            "lid: 4F0C5E2A9B1D3C7E8F601A2B\r\n"
            "cid:    5f2b0c9e8d7a6b5c4d3e2f10   \r\n"
            "issuer: somebody: with colons\r\n"
            "tag: 9A3C\r\n"
            "cpath: 0123456789ABCDEF0123456789abcdef01234567\r\n"
            "cdomain: .Cdn.Orva-1.test\r\n"
            "info: {\"name\":\"\xD8\xAF\xD9\x88\xD8\xB1\xD9\x87 \xC3\xA9\",\"desc\":\"<b>a</b>\",\"img\":\"cover.png\"}\r\n"
            "future: ignored\r\n";
        CourseFile f;
        QString error;
        // Parse(text, default domain, output, error) returns true on success; on failure QVERIFY2
        // prints the error sentence, so a failed run shows why the text was refused.
        QVERIFY2(CourseFile::Parse(text, Default, &f, &error), qPrintable(error));
        // Hex digits are accepted in either case and decoded to raw bytes, so lid holds 12 bytes,
        // not text.
        QCOMPARE(f.lid, QByteArray::fromHex("4f0c5e2a9b1d3c7e8f601a2b"));
        QCOMPARE(f.cid, QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f10"));
        // Four hex digits decode to two bytes; the surrounding spaces on the cid line above were
        // trimmed in the same way.
        QCOMPARE(f.tag, QByteArray("\x9a\x3c", 2));
        // cpath stays a string but is lowered, while lid, cid and tag become bytes.
        QCOMPARE(f.cpath, QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        // The domain from the file wins over Default and is lowered, and the hyphen and digit in a
        // label are kept.
        QCOMPARE(f.cdomain, QStringLiteral(".cdn.orva-1.test"));
        // The summary's JSON strings keep their exact characters; markup in desc is not altered or
        // stripped.
        QCOMPARE(f.info.value("name").toString(), QString::fromUtf8("\xD8\xAF\xD9\x88\xD8\xB1\xD9\x87 \xC3\xA9"));
        QCOMPARE(f.info.value("desc").toString(), QStringLiteral("<b>a</b>"));
        QCOMPARE(f.info.value("img").toString(), QStringLiteral("cover.png"));
    }

    // Checks that cdomain and info may be left out and that the last line may end without a
    // newline.
    void optionalKeys()
    {
        // Without cdomain the build's default applies; without info the summary is empty.
        const QByteArray text = "orvacourse: 1\n"
                                "lid: 4f0c5e2a9b1d3c7e8f601a2b\n"
                                "cid: 5f2b0c9e8d7a6b5c4d3e2f10\n"
                                "tag: 00\n"
                                "cpath: 0123456789abcdef0123456789abcdef01234567";  // no final line end
        CourseFile f;
        QString error;
        QVERIFY2(CourseFile::Parse(text, Default, &f, &error), qPrintable(error));
        QCOMPARE(f.cdomain, Default);
        QVERIFY(f.info.isEmpty());
        // A two-digit tag, the shortest allowed, decodes to exactly one byte.
        QCOMPARE(f.tag, QByteArray(1, '\0'));
    }

    // Columns: the key line to replace, its replacement, the cdomain expected afterwards, and the
    // tag length in bytes. Rows that do not touch the tag expect the fixture's 8 bytes.
    void acceptedValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<QString>("cdomain");
        QTest::addColumn<int>("tagBytes");
        QTest::newRow("one-label domain") << QByteArray("cdomain:") << QByteArray("cdomain: .x\n") << ".x" << 8;
        QTest::newRow("capitals lowered") << QByteArray("cdomain:") << QByteArray("cdomain: .DL.Example.ORG\n") << ".dl.example.org" << 8;
        QTest::newRow("hyphen inside label") << QByteArray("cdomain:") << QByteArray("cdomain: .a-b.c1\n") << ".a-b.c1" << 8;
        // 100 repetitions of ".a" give 200 characters, the longest domain accepted; the
        // 202-character row among the refusals is one label longer.
        QTest::newRow("200-character domain") << QByteArray("cdomain:")
                                              << "cdomain: " + QByteArray(".a").repeated(100) + "\n"
                                              << QString(".a").repeated(100) << 8;
        QTest::newRow("2-digit tag") << QByteArray("tag:") << QByteArray("tag: ab\n") << ".cdn.orva.test" << 1;
        // 64 repetitions of "aB" give 128 hex digits in mixed case, which decode to 64 bytes, the
        // upper limit.
        QTest::newRow("128-digit tag") << QByteArray("tag:") << "tag: " + QByteArray("aB").repeated(64) + "\n"
                                       << ".cdn.orva.test" << 64;
        QTest::newRow("empty info object") << QByteArray("info:") << QByteArray("info: {}\n") << ".cdn.orva.test" << 8;
        // An unknown key may have an empty value, whereas an empty value for lid, tag or cdomain
        // is refused.
        QTest::newRow("empty unknown key") << QByteArray("info:") << QByteArray("info: {}\nnote:\n") << ".cdn.orva.test" << 8;
    }
    void acceptedValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, with);
        QFETCH(QString, cdomain);
        QFETCH(int, tagBytes);
        CourseFile f;
        QString error;
        // Replace keeps every other fixture line, so only the changed key can affect the result.
        QVERIFY2(CourseFile::Parse(Replace(line, with), Default, &f, &error), qPrintable(error));
        QCOMPARE(f.cdomain, cdomain);
        QCOMPARE(f.tag.size(), tagBytes);
    }

    void malformedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The check is contains(), so a row may give just the part of the sentence that names the
        // fault.
        QTest::addColumn<QString>("error");  // the whole sentence or a part that names the fault

        const QString notCourse = QStringLiteral("This is not a course file.");
        // Empty input and input with only comments carry no line number in their message, because
        // no key line was found.
        QTest::newRow("empty") << QByteArray() << notCourse;
        QTest::newRow("comments only") << QByteArray("# orvacourse: 1\n\n") << notCourse;
        QTest::newRow("other first line") << QByteArray("course: 1\n") + Valid() << notCourse;
        // "orvacourse:1" without a space is reported as not a course file, not as a version or
        // line-format error.
        QTest::newRow("first line without space") << Replace("orvacourse:", "orvacourse:1\n") << notCourse;
        // Moves the magic line to the end, so the first key line is lid and the text counts as not
        // a course file.
        QTest::newRow("magic not first") << Replace("orvacourse:", "").append("orvacourse: 1\n") << notCourse;
        QTest::newRow("JSON file") << QByteArray("{\"lid\": \"4f0c\"}") << notCourse;
        QTest::newRow("other version") << Replace("orvacourse:", "orvacourse: 2\n")
                                       << "Line 1: this course file has format version 2";
        QTest::newRow("magic twice") << Valid() + "orvacourse: 1\n" << "Line 8: the key orvacourse appears twice.";

        // Only these four keys are required; removing the cdomain or info line is accepted, as
        // optionalKeys shows.
        for (const char* key : {"lid", "cid", "tag", "cpath"})
            QTest::newRow(qPrintable(QStringLiteral("no %1").arg(key)))
                << Replace(QByteArray(key) + ':', "") << QStringLiteral("Required key %1 is missing.").arg(key);

        const QString lid = QStringLiteral("Line 2: the licence key (lid) must be 24 hexadecimal digits.");
        QTest::newRow("lid short") << Replace("lid:", "lid: 4f0c5e2a9b1d3c7e8f601a2\n") << lid;
        QTest::newRow("lid long") << Replace("lid:", "lid: 4f0c5e2a9b1d3c7e8f601a2b00\n") << lid;
        QTest::newRow("lid not hex") << Replace("lid:", "lid: 4f0c5e2a9b1d3c7e8f601a2g\n") << lid;
        // A space inside the value is not removed; only the ends of a value are trimmed.
        QTest::newRow("lid with space") << Replace("lid:", "lid: 4f0c5e2a9b1d 3c7e8f601a2b\n") << lid;
        // An empty value is reported as a bad lid, not as a missing key: the key line is present.
        QTest::newRow("lid empty") << Replace("lid:", "lid:\n") << lid;
        QTest::newRow("cid short") << Replace("cid:", "cid: 5f2b\n")
                                   << "Line 3: the course key (cid) must be 24 hexadecimal digits.";

        const QString tag = QStringLiteral("Line 4: the client tag (tag) must be an even number of hexadecimal digits, from 2 to 128.");
        QTest::newRow("tag odd") << Replace("tag:", "tag: 9a3\n") << tag;
        // 65 repetitions of "ab" are 130 digits, one byte past the limit of 128.
        QTest::newRow("tag 130 digits") << Replace("tag:", "tag: " + QByteArray("ab").repeated(65) + "\n") << tag;
        QTest::newRow("tag not hex") << Replace("tag:", "tag: 9x3c\n") << tag;
        // The trailing space is trimmed away, leaving an empty tag, which is refused.
        QTest::newRow("tag empty") << Replace("tag:", "tag: \n") << tag;

        const QString cpath = QStringLiteral("Line 5: the course path (cpath) must be 40 hexadecimal digits.");
        QTest::newRow("cpath 39") << Replace("cpath:", "cpath: 0123456789abcdef0123456789abcdef0123456\n") << cpath;
        QTest::newRow("cpath 41") << Replace("cpath:", "cpath: 0123456789abcdef0123456789abcdef012345678\n") << cpath;

        // Only the start of the sentence is fixed. Each value in the list adds something outside
        // the form ".label.label": a path, a port, a missing leading dot, an empty label, a
        // trailing dot, a hyphen at a label's end, a space, user info, a query, a fragment, a
        // backslash, or non-ASCII bytes.
        const QString domain = QStringLiteral("Line 6: the content domain (cdomain) must be a dot followed by host-name labels");
        for (const char* d : {".cdn.x/evil", ".x:80", "dl.x", "..x", ".x.", ".", ".-x", ".x-", ".x y",
                              ".user@x", ".x?y", ".x#y", ".\xC3\xA9.x", "\xE2\x80\xA4x", ".x\\y"})
            QTest::newRow(qPrintable(QStringLiteral("cdomain %1").arg(QString::fromUtf8(d))))
                << Replace("cdomain:", "cdomain: " + QByteArray(d) + "\n") << domain;
        // 101 repetitions of ".a" give 202 characters, two past the accepted maximum.
        QTest::newRow("cdomain 202") << Replace("cdomain:", "cdomain: " + QByteArray(".a").repeated(101) + "\n") << domain;
        QTest::newRow("cdomain empty") << Replace("cdomain:", "cdomain:\n") << domain;
        QTest::newRow("cdomain Kelvin sign") << Replace("cdomain:", "cdomain: .\xE2\x84\xAA.x\n") << domain;

        QTest::newRow("info not JSON") << Replace("info:", "info: {\"name\":\n") << "Line 7: the course summary (info) is not valid JSON";
        QTest::newRow("info array") << Replace("info:", "info: [1]\n") << "Line 7: the course summary (info) must be a JSON object.";
        QTest::newRow("info text") << Replace("info:", "info: \"x\"\n") << "Line 7: the course summary (info) must be a JSON object.";
        QTest::newRow("info over two lines") << Replace("info:", "info: {\"name\":\n\"x\"}\n") << "Line 8: expected a line of the form \"key: value\".";

        QTest::newRow("key twice") << Valid() + "tag: 00\n" << "Line 8: the key tag appears twice.";
        QTest::newRow("unknown key twice") << Valid() + "note: a\nnote: b\n" << "Line 9: the key note appears twice.";
        QTest::newRow("line without colon") << Valid() + "just words\n" << "Line 8: expected a line of the form \"key: value\".";
        QTest::newRow("equals sign") << Replace("tag:", "tag=9a3c\n") << "Line 4: expected a line of the form \"key: value\".";

        const QString nul = QStringLiteral("The file contains a NUL byte");
        // The explicit length 11 keeps the embedded NUL, which a plain char pointer would end at.
        // The literal is split after \0 so that "3c" is not read as more digits of the octal
        // escape.
        QTest::newRow("NUL in value") << Replace("tag:", QByteArray("tag: 9a\0" "3c\n", 11)) << nul;
        // A NUL is refused even inside a comment, so the byte check covers the whole file, not
        // only key lines.
        QTest::newRow("NUL in comment") << QByteArray("# \0\n", 4) + Valid() << nul;
        const QString utf8 = QStringLiteral("The file is not valid UTF-8 text.");
        // Bytes that do not form valid UTF-8 are refused wherever they appear: in a value, in a
        // comment, or cut off at the very end of the file.
        QTest::newRow("Latin-1 byte") << Replace("info:", "info: {\"name\":\"caf\xE9\"}\n") << utf8;
        QTest::newRow("byte FF in comment") << QByteArray("# \xFF\n") + Valid() << utf8;
        QTest::newRow("overlong slash") << Valid() + "# \xC0\xAF\n" << utf8;
        QTest::newRow("surrogate") << Valid() + "# \xED\xA0\x80\n" << utf8;
        QTest::newRow("cut at the end") << Valid() + "# \xD8" << utf8;
        // About 1 MiB of '#' added after Valid() pushes the file past the limit; the padding is a
        // comment line, so only the size can cause the refusal.
        QTest::newRow("over 1 MiB") << Valid() + QByteArray(1024 * 1024, '#') << "larger than 1 MiB";
    }
    void malformedFilesAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        CourseFile f = Sentinel();
        QString message;
        // Every row must fail; the message check uses contains() so each row may list only a part
        // of the sentence.
        QVERIFY(!CourseFile::Parse(text, Default, &f, &message));
        QVERIFY2(message.contains(error), qPrintable(message));
        // Every refusal message is a full sentence ending in a period, including those given here
        // only in part.
        QVERIFY(message.endsWith(QLatin1Char('.')));
        // The sentinel values survive, so Parse leaves its output untouched when it returns false.
        QCOMPARE(f.lid, QByteArray("sentinel"));
        QCOMPARE(f.cdomain, QStringLiteral(".sentinel"));
    }

    // A course's own course server: a plain host (name, IPv4 or bracketed IPv6) with an
    // optional port, nothing that could change the request URL; capitals lowered. An empty
    // expectation means the value is refused with the server line's message. Every accepted
    // value goes through Text() and back unchanged.
    void courseServer_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("host name") << QByteArray("courses.example.com") << "courses.example.com";
        QTest::newRow("capitals") << QByteArray("Courses.Example.COM") << "courses.example.com";
        QTest::newRow("with port") << QByteArray("courses.example.com:8443") << "courses.example.com:8443";
        QTest::newRow("single label") << QByteArray("localhost") << "localhost";
        QTest::newRow("IPv4") << QByteArray("127.0.0.1:9443") << "127.0.0.1:9443";
        // A bracketed IPv6 address keeps its brackets, with or without a port, and its hex digits
        // are lowered.
        QTest::newRow("IPv6") << QByteArray("[::1]:9443") << "[::1]:9443";
        QTest::newRow("IPv6 without port") << QByteArray("[2001:DB8::1]") << "[2001:db8::1]";
        QTest::newRow("scheme") << QByteArray("https://courses.example.com") << QString();
        QTest::newRow("path") << QByteArray("courses.example.com/api") << QString();
        QTest::newRow("query") << QByteArray("courses.example.com?x=1") << QString();
        QTest::newRow("fragment") << QByteArray("courses.example.com#x") << QString();
        QTest::newRow("user info") << QByteArray("me@courses.example.com") << QString();
        QTest::newRow("percent escape") << QByteArray("courses%2eexample.com") << QString();
        QTest::newRow("inner space") << QByteArray("courses example.com") << QString();
        // Ports 0 and 65536 lie outside 1 to 65535 and are refused, as are an empty port and two
        // ports.
        QTest::newRow("port 0") << QByteArray("courses.example.com:0") << QString();
        QTest::newRow("port 65536") << QByteArray("courses.example.com:65536") << QString();
        QTest::newRow("empty port") << QByteArray("courses.example.com:") << QString();
        QTest::newRow("two ports") << QByteArray("courses.example.com:1:2") << QString();
        QTest::newRow("bad IPv4") << QByteArray("1.2.3.999") << QString();
        QTest::newRow("IPv6 unbracketed") << QByteArray("::1") << QString();
        // An IPv6 zone inside the brackets is refused, even in its escaped %25 form.
        QTest::newRow("IPv6 zone") << QByteArray("[fe80::1%25eth0]") << QString();
        QTest::newRow("hyphen at label end") << QByteArray("courses-.example.com") << QString();
        QTest::newRow("empty label") << QByteArray("courses..example.com") << QString();
        QTest::newRow("non-ASCII") << QByteArray("c\xC3\xB6urses.example.com") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void courseServer()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        const QByteArray text = Valid() + "server: " + value + "\npublisher: 00112233445566778899AaBb\n";
        CourseFile f = Sentinel();
        QString error;
        const bool ok = CourseFile::Parse(text, Default, &f, &error);
        // An empty expectation marks a row that must be refused.
        if (expected.isEmpty()) {
            QVERIFY(!ok);
            QVERIFY2(error.startsWith("Line 8: the course server (server)"), qPrintable(error));
            QCOMPARE(f.lid, QByteArray("sentinel"));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(f.server, expected);
        // The publisher is stored lowered: "AaBb" becomes "aabb".
        QCOMPARE(f.publisher, QStringLiteral("00112233445566778899aabb"));
        CourseFile back;
        // Text() output must parse again to the same server and publisher, so every accepted value
        // can be written and read back.
        QVERIFY2(CourseFile::Parse(f.Text(), Default, &back, &error), qPrintable(error));
        QCOMPARE(back.server, expected);
        QCOMPARE(back.publisher, f.publisher);
        // Without the keys: the built-in server, and the text names none.
        QVERIFY(CourseFile::Parse(Valid(), Default, &back, &error));
        QVERIFY(back.server.isEmpty() && back.publisher.isEmpty());
        // With both fields empty, Text() writes no server or publisher line.
        QVERIFY(!back.Text().contains("server") && !back.Text().contains("publisher"));
    }
    void publisherMustBe24Hex_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("23 digits") << QByteArray("00112233445566778899aab");
        QTest::newRow("25 digits") << QByteArray("00112233445566778899aabbc");
        QTest::newRow("not hex") << QByteArray("00112233445566778899aabg");
        // 16 digits, then "&x=", then 5 letters make exactly 24 characters, so this row is refused
        // for the non-hex characters, not for its length.
        QTest::newRow("query") << QByteArray("0011223344556677&x=aabbc");
        QTest::newRow("empty") << QByteArray();
    }
    void publisherMustBe24Hex()
    {
        QFETCH(QByteArray, value);
        CourseFile f = Sentinel();
        QString error;
        QVERIFY(!CourseFile::Parse(Valid() + "publisher: " + value + "\n", Default, &f, &error));
        QVERIFY2(error.startsWith("Line 8: the publisher identifier (publisher)"), qPrintable(error));
        QCOMPARE(f.lid, QByteArray("sentinel"));
    }

    void textReadsBackToTheSameValues()
    {
        CourseFile f;
        f.lid = QByteArray::fromHex("00ff10203040506070809aab");
        f.cid = QByteArray::fromHex("ffffffffffffffffffffff00");
        f.tag = QByteArray::fromHex("0001feff");
        // Upper-case hex is set directly here; Text() writes it lowered, as the expected prefix
        // below shows.
        f.cpath = QStringLiteral("ABCDEF0123456789abcdef0123456789abcdef01");
        f.cdomain = QStringLiteral(".cdn.orva.test");
        // Line breaks, quotes and non-Latin text in the summary must stay on one line.
        f.info = QJsonObject{{"name", QString::fromUtf8("Line\nbreak \"quoted\" \xD9\x85\xD8\xAB\xD8\xA7\xD9\x84")},
                             {"desc", "<p>a: b</p>\r\n# not a comment"},
                             {"n", 3}};
        const QByteArray text = f.Text();
        // Seven newlines, one per key line, prove that the JSON summary was written on one line.
        QCOMPARE(text.count('\n'), 7);
        QVERIFY(text.startsWith("orvacourse: 1\nlid: 00ff10203040506070809aab\ncid: ffffffffffffffffffffff00\n"
                                "tag: 0001feff\ncpath: abcdef0123456789abcdef0123456789abcdef01\n"
                                "cdomain: .cdn.orva.test\ninfo: {"));

        CourseFile back;
        QString error;
        QVERIFY2(CourseFile::Parse(text, Default, &back, &error), qPrintable(error));
        QCOMPARE(back.lid, f.lid);
        QCOMPARE(back.cid, f.cid);
        QCOMPARE(back.tag, f.tag);
        // Only the lowered form of cpath comes back, because Text() wrote it lowered.
        QCOMPARE(back.cpath, f.cpath.toLower());
        QCOMPARE(back.cdomain, f.cdomain);
        QCOMPARE(back.info, f.info);
        // Writing the parsed result gives the same bytes again, so Text() output is stable across
        // a round trip.
        QCOMPARE(back.Text(), text);

        // Without a domain the text names none, and reading it gives the default.
        f.cdomain.clear();
        // With cdomain cleared, Text() must leave out the cdomain line, and reading the text back
        // then gives Default.
        f.info = QJsonObject();
        QVERIFY(!f.Text().contains("cdomain"));
        QVERIFY2(CourseFile::Parse(f.Text(), Default, &back, &error), qPrintable(error));
        QCOMPARE(back.cdomain, Default);
        QVERIFY(back.info.isEmpty());
    }

    void loadReadsFilesUpTo1MiB()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Writes the given bytes to a file in the temporary folder and checks that all of them
        // were written.
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        };
        // Exactly 1 MiB, padded with a comment line, is read; one byte more is refused.
        QByteArray exact = Valid() + "#";
        exact += QByteArray(1024 * 1024 - exact.size(), 'x');
        QCOMPARE(exact.size(), 1024 * 1024);
        write("exact.orva", exact);
        // The same content plus one byte: 1048577 bytes, one past the limit.
        write("over.orva", exact + "x");

        CourseFile f;
        QString error;
        // Load reads the file and then parses it like Parse; a file of exactly 1 MiB passes.
        QVERIFY2(CourseFile::Load(dir.filePath("exact.orva"), Default, &f, &error), qPrintable(error));
        QCOMPARE(f.cid, QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f10"));

        f = Sentinel();
        // The oversize file is refused with the same size message Parse gives, and the sentinel
        // shows that f was not written.
        QVERIFY(!CourseFile::Load(dir.filePath("over.orva"), Default, &f, &error));
        QVERIFY2(error.contains("larger than 1 MiB"), qPrintable(error));
        QCOMPARE(f.lid, QByteArray("sentinel"));

        // The error is cleared so that the next checks see only the message from this Load call.
        error.clear();
        QVERIFY(!CourseFile::Load(dir.filePath("missing.orva"), Default, &f, &error));
        QVERIFY2(error.startsWith("The file cannot be read"), qPrintable(error));
        // A folder path is also refused with some message, and f is still unchanged after both
        // failures.
        QVERIFY(!CourseFile::Load(dir.path(), Default, &f, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(f.lid, QByteArray("sentinel"));
    }

    void folderName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "Intro to C++ (2nd ed.)" << "Intro to C++ (2nd ed.)";
        // Each character a folder name cannot hold becomes a space.
        QTest::newRow("forbidden characters") << "a/b\\c:d*e?f\"g<h>i|j" << "a b c d e f g h i j";
        // Runs of spaces, including those left by replaced characters, collapse to one space.
        QTest::newRow("runs of spaces") << "a    b  / c" << "a b c";
        QTest::newRow("control characters") << QString("tab\tline\nend\r\x01x\x7f" "y\u0085z") << "tab line end x y z";
        // Dots and spaces are trimmed from both ends, repeatedly, until neither remains; dots
        // inside the name stay.
        QTest::newRow("leading and trailing dots and spaces") << "  ..hidden name.. . " << "hidden name";
        QTest::newRow("inner dots stay") << "v1.2...3" << "v1.2...3";
        QTest::newRow("non-Latin") << QString::fromUtf8("\xD8\xAF\xD9\x88\xD8\xB1\xD9\x87: \xD8\xA7\xD9\x88\xD9\x84") << QString::fromUtf8("\xD8\xAF\xD9\x88\xD8\xB1\xD9\x87 \xD8\xA7\xD9\x88\xD9\x84");
        // When nothing usable is left, whether the input is empty, dots, forbidden characters or
        // spaces, the name falls back to "Course".
        QTest::newRow("empty") << "" << "Course";
        QTest::newRow("dot") << "." << "Course";
        QTest::newRow("dot dot") << ".." << "Course";
        QTest::newRow("only forbidden") << "/:*?" << "Course";
        QTest::newRow("dots and spaces") << " . .. " << "Course";
        // Names are cut to 120 characters.
        QTest::newRow("long") << QString(300, 'a') << QString(120, 'a');
        // The four-byte UTF-8 character is two UTF-16 units in a QString. After 119 'a' it would
        // end at unit 121, so the whole pair is dropped rather than split, leaving 119.
        QTest::newRow("cut before a pair") << QString(119, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") << QString(119, 'a');
        // With 118 'a', the pair ends exactly at unit 120 and is kept; only the 'b' is cut.
        QTest::newRow("cut after a pair") << QString(118, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + "b"
                                          << QString(118, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
        // The cut at 120 leaves "aaa… " ending in a space, which is then trimmed, giving 119
        // characters.
        QTest::newRow("cut leaves a space") << QString(119, 'a') + " bcd" << QString(119, 'a');
    }
    void folderName()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(CourseFile::FolderName(name), folder);
    }
};

// Runs every private slot as a test without creating a QApplication; the Qt types these tests use
// need no application object.
QTEST_APPLESS_MAIN(TestCourseFile)
#include "tst_coursefile.moc"
