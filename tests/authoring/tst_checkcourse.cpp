// "kivotool check-course" end to end: a course document and a content tree of generated
// lessons, in both layouts (one shared tree, a folder per server), each damaged in one way:
// the tool must name exactly the files the player would fail on and nothing else.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The course keys go both into the written document and into the folder path CourseDir builds, so
// the path the tool derives for each lesson lands on the files the test wrote.
const QString kLid = QStringLiteral("4f0c5e2a9b1d3c7e8f601a2b");
const QString kCid = QStringLiteral("0d3e0c0a5e0d3e0c0a5e0002");
const QString kCpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
const QString kOne = QStringLiteral("5f2b0c9e8d7a6b5c4d3e2f10");   // normal on servers 0+1, low on 0
const QString kTwo = QStringLiteral("5f2b0c9e8d7a6b5c4d3e2f11");   // normal on server 1

// Returns an empty array when the file cannot be opened; initTestCase checks the generated paths
// before reading, so an empty result there would mean the generator failed.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so callers can write deep course paths without a separate
// mkdir; true only when the file opened and every byte was written.
bool WriteAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The result of one tool run: code stays -1 and lines stay empty when the tool did not finish in
// time.
struct Run {
    int code = -1;
    QStringList lines;
    QString err;
};

// Waits up to 60 s; on a timeout the process is killed and reaped before returning, so QProcess is
// not destroyed while it runs. Empty lines are dropped, so the trailing newline adds no blank line
// and lines.last() is the summary.
Run Tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KIVOTOOL), args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

class TstCheckCourse : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Bytes of the three generated lessons, copied into every content tree; their sizes also go
    // into the document's size arrays.
    QByteArray one, oneLow, two;

    // Example: perServer with server 1 gives content + "/server1/" + kLid/kCpath/kCid/, the shared
    // layout gives content + "/" + the same; the trailing slash lets callers append a file name
    // directly.
    QString CourseDir(const QString& content, int server, bool perServer) const
    {
        return content + (perServer ? QStringLiteral("/server%1").arg(server) : QString()) + QLatin1Char('/') + kLid
               + QLatin1Char('/') + kCpath + QLatin1Char('/') + kCid + QLatin1Char('/');
    }

    // Runs the generator with the given options and the output path last; returns that path, or an
    // empty string when the run failed or took over 60 s.
    QString Lesson(const QString& name, const QStringList& options)
    {
        const QString path = tmp.filePath(name);
        QProcess gen;
        gen.start(QStringLiteral(KIVOTOOL), QStringList{QStringLiteral("gen")} + options + QStringList{path});
        return gen.waitForFinished(60000) && gen.exitCode() == 0 ? path : QString();
    }

    // The document: `lowMask` is the low-complexity variant's server mask of lesson one.
    QString Document(const QString& name, int lowMask)
    {
        // size is [normal, low] in bytes and cdn is [normal mask, low mask] with one bit per
        // server: cdn0 3 names servers 0 and 1, 2 names server 1 only, matching where check writes
        // the files; a low size and mask of 0 mean no low variant.
        auto media = [](const QString& id, const QString& title, qint64 normal, qint64 low, int cdn0, int cdn1) {
            return QJsonObject{{"type", "aud"}, {"stat", 1}, {"_id", id}, {"name", title}, {"time", 1000},
                               {"size", QJsonArray{normal, low}}, {"cdn", QJsonArray{cdn0, cdn1}}};
        };
        // A segment and a text entry sit beside the two audio lessons; the summary still counts 2
        // media lessons, so only those two are expected to be checked.
        const QJsonArray data{QJsonObject{{"type", "seg"}, {"stat", 1}, {"_id", QString(24, QLatin1Char('a'))}, {"name", "Part"}},
                              media(kOne, QStringLiteral("One"), one.size(), oneLow.size(), 3, lowMask),
                              media(kTwo, QStringLiteral("Two"), two.size(), 0, 2, 0),
                              QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", QString(24, QLatin1Char('b'))}, {"name", "Notes"},
                                          {"text", "<p>Notes</p>"}}};
        // tag, cpath, lid and cid form the course; the files must lie under the lid/cpath/cid
        // folder that CourseDir builds from the same constants.
        const QJsonObject course{{"lid", kLid}, {"cid", kCid}, {"tag", "00ff"}, {"cpath", kCpath},
                                 {"info", QJsonObject{{"name", "Course"}}}, {"data", data}};
        const QString path = tmp.filePath(name);
        WriteAll(path, QJsonDocument(course).toJson());
        return path;
    }

