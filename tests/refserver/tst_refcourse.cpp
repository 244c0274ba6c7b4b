// Drives the reference server's course half as the player does: HTTPS on loopback with a CA
// made by make_ca.sh that the client is told to trust, request bodies in the player's byte
// layout, and the control commands on the plain listener.
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QtTest>

#include "library/CourseFile.h"
#include "library/CourseServer.h"

namespace {

const QByteArray kQuery = "?p=2&v=33&u=0123456789abcdef01234567";

// Three courses. Beta's tag is the first two bytes of alpha's, so an upload record of alpha
// also starts with beta's tag: only the lid and cid after it tell the two apart.
struct Fixture {
  const char *folder, *lid, *cid, *tag;
};
const Fixture kAlpha{"alpha", "4f0c5e2a9b1d3c7e8f601a2b", "5f2b0c9e8d7a6b5c4d3e2f10", "9a3c51e07b2d48f6"};
const Fixture kBeta{"beta", "aaaaaaaaaaaaaaaaaaaaaaa1", "bbbbbbbbbbbbbbbbbbbbbbb1", "9a3c"};
const Fixture kSeq{"seq", "1111111111111111111111a5", "2222222222222222222222b6", "0102030405"};

QByteArray Bytes(const char *hex) { return QByteArray::fromHex(hex); }

QByteArray BigEndian(quint64 value, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

QByteArray Refresh(const QByteArray &tag, const QByteArray &lid, const QByteArray &cid,
                   qint64 sync = 0, quint32 state = 0) {
  return QByteArray("\x0b\x02", 2) + tag + lid + cid + BigEndian(static_cast<quint64>(sync), 8) +
         BigEndian(state, 4);
}
QByteArray Refresh(const Fixture &f, qint64 sync = 0, quint32 state = 0) {
  return Refresh(Bytes(f.tag), Bytes(f.lid), Bytes(f.cid), sync, state);
}

QByteArray Upload(int kind, const Fixture &f, const QByteArray &payload) {
  return QByteArray(1, static_cast<char>(109 - kind)) + '\x02' + Bytes(f.tag) + Bytes(f.lid) +
         Bytes(f.cid) + payload;
}

QByteArray ExamCheck(const QByteArray &lid, const QByteArray &exam) {
  return QByteArray("\x32\x02", 2) + lid + exam;
}

QJsonObject CourseJson(const Fixture &f, const QString &name) {
  return QJsonObject{
      {"lid", f.lid}, {"cid", f.cid}, {"tag", f.tag},
      {"cpath", "0123456789abcdef0123456789abcdef01234567"},
      {"cdomain", ".cdn.orva.test"},
      {"info", QJsonObject{{"name", name}, {"desc", "<b>two</b>\nlines"}, {"img", "cover.png"}}},
      {"data", QJsonArray{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "First"}},
                          QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000a"},
                                      {"name", "Notes"}, {"time", 3}}}}};
}

bool WriteFile(const QString &path, const QByteArray &data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

bool WriteCourse(const QString &dir, const Fixture &f, const QJsonObject &json) {
  return QDir().mkpath(dir + "/" + f.folder) &&
         WriteFile(dir + "/" + f.folder + "/course.json", QJsonDocument(json).toJson());
}

struct Answer {
  QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
  int status = 0;
  QByteArray body, contentType, wait, location;
  bool finished = false;
};

// The status and body of a raw answer (after the headers), or -1.
QPair<int, QByteArray> SplitAnswer(const QByteArray &data) {
  const auto match = QRegularExpression(QStringLiteral("^HTTP/1\\.[01] (\\d{3}) ")).match(data);
  const int split = data.indexOf("\r\n\r\n");
  return {match.hasMatch() ? match.captured(1).toInt() : -1,
          split < 0 ? QByteArray() : data.mid(split + 4)};
}

}  // namespace

