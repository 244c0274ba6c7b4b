// The course server's requests and answers as values: the refresh body byte by byte, image
// URLs whose names cannot leak into the query, the refresh answer under every kind of odd
// value, and the content path.
#include "library/CourseServer.h"

#include <QJsonDocument>
#include <QtTest>

#include <limits>

namespace {

// Serialises an object as compact JSON so a parsed answer can be compared with an expected byte
// string; QJsonObject sorts its keys, which is why the expected data lists "stat" before "type".
QByteArray Compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The same for arrays, used for the answer's data part.
QByteArray Compact(const QJsonArray& a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// Two fixed 12-byte keys passed to RefreshBody; their hex reappears in the keys string of
// refreshBody_data, and the two must stay identical.
const QByteArray Lid = QByteArray::fromHex("0102030405060708090a0b0c");
const QByteArray Cid = QByteArray::fromHex("2122232425262728292a2b2c");

}  // namespace

class TestCourseServer : public QObject {
    Q_OBJECT
private slots:
    // Each expected body is "0b02", the tag, lid, cid, the stamp as 8 big-endian bytes, then 4
    // state bytes; a state of any length other than 4 goes out as four zero bytes, as the 5-byte
    // and 3-byte rows show.
    void refreshBody_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<qint64>("sync");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QByteArray>("expected");  // hex

        // Lid then Cid, in the order the body carries them.
        const QByteArray keys = "0102030405060708090a0b0c" "2122232425262728292a2b2c";
        QTest::newRow("every field") << QByteArray::fromHex("9a3c") << qint64(0x0102030405060708)
                                     << QByteArray::fromHex("deadbeef")
                                     << "0b02" "9a3c" + keys + "0102030405060708" "deadbeef";
        QTest::newRow("never refreshed, no state") << QByteArray::fromHex("00") << qint64(0) << QByteArray()
                                                   << "0b02" "00" + keys + "0000000000000000" "00000000";
        // -2 in two's complement over 8 bytes gives fffffffffffffffe.
        QTest::newRow("negative stamp") << QByteArray::fromHex("ab") << qint64(-2) << QByteArray::fromHex("00000001")
                                        << "0b02" "ab" + keys + "fffffffffffffffe" "00000001";
        QTest::newRow("smallest stamp, 5-byte state") << QByteArray::fromHex("ab") << std::numeric_limits<qint64>::min()
                                                      << QByteArray::fromHex("0102030405")
                                                      << "0b02" "ab" + keys + "8000000000000000" "00000000";
        QTest::newRow("largest stamp, 3-byte state") << QByteArray::fromHex("ab") << std::numeric_limits<qint64>::max()
                                                     << QByteArray::fromHex("010203")
                                                     << "0b02" "ab" + keys + "7fffffffffffffff" "00000000";
        // 64 bytes of f0 check that a tag far longer than the others is copied whole.
        const QByteArray longTag = QByteArray::fromHex(QByteArray("f0").repeated(64));
        QTest::newRow("64-byte tag") << longTag << qint64(256) << QByteArray::fromHex("ffffffff")
                                     << "0b02" + longTag.toHex() + keys + "0000000000000100" "ffffffff";
    }
    void refreshBody()
    {
        QFETCH(QByteArray, tag);
        QFETCH(qint64, sync);
        QFETCH(QByteArray, state);
        QFETCH(QByteArray, expected);
        const QByteArray body = CourseServer::RefreshBody(tag, Lid, Cid, sync, state);
        QCOMPARE(body.toHex(), expected);
        // The fixed parts around the tag are 2 + 12 + 12 + 8 + 4 = 38 bytes, so the 64-byte tag
        // row gives a 102-byte body.
        QCOMPARE(body.size(), 38 + tag.size());
    }