private slots:
    // Three one- or two-second audio lessons: the low variant differs from lesson one by its
    // channel count, lesson two by its duration.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        const QString a = Lesson(QStringLiteral("one.kivo"), {"--duration", "1", "--audio-only"});
        const QString al = Lesson(QStringLiteral("oneL.kivo"), {"--duration", "1", "--audio-only", "--channels", "1"});
        const QString b = Lesson(QStringLiteral("two.kivo"), {"--duration", "2", "--audio-only"});
        QVERIFY(!a.isEmpty() && !al.isEmpty() && !b.isEmpty());
        one = ReadAll(a);
        oneLow = ReadAll(al);
        two = ReadAll(b);
        // The sizes must differ, so a file in the place of another does not match the document's
        // byte count by chance.
        QVERIFY(one.size() != oneLow.size() && one.size() != two.size());
    }

    // Each row: the layout, one damage, and the one file (relative to the content folder)
    // that must be named with the words given; no damage: exit 0 and no line but the summary.
    void check_data()
    {
        QTest::addColumn<bool>("perServer");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("lowMask");
        // A path relative to the content folder, as the tool prints it at the start of its problem
        // line.
        QTest::addColumn<QString>("named");   // file expected in the one problem line; empty: none
        QTest::addColumn<QString>("words");
        const QString course = kLid + QLatin1Char('/') + kCpath + QLatin1Char('/') + kCid + QLatin1Char('/');
        for (const bool perServer : {false, true}) {
            const QString s0 = perServer ? QStringLiteral("server0/") : QString();
            const QString s1 = perServer ? QStringLiteral("server1/") : QString();
            const char* layout = perServer ? "per server: " : "shared: ";
            const QString none;
            // lowMask 1 puts the low variant on server 0, where check writes it, so nothing is
            // missing.
            QTest::newRow(qPrintable(layout + QStringLiteral("complete"))) << perServer << none << 1 << none << none;
            QTest::newRow(qPrintable(layout + QStringLiteral("missing")))
                << perServer << QStringLiteral("remove two") << 1 << s1 + course + kTwo + ".kivo" << QStringLiteral("missing");
            QTest::newRow(qPrintable(layout + QStringLiteral("wrong size")))
                << perServer << QStringLiteral("grow one") << 1 << s0 + course + kOne + ".kivo" << QStringLiteral("size");
            QTest::newRow(qPrintable(layout + QStringLiteral("broken lesson")))
                << perServer << QStringLiteral("garble low") << 1 << s0 + course + kOne + "L.kivo"
                << QStringLiteral("not a valid lesson");
        }
        // The low variant lies on server 0 only: the mask decides where it must be.
        QTest::newRow("per server: variant absent where the mask does not name it")
            << true << QString() << 1 << QString() << QString();
        // Mask 2 names server 1, but the low file exists on server 0 only, so server 1's copy is
        // reported missing.
        QTest::newRow("per server: variant absent where the mask names it")
            << true << QString() << 2 << "server1/" + course + kOne + "L.kivo" << QStringLiteral("missing");
    }
    void check()
    {
        QFETCH(bool, perServer);
        QFETCH(QString, damage);
        QFETCH(int, lowMask);
        QFETCH(QString, named);
        QFETCH(QString, words);
        // A fresh tree per data row, named from the tag with spaces replaced, so one row's damage
        // never shows in another.
        const QString content = tmp.filePath(QStringLiteral("content-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        // The files as the servers hold them: one on 0 and 1, its low variant on 0, two on 1.
        for (int server : {0, 1}) {
            const QString dir = CourseDir(content, server, perServer);
            // In the shared layout both iterations write the same folder, so lesson one's normal
            // file is written twice and exists once, giving three files rather than four.
            if (server == 0 || !perServer) {
                QVERIFY(WriteAll(dir + kOne + ".kivo", one));
                QVERIFY(WriteAll(dir + kOne + "L.kivo", oneLow));
            }
            if (server == 1) {
                QVERIFY(WriteAll(dir + kOne + ".kivo", one));
                QVERIFY(WriteAll(dir + kTwo + ".kivo", two));
            }
        }
        if (damage == "remove two")
            QVERIFY(QFile::remove(CourseDir(content, 1, perServer) + kTwo + ".kivo"));
        else if (damage == "grow one")
            QVERIFY(WriteAll(CourseDir(content, 0, perServer) + kOne + ".kivo", one + QByteArray(10, '\0')));
        else if (damage == "garble low") {
            // Every seventh byte from the first is inverted, so the header is altered while the
            // size stays equal: only reading the lesson, not the byte count, can find this damage.
            QByteArray garbled = oneLow;
            for (int i = 0; i < garbled.size(); i += 7)
                garbled[i] = char(~garbled[i]);
            QVERIFY(WriteAll(CourseDir(content, 0, perServer) + kOne + "L.kivo", garbled));
        }

        // The document is rewritten for each row so its low mask follows the row.
        const Run r = Tool({QStringLiteral("check-course"), Document(QStringLiteral("course.json"), lowMask), content});
        // Problems go to stdout; stderr stays empty even when the check fails.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(!r.lines.isEmpty());
        const QString summary = r.lines.last();
        // Lessons one and two: one's normal file on two
        // servers, its low variant on one, two on one; a shared tree holds each file once.
        const int files = perServer ? 4 : 3;
        // Example: per server with lesson two removed gives "2 media lessons, 4 files checked, 1
        // problem".
        QCOMPARE(summary, QStringLiteral("2 media lessons, %1 files checked, %2 %3")
                              .arg(files).arg(named.isEmpty() ? 0 : 1).arg(named.isEmpty() ? "problems" : "problem"));
        if (named.isEmpty()) {
            QCOMPARE(r.code, 0);
            QCOMPARE(r.lines.size(), 1);
            return;
        }
        // With a problem the tool exits 1 and prints exactly the problem line followed by the
        // summary.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.lines.size(), 2);
        // The line must begin with the expected file and " (", so the wrong file being named fails
        // even when the words match.
        QVERIFY2(r.lines[0].startsWith(named + QStringLiteral(" (")), qPrintable(r.lines[0]));
        QVERIFY2(r.lines[0].contains(QStringLiteral(": ") + words), qPrintable(r.lines[0]));
    }

    // The publisher's traps: each row damages a good course in one way the player would drop,
    // hide or misread, and the check must fail naming it (on stdout, or on stderr for a
    // document it cannot use at all). The good course itself passes.
    void traps_data()
    {
        QTest::addColumn<QString>("trap");
        QTest::addColumn<QString>("words");
        // An empty trap changes nothing, so this row shows the unmodified course passes.
        QTest::newRow("good course") << "" << "";
        QTest::newRow("stat missing") << "stat missing" << "no stat: the player hides the entry";
        QTest::newRow("stat 0") << "stat 0" << "stat 0: the player hides the entry";
        QTest::newRow("cdn missing") << "cdn missing" << "cdn missing or empty: the player drops the lesson";
        QTest::newRow("type video") << "type video" << "type \"video\" is not one of";
        QTest::newRow("size as a string") << "size as a string" << "size holds a value that is not a byte count";
        QTest::newRow("time 90000 for a 1 s lesson") << "time 90000" << "lasts 1 s, the course says 90 s";
        QTest::newRow("time missing") << "time missing" << "time (milliseconds) missing";
        QTest::newRow("_id not hex") << "bad id" << "_id is not 24 hex digits";
        QTest::newRow("cpath not 40 hex") << "bad cpath" << "the course has no cpath of 40 hex digits";
        QTest::newRow("chapter past the end") << "late chapter" << "starts at 5 s, past the lesson's end";
        QTest::newRow("exam without a right answer") << "no answer" << "no right answer";
        QTest::newRow("missing image") << "missing image" << "image \"nowhere.png\": missing";
        QTest::newRow("caption file missing") << "caption missing" << "captions fa): missing";
        QTest::newRow("caption past the lesson") << "caption late" << "captions en): ends at 9 s, after the lesson (1 s)";
        QTest::newRow("caption not WebVTT") << "caption garbage" << "captions en): not a WebVTT file";
        QTest::newRow("lesson linked from outside the folder") << "symlink out" << "not a file inside the content folder";
    }
    void traps()
    {
        QFETCH(QString, trap);
        QFETCH(QString, words);
        // Each row builds its own course and content folders under tmp, keyed by the data tag.
        const QString root = tmp.filePath(QStringLiteral("traps-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        const QString content = root + QStringLiteral("/content");
        const QString dir = CourseDir(content, 0, false);
        QVERIFY(WriteAll(dir + kOne + ".kivo", one));
        // The cover named in info.img must exist beside course.json under img; its bytes are not a
        // picture, and the good course still passes.
        QVERIFY(WriteAll(root + QStringLiteral("/course/img/cover.png"), QByteArray("not checked for being a picture")));
        // One chapter at 0 s, inside the 1 s lesson; the "late chapter" trap adds a second at 5 s.
        QJsonObject lesson{{"type", "aud"}, {"stat", 1}, {"_id", kOne}, {"name", "One"}, {"time", 1000},
                           {"size", QJsonArray{one.size(), 0}}, {"cdn", QJsonArray{1, 0}},
                           {"items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}}}}};
        QJsonObject question{{"_id", QString(24, QLatin1Char('c'))}, {"desc", "Which?"}, {"opts", QJsonArray{"This", "That"}}};
        QJsonObject exam{{"type", "exm"}, {"stat", 1}, {"_id", QString(24, QLatin1Char('d'))}, {"name", "Quiz"},
                         {"exam", QJsonObject{{"time", 5}, {"mark", 60}, {"wait", 1}, {"preq", 1}}},
                         {"items", QJsonArray{question}}};
        QJsonObject course{{"lid", kLid}, {"cid", kCid}, {"tag", "00ff"}, {"cpath", kCpath},
                           {"info", QJsonObject{{"name", "Course"}, {"img", "cover.png"}}}};
        // Each trap string matches one of these tests, so exactly one change is made to the good
        // course.
        if (trap == "stat missing") lesson.remove("stat");
        if (trap == "stat 0") lesson["stat"] = 0;
        if (trap == "cdn missing") lesson.remove("cdn");
        if (trap == "type video") lesson["type"] = "video";
        if (trap == "size as a string") lesson["size"] = QJsonArray{QString::number(one.size()), 0};
        if (trap == "time 90000") lesson["time"] = 90000;
        if (trap == "time missing") lesson.remove("time");
        if (trap == "bad id") exam["_id"] = "not-an-id";
        if (trap == "bad cpath") course["cpath"] = "0123";
        if (trap == "late chapter")
            lesson["items"] = QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}}, QJsonObject{{"name", "Later"}, {"time", 5}}};
        if (trap == "no answer") {
            question["opts"] = QJsonArray{};
            // question was copied into exam's items when exam was built, so the emptied options
            // have to be put back in.
            exam["items"] = QJsonArray{question};
        }
        if (trap == "missing image") lesson["img"] = "nowhere.png";
        // Both caption languages are always listed, so every row writes the caption files that go
        // with them.
        lesson["subs"] = QJsonArray{"en", "fa"};
        // The normal English cue ends at 0.9 s, inside the 1 s lesson; the late one ends at 9 s,
        // the garbage one has no WebVTT header.
        QVERIFY(WriteAll(dir + kOne + ".en.vtt", trap == "caption late"      ? "WEBVTT\n\n00:00:00.000 --> 00:00:09.000\nlate\n"
                                                 : trap == "caption garbage" ? "<html>no</html>"
                                                                             : "WEBVTT\n\n00:00:00.000 --> 00:00:00.900\nhi\n"));
        // Leaving out the Persian file is the only change the "caption missing" trap makes.
        if (trap != "caption missing")
            QVERIFY(WriteAll(dir + kOne + ".fa.vtt", "WEBVTT\n\n00:00:00.000 --> 00:00:00.900\n\xD8\xB3\n"));
        // The lesson is moved out of the content folder and linked back in, so its path still
        // resolves while the file lies outside.
        if (trap == "symlink out") {
            QVERIFY(QFile::rename(dir + kOne + ".kivo", root + QStringLiteral("/outside.kivo")));
            QVERIFY(QFile::link(root + QStringLiteral("/outside.kivo"), dir + kOne + ".kivo"));
        }
        // data is assembled after all trap edits, since the array holds copies of lesson and exam.
        course["data"] = QJsonArray{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Part"}}, lesson, exam};
        QVERIFY(WriteAll(root + QStringLiteral("/course/course.json"), QJsonDocument(course).toJson()));

        const Run r = Tool({QStringLiteral("check-course"), root + QStringLiteral("/course/course.json"), content});
        if (words.isEmpty()) {
            QVERIFY2(r.code == 0, qPrintable(r.lines.join('\n') + r.err));
            // The good course prints only the summary line, with one media lesson and one file.
            QCOMPARE(r.lines, QStringList{QStringLiteral("1 media lessons, 1 files checked, 0 problems")});
            return;
        }
        QCOMPARE(r.code, 1);
        // stdout and stderr are searched together, since a document the tool cannot use is
        // reported on stderr.
        const QString all = r.lines.join(QLatin1Char('\n')) + r.err;
        QVERIFY2(all.contains(words), qPrintable(all));
    }

    // A document the tool cannot use is an error of its own, not a list of problems.
    void unusableDocument_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A truncated document, a lid too short, and a cpath that would climb out of the content
        // folder.
        QTest::newRow("not JSON") << QByteArray("{\"lid\":");
        QTest::newRow("short lid") << QByteArray("{\"lid\":\"4f0c\",\"cid\":\"0d3e0c0a5e0d3e0c0a5e0002\",\"cpath\":\"ab\"}");
        QTest::newRow("cpath climbing out") << QByteArray("{\"lid\":\"4f0c5e2a9b1d3c7e8f601a2b\",\"cid\":\"0d3e0c0a5e0d3e0c0a5e0002\",\"cpath\":\"../x\"}");
    }
    void unusableDocument()
    {
        QFETCH(QByteArray, json);
        const QString path = tmp.filePath(QStringLiteral("bad.json"));
        QVERIFY(WriteAll(path, json));
        // An unusable document fails before any files are checked, so tmp serves as the content
        // folder.
        const Run r = Tool({QStringLiteral("check-course"), path, tmp.path()});
        QCOMPARE(r.code, 1);
        // Nothing on stdout: no problem list and no summary, only the prefixed message on stderr.
        QVERIFY(r.lines.isEmpty());
        QVERIFY(r.err.startsWith(QStringLiteral("kivotool: ")));
    }
};

QTEST_MAIN(TstCheckCourse)
#include "tst_checkcourse.moc"