class TstRefcourse : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QString courses_, caDir_, files_;
  QProcess server_;
  quint16 port_ = 0, coursePort_ = 0;
  QList<QSslCertificate> ca_;
  QNetworkAccessManager nam_;
  QByteArray cover_;

  // Starts the program; returns the two ports, or zeros with the reason in *error.
  QPair<quint16, quint16> Start(QProcess &process, const QStringList &arguments) {
    process.start(QStringLiteral(REFSERVER_PATH), arguments);
    const QRegularExpression plain(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$"));
    const QRegularExpression course(QStringLiteral("^course https://127\\.0\\.0\\.1:(\\d+)$"));
    quint16 first = 0;
    while (process.waitForReadyRead(5000)) {
      while (process.canReadLine()) {
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        if (const auto m = plain.match(line); m.hasMatch()) first = static_cast<quint16>(m.captured(1).toUInt());
        if (const auto m = course.match(line); m.hasMatch() && first)
          return {first, static_cast<quint16>(m.captured(1).toUInt())};
      }
    }
    return {0, 0};
  }

  QStringList ServerArguments(const QString &courses) const {
    return {"--content", tmp_.filePath("content"), "--exit-on-eof", "--courses", courses,
            "--tls-cert", caDir_ + "/server.pem", "--tls-key", caDir_ + "/server.key"};
  }

  QNetworkRequest CourseRequest(const QByteArray &pathAndQuery, bool trusted = true) const {
    QNetworkRequest request(QUrl::fromEncoded("https://127.0.0.1:" + QByteArray::number(coursePort_) +
                                              pathAndQuery));
    if (trusted) {
      QSslConfiguration config = QSslConfiguration::defaultConfiguration();
      config.setCaCertificates(ca_);  // only our CA: nothing else can vouch for the server
      config.setPeerVerifyMode(QSslSocket::VerifyPeer);
      request.setSslConfiguration(config);
    }
    return request;
  }

  Answer Wait(QNetworkReply *reply) {
    Answer a;
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    a.finished = reply->isFinished();
    if (!a.finished) reply->abort();
    a.error = reply->error();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.contentType = reply->rawHeader("Content-Type");
    a.wait = reply->rawHeader("x-wait");
    a.location = reply->rawHeader("Location");
    reply->deleteLater();
    return a;
  }

  Answer Post(const QByteArray &body, const QByteArray &type = "application/octet-stream") {
    QNetworkRequest request = CourseRequest("/" + kQuery);
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    return Wait(nam_.post(request, body));
  }

  Answer Get(const QByteArray &pathAndQuery) { return Wait(nam_.get(CourseRequest(pathAndQuery))); }

  // A control command on the plain listener; the body on status 200, a null array otherwise.
  QByteArray Ctl(const QString &command) {
    const Answer a = Wait(nam_.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/_ctl/%2").arg(port_).arg(command)))));
    return a.status == 200 ? (a.body.isNull() ? QByteArray("") : a.body) : QByteArray();
  }
  int CtlStatus(const QString &command) {
    return Wait(nam_.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/_ctl/%2").arg(port_).arg(command))))).status;
  }

  QStringList LogLines() {
    return QString::fromUtf8(Ctl(QStringLiteral("log"))).split('\n', Qt::SkipEmptyParts);
  }
  // The note of the only log line (everything after the URL), or a text saying what is wrong.
  QString OnlyNote() {
    const QStringList lines = LogLines();
    if (lines.size() != 1) return QStringLiteral("<%1 log lines>").arg(lines.size());
    return lines[0].section(' ', 3);
  }

  // Sends exact request bytes over TLS (trusting our CA) and reads the whole answer.
  QPair<int, QByteArray> RawTls(const QByteArray &request) {
    QSslSocket socket;
    QSslConfiguration config = socket.sslConfiguration();
    config.setCaCertificates(ca_);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), coursePort_);
    if (!socket.waitForEncrypted(5000)) return {-2, socket.errorString().toUtf8()};
    socket.write(request);
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && socket.state() == QAbstractSocket::ConnectedState) {
      socket.waitForReadyRead(200);
      data += socket.readAll();
    }
    data += socket.readAll();
    return SplitAnswer(data);
  }

