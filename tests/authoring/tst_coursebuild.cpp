// "kivotool course build" end to end: an outline with recordings generated at test time (a
// camera clip with B-frames that needs re-encoding, a screen recording, an upright phone clip,
// an audio-only talk), a text page with a picture and a gating exam. The tree it writes must
// pass check-course, be taken by the reference server (whose course file must equal the
// builder's), keep every id over a rebuild after reordering, give a changed recording a new id,
// and rebuild byte for byte. Outline faults are refused with file, line and reason, and then
// nothing is written.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

// The same runner as for the convert tests, but with a 240 s limit, since a build encodes several
// recordings. An empty dir leaves the child in the test's own working directory.
Run Exec(const QString& program, const QStringList& args, const QString& dir = QString())
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Creates the parent directories, then truncates and writes; true only when every byte was
// written.
bool WriteAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// An unreadable or missing file gives an empty array rather than an error.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below dir with its content hash, by relative path.
QMap<QString, QByteArray> Tree(const QString& dir)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included and keys are relative paths, so two trees compare by content
    // wherever they sit, and QMap's sorted keys make the order of the walk irrelevant.
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path),
                     QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256));
    }
    return files;
}

const char* const kOutline = R"(# a course of four recordings, a page and a quiz
[course]
name = "Build Test"
description = "<p>Made by the builder.</p>"
image = "cover.png"
domain = "cdn.orva.test"
servers = [0, 1]
low = true
server = "courses.orva.test:8443"

[[segment]]
name = "Recordings"

[[segment.lesson]]
name = "Camera"
file = "rec/camera.mp4"
transcode = true
chapters = [ { at = "0:00", name = "Start" }, { at = "0:02", name = "Middle" } ]

[[segment.lesson]]
name = "Screen"
file = "rec/screen.mkv"

[[segment.lesson]]
name = "Phone"
file = "rec/phone.mp4"
transcode = true

[[segment.lesson]]
name = "Talk"
file = "rec/talk.m4a"
captions = { en = "talk.en.srt", fa = "talk.fa.vtt" }

[[segment]]
name = "Reading and quiz"

[[segment.lesson]]
name = "Page"
text = "page.html"

[[segment.exam]]
name = "Quiz"
minutes = 5
pass_percent = 50
gates = "rest"
[[segment.exam.question]]
text = "Two and two?"
answer = "Four"
wrong = ["Five", "Three"]

[[segment]]
name = "After the quiz"

[[segment.lesson]]
name = "Camera again"
file = "rec/camera2.mp4"
)";

}  // namespace