    // The name goes in as "img/" + name just before the template's "?", so the template's own path
    // and query stay as they are. The sent form escapes every character of the name that would end
    // the path, start a fragment or read as an escape, while "/", "-", "_" and "~" stay literal.
    void imageUrl_data()
    {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("url");   // as sent
        QTest::addColumn<QString>("path");     // decoded
        QTest::addColumn<QString>("query");

        const QString api = QStringLiteral("https://api.orva.test/?p=2&v=33&u=0123456789abcdef01234567");
        const QString q = QStringLiteral("p=2&v=33&u=0123456789abcdef01234567");
        QTest::newRow("plain") << api << "cover.png"
                               << QByteArray("https://api.orva.test/img/cover.png?p=2&v=33&u=0123456789abcdef01234567")
                               << "/img/cover.png" << q;
        QTest::newRow("folder kept") << api << "les/1/a-b_c~d.png"
                                     << QByteArray("https://api.orva.test/img/les/1/a-b_c~d.png?p=2&v=33&u=0123456789abcdef01234567")
                                     << "/img/les/1/a-b_c~d.png" << q;
        QTest::newRow("query and fragment characters") << api << QString::fromUtf8("a?b#c%d e&f=g+\xC3\xA9.png")
                                                       << QByteArray("https://api.orva.test/img/a%3Fb%23c%25d%20e%26f%3Dg%2B%C3%A9.png?p=2&v=33&u=0123456789abcdef01234567")
                                                       << QString::fromUtf8("/img/a?b#c%d e&f=g+\xC3\xA9.png") << q;
        // A "%" in the name is escaped to "%25", so "%41" decodes back to itself and not to "A".
        QTest::newRow("escape stays literal") << api << "%41%2F.png"
                                              << QByteArray("https://api.orva.test/img/%2541%252F.png?p=2&v=33&u=0123456789abcdef01234567")
                                              << "/img/%41%2F.png" << q;
        QTest::newRow("port and path") << "https://127.0.0.1:8443/api/?x=1" << "n.png"
                                       << QByteArray("https://127.0.0.1:8443/api/img/n.png?x=1") << "/api/img/n.png" << "x=1";
        // Every "?" of the template takes the insert, as the template's owner intends.
        QTest::newRow("two question marks") << "https://h.test/?a=1?b" << "n.png"
                                            << QByteArray("https://h.test/img/n.png?a=1img/n.png?b") << "/img/n.png" << "a=1img/n.png?b";
    }
    void imageUrl()
    {
        QFETCH(QString, api);
        QFETCH(QString, name);
        QFETCH(QByteArray, url);
        QFETCH(QString, path);
        QFETCH(QString, query);
        const QUrl u = CourseServer::ImageUrl(api, name);
        QVERIFY(u.isValid());
        QCOMPARE(u.toEncoded(), url);
        // The decoded path must equal "/img/" plus the name as given, so nothing in the name was
        // lost or reinterpreted.
        QCOMPARE(u.path(QUrl::FullyDecoded), path);
        QCOMPARE(u.query(QUrl::FullyDecoded), query);
        // A "#" in the name must not create a fragment.
        QVERIFY(!u.hasFragment());
    }

    // The rows cover a full answer, answers without a course, course parts of the wrong type,
    // bodies that are not a JSON object, then every form of the stamp and of the state.
    void readAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasCourse");
        QTest::addColumn<QByteArray>("info");  // compact JSON
        QTest::addColumn<QByteArray>("data");  // compact JSON
        QTest::addColumn<qint64>("sync");
        QTest::addColumn<bool>("hasState");
        QTest::addColumn<QByteArray>("state");  // hex

        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();

        // The state is read case-insensitively, so "0a0B0c0D" becomes the bytes 0a0b0c0d; the
        // stamp arrives as decimal text.
        QTest::newRow("new document")
            << QByteArray(R"({"crs":{"info":{"name":"N"},"data":[{"type":"vid","stat":1}]},"sync":"1700000000123","state":"0a0B0c0D"})")
            << true << QByteArray(R"({"name":"N"})") << QByteArray(R"([{"stat":1,"type":"vid"}])")
            << qint64(1700000000123) << true << QByteArray("0a0b0c0d");
        QTest::newRow("document is current") << QByteArray(R"({"state":"ffffffff"})")
                                             << false << QByteArray("{}") << QByteArray("[]") << qint64(0) << true << QByteArray("ffffffff");
        QTest::newRow("empty object") << QByteArray("{}") << false << QByteArray("{}") << QByteArray("[]") << qint64(0) << false << QByteArray();
        QTest::newRow("crs empty") << QByteArray(R"({"crs":{}})") << true << QByteArray("{}") << QByteArray("[]") << qint64(0) << false << QByteArray();
        // hasCourse depends only on "crs" being an object. Its info and data fall back to {} and
        // [] when they have the wrong type, while the stamp is still read.
        QTest::newRow("crs parts of wrong type") << QByteArray(R"({"crs":{"info":[1],"data":{"a":1}},"sync":"5"})")
                                                 << true << QByteArray("{}") << QByteArray("[]") << qint64(5) << false << QByteArray();
        QTest::newRow("crs array") << QByteArray(R"({"crs":[{"info":{}}]})") << false << QByteArray("{}") << QByteArray("[]") << qint64(0) << false << QByteArray();
        QTest::newRow("crs null") << QByteArray(R"({"crs":null})") << false << QByteArray("{}") << QByteArray("[]") << qint64(0) << false << QByteArray();
        QTest::newRow("crs text") << QByteArray(R"({"crs":"{}"})") << false << QByteArray("{}") << QByteArray("[]") << qint64(0) << false << QByteArray();
        // Empty, malformed, truncated and non-object bodies all give the default answer: no
        // course, no state, stamp 0.
        for (const char* body : {"", "not json", "[{\"crs\":{}}]", "\"x\"", "{\"crs\":{}", "null"})
            QTest::newRow(qPrintable(QStringLiteral("body %1").arg(body)))
                << QByteArray(body) << false << QByteArray("{}") << QByteArray("[]") << qint64(0) << false << QByteArray();