private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    courses_ = tmp_.filePath("courses");
    caDir_ = tmp_.filePath("ca");
    files_ = tmp_.filePath("files");
    QVERIFY(QDir().mkpath(tmp_.filePath("content")));

    QProcess ca;
    ca.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA_PATH), caDir_});
    QVERIFY(ca.waitForFinished(30000));
    QVERIFY2(ca.exitCode() == 0, ca.readAllStandardError().constData());
    ca_ = QSslCertificate::fromPath(caDir_ + "/ca.pem");
    QCOMPARE(ca_.size(), 1);

    QVERIFY(WriteCourse(courses_, kAlpha, CourseJson(kAlpha, "Alpha")));
    QVERIFY(WriteCourse(courses_, kBeta, CourseJson(kBeta, "Beta")));
    QVERIFY(WriteCourse(courses_, kSeq, CourseJson(kSeq, "Sequence")));
    QVERIFY(QDir().mkpath(courses_ + "/img/sub"));
    for (int i = 0; i < 3000; ++i) cover_ += static_cast<char>((i * 37) % 256);
    QVERIFY(WriteFile(courses_ + "/img/cover.png", cover_));
    QVERIFY(WriteFile(courses_ + "/img/sub/pic.png", "nested picture"));
    QVERIFY(WriteFile(courses_ + "/img/sp ace.png", "spaced picture"));
    // Outside the image folder, next to it: a request must never reach it.
    QVERIFY(WriteFile(courses_ + "/secret.txt", "secret"));
    QVERIFY(QFile::link(courses_ + "/secret.txt", courses_ + "/img/link.png"));

    const auto ports = Start(server_, ServerArguments(courses_) +
                                          QStringList{"--course-files", files_, "--update", "30-33",
                                                      "--log", tmp_.filePath("requests.log")});
    QVERIFY2(ports.first != 0, server_.readAllStandardError().constData());
    port_ = ports.first;
    coursePort_ = ports.second;
    QVERIFY(port_ != coursePort_);
  }

  void cleanupTestCase() {
    server_.closeWriteChannel();
    QVERIFY(server_.waitForFinished(5000));
    QCOMPARE(server_.exitCode(), 0);
  }

  void init() {
    QVERIFY(!Ctl(QStringLiteral("log/clear")).isNull());
    QVERIFY(!Ctl(QStringLiteral("course/clear")).isNull());
    QVERIFY(!Ctl(QStringLiteral("uploads/clear")).isNull());
  }

  // The document goes out when the client's stamp differs, the state counts the answers, and
  // an edited course.json is a new document.
  void refreshSequence() {
    const QJsonObject course = CourseJson(kSeq, "Sequence");
    Answer a = Post(Refresh(kSeq, 0, 0));
    QCOMPARE(a.error, QNetworkReply::NoError);
    QCOMPARE(a.status, 200);
    QCOMPARE(a.contentType, QByteArray("application/json"));
    QJsonObject json = QJsonDocument::fromJson(a.body).object();
    QCOMPARE(json.value("state").toString(), QStringLiteral("00000001"));
    QCOMPARE(json.value("crs").toObject().value("info").toObject(), course.value("info").toObject());
    QCOMPARE(json.value("crs").toObject().value("data").toArray(), course.value("data").toArray());
    QVERIFY(json.value("sync").isString());
    bool ok = false;
    const qint64 sync = json.value("sync").toString().toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY(sync != 0);
    const QString url = QStringLiteral("https://127.0.0.1:%1/%2").arg(coursePort_).arg(QString(kQuery));
    QCOMPARE(LogLines().value(0).section(' ', 1),
             QStringLiteral("200 %1 refresh lid=%2 cid=%3 sync=0 state=00000000 reply-state=00000001 crs")
                 .arg(url, kSeq.lid, kSeq.cid));

    // The client sends back the stamp and state it got: the document is current.
    QVERIFY(!Ctl(QStringLiteral("log/clear")).isNull());
    a = Post(Refresh(kSeq, sync, 1));
    QCOMPARE(a.status, 200);
    json = QJsonDocument::fromJson(a.body).object();
    QCOMPARE(json.keys(), QStringList{"state"});
    QCOMPARE(json.value("state").toString(), QStringLiteral("00000002"));
    QCOMPARE(OnlyNote(), QStringLiteral("refresh lid=%1 cid=%2 sync=%3 state=00000001 reply-state=00000002")
                             .arg(kSeq.lid, kSeq.cid).arg(sync));

    // A changed course.json is read at the next refresh and gets a new stamp.
    QJsonObject edited = course;
    QJsonObject info = edited.value("info").toObject();
    info.insert("name", "Sequence, second edition");
    edited.insert("info", info);
    QVERIFY(WriteCourse(courses_, kSeq, edited));
    a = Post(Refresh(kSeq, sync, 2));
    json = QJsonDocument::fromJson(a.body).object();
    QCOMPARE(json.value("state").toString(), QStringLiteral("00000003"));
    QCOMPARE(json.value("crs").toObject().value("info").toObject(), info);
    const qint64 newSync = json.value("sync").toString().toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY(newSync != sync && newSync != 0);
    // The same content written with other spacing and key order is the same document.
    QVERIFY(WriteFile(courses_ + "/seq/course.json", QJsonDocument(edited).toJson(QJsonDocument::Compact)));
    a = Post(Refresh(kSeq, newSync, 3));
    QCOMPARE(QJsonDocument::fromJson(a.body).object().keys(), QStringList{"state"});
    QVERIFY(WriteCourse(courses_, kSeq, course));
  }

  void refusedBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("note");
    const QByteArray octets = "application/octet-stream";
    const QByteArray alphaTag = Bytes(kAlpha.tag), lid = Bytes(kAlpha.lid), cid = Bytes(kAlpha.cid);
    QTest::newRow("wrong tag") << Refresh(Bytes(kSeq.tag), lid, cid) << octets << 403 << "refresh wrong-tag";
    QTest::newRow("another course's tag") << Refresh(Bytes(kBeta.tag), lid, cid) << octets << 403 << "refresh wrong-tag";
    QTest::newRow("tag one byte short") << Refresh(alphaTag.left(7), lid, cid) << octets << 403 << "refresh wrong-tag";
    QTest::newRow("unknown course") << Refresh(alphaTag, Bytes("0000000000000000000000ff"), cid) << octets << 404
                                    << "refresh unknown-course";
    QTest::newRow("known lid, other cid") << Refresh(alphaTag, lid, Bytes(kBeta.cid)) << octets << 404
                                          << "refresh unknown-course";
    QByteArray version3 = Refresh(kAlpha);
    version3[1] = 3;
    QTest::newRow("format byte 3") << version3 << octets << 400 << "refresh malformed";
    QTest::newRow("no tag") << Refresh(QByteArray(), lid, cid) << octets << 400 << "refresh malformed";
    QTest::newRow("kind byte only") << QByteArray("\x0b") << octets << 400 << "refresh malformed";
    QTest::newRow("empty body") << QByteArray() << octets << 400 << "unknown-kind empty-body";
    QTest::newRow("kind byte 0") << QByteArray("\x00\x02", 2) + alphaTag + lid + cid << octets << 400
                                 << "unknown-kind byte=0";
    QTest::newRow("kind byte 200") << QByteArray("\xc8\x02") + alphaTag + lid + cid << octets << 400
                                   << "unknown-kind byte=200";
    QTest::newRow("not octets") << Refresh(kAlpha) << QByteArray("text/plain") << 415
                                << "refresh content-type=text/plain";
    QTest::newRow("exam check one byte short") << ExamCheck(lid, Bytes(kAlpha.cid)).left(25) << octets << 400
                                               << "exam malformed";
    QTest::newRow("exam check too long") << ExamCheck(lid, Bytes(kAlpha.cid)) + "x" << octets << 400
                                         << "exam malformed";
    QTest::newRow("exam for unknown course") << ExamCheck(Bytes("0000000000000000000000ff"), cid) << octets
                                             << 404 << "exam unknown-course";
    QByteArray upload = Upload(-1, kAlpha, "xyz");
    upload[1] = 1;
    QTest::newRow("upload format byte 1") << upload << octets << 400 << "upload kind=-1 malformed";
    QTest::newRow("upload too short") << Upload(-2, kAlpha, "").left(26) << octets << 400
                                      << "upload kind=-2 malformed";
    QTest::newRow("upload with an unknown tag") << Upload(-1, kSeq, "x").replace(2, 5, "\x09\x09\x09\x09\x09")
                                                << octets << 403 << "upload kind=-1 wrong-tag";
    // Beta's tag followed by alpha's lid and cid is no course's record.
    QTest::newRow("upload with tag and key of two courses")
        << QByteArray("\x6e\x02", 2) + Bytes(kBeta.tag) + lid + cid + "x" << octets << 403
        << "upload kind=-1 wrong-tag";
  }
  void refusedBodies() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    QFETCH(int, status);
    QFETCH(QString, note);
    const Answer a = Post(body, type);
    QCOMPARE(a.status, status);
    QVERIFY2(!a.body.trimmed().isEmpty(), "a refusal says what is wrong");
    QVERIFY(!a.body.contains("crs"));
    QVERIFY2(OnlyNote().startsWith(note), qPrintable(OnlyNote()));
    QCOMPARE(Ctl(QStringLiteral("uploads")), QByteArray(""));
    // The server still answers a good request afterwards.
    QCOMPARE(Post(Refresh(kAlpha)).status, 200);
  }

  void images_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("cover") << QByteArray("/img/cover.png") << 200 << cover_;
    QTest::newRow("in a sub-folder") << QByteArray("/img/sub/pic.png") << 200 << QByteArray("nested picture");
    QTest::newRow("percent-encoded name") << QByteArray("/img/sp%20ace.png") << 200 << QByteArray("spaced picture");
    QTest::newRow("missing") << QByteArray("/img/nothere.png") << 404 << QByteArray();
    QTest::newRow("a folder") << QByteArray("/img/sub") << 404 << QByteArray();
    QTest::newRow("no name") << QByteArray("/img/") << 404 << QByteArray();
    QTest::newRow("encoded slash to the course") << QByteArray("/img/..%2falpha%2fcourse.json") << 404 << QByteArray();
    QTest::newRow("encoded slash up") << QByteArray("/img/..%2fsecret.txt") << 404 << QByteArray();
    QTest::newRow("encoded dots") << QByteArray("/img/%2e%2e/secret.txt") << 404 << QByteArray();
    QTest::newRow("plain dots") << QByteArray("/img/../secret.txt") << 404 << QByteArray();
    QTest::newRow("dots inside") << QByteArray("/img/sub/../../secret.txt") << 404 << QByteArray();
    QTest::newRow("absolute name") << QByteArray("/img//etc/passwd") << 404 << QByteArray();
    QTest::newRow("encoded absolute name") << QByteArray("/img/%2fetc%2fpasswd") << 404 << QByteArray();
    QTest::newRow("backslashes") << QByteArray("/img/..%5c..%5csecret.txt") << 404 << QByteArray();
    QTest::newRow("NUL") << QByteArray("/img/cover.png%00.txt") << 404 << QByteArray();
    QTest::newRow("symlink leading outside") << QByteArray("/img/link.png") << 404 << QByteArray();
    QTest::newRow("broken escape") << QByteArray("/img/cover%zz.png") << 400 << QByteArray();
  }
  void images() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const auto [got, data] =
        RawTls("GET " + path + kQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(got, status);
    if (status == 200) {
      QVERIFY(data == body);
      QVERIFY(OnlyNote().startsWith("image name="));
    } else {
      QVERIFY(!data.contains("secret") && !data.contains("root:") && !data.contains("lid"));
      QVERIFY2(OnlyNote().startsWith("image "), qPrintable(OnlyNote()));
    }
  }

  // The player's own client: the image URL as its template makes it.
  void imageThroughTheClient() {
    const Answer a = Get("/img/cover.png" + kQuery);
    QCOMPARE(a.error, QNetworkReply::NoError);
    QCOMPARE(a.status, 200);
    QVERIFY(a.body == cover_);
    QCOMPARE(a.contentType, QByteArray("application/octet-stream"));
  }

  void updateCheck() {
    Answer a = Get("/player/" + kQuery);
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("30-33"));
    QVERIFY(a.contentType.startsWith("text/plain"));
    QCOMPARE(OnlyNote(), QStringLiteral("update"));
    // Any one-line text, so the player's handling of malformed answers can be tested too.
    for (const QByteArray &answer : {QByteArray("34-35"), QByteArray("34"), QByteArray("30-34-35")}) {
      QVERIFY(!Ctl("update?answer=" + QString::fromLatin1(answer)).isNull());
      QCOMPARE(Get("/player/" + kQuery).body, answer);
    }
    QCOMPARE(CtlStatus(QStringLiteral("update?answer=30-33%0A34")), 400);
    QCOMPARE(CtlStatus(QStringLiteral("update")), 400);
    QCOMPARE(Get("/player/" + kQuery).body, QByteArray("30-34-35"));
    QVERIFY(!Ctl(QStringLiteral("update?answer=30-33")).isNull());
  }

  void examCheck() {
    const QByteArray exam = Bytes("00000000000000000000000e");
    Answer a = Post(ExamCheck(Bytes(kAlpha.lid), exam));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.wait, QByteArray("0"));
    QCOMPARE(a.body, QByteArray("ok"));
    QCOMPARE(OnlyNote(), QStringLiteral("exam lid=%1 exam=00000000000000000000000e x-wait=0").arg(kAlpha.lid));

    QVERIFY(!Ctl(QStringLiteral("exam?wait=90")).isNull());
    a = Post(ExamCheck(Bytes(kBeta.lid), exam));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.wait, QByteArray("90"));
    QCOMPARE(CtlStatus(QStringLiteral("exam?wait=soon")), 400);
    QCOMPARE(Post(ExamCheck(Bytes(kBeta.lid), exam)).wait, QByteArray("90"));
    // Waits beyond 32 and 64 bits are sent as given; more than 40 digits are refused.
    for (const QByteArray &wait : {QByteArray("4294967296"), QByteArray("99999999999999999999999"), QByteArray(40, '9')}) {
      QVERIFY(!Ctl(QStringLiteral("exam?wait=") + wait).isNull());
      QCOMPARE(Post(ExamCheck(Bytes(kBeta.lid), exam)).wait, wait);
    }
    QCOMPARE(CtlStatus(QStringLiteral("exam?wait=") + QString(41, '9')), 400);
    QCOMPARE(CtlStatus(QStringLiteral("exam?wait=-1")), 400);
    QVERIFY(!Ctl(QStringLiteral("exam?wait=0")).isNull());
    QCOMPARE(Post(ExamCheck(Bytes(kBeta.lid), exam)).wait, QByteArray("0"));
  }

  // A held answer waits for the release while other requests pass; the release also ends
  // the hold rules.
  void holdAndRelease() {
    QCOMPARE(Ctl(QStringLiteral("course/hold?kind=exam&count=always")), QByteArray("hold kind=exam count=always\n"));
    QNetworkRequest request = CourseRequest("/" + kQuery);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    QNetworkReply *first = nam_.post(request, ExamCheck(Bytes(kAlpha.lid), Bytes("00000000000000000000000e")));
    QNetworkReply *second = nam_.post(request, ExamCheck(Bytes(kAlpha.lid), Bytes("00000000000000000000000f")));
    QTRY_COMPARE_WITH_TIMEOUT(Ctl(QStringLiteral("course/held")), QByteArray("held 2\n"), 10000);
    QCOMPARE(Get("/player/" + kQuery).status, 200);
    QVERIFY(!first->isFinished() && !second->isFinished());
    QCOMPARE(Ctl(QStringLiteral("course/release")), QByteArray("released 2\n"));
    QCOMPARE(Wait(first).status, 200);
    QCOMPARE(Wait(second).status, 200);
    QCOMPARE(Ctl(QStringLiteral("course/held")), QByteArray("held 0\n"));
    QCOMPARE(Post(ExamCheck(Bytes(kAlpha.lid), Bytes("00000000000000000000000e"))).status, 200);
    QCOMPARE(CtlStatus(QStringLiteral("course/hold?kind=video")), 400);
    QCOMPARE(CtlStatus(QStringLiteral("course/hold?count=0")), 400);
  }

  void uploadsStoredInOrder() {
    const QByteArray intervals = Bytes("00000000000000000000000a") + BigEndian(0, 2) + BigEndian(12, 2);
    const QByteArray result = Bytes("00000000000000000000000e") + '\x02';
    QCOMPARE(Post(Upload(-1, kAlpha, intervals)).body, QByteArray("ok"));
    QCOMPARE(Post(Upload(-2, kBeta, result)).status, 200);
    QCOMPARE(Post(Upload(7, kSeq, QByteArray())).status, 200);
    QCOMPARE(Post(Upload(-1, kSeq, "x").replace(2, 1, "\xff")).status, 403);  // wrong tag

    const QStringList lines = QString::fromUtf8(Ctl(QStringLiteral("uploads"))).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const int first = lines[0].section(' ', 0, 0).toInt();
    QVERIFY(first >= 1);
    QCOMPARE(lines[0], QStringLiteral("%1 kind=-1 lid=%2 cid=%3 payload=%4")
                           .arg(first).arg(kAlpha.lid, kAlpha.cid, QString(intervals.toHex())));
    QCOMPARE(lines[1], QStringLiteral("%1 kind=-2 lid=%2 cid=%3 payload=%4")
                           .arg(first + 1).arg(kBeta.lid, kBeta.cid, QString(result.toHex())));
    QCOMPARE(lines[2], QStringLiteral("%1 kind=7 lid=%2 cid=%3 payload=").arg(first + 2).arg(kSeq.lid, kSeq.cid));
    QVERIFY(LogLines().value(0).endsWith(QStringLiteral("upload kind=-1 lid=%1 cid=%2 record=%3")
                                             .arg(kAlpha.lid, kAlpha.cid).arg(first)));
    QVERIFY(!Ctl(QStringLiteral("uploads/clear")).isNull());
    QCOMPARE(Ctl(QStringLiteral("uploads")), QByteArray(""));
  }

  void forcedStatus() {
    // Once, for refreshes only: other kinds pass, then the refresh gets it, then normal again.
    QVERIFY(!Ctl(QStringLiteral("course?status=550&kind=refresh")).isNull());
    QCOMPARE(Get("/player/" + kQuery).status, 200);
    const Answer forced = Post(Refresh(kAlpha));
    QCOMPARE(forced.status, 550);
    QVERIFY(!forced.body.contains("crs"));
    QCOMPARE(Post(Refresh(kAlpha)).status, 200);
    QVERIFY(LogLines().value(1).endsWith(" refresh status=550"));

    // Any kind, twice.
    QVERIFY(!Ctl(QStringLiteral("course?status=503&count=2")).isNull());
    QCOMPARE(Get("/img/cover.png" + kQuery).status, 503);
    QCOMPARE(Post(ExamCheck(Bytes(kAlpha.lid), Bytes(kAlpha.cid))).status, 503);
    QCOMPARE(Get("/img/cover.png" + kQuery).status, 200);

    // Always, until cleared; a rule for another kind waits its turn.
    QVERIFY(!Ctl(QStringLiteral("course?status=404&kind=image&count=always")).isNull());
    QVERIFY(!Ctl(QStringLiteral("course?status=500&kind=upload")).isNull());
    for (int i = 0; i < 3; ++i) QCOMPARE(Get("/img/cover.png" + kQuery).status, 404);
    QCOMPARE(Get("/player/" + kQuery).status, 200);
    QCOMPARE(Ctl(QStringLiteral("course/list")),
             QByteArray("forced status=404 kind=image count=always\nforced status=500 kind=upload count=1\n"));
    QCOMPARE(Post(Upload(-1, kAlpha, "p")).status, 500);
    QCOMPARE(Ctl(QStringLiteral("uploads")), QByteArray(""));  // a refused record is not kept
    QVERIFY(!Ctl(QStringLiteral("course/clear")).isNull());
    QCOMPARE(Get("/img/cover.png" + kQuery).status, 200);
    QCOMPARE(Ctl(QStringLiteral("course/list")), QByteArray(""));

    // A forced redirection names the very address it was asked at; it is not followed here.
    for (const int status : {301, 302, 307, 308}) {
      QVERIFY(!Ctl(QStringLiteral("course?status=%1&kind=upload").arg(status)).isNull());
      const Answer moved = Post(Upload(-1, kAlpha, "p"));
      QCOMPARE(moved.status, status);
      QCOMPARE(moved.location, "https://127.0.0.1:" + QByteArray::number(coursePort_) + "/" + kQuery);
    }
    QCOMPARE(Ctl(QStringLiteral("uploads")), QByteArray(""));
    QVERIFY(Get("/player/" + kQuery).location.isEmpty());
  }

  // A delay holds the answer back, then answers as usual (or with the status given too).
  void delayedAnswer() {
    QVERIFY(!Ctl(QStringLiteral("course?delay=600&kind=image")).isNull());
    QCOMPARE(Ctl(QStringLiteral("course/list")), QByteArray("forced status=as-usual kind=image count=1 delay=600\n"));
    QElapsedTimer clock;
    clock.start();
    const Answer slow = Get("/img/cover.png" + kQuery);
    QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(slow.status, 200);
    QVERIFY(slow.body == cover_);
    QVERIFY(!Ctl(QStringLiteral("course?delay=300&status=503")).isNull());
    clock.restart();
    QCOMPARE(Get("/player/" + kQuery).status, 503);
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(Ctl(QStringLiteral("course/list")), QByteArray(""));
  }

  void forcedStatusRefusals_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("no status") << "course?kind=refresh";
    QTest::newRow("status too low") << "course?status=99";
    QTest::newRow("status too high") << "course?status=600";
    QTest::newRow("unknown kind") << "course?status=500&kind=video";
    QTest::newRow("count zero") << "course?status=500&count=0";
    QTest::newRow("unknown parameter") << "course?status=500&host=3";
    QTest::newRow("delay zero") << "course?delay=0";
    QTest::newRow("delay too long") << "course?delay=60001&kind=image";
  }
  void forcedStatusRefusals() {
    QFETCH(QString, command);
    QCOMPARE(CtlStatus(command), 400);
    QCOMPARE(Ctl(QStringLiteral("course/list")), QByteArray(""));
  }

  void otherRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray end = " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    QTest::newRow("GET the API itself") << "GET /" + kQuery + end + "\r\n" << 404;
    QTest::newRow("GET elsewhere") << "GET /courses/alpha" + end + "\r\n" << 404;
    QTest::newRow("POST elsewhere") << "POST /player/" + kQuery + end + "Content-Length: 1\r\n\r\nx" << 404;
    QTest::newRow("PUT") << "PUT /" + kQuery + end + "Content-Length: 1\r\n\r\nx" << 405;
    QTest::newRow("DELETE") << "DELETE /img/cover.png" + end + "\r\n" << 405;
  }
  void otherRequests() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QCOMPARE(RawTls(request).first, status);
    QCOMPARE(LogLines().size(), 1);
    QCOMPARE(Get("/img/cover.png" + kQuery).status, 200);
  }

  void courseFilesWritten() {
    for (const Fixture *f : {&kAlpha, &kBeta, &kSeq}) {
      QFile file(files_ + "/" + f->folder + ".orvacourse");
      QVERIFY2(file.open(QIODevice::ReadOnly), f->folder);
      const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
      QCOMPARE(lines.size(), 8);  // seven lines, each ending in a line break
      QCOMPARE(lines[0], QStringLiteral("orvacourse: 1"));
      QCOMPARE(lines[1], QStringLiteral("lid: %1").arg(f->lid));
      QCOMPARE(lines[2], QStringLiteral("cid: %1").arg(f->cid));
      QCOMPARE(lines[3], QStringLiteral("tag: %1").arg(f->tag));
      QCOMPARE(lines[4], QStringLiteral("cpath: 0123456789abcdef0123456789abcdef01234567"));
      QCOMPARE(lines[5], QStringLiteral("cdomain: .cdn.orva.test"));
      QVERIFY(lines[6].startsWith("info: {"));
      // The description's line break stays escaped, so the summary is one line.
      QCOMPARE(QJsonDocument::fromJson(lines[6].mid(6).toUtf8()).object(),
               CourseJson(*f, f == &kAlpha ? "Alpha" : f == &kBeta ? "Beta" : "Sequence")
                   .value("info").toObject());
      QCOMPARE(lines[7], QString());
    }
    QCOMPARE(QDir(files_).entryList(QDir::Files).size(), 3);
  }

  // The player's own units read what the server writes and build what it accepts.
  void playerUnitsAgree() {
    for (const Fixture *f : {&kAlpha, &kBeta}) {
      CourseFile file;
      QString error;
      QVERIFY2(CourseFile::Load(files_ + "/" + f->folder + ".orvacourse", ".default.test", &file, &error),
               qPrintable(error));
      QCOMPARE(file.lid, Bytes(f->lid));
      QCOMPARE(file.cid, Bytes(f->cid));
      QCOMPARE(file.tag, Bytes(f->tag));
      QCOMPARE(file.cdomain, QStringLiteral(".cdn.orva.test"));
      QCOMPARE(file.info, CourseJson(*f, f == &kAlpha ? "Alpha" : "Beta").value("info").toObject());

      Answer a = Post(CourseServer::RefreshBody(file.tag, file.lid, file.cid, 0, QByteArray()));
      QCOMPARE(a.status, 200);
      const CourseServer::Answer first = CourseServer::ReadAnswer(a.body);
      QVERIFY(first.hasCourse && first.hasState);
      QVERIFY(first.sync != 0);
      QCOMPARE(first.info, file.info);
      a = Post(CourseServer::RefreshBody(file.tag, file.lid, file.cid, first.sync, first.state));
      const CourseServer::Answer second = CourseServer::ReadAnswer(a.body);
      QVERIFY(!second.hasCourse && second.hasState);
      QCOMPARE(quint32(second.state.toHex().toUInt(nullptr, 16)), quint32(first.state.toHex().toUInt(nullptr, 16) + 1));
    }
    const QString api = QStringLiteral("https://127.0.0.1:%1/%2").arg(coursePort_).arg(QString(kQuery));
    for (const QString &name : {QStringLiteral("cover.png"), QStringLiteral("sub/pic.png"), QStringLiteral("sp ace.png")}) {
      QNetworkRequest request = CourseRequest(QByteArray());
      request.setUrl(CourseServer::ImageUrl(api, name));
      const Answer a = Wait(nam_.get(request));
      QCOMPARE(a.status, 200);
      QVERIFY(!a.body.isEmpty());
    }
  }

  // Verification is real: a client that trusts only the system's authorities refuses the
  // server, and the request never reaches it.
  void untrustedClientRefused() {
    // A manager of its own: a kept-alive connection of the trusting one must not be reused.
    QNetworkAccessManager untrusting;
    const Answer a = Wait(untrusting.get(CourseRequest("/player/" + kQuery, false)));
    QCOMPARE(a.error, QNetworkReply::SslHandshakeFailedError);
    QCOMPARE(a.status, 0);
    QCOMPARE(LogLines(), QStringList());
    QCOMPARE(Get("/player/" + kQuery).status, 200);
  }

  void caScriptIsIdempotent() {
    const QString dir = tmp_.filePath("ca2");
    const auto run = [&dir] {
      QProcess ca;
      ca.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA_PATH), dir});
      return ca.waitForFinished(30000) && ca.exitCode() == 0;
    };
    const auto read = [&dir](const char *name) {
      QFile f(dir + "/" + name);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QVERIFY(run());
    const QByteArray ca = read("ca.pem"), cert = read("server.pem");
    QVERIFY(!ca.isEmpty() && !cert.isEmpty());
    for (const char *key : {"ca.key", "server.key"})
      QCOMPARE(QFile(dir + "/" + key).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                        QFile::WriteOther | QFile::ExeOther | QFile::ExeGroup),
               QFile::Permissions());
    QVERIFY(run());
    QCOMPARE(read("ca.pem"), ca);
    QCOMPARE(read("server.pem"), cert);
    // A server key that no longer belongs to the certificate makes a new set.
    QVERIFY(QFile::remove(dir + "/server.key"));
    QVERIFY(QFile::copy(dir + "/ca.key", dir + "/server.key"));
    QVERIFY(run());
    QVERIFY(read("server.pem") != cert);
    QVERIFY(read("ca.pem") != ca);
    QProcess verify;
    verify.start(QStringLiteral("openssl"), {"verify", "-CAfile", dir + "/ca.pem", dir + "/server.pem"});
    QVERIFY(verify.waitForFinished(10000));
    QCOMPARE(verify.exitCode(), 0);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(dir + "/server.pem");
    QCOMPARE(chain.size(), 1);
    QVERIFY(chain[0].expiryDate() < QDateTime::currentDateTimeUtc().addDays(825));
    QVERIFY(chain[0].expiryDate() > QDateTime::currentDateTimeUtc().addDays(700));
  }

  void rejectsBadSetups_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("courseJson");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString content = tmp_.filePath("content");
    const QString bad = tmp_.filePath("bad-courses");
    const QStringList base{"--content", content, "--courses", bad};
    const QString cert = caDir_ + "/server.pem", key = caDir_ + "/server.key";
    const QString good = QString::fromUtf8(QJsonDocument(CourseJson(kAlpha, "A")).toJson(QJsonDocument::Compact));
    QTest::newRow("courses without TLS") << base << good << 2 << "--tls-cert";
    QTest::newRow("TLS without courses")
        << QStringList{"--content", content, "--tls-cert", cert, "--tls-key", key} << good << 2 << "--courses";
    QTest::newRow("missing certificate")
        << base + QStringList{"--tls-cert", tmp_.filePath("none.pem"), "--tls-key", key} << good << 2 << "readable";
    QTest::newRow("key of another certificate")
        << base + QStringList{"--tls-cert", cert, "--tls-key", caDir_ + "/ca.key"} << good << 1 << "TLS certificate";
    const QStringList tls{"--tls-cert", cert, "--tls-key", key};
    QTest::newRow("bad update answer") << base + tls + QStringList{"--update", "a\nb"} << good << 2 << "--update";
    QTest::newRow("bad exam wait") << base + tls + QStringList{"--exam-wait", "-1"} << good << 2 << "--exam-wait";
    QTest::newRow("not JSON") << base + tls << "{\"lid\":" << 1 << "alpha/course.json is not valid JSON";
    QTest::newRow("short lid") << base + tls << QString(good).replace(kAlpha.lid, "4f0c") << 1 << "\"lid\"";
    QTest::newRow("odd tag") << base + tls << QString(good).replace(kAlpha.tag, "9a3") << 1 << "\"tag\"";
    QTest::newRow("bad domain") << base + tls << QString(good).replace(".cdn.orva.test", "cdn/x") << 1 << "\"cdomain\"";
    QTest::newRow("domain label starting with a hyphen")
        << base + tls << QString(good).replace(".cdn.orva.test", ".-cdn.orva.test") << 1 << "\"cdomain\"";
    QJsonObject dataObject = CourseJson(kAlpha, "A");
    dataObject.insert("data", QJsonObject{{"x", 1}});
    QTest::newRow("data not an array")
        << base + tls << QString::fromUtf8(QJsonDocument(dataObject).toJson()) << 1 << "\"data\" must be an array";
    QTest::newRow("two courses with one key") << base + tls << good << 1 << "same lid and cid";
  }
  void rejectsBadSetups() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, courseJson);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString bad = tmp_.filePath("bad-courses");
    QDir(bad).removeRecursively();
    QVERIFY(QDir().mkpath(bad + "/alpha"));
    QVERIFY(WriteFile(bad + "/alpha/course.json", courseJson.toUtf8()));
    if (QString(QTest::currentDataTag()) == "two courses with one key") {
      QVERIFY(QDir().mkpath(bad + "/copy"));
      QVERIFY(WriteFile(bad + "/copy/course.json", courseJson.toUtf8()));
    }
    QProcess process;
    process.start(QStringLiteral(REFSERVER_PATH), arguments);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), exitCode);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!process.readAllStandardOutput().contains("listening"));
  }
};

QTEST_GUILESS_MAIN(TstRefcourse)
#include "tst_refcourse.moc"