// src holds the generated inputs and the outline; the tool runs there so the outline's relative
// paths resolve.
class TstCourseBuild : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString src;

    Run Kivo(const QStringList& args) { return Exec(QStringLiteral(KIVOTOOL), args, src); }

    // lesson name -> "_id" in the built document
    static QMap<QString, QString> Ids(const QString& courseJson)
    {
        QMap<QString, QString> ids;
        for (const QJsonValue& v : QJsonDocument::fromJson(ReadAll(courseJson)).object().value("data").toArray())
            if (v.toObject().contains("_id"))
                ids.insert(v.toObject().value("name").toString(), v.toObject().value("_id").toString());
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        src = tmp.filePath(QStringLiteral("src"));
        QVERIFY(QDir().mkpath(src + QStringLiteral("/rec")));
        // Two B-frames: the reason the outline marks this clip transcode, and the refusal row that
        // removes the flag expects an error at the camera's table.
        QCOMPARE(Kivo({"gen", "--duration", "4", "--bframes", "2", "rec/camera.mp4"}).code, 0);
        QCOMPARE(Kivo({"gen", "--duration", "3", "--size", "640x360", "--fps", "10", "rec/screen.mkv"}).code, 0);
        QCOMPARE(Kivo({"gen", "--duration", "2", "--rotate", "90", "rec/phone.mp4"}).code, 0);
        QCOMPARE(Kivo({"gen", "--duration", "3", "--audio-only", "rec/talk.m4a"}).code, 0);
        QCOMPARE(Kivo({"gen", "--duration", "2", "rec/camera2.mp4"}).code, 0);
        // A 64x32 cover, deliberately not square, so the built cover can be checked as made
        // square.
        QImage cover(64, 32, QImage::Format_RGB32);
        cover.fill(Qt::darkCyan);
        QVERIFY(cover.save(src + QStringLiteral("/cover.png")));
        QImage figure(20, 10, QImage::Format_RGB32);
        figure.fill(Qt::red);
        QVERIFY(figure.save(src + QStringLiteral("/figure.png")));
        // The page links the picture by a relative name; the build must rewrite the link and copy
        // the picture.
        QVERIFY(WriteAll(src + QStringLiteral("/page.html"), "<p>Look:</p><p><img src=\"figure.png\"></p>"));
        QVERIFY(WriteAll(src + QStringLiteral("/talk.en.srt"), "1\n00:00:00,000 --> 00:00:01,500\nHello\n"));
        QVERIFY(WriteAll(src + QStringLiteral("/talk.fa.vtt"), "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n"));
        QVERIFY(WriteAll(src + QStringLiteral("/course.toml"), kOutline));
    }

    void buildCheckServeRebuild()
    {
        const QString out = tmp.filePath(QStringLiteral("out"));
        const Run first = Kivo({"course", "build", "course.toml", out});
        QVERIFY2(first.code == 0, qPrintable(first.err));
        QVERIFY2(first.err.contains(QStringLiteral("Camera: encoded")), qPrintable(first.err));  // a progress line
        // The ids file is written beside the outline in src, not in the output tree; later builds
        // reuse it to keep ids.
        QVERIFY(QFile::exists(src + QStringLiteral("/course.ids.toml")));
        const QString json = out + QStringLiteral("/course/course.json");
        const QJsonObject course = QJsonDocument::fromJson(ReadAll(json)).object();
        // The outline's domain gets a leading dot in cdomain.
        QCOMPARE(course.value("cdomain").toString(), QStringLiteral(".cdn.orva.test"));
        QCOMPARE(course.value("server").toString(), QStringLiteral("courses.orva.test:8443"));

        // What the document says was computed from the files.
        const QJsonArray data = course.value("data").toArray();
        QStringList kinds;
        for (const QJsonValue& v : data)
            kinds << v.toObject().value("type").toString();
        // One "seg" per segment, then each lesson and exam in outline order; the audio-only talk
        // becomes "aud" and the page "txt".
        QCOMPARE(kinds, (QStringList{"seg", "vid", "vid", "vid", "aud", "seg", "txt", "exm", "seg", "vid"}));
        const QJsonObject camera = data.at(1).toObject();
        // 4000 for the 4 s camera clip, in milliseconds.
        QCOMPARE(camera.value("time").toInt(), 4000);
        QCOMPARE(camera.value("cdn").toArray(), (QJsonArray{3, 3}));
        // Lesson files live under content/<lid>/<cpath>/<cid>/, named by each lesson's _id.
        const QString contentDir = out + QStringLiteral("/content/%1/%2/%3/")
                                             .arg(course.value("lid").toString(), course.value("cpath").toString(),
                                                  course.value("cid").toString());
        // The first size is the main .kivo's byte count on disk; the second, for the low variant
        // the outline asks for, must be positive.
        QCOMPARE(camera.value("size").toArray().at(0).toInt(),
                 int(QFileInfo(contentDir + camera.value("_id").toString() + ".kivo").size()));
        QVERIFY(camera.value("size").toArray().at(1).toInt() > 0);
        const QJsonObject talk = data.at(4).toObject();
        QCOMPARE(talk.value("size").toArray().at(1).toInt(), 0);  // audio has no low variant
        QCOMPARE(talk.value("cdn").toArray(), (QJsonArray{3, 0}));
        QCOMPARE(talk.value("subs").toArray(), (QJsonArray{"en", "fa"}));
        // The SRT comes out as WebVTT: a header, and dots in place of commas in the times.
        QCOMPARE(ReadAll(contentDir + talk.value("_id").toString() + ".en.vtt"),
                 QByteArray("WEBVTT\n\n00:00:00.000 --> 00:00:01.500\nHello\n"));
        QVERIFY(QFile::exists(contentDir + talk.value("_id").toString() + ".fa.vtt"));
        const QJsonObject page = data.at(6).toObject();
        // The picture link now points under /img/, and the file named in imgs exists in
        // course/img.
        QVERIFY(page.value("text").toString().contains(QStringLiteral("src=\"/img/")));
        const QString figure = page.value("imgs").toArray().at(0).toString();
        QVERIFY(QFile::exists(out + QStringLiteral("/course/img/") + figure));
        const QJsonObject exam = data.at(7).toObject();
        QCOMPARE(exam.value("exam").toObject().value("preq").toInt(), 1);
        // The right answer "Four" is the first option.
        QCOMPARE(exam.value("items").toArray().at(0).toObject().value("opts").toArray().at(0).toString(),
                 QStringLiteral("Four"));
        const QImage cover(out + QStringLiteral("/course/img/") + course.value("info").toObject().value("img").toString());
        QCOMPARE(cover.width(), cover.height());  // made square
        QVERIFY(ReadAll(out + QStringLiteral("/report.txt")).contains("Camera [vid]"));

        // The tree passes the player-strict check.
        const Run check = Kivo({"check-course", json, out + QStringLiteral("/content")});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
        // Five media lessons: the four recordings of the first segment and "Camera again".
        QVERIFY(check.out.contains(QStringLiteral("5 media lessons, 9 files checked, 0 problems")));

        // The reference server takes the course as it is and writes the same course file.
        const QString served = tmp.filePath(QStringLiteral("served"));
        QVERIFY(QDir().mkpath(served + QStringLiteral("/courses/build")));
        QVERIFY(QFile::copy(json, served + QStringLiteral("/courses/build/course.json")));
        QVERIFY(QFile::link(out + QStringLiteral("/course/img"), served + QStringLiteral("/courses/img")));
        // The certificate script writes server.pem and server.key into served/tls for the server's
        // TLS options.
        QCOMPARE(Exec(QStringLiteral("bash"), {QStringLiteral(MAKE_CA), served + QStringLiteral("/tls")}).code, 0);
        QProcess server;
        // --exit-on-eof makes the server stop when its stdin closes, which the test does after the
        // fetch.
        server.start(QStringLiteral(REFSERVER),
                     {"--content", out + "/content", "--courses", served + "/courses", "--tls-cert",
                      served + "/tls/server.pem", "--tls-key", served + "/tls/server.key", "--course-files",
                      served + "/files", "--exit-on-eof"});
        QVERIFY(server.waitForStarted());
        QString port;
        QElapsedTimer clock;
        clock.start();
        while (port.isEmpty() && clock.elapsed() < 20000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(500);
            while (server.canReadLine()) {
                const QString line = QString::fromUtf8(server.readLine()).trimmed();
                if (line.startsWith(QLatin1String("listening 127.0.0.1:")))
                    port = line.section(QLatin1Char(':'), 1);
            }
        }
        QVERIFY2(!port.isEmpty(), qPrintable(QString::fromUtf8(server.readAllStandardError())));
        // The course file the builder writes is named after the course. The served copy has no
        // server line, so after removing that line both must be identical.
        QByteArray builderFile = ReadAll(out + QStringLiteral("/Build Test.orvacourse"));
        QVERIFY(builderFile.contains("\nserver: courses.orva.test:8443\n"));
        builderFile.replace("server: courses.orva.test:8443\n", "");
        QCOMPARE(ReadAll(served + QStringLiteral("/files/build.orvacourse")), builderFile);
        // Skips the output path and the 9 characters of "/content/", leaving
        // "<lid>/<cpath>/<cid>/" plus the file name.
        const QString relative = contentDir.mid(out.size() + 9) + camera.value("_id").toString() + ".kivo";
        // curl uses the local server as its HTTP proxy for a host under the outline's domain; -f
        // turns an HTTP error into a nonzero exit code.
        const Run fetched = Exec(QStringLiteral("curl"),
                                 {"-sf", "-o", tmp.filePath("fetched.kivo"), "-x", "http://127.0.0.1:" + port,
                                  "http://dl1.cdn.orva.test/" + relative + "?bytes=0&r=0&f=3&v=33"});
        QCOMPARE(fetched.code, 0);
        QCOMPARE(ReadAll(tmp.filePath("fetched.kivo")), ReadAll(contentDir + camera.value("_id").toString() + ".kivo"));
        // Closing stdin ends the server, which must then exit within 10 s.
        server.closeWriteChannel();
        QVERIFY(server.waitForFinished(10000));

        // An unchanged outline: nothing converted, every file byte for byte the same.
        const QMap<QString, QByteArray> before = Tree(out);
        const QByteArray idsBefore = ReadAll(src + QStringLiteral("/course.ids.toml"));
        const Run again = Kivo({"course", "build", "course.toml", out});
        QVERIFY2(again.code == 0, qPrintable(again.err));
        // A second build of the same outline must convert nothing and leave both the output tree
        // and the ids file as they were.
        QVERIFY2(again.out.contains(QStringLiteral(" 0 files converted")), qPrintable(again.out));
        QCOMPARE(Tree(out), before);
        QCOMPARE(ReadAll(src + QStringLiteral("/course.ids.toml")), idsBefore);

        // Reordered and renamed: every id stays. A changed recording gets a new file id.
        const QMap<QString, QString> ids = Ids(json);
        QByteArray outline = kOutline;
        // Only the screen lesson's name changes; its file line is part of the matched text so no
        // other "Screen" is touched.
        outline.replace("name = \"Screen\"\nfile = \"rec/screen.mkv\"\n", "name = \"Screen, renamed\"\nfile = \"rec/screen.mkv\"\n");
        const QByteArray talk1 = "[[segment.lesson]]\nname = \"Talk\"\nfile = \"rec/talk.m4a\"\n"
                                 "captions = { en = \"talk.en.srt\", fa = \"talk.fa.vtt\" }\n\n";
        QVERIFY(outline.contains(talk1));
        outline.replace(talk1, "");
        // The talk's whole block moves ahead of the camera, so in the rebuilt data it becomes the
        // first entry after the opening segment.
        outline.replace("[[segment.lesson]]\nname = \"Camera\"\n", talk1 + "[[segment.lesson]]\nname = \"Camera\"\n");
        QVERIFY(WriteAll(src + QStringLiteral("/course.toml"), outline));
        // camera2.mp4 is regenerated at 3 s instead of 2 s, so its content differs from the first
        // build's.
        QCOMPARE(Kivo({"gen", "--duration", "3", "rec/camera2.mp4"}).code, 0);
        const Run third = Kivo({"course", "build", "course.toml", out});
        QVERIFY2(third.code == 0, qPrintable(third.err));
        const QMap<QString, QString> after = Ids(json);
        // The unchanged items keep their ids and the renamed one keeps the screen's, while only
        // the changed recording gets a new one.
        for (const QString& name : {"Camera", "Phone", "Talk", "Page", "Quiz"})
            QCOMPARE(after.value(name), ids.value(name));
        QCOMPARE(after.value("Screen, renamed"), ids.value("Screen"));
        QVERIFY(!after.value("Camera again").isEmpty());
        QVERIFY(after.value("Camera again") != ids.value("Camera again"));
        const QJsonArray reordered = QJsonDocument::fromJson(ReadAll(json)).object().value("data").toArray();
        QCOMPARE(reordered.at(1).toObject().value("name").toString(), QStringLiteral("Talk"));
        QCOMPARE(Kivo({"check-course", json, out + QStringLiteral("/content")}).code, 0);
    }

    // Outline faults: the message names the outline's line, and nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("words");
        QTest::newRow("missing recording") << QByteArray("rec/talk.m4a") << QByteArray("rec/nothing.m4a")
                                           << ":31: file \"rec/nothing.m4a\": no such file";
        QTest::newRow("chapter after the end") << QByteArray("at = \"0:02\"") << QByteArray("at = \"0:09\"")
                                               << ":18: chapter \"Middle\" starts at 9 s, after the end";
        QTest::newRow("exam without a right answer") << QByteArray("answer = \"Four\"\n") << QByteArray()
                                                     << ":46: question \"Two and two?\" has no right answer";
        QTest::newRow("duplicate names in a segment") << QByteArray("name = \"Phone\"") << QByteArray("name = \"Screen\"")
                                                      << ":24: a second item named \"Screen\"";
        QTest::newRow("unknown key") << QByteArray("pass_percent = 50") << QByteArray("pass_procent = 50")
                                     << ":44: unknown key \"pass_procent\"";
        QTest::newRow("B-frames without transcode") << QByteArray("transcode = true\nchapters")
                                                    << QByteArray("chapters") << ":14: the video of";
        QTest::newRow("caption file that does not parse") << QByteArray("fa = \"talk.fa.vtt\"") << QByteArray("fa = \"page.html\"")
                                                          << ":32: captions page.html: line 1: bad timestamp";
        QTest::newRow("caption language that is not a tag") << QByteArray("fa = \"talk.fa.vtt\"")
                                                             << QByteArray("farsi-language = \"talk.fa.vtt\"")
                                                             << ":32: \"farsi-language\" is not a language tag";
        QTest::newRow("not TOML") << QByteArray("[course]") << QByteArray("[course") << ":2:";
    }
    void refusals()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, words);
        QByteArray outline = kOutline;
        // Checks that the text to replace exists, so every row really plants its fault in the
        // outline.
        QVERIFY(outline.contains(from));
        outline.replace(from, to);
        const QString dir = tmp.filePath(QStringLiteral("refusal"));
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(WriteAll(dir + QStringLiteral("/course.toml"), outline));
        // The recordings are linked rather than copied to save time; the small inputs are copied.
        QVERIFY(QFile::link(src + QStringLiteral("/rec"), dir + QStringLiteral("/rec")));
        for (const char* f : {"cover.png", "figure.png", "page.html", "talk.en.srt", "talk.fa.vtt"})
            QVERIFY(QFile::copy(src + QLatin1Char('/') + f, dir + QLatin1Char('/') + f));
        const QString out = tmp.filePath(QStringLiteral("refused-out"));
        // The outline is passed by absolute path and the build runs outside its directory; the
        // message must begin with "kivotool: " and that path.
        const Run r = Exec(QStringLiteral(KIVOTOOL), {"course", "build", dir + "/course.toml", out});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("kivotool: ") + dir + QStringLiteral("/course.toml")), qPrintable(r.err));
        QVERIFY2(r.err.contains(words), qPrintable(r.err));
        // Neither the output tree nor an ids file beside the outline may exist after a refusal.
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/course.ids.toml")));
    }
};

QTEST_MAIN(TstCourseBuild)
#include "tst_coursebuild.moc"