        struct Stamp {
            const char* json;
            qint64 value;
        };
        // A stamp is accepted from a string of an optional "-" and decimal digits, with leading
        // zeros allowed, or from a JSON number that is a whole value within qint64. Anything else
        // yields 0, including values one past either bound, whitespace, "+", hex and fractions;
        // "1e3" gives 1000 because it parses to a whole number.
        const Stamp stamps[] = {
            {"\"42\"", 42},
            {"\"-7\"", -7},
            {"\"007\"", 7},
            {"\"9223372036854775807\"", max},
            {"\"-9223372036854775808\"", min},
            {"\"9223372036854775808\"", 0},
            {"\"-9223372036854775809\"", 0},
            {"\"1.5\"", 0},
            {"\" 12\"", 0},
            {"\"12\\n\"", 0},
            {"\"+3\"", 0},
            {"\"0x10\"", 0},
            {"\"\"", 0},
            {"\"12abc\"", 0},
            {"42", 42},
            {"-7", -7},
            {"1e3", 1000},
            {"4000.0", 4000},
            {"9223372036854775807", max},
            {"-9223372036854775808", min},
            {"9223372036854775808", 0},
            {"1e300", 0},
            {"1.5", 0},
            {"-0.25", 0},
            {"true", 0},
            {"null", 0},
            {"[1]", 0},
            {"{\"n\":1}", 0},
        };
        for (const Stamp& s : stamps)
            QTest::newRow(qPrintable(QStringLiteral("sync %1").arg(s.json)))
                << QByteArray(R"({"crs":{},"sync":)") + s.json + '}' << true << QByteArray("{}") << QByteArray("[]")
                << s.value << false << QByteArray();

        // The state is kept only when it is a string of exactly 8 hex digits. Seven or ten digits,
        // non-hex text, padding, numbers, null and arrays all leave hasState false and the state
        // empty.
        for (const char* state : {"\"0a0b0c0\"", "\"0a0b0c0d0e\"", "\"zzzzzzzz\"", "\"0a0b0c0d\\n\"", "\" 0a0b0c0d\"",
                                  "12345678", "null", "[10,11,12,13]"})
            QTest::newRow(qPrintable(QStringLiteral("state %1").arg(state)))
                << QByteArray(R"({"state":)") + state + '}' << false << QByteArray("{}") << QByteArray("[]")
                << qint64(0) << false << QByteArray();
    }
    void readAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, hasCourse);
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, data);
        QFETCH(qint64, sync);
        QFETCH(bool, hasState);
        QFETCH(QByteArray, state);
        const CourseServer::Answer a = CourseServer::ReadAnswer(body);
        QCOMPARE(a.hasCourse, hasCourse);
        QCOMPARE(Compact(a.info), info);
        QCOMPARE(Compact(a.data), data);
        QCOMPARE(a.sync, sync);
        QCOMPARE(a.hasState, hasState);
        QCOMPARE(a.state.toHex(), state);
    }

    // The content path joins the domain, the lid's hex, the course path and the cid's hex, each
    // followed by "/"; the keys come out in lowercase hex even though they were given in
    // uppercase.
    void contentPath()
    {
        // Media URLs are "http://dl" + N + this + file name, so every part ends in "/".
        QCOMPARE(CourseServer::ContentPath(QStringLiteral(".cdn.orva.test"),
                                           QByteArray::fromHex("ABCDEF0123456789ABCDEF01"),
                                           QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
                                           QByteArray::fromHex("00FF00FF00FF00FF00FF00FF")),
                 QStringLiteral(".cdn.orva.test/abcdef0123456789abcdef01/0123456789abcdef0123456789abcdef01234567/"
                                "00ff00ff00ff00ff00ff00ff/"));
    }
};

// Runs the test slots without creating an application object.
QTEST_APPLESS_MAIN(TestCourseServer)
#include "tst_courseserver.moc"
