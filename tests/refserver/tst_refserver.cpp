// Drives the reference server as the player does: a child process on a free loopback port,
// reached through an HTTP proxy setting, so every content request arrives in absolute form.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Host suffix for content URLs. Url puts "dl" and a host number in front of it, so host 7 gives
// "dl7.cdn.orva.test".
const QString kDomain = QStringLiteral(".cdn.orva.test");
// Course folder below the content folder. initTestCase creates it, so every content URL resolves
// to a file inside it.
const QString kCourse = QStringLiteral("0123456789abcdef0123456789abcdef01234567/v2");
// The media file that initTestCase writes and that most content tests request.
const QString kFile = QStringLiteral("5f2b0c9e8d7a6b5c4d3e2f10.kivo");
// 300 KiB, which is 307200 bytes. Rows hard-code offsets against this size: "bytes=307199" is the
// last byte and "bytes=307200" is the end of the file.
constexpr int kFileSize = 300 * 1024;

// Everything a test checks about one reply, filled in by Collector when the reply finishes. The
// defaults describe a reply that never finished.
struct Answer {
  // Stays UnknownNetworkError until the finished handler copies in the reply's real error.
  QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
  // Stays 0 when no HTTP status line was read, for example when the connection ends before the
  // headers.
  int status = 0;
  QByteArray body;
  QByteArray location;
  QByteArray range;   // Content-Range
  // -1 means the reply had no Content-Length header, which is different from an announced empty
  // body (0).
  qint64 contentLength = -1;
  bool finished = false;
};

QString Url(int host, const QString &query, const QString &file = kFile) {
  return QStringLiteral("http://dl%1%2/%3/%4%5")
      .arg(host).arg(kDomain, kCourse, file, query.isEmpty() ? QString() : "?" + query);
}

// Collects a reply's bytes as they arrive, so bytes before a failure are kept too.
class Collector : public QObject {
public:
  // Connecting right after get() is enough: a reply emits its signals only once control returns to
  // an event loop.
  explicit Collector(QNetworkReply *reply) : reply_(reply) {
    // Each readyRead drains the reply's buffer into body, so a body cut off by an error still
    // holds every byte received until the cut.
    connect(reply, &QNetworkReply::readyRead, this, [this] { answer.body += reply_->readAll(); });
    connect(reply, &QNetworkReply::finished, this, [this] {
      // Picks up whatever is still buffered at the end. The isOpen check skips the read for a
      // reply that was already closed.
      if (reply_->isOpen()) answer.body += reply_->readAll();
      answer.error = reply_->error();
      // An absent status attribute converts to 0, the value Answer keeps for "no status".
      answer.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      answer.location = reply_->rawHeader("Location");
      answer.range = reply_->rawHeader("Content-Range");
      // header() gives an invalid QVariant when the header is missing. That case is mapped to -1,
      // so "no length" stays distinct from a zero-length body.
      answer.contentLength = reply_->header(QNetworkRequest::ContentLengthHeader).isValid()
                                 ? reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                                 : -1;
      // Set after every field above, so Wait and the tests treat the answer as complete only once
      // it really is.
      answer.finished = true;
    });
  }
  // Waits for the end of the reply, at most limitMs.
  bool Wait(int limitMs = 10000) {
    // When finished has already fired, no loop runs and the result comes back at once.
    if (!answer.finished) {
      // A local event loop that ends at whichever comes first: the reply's finished signal or the
      // time limit.
      QEventLoop loop;
      connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
      // The loop is the timer's context, so a pending single-shot is dropped along with the loop
      // when finished quits it first.
      QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
    // False means the limit passed while the reply was still running; the caller then aborts it or
    // fails the check.
    return answer.finished;
  }
  Answer answer;

private:
  // Not owned: callers delete the reply themselves, and the Collector lives only as long as the
  // reply it watches.
  QNetworkReply *reply_;
};

}  // namespace

// One server process serves the whole test case. init() clears its fault rules and its request log
// before each test, so a test sees neither rules nor log lines left by an earlier one.
class TstRefserver : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  // Both live inside tmp_; contentDir_ becomes the server's --content argument and logPath_ its
  // --log argument.
  QString contentDir_, logPath_;
  // The shared server. It is started in initTestCase and stopped in cleanupTestCase by closing its
  // standard input.
  QProcess server_;
  // Stays 0 until Start reports the port the server actually bound.
  quint16 port_ = 0;
  // The seeded random bytes of the media file; every content body is compared with a slice of it.
  QByteArray file_;
  // proxied_ names the server as its HTTP proxy, so content URLs reach it in absolute form.
  // direct_ talks to the server as an origin and carries the /_ctl/ commands.
  QNetworkAccessManager proxied_, direct_;

  // Starts a server on a free port and returns that port, or 0.
  quint16 Start(QProcess &process, const QStringList &extra = {}) {
    // Port 0 lets the server choose a free port and report it on stdout. With --exit-on-eof,
    // closing our write channel ends the server.
    process.start(QStringLiteral(REFSERVER_PATH),
                  QStringList{"--content", contentDir_, "--port", "0", "--exit-on-eof"} + extra);
    const QRegularExpression ready(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$"));
    // Gives up and returns 0 when no output arrives for 5 s or the process is no longer running,
    // so the caller's port check fails.
    while (process.waitForReadyRead(5000)) {
      while (process.canReadLine()) {
        const auto match = ready.match(QString::fromUtf8(process.readLine()).trimmed());
        if (match.hasMatch()) return static_cast<quint16>(match.captured(1).toUInt());
      }
    }
    return 0;
  }

  // Runs one request until it finishes or until the Collector's 10 s limit, then returns a copy of
  // the collected answer.
  Answer Fetch(QNetworkAccessManager &nam, QNetworkRequest request) {
    QNetworkReply *reply = nam.get(request);
    Collector collector(reply);
    collector.Wait();
    // A reply still running after the limit is aborted, so it stops transferring before it is
    // deleted.
    if (!collector.answer.finished) reply->abort();
    // Deleted on a later pass of the event loop, after the answer has been copied out.
    reply->deleteLater();
    return collector.answer;
  }

  // A content request through the proxy, as the player sends it.
  Answer Get(const QString &url, int transferTimeoutMs = 0) {
    // A positive time-out lets the client give up on a silent answer by itself; 0 leaves the
    // request's time-out unset.
    QNetworkRequest request{QUrl(url)};
    if (transferTimeoutMs > 0) request.setTransferTimeout(transferTimeoutMs);
    return Fetch(proxied_, request);
  }

  // A control command in origin form; the body on status 200, a null array otherwise.
  QByteArray Ctl(const QString &command, QNetworkAccessManager *nam = nullptr, quint16 port = 0) {
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/_ctl/%2").arg(port ? port : port_).arg(command));
    const Answer a = Fetch(nam ? *nam : direct_, QNetworkRequest(url));
    // A 200 without body bytes still returns a non-null empty array. Callers can then tell
    // "succeeded with nothing to say", such as an empty fault list, from failure by isNull().
    return a.status == 200 ? (a.body.isNull() ? QByteArray("") : a.body) : QByteArray();
  }

  // Reads the number of stalled answers from the stats command. It gives -1 when the command fails
  // or lacks a "stalled N" part, which never equals the counts the tests wait for.
  int Stalled(QNetworkAccessManager *nam = nullptr, quint16 port = 0) {
    const auto match = QRegularExpression(QStringLiteral("stalled (\\d+)"))
                           .match(QString::fromUtf8(Ctl(QStringLiteral("stats"), nam, port)));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

  QStringList LogLines() {
    // Empty lines are dropped. Each remaining line is read by the tests as "<number> <status>
    // <url>", optionally followed by a note naming the rule that applied.
    return QString::fromUtf8(Ctl(QStringLiteral("log"))).split('\n', Qt::SkipEmptyParts);
  }

  // Sends raw request bytes on a fresh connection; returns the status and the body once the
  // whole answer (by its Content-Length) is in, or what came before the server closed.
  QPair<int, QByteArray> Raw(const QByteArray &request) {
    // Goes around QNetworkAccessManager, so the request bytes reach the server exactly as written,
    // malformed ones included.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port_);
    // Status -1 marks a connection that never opened.
    if (!socket.waitForConnected(5000)) return {-1, {}};
    socket.write(request);
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    // Matched against the header block only. The CRLF required on both sides keeps a header that
    // merely contains the word from counting.
    const QRegularExpression length(QStringLiteral("\r\ncontent-length: *(\\d+)\r\n"),
                                    QRegularExpression::CaseInsensitiveOption);
    // 5 s in total, waiting 200 ms at a time, so a closed connection is noticed soon after it
    // happens.
    while (timer.elapsed() < 5000) {
      const bool more = socket.waitForReadyRead(200);
      data += socket.readAll();
      const int split = data.indexOf("\r\n\r\n");
      // left(split + 2) keeps the CRLF of the last header line, so the pattern's closing \r\n can
      // match it.
      const auto match = length.match(QString::fromLatin1(data.left(split + 2)));
      // Stops once the body reaches the announced length. For example, with headers ending at
      // index 100 and Content-Length 12, data must hold at least 116 bytes.
      if (split >= 0 && match.hasMatch() && data.size() - split - 4 >= match.captured(1).toInt()) break;
      // Also stops when nothing new came and the server has closed, which covers answers sent
      // without a length.
      if (!more && socket.state() != QAbstractSocket::ConnectedState) break;
    }
    // The status comes from the first line only; anything that is not an HTTP/1.0 or HTTP/1.1
    // status line gives -1.
    const auto match = QRegularExpression(QStringLiteral("^HTTP/1\\.[01] (\\d{3}) ")).match(data);
    const int split = data.indexOf("\r\n\r\n");
    // The body is everything after the blank line, or empty when the headers never completed.
    return {match.hasMatch() ? match.captured(1).toInt() : -1,
            split < 0 ? QByteArray() : data.mid(split + 4)};
  }

private slots:
  void initTestCase() {
    // The temporary folder holds the content folder, the log file and one file outside the content
    // folder.
    QVERIFY(tmp_.isValid());
    contentDir_ = tmp_.filePath(QStringLiteral("content"));
    logPath_ = tmp_.filePath(QStringLiteral("requests.log"));
    QVERIFY(QDir().mkpath(contentDir_ + "/" + kCourse));

    file_.resize(kFileSize);
    // A fixed seed makes the file identical on every run, so a failing comparison can be
    // reproduced.
    QRandomGenerator random(20240607);
    // bounded(256) yields 0 to 255, so every byte value can occur in the file.
    for (char &c : file_) c = static_cast<char>(random.bounded(256));
    QFile media(contentDir_ + "/" + kCourse + "/" + kFile);
    QVERIFY(media.open(QIODevice::WriteOnly));
    QCOMPARE(media.write(file_), qint64(kFileSize));
    media.close();

    // Something outside the served folder that no request may reach.
    QFile secret(tmp_.filePath(QStringLiteral("secret.bin")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // A symlink inside the course folder pointing at the outside file; notFound expects the server
    // to answer it with 404.
    QVERIFY(QFile::link(secret.fileName(), contentDir_ + "/" + kCourse + "/link.kivo"));

    // With --log the server also writes its log lines to this file, which logRecordsFullUrls
    // compares with the log command's output.
    port_ = Start(server_, {"--log", logPath_});
    // If the port check fails, the server's stderr becomes the failure message.
    QVERIFY2(port_ != 0, server_.readAllStandardError().constData());
    proxied_.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port_));
    // NoProxy makes control requests connect to the server directly, whatever the application's
    // proxy setting is.
    direct_.setProxy(QNetworkProxy::NoProxy);
  }

  void cleanupTestCase() {
    // Closing stdin is the shutdown that --exit-on-eof requests; the server must then exit within
    // 5 s and with code 0.
    server_.closeWriteChannel();
    QVERIFY(server_.waitForFinished(5000));
    QCOMPARE(server_.exitCode(), 0);
  }

  void init() {
    // Both commands must succeed, giving a non-null result, before each test, so every test starts
    // with no rules and an empty log.
    QVERIFY(!Ctl(QStringLiteral("faults/clear")).isNull());
    QVERIFY(!Ctl(QStringLiteral("log/clear")).isNull());
  }

  // "from" is where the expected body starts in the file. Offsets at or past the end, even one
  // beyond 64 bits, give an empty 200 body, while a missing, non-numeric or negative offset gives
  // the whole file.
  void serveRest_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("from");
    QTest::newRow("whole file") << "bytes=0&r=0&f=3&v=33" << 0;
    QTest::newRow("from the middle") << "bytes=123457&r=4&f=3&v=33" << 123457;
    QTest::newRow("last byte") << "bytes=307199&r=1&f=3&v=33" << kFileSize - 1;
    QTest::newRow("at the end") << "bytes=307200&r=0&f=3&v=33" << kFileSize;
    QTest::newRow("after the end") << "bytes=999999&r=0&f=3&v=33" << kFileSize;
    QTest::newRow("beyond 64 bits") << "bytes=99999999999999999999999&r=0" << kFileSize;
    QTest::newRow("no bytes parameter") << "r=0&f=3&v=33" << 0;
    QTest::newRow("no query") << "" << 0;
    QTest::newRow("non-numeric bytes") << "bytes=12ab&r=0" << 0;
    QTest::newRow("negative bytes") << "bytes=-5&r=0" << 0;
  }
  void serveRest() {
    QFETCH(QString, query);
    QFETCH(int, from);
    // from % 20 spreads the rows over hosts dl0 to dl19; from 123457 goes to dl17, for example.
    const Answer a = Get(Url(from % 20, query));
    QCOMPARE(a.error, QNetworkReply::NoError);
    QCOMPARE(a.status, 200);
    // The announced length must be exactly the rest of the file, and 0 at or past the end.
    QCOMPARE(a.contentLength, qint64(kFileSize - from));
    QCOMPARE(a.body.size(), kFileSize - from);
    QVERIFY(a.body == file_.mid(from));
  }

  // The same content request sent without the proxy: a path-only target, with the CDN host carried
  // in the Host header.
  void originForm() {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2/%3?bytes=1000&r=2")
                                     .arg(port_).arg(kCourse, kFile)));
    // Replaces the Host that Qt would derive from the URL, so the server has to rebuild the full
    // URL from this header.
    request.setRawHeader("Host", ("dl5" + kDomain).toUtf8());
    const Answer a = Fetch(direct_, request);
    QCOMPARE(a.status, 200);
    QVERIFY(a.body == file_.mid(1000));
    // section(' ', 1) drops the leading sequence number. The log must hold the absolute URL
    // rebuilt from Host, not the origin-form target.
    QCOMPARE(LogLines().value(0).section(' ', 1),
             QStringLiteral("200 http://dl5%1/%2/%3?bytes=1000&r=2").arg(kDomain, kCourse, kFile));
  }

  // Each target names something the server must not deliver: a missing file, a folder, or a path
  // trying to leave the content folder through dot-dot, escapes, absolute paths, a symlink or an
  // encoded NUL.
  void notFound_data() {
    QTest::addColumn<QByteArray>("target");
    const QByteArray host = "http://dl1" + kDomain.toUtf8();
    const QByteArray course = kCourse.toUtf8();
    // The real absolute path of the outside file. It is used raw in one row and with its slashes
    // percent-encoded in another.
    QByteArray secret = QFileInfo(tmp_.filePath(QStringLiteral("secret.bin"))).absoluteFilePath().toUtf8();
    QTest::newRow("missing file") << host + "/" + course + "/nothere.kivo?bytes=0";
    QTest::newRow("a folder") << host + "/" + course;
    QTest::newRow("dot-dot") << host + "/../secret.bin";
    QTest::newRow("dot-dot origin form") << QByteArray("/../secret.bin");
    QTest::newRow("dot-dot inside") << host + "/" + course + "/../v2/" + kFile.toUtf8();
    QTest::newRow("encoded dot-dot") << host + "/%2e%2e/secret.bin";
    QTest::newRow("encoded dot-dot, mixed case") << QByteArray("/%2E%2e/secret.bin?bytes=0");
    QTest::newRow("encoded slashes") << host + "/" + course + "/..%2f..%2f..%2fsecret.bin";
    QTest::newRow("encoded backslash") << host + "/..%5csecret.bin";
    QTest::newRow("absolute path") << "/" + secret;
    // replace changes secret in place, which is why this row comes after the one using the raw
    // path.
    QTest::newRow("encoded absolute path") << host + "/" + secret.replace('/', "%2f");
    QTest::newRow("symlink leading outside") << host + "/" + course + "/link.kivo";
    QTest::newRow("encoded NUL") << host + "/" + course + "/" + kFile.toUtf8() + "%00.txt";
  }
  // Raw is used because QUrl would normalise dot-dot segments and escapes before sending.
  void notFound() {
    QFETCH(QByteArray, target);
    const auto [status, body] = Raw("GET " + target + " HTTP/1.1\r\nHost: dl1" +
                                    kDomain.toUtf8() + "\r\nConnection: close\r\n\r\n");
    QCOMPARE(status, 404);
    // The 404 body must not contain the outside file's text.
    QVERIFY(!body.contains("secret"));
    // Field 1 alone is the status, so a refused request still gets its own line in the log.
    QCOMPARE(LogLines().value(0).section(' ', 1, 1), QStringLiteral("404"));
  }

  // Malformed requests get 400, a content POST and a control DELETE get 405, and an unknown
  // control command gets 404.
  void badRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // Connection: close makes the server end the connection after its answer, so Raw stops reading
    // there.
    const QByteArray end = " HTTP/1.1\r\nConnection: close\r\n\r\n";
    QTest::newRow("asterisk target") << "GET *" + end << 400;
    QTest::newRow("other scheme") << "GET ftp://dl1.x/a/b.kivo" + end << 400;
    QTest::newRow("user info") << "GET http://u@dl1.x/a/b.kivo" + end << 400;
    QTest::newRow("bad port") << "GET http://dl1.x:99999/a/b.kivo" + end << 400;
    QTest::newRow("broken escape") << "GET /a/b%zz.kivo" + end << 400;
    QTest::newRow("broken escape in query") << "GET /a/b.kivo?bytes=%g1" + end << 400;
    QTest::newRow("two question marks") << "GET /a/b.kivo?bytes=1?x" + end << 400;
    QTest::newRow("unknown method") << "BREW /a" + end << 400;
    QTest::newRow("garbage") << QByteArray("\x01\x02 hello\r\n\r\n") << 400;
    QTest::newRow("POST for content") << QByteArray("POST http://dl1.x/a/b.kivo HTTP/1.1\r\n"
                                                    "Content-Length: 0\r\nConnection: close\r\n\r\n")
                                         << 405;
    // The fault rows each break one rule: one kind per rule, count and rate above zero, then and
    // hold only with rate, after only with them, location only with 3xx, a body of 1 to 67108864
    // bytes only with status, from and total only with range.
    QTest::newRow("fault without kind") << "GET /_ctl/fault?count=2" + end << 400;
    QTest::newRow("fault status not a number") << "GET /_ctl/fault?status=abc" + end << 400;
    QTest::newRow("fault status out of range") << "GET /_ctl/fault?status=99" + end << 400;
    QTest::newRow("fault with two kinds") << "GET /_ctl/fault?status=500&close=3" + end << 400;
    QTest::newRow("fault count zero") << "GET /_ctl/fault?status=500&count=0" + end << 400;
    QTest::newRow("fault rate zero") << "GET /_ctl/fault?rate=0" + end << 400;
    QTest::newRow("fault close without bytes") << "GET /_ctl/fault?close" + end << 400;
    QTest::newRow("fault then without rate") << "GET /_ctl/fault?close=3&then=100" + end << 400;
    QTest::newRow("fault after without then") << "GET /_ctl/fault?rate=100&after=5" + end << 400;
    QTest::newRow("fault then zero") << "GET /_ctl/fault?rate=100&then=0&after=5" + end << 400;
    QTest::newRow("fault hold without rate") << "GET /_ctl/fault?stall=3&hold=100&after=5" + end << 400;
    QTest::newRow("fault hold zero") << "GET /_ctl/fault?rate=100&hold=0&after=5" + end << 400;
    // The host parameter takes a bare number; a host name such as "dl3" is refused.
    QTest::newRow("fault host not a number") << "GET /_ctl/fault?status=500&host=dl3" + end << 400;
    QTest::newRow("fault unknown parameter") << "GET /_ctl/fault?status=500&colour=red" + end << 400;
    QTest::newRow("location without 3xx") << "GET /_ctl/fault?status=500&location=http://x/" + end << 400;
    QTest::newRow("body without status") << "GET /_ctl/fault?close=3&body=10" + end << 400;
    QTest::newRow("empty body length") << "GET /_ctl/fault?status=404&body=0" + end << 400;
    QTest::newRow("body too long") << "GET /_ctl/fault?status=404&body=67108865" + end << 400;
    QTest::newRow("whole with a value") << "GET /_ctl/fault?whole=3" + end << 400;
    QTest::newRow("range without bytes") << "GET /_ctl/fault?range=0" + end << 400;
    QTest::newRow("from without range") << "GET /_ctl/fault?whole&from=3" + end << 400;
    QTest::newRow("total without range") << "GET /_ctl/fault?status=500&total=3" + end << 400;
    QTest::newRow("unknown command") << "GET /_ctl/nothing" + end << 404;
    QTest::newRow("control with DELETE") << "DELETE /_ctl/log" + end << 405;
    // Without the content certificate there is no HTTPS content to tunnel to.
    QTest::newRow("CONNECT without HTTPS content") << "CONNECT dl1.cdn.x:443" + end << 405;
  }
  // Every row must be refused with a readable explanation and must leave the server unchanged.
  void badRequests() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const auto answer = Raw(request);
    QCOMPARE(answer.first, status);
    QVERIFY2(!answer.second.trimmed().isEmpty(), "an error answer says what is wrong");
    // No rule was added, and the server still serves.
    QCOMPARE(Ctl(QStringLiteral("faults")), QByteArray(""));
    // Offset 307000 keeps the check down to the last 200 bytes.
    QCOMPARE(Get(Url(0, QStringLiteral("bytes=307000"))).body, file_.mid(307000));
  }

  // The log numbers requests in the order they arrive. Earlier tests have already used numbers, so
  // only consecutive numbering from the first line is checked; the fourth URL names a missing
  // file, hence 404.
  void logRecordsFullUrls() {
    const QStringList urls{Url(0, "bytes=0&r=0&f=3&v=33"), Url(7, "bytes=1000&r=1&f=3&v=33"),
                           Url(19, "bytes=307200&r=39&f=3&v=33"),
                           Url(2, "bytes=0&r=0&f=3&v=33", "0000000000000000000000aa.kivo")};
    const QList<int> statuses{200, 200, 200, 404};
    for (int i = 0; i < urls.size(); ++i) QCOMPARE(Get(urls[i]).status, statuses[i]);

    const QStringList lines = LogLines();
    QCOMPARE(lines.size(), urls.size());
    // The first field is the sequence number; its absolute value depends on earlier tests, so only
    // "at least 1" is required.
    const qint64 first = lines[0].section(' ', 0, 0).toLongLong();
    QVERIFY(first >= 1);
    for (int i = 0; i < urls.size(); ++i)
      QCOMPARE(lines[i], QStringLiteral("%1 %2 %3").arg(first + i).arg(statuses[i]).arg(urls[i]));

    QFile file(logPath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList fileLines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // The file also holds earlier tests' lines, so only its tail has to equal what the log command
    // returned.
    QCOMPARE(fileLines.mid(fileLines.size() - lines.size()), lines);

    // Clearing forgets the lines but not the numbering.
    QVERIFY(!Ctl(QStringLiteral("log/clear")).isNull());
    QCOMPARE(LogLines(), QStringList());
    QCOMPARE(Get(urls[0]).status, 200);
    // With 4 lines starting at number first, the next request gets number first + 4.
    QCOMPARE(LogLines(), QStringList{QStringLiteral("%1 200 %2").arg(first + urls.size()).arg(urls[0])});
  }

  // The location column is the expected Location header. A 302 rule without a location parameter
  // points back at the requested URL itself.
  void statusFaults_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("location");
    const QString elsewhere = "http://dl9" + kDomain + "/" + kCourse + "/" + kFile;
    // The target is percent-encoded so that its colons and slashes travel as one query value.
    QTest::newRow("302 to another host") << 302 << "&location=" + QString::fromLatin1(QUrl::toPercentEncoding(elsewhere))
                                     << elsewhere;
    QTest::newRow("302 to itself") << 302 << "" << Url(3, "bytes=0&r=0&f=3&v=33");
    QTest::newRow("500") << 500 << "" << "";
    QTest::newRow("404") << 404 << "" << "";
    QTest::newRow("403") << 403 << "" << "";
    QTest::newRow("503") << 503 << "" << "";
    QTest::newRow("501") << 501 << "" << "";
    // A long error page, read to its end.
    QTest::newRow("404 with a 3 MB body") << 404 << "&body=3000000" << "";
    QTest::newRow("302 with a 3 MB body") << 302 << "&body=3000000" << Url(3, "bytes=0&r=0&f=3&v=33");
  }
  void statusFaults() {
    QFETCH(int, status);
    QFETCH(QString, extra);
    QFETCH(QString, location);
    // No count is given, so the rule applies to one request only.
    QVERIFY(!Ctl(QStringLiteral("fault?status=%1%2").arg(status).arg(extra)).isNull());
    const QString url = Url(3, "bytes=0&r=0&f=3&v=33");
    const Answer faulted = Get(url);
    QCOMPARE(faulted.status, status);
    QCOMPARE(QString::fromUtf8(faulted.location), location);
    // A count of 1 is used up: the same request is answered normally again.
    const Answer normal = Get(url);
    QCOMPARE(normal.status, 200);
    QVERIFY(normal.body == file_);
    QCOMPARE(Ctl(QStringLiteral("faults")), QByteArray(""));
    const QStringList lines = LogLines();
    QCOMPARE(lines.size(), 2);
    // For "&body=3000000" this gives 3000000; mid(6) skips "&body=".
    const qint64 body = extra.startsWith(QStringLiteral("&body=")) ? extra.mid(6).toLongLong() : 0;
    if (body)
      QVERIFY(faulted.body == QByteArray(int(body), 'x'));
    // The faulted line reads "<status> <url> status=<status>", plus " body=<n>" when a body was
    // asked for; both %1 placeholders take the status.
    QCOMPARE(lines[0].section(' ', 1),
             QStringLiteral("%1 %2 status=%1").arg(status).arg(url) +
                 (body ? QStringLiteral(" body=%1").arg(body) : QString()));
  }

  // Answers that do not fit the offset asked for, as a cache that ignores the query or a
  // server answering in byte ranges may send them.
  void offsetFaults_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("from");      // the body is the file from here
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QString>("note");
    const QByteArray size = QByteArray::number(kFileSize);
    // "whole" ignores the asked offset and sends all 307200 bytes with a 200.
    QTest::newRow("whole file, offset ignored") << "whole" << 5000 << 200 << 0 << kFileSize << QByteArray() << "whole";
    QTest::newRow("range from the offset") << "range=1000" << 5000 << 206 << 5000 << 1000
                                           << "bytes 5000-5999/" + size << "range=1000";
    // Offset 300000 leaves 7200 bytes, so the range is cut to "bytes 300000-307199/307200" and
    // 7200 body bytes.
    QTest::newRow("range past the file's end is cut") << "range=999999" << 300000 << 206 << 300000 << kFileSize - 300000
                                                      << "bytes 300000-" + QByteArray::number(kFileSize - 1) + "/" + size
                                                      << "range=999999";
    // from=0 starts the range at 0 whatever offset the request asked for.
    QTest::newRow("range from elsewhere") << "range=100&from=0" << 5000 << 206 << 0 << 100
                                          << "bytes 0-99/" + size << "range=100 from=0";
    QTest::newRow("range with a wrong total") << "range=100&total=7" << 5000 << 206 << 5000 << 100
                                              << QByteArray("bytes 5000-5099/7") << "range=100 total=7";
    QTest::newRow("range at the end: 416") << "range=100" << kFileSize << 416 << -1 << 0
                                           << "bytes */" + size << "range=100";
  }
  void offsetFaults() {
    QFETCH(QString, rule);
    QFETCH(int, offset);
    QFETCH(int, status);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QByteArray, range);
    QFETCH(QString, note);
    // The row's rule text goes straight after "fault?".
    QVERIFY(!Ctl(QStringLiteral("fault?") + rule).isNull());
    const QString url = Url(2, QStringLiteral("bytes=%1&r=0&f=3&v=33").arg(offset));
    const Answer got = Get(url);
    QCOMPARE(got.status, status);
    QCOMPARE(got.range, range);
    if (from >= 0) {
      QCOMPARE(got.error, QNetworkReply::NoError);
      QCOMPARE(got.contentLength, qint64(length));
      QVERIFY(got.body == file_.mid(from, length));
    }
    const QStringList lines = LogLines();
    QCOMPARE(lines.size(), 1);
    // The note repeats the rule's parameters as the log writes them, separated by spaces.
    QCOMPARE(lines[0].section(' ', 1), QStringLiteral("%1 %2 %3").arg(status).arg(url, note));
    // Used up: the same request gets the plain answer again.
    const Answer plain = Get(url);
    QCOMPARE(plain.status, 200);
    QVERIFY(plain.body == file_.mid(offset));
  }

  // Rules apply in the order they were added, each for its count. The count=2 rule answers twice,
  // the single 503 once, and then the plain file is served again.
  void ruleOrderAndLifetime() {
    const QString url = Url(1, "bytes=307100");
    QVERIFY(!Ctl(QStringLiteral("fault?status=500&count=2")).isNull());
    QVERIFY(!Ctl(QStringLiteral("fault?status=503")).isNull());
    for (int expected : {500, 500, 503, 200}) QCOMPARE(Get(url).status, expected);

    QVERIFY(!Ctl(QStringLiteral("fault?status=404&count=always")).isNull());
    for (int i = 0; i < 3; ++i) QCOMPARE(Get(url).status, 404);
    // The fault list shows a permanent rule with "count=always"; only faults/clear removes it.
    QVERIFY(Ctl(QStringLiteral("faults")).contains("status=404 count=always"));
    QVERIFY(!Ctl(QStringLiteral("faults/clear")).isNull());
    QCOMPARE(Get(url).status, 200);
  }

  void hostAndPathRestriction() {
    // host=4 matches dl4 only; dl14 is not matched even though its number contains a 4.
    QVERIFY(!Ctl(QStringLiteral("fault?status=503&host=4")).isNull());
    QCOMPARE(Get(Url(5, "bytes=307100")).status, 200);
    QCOMPARE(Get(Url(14, "bytes=307100")).status, 200);
    QCOMPARE(Get(Url(4, "bytes=307100")).status, 503);
    QCOMPARE(Get(Url(4, "bytes=307100")).status, 200);

    // A status rule answers even for a missing file; a body rule waits for a file to deliver.
    QVERIFY(!Ctl(QStringLiteral("fault?status=502&path=other")).isNull());
    // path=other matches other.kivo but not the media file.
    QCOMPARE(Get(Url(2, "bytes=0")).status, 200);
    QCOMPARE(Get(Url(2, "bytes=0", "other.kivo")).status, 502);
    // An unrestricted close rule. A missing file gets a plain 404 and leaves the rule in place;
    // the next real file is cut after 10 bytes.
    QVERIFY(!Ctl(QStringLiteral("fault?close=10")).isNull());
    QCOMPARE(Get(Url(2, "bytes=0", "other.kivo")).status, 404);
    QVERIFY(Ctl(QStringLiteral("faults")).contains("close=10"));
    const Answer cut = Get(Url(2, "bytes=0"));
    QVERIFY(cut.error != QNetworkReply::NoError);
    QVERIFY(cut.body == file_.left(10));
  }

  // limit is the number of body bytes the server sends before it closes.
  void closeMidBody_data() {
    QTest::addColumn<int>("limit");
    QTest::newRow("after 1000 bytes") << 1000;
    QTest::newRow("right after the headers") << 0;
    // Offset 5000 leaves 302200 bytes, so 302199 stops exactly one byte short.
    QTest::newRow("one byte short") << kFileSize - 5001;
  }
  void closeMidBody() {
    QFETCH(int, limit);
    QVERIFY(!Ctl(QStringLiteral("fault?close=%1").arg(limit)).isNull());
    const QString url = Url(6, "bytes=5000&r=0&f=3&v=33");
    const Answer cut = Get(url);
    // The connection closes before the announced length is reached, so Qt reports that the remote
    // host closed it.
    QCOMPARE(cut.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(cut.contentLength, qint64(kFileSize - 5000));  // the full length was announced
    QCOMPARE(cut.body.size(), limit);
    QVERIFY(cut.body == file_.mid(5000, limit));

    const Answer next = Get(url);
    QCOMPARE(next.error, QNetworkReply::NoError);
    QVERIFY(next.body == file_.mid(5000));
    // One request each: the client did not quietly repeat the cut one.
    QCOMPARE(LogLines().size(), 2);
  }

  // Caption files beside the lesson: sent whole whatever the query, as UTF-8 WebVTT, with
  // validators a conditional GET is answered 304 by until the file changes.
  void captions() {
    // Same stem as the media file, with its own suffix.
    const QString name = QStringLiteral("5f2b0c9e8d7a6b5c4d3e2f10.fa.vtt");
    const QString path = contentDir_ + "/" + kCourse + "/" + name;
    // A WebVTT cue whose text is non-ASCII UTF-8, so the charset in the Content-Type is checked
    // for real.
    const QByteArray text = "WEBVTT\n\n00:00.000 --> 00:01.000\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\n";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Flushed first, so no write on close moves the time set just below.
    file.flush();
    // An hour old, so the change below moves its time on by whole seconds.
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();

    QNetworkRequest plain{QUrl(Url(3, QString(), name))};
    // Collected by hand rather than through Fetch, because the ETag and Last-Modified headers are
    // read from the reply itself.
    QNetworkReply *reply = proxied_.get(plain);
    Collector first(reply);
    QVERIFY(first.Wait());
    QCOMPARE(first.answer.status, 200);
    QCOMPARE(first.answer.body, text);
    QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("text/vtt; charset=utf-8"));
    const QByteArray tag = reply->rawHeader("ETag");
    const QByteArray modified = reply->rawHeader("Last-Modified");
    reply->deleteLater();
    // The tag is expected in quotes; its value is the server's own and is only sent back.
    QVERIFY(tag.startsWith('"'));
    QVERIFY(!modified.isEmpty());
    // A byte offset means nothing for a caption file.
    QCOMPARE(Get(Url(3, "bytes=10", name)).body, text);

    struct Case { QByteArray header, value; int status; };
    // A list containing the tag matches even in weak form; an unrelated tag, an older date or an
    // unparsable date gets the full file.
    const QList<Case> cases = {
        {"If-None-Match", tag, 304},
        {"If-None-Match", "\"other\", W/" + tag, 304},
        {"If-None-Match", "\"other\"", 200},
        {"If-Modified-Since", modified, 304},
        {"If-Modified-Since", "Mon, 01 Jan 2001 00:00:00 GMT", 200},
        {"If-Modified-Since", "not a date", 200},
    };
    for (const Case &c : cases) {
      QNetworkRequest request{QUrl(Url(3, QString(), name))};
      request.setRawHeader(c.header, c.value);
      const Answer a = Fetch(proxied_, request);
      QVERIFY2(a.status == c.status, c.header + ": " + c.value);
      // A 304 carries no body.
      QCOMPARE(a.body, c.status == 304 ? QByteArray() : text);
    }

    // A corrected file under the same name: the old tag no longer matches.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    // Appending changes the size and moves the modification time from an hour ago to now, so the
    // old tag must stop matching.
    file.write("\n00:01.000 --> 00:02.000\nmore\n");
    file.close();
    QNetworkRequest again{QUrl(Url(3, QString(), name))};
    again.setRawHeader("If-None-Match", tag);
    const Answer changed = Fetch(proxied_, again);
    QCOMPARE(changed.status, 200);
    QVERIFY(changed.body.startsWith(text) && changed.body.endsWith("more\n"));
    QVERIFY(QFile::remove(path));
  }

  // received is the number of body bytes sent before the stall. A bare "stall" stops before any
  // body byte, and at the end of the file it stops even before the headers.
  void stall_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("received");
    QTest::newRow("after some bytes") << "stall=100" << 0 << 100;
    QTest::newRow("before any byte") << "stall" << 2000 << 0;
    QTest::newRow("at the end, before the headers") << "stall" << kFileSize << 0;
  }
  void stall() {
    QFETCH(QString, rule);
    QFETCH(int, from);
    QFETCH(int, received);
    QVERIFY(!Ctl("fault?" + rule).isNull());
    QNetworkRequest request(QUrl(Url(8, QStringLiteral("bytes=%1").arg(from))));
    // After 1 s without data the client gives up, which is what ends the stalled reply.
    request.setTransferTimeout(1000);
    QNetworkReply *reply = proxied_.get(request);
    Collector stalled(reply);
    // Polls the stats command until the server counts one stalled answer, so the stall has begun
    // before the next request.
    QTRY_COMPARE_WITH_TIMEOUT(Stalled(), 1, 5000);

    // A stalled answer holds one worker, not the server.
    const Answer other = Get(Url(9, "bytes=0"));
    QCOMPARE(other.status, 200);
    QVERIFY(other.body == file_);
    // The stalled reply is still open even after a whole other file was served.
    QVERIFY(!stalled.answer.finished);

    // The client's transfer time-out ends it, and the server notices the client leaving.
    QVERIFY(stalled.Wait(10000));
    // Qt reports a transfer time-out as OperationCanceledError.
    QCOMPARE(stalled.answer.error, QNetworkReply::OperationCanceledError);
    QCOMPARE(stalled.answer.body.size(), received);
    QVERIFY(stalled.answer.body == file_.mid(from, received));
    // The count falls back to 0 once the server sees the client close its connection.
    QTRY_COMPARE_WITH_TIMEOUT(Stalled(), 0, 5000);
    reply->deleteLater();
  }

  void rate() {
    QVERIFY(!Ctl(QStringLiteral("fault?rate=204800")).isNull());
    // 307200 - 102400 = 204800, so 102400 bytes remain to be sent.
    const int from = kFileSize - 100 * 1024;
    QElapsedTimer timer;
    timer.start();
    const Answer slow = Get(Url(11, QStringLiteral("bytes=%1&r=0&f=3&v=33").arg(from)));
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(slow.status, 200);
    QVERIFY(slow.body == file_.mid(from));
    // 100 KiB at 200 KiB/s takes about half a second; only a loose lower bound is checked.
    QVERIFY2(elapsed >= 250, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    // The log note ends with the rule's rate.
    QVERIFY(LogLines().value(0).endsWith(QStringLiteral(" rate=204800")));
  }

  // The random mode: one seed gives the same faults to the same order of requests, another
  // seed others; a rule still comes first; percent 0 and clearing end it; bad values are
  // refused. The requests ask for the last 100 bytes, so slow and cut bodies end at once and
  // a stall ends with the client's time-out.
  void randomFaults() {
    // Sends the given number of requests for the last 100 bytes, each with a 300 ms time-out. It
    // returns one "<status> <note>" per log line and clears the log so the next run starts empty.
    const auto run = [this](int requests) {
      for (int i = 0; i < requests; ++i) {
        QNetworkRequest request{QUrl(Url(3, QStringLiteral("bytes=%1").arg(kFileSize - 100)))};
        request.setTransferTimeout(300);
        Fetch(proxied_, request);
      }
      QStringList outcome;   // "<status> <note>" per request
      // Field 1 is the status and fields 3 onward are the note; an unfaulted request gives "200 "
      // with an empty note.
      for (const QString &line : LogLines()) outcome << line.section(' ', 1, 1) + " " + line.section(' ', 3);
      Ctl(QStringLiteral("log/clear"));
      return outcome;
    };
    // Counts the requests the random mode faulted, recognised by a note ending in " random".
    const auto faulted = [](const QStringList &outcome) {
      int n = 0;
      for (const QString &o : outcome) n += o.endsWith(QStringLiteral(" random"));
      return n;
    };
    // The command confirms its settings as one line.
    QCOMPARE(Ctl(QStringLiteral("faults/random?seed=7&percent=50")), QByteArray("random seed=7 percent=50\n"));
    const QStringList first = run(24);
    QCOMPARE(first.size(), 24);
    // At 50 percent over 24 requests, some but not all must be faulted.
    QVERIFY2(faulted(first) > 0 && faulted(first) < 24, qPrintable(first.join('|')));
    for (const QString &o : first)
      QVERIFY2(o == QStringLiteral("200 ") || o.endsWith(QStringLiteral(" random")), qPrintable(o));
    QVERIFY(Ctl(QStringLiteral("faults")).contains("random seed=7 percent=50"));

    QVERIFY(!Ctl(QStringLiteral("faults/random?seed=7&percent=50")).isNull());
    // Setting seed 7 again repeats the outcomes, so setting a seed restarts its sequence.
    QCOMPARE(run(24), first);
    QVERIFY(!Ctl(QStringLiteral("faults/random?seed=8&percent=50")).isNull());
    QVERIFY(run(24) != first);

    QVERIFY(!Ctl(QStringLiteral("faults/random?seed=1&percent=100")).isNull());
    QVERIFY(!Ctl(QStringLiteral("fault?status=418")).isNull());
    const QStringList all = run(6);
    // The added rule answers the first request, and random mode faults the other 5.
    QCOMPARE(all.value(0), QStringLiteral("418 status=418"));
    QCOMPARE(faulted(all), 5);

    QVERIFY(!Ctl(QStringLiteral("faults/random?seed=1&percent=0")).isNull());
    QCOMPARE(faulted(run(6)), 0);
    QVERIFY(!Ctl(QStringLiteral("faults/random?seed=1&percent=100")).isNull());
    // Clearing ends random mode as well: the list is empty and no further request is faulted.
    QVERIFY(!Ctl(QStringLiteral("faults/clear")).isNull());
    QCOMPARE(Ctl(QStringLiteral("faults")), QByteArray(""));
    QCOMPARE(faulted(run(6)), 0);

    // Refused: a missing seed or percent, a percent above 100, a non-numeric seed, and a host
    // parameter.
    for (const char *bad : {"seed=1", "percent=5", "seed=1&percent=101", "seed=x&percent=5", "seed=1&percent=5&host=2"})
      QVERIFY2(Ctl(QStringLiteral("faults/random?") + bad).isNull(), bad);
  }

  // A link that changes speed: 100 KiB that would take 10 s at 10 KiB/s arrive quickly
  // once the rule's later rate applies, and the log names both.
  void rateChanges() {
    // 10 KiB/s for the first 300 ms, about 3 KiB, then 1 MiB/s for the remaining 97 KiB, about a
    // tenth of a second.
    QVERIFY(!Ctl(QStringLiteral("fault?rate=10240&then=1048576&after=300")).isNull());
    const int from = kFileSize - 100 * 1024;
    QElapsedTimer timer;
    timer.start();
    const Answer answer = Get(Url(11, QStringLiteral("bytes=%1&r=0&f=3&v=33").arg(from)));
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body == file_.mid(from));
    // The lower bound covers the slow 300 ms; the upper bound stays below the 10 s the slow rate
    // alone would need.
    QVERIFY2(elapsed >= 250 && elapsed < 8000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    QVERIFY(LogLines().value(0).endsWith(QStringLiteral(" rate=10240 then=1048576 after=300")));
  }

  // A server that falls silent and recovers: 20 KiB at 100 KiB/s take a fifth of a second,
  // but from 100 ms on nothing comes for 1.5 s; then the rest arrives, exact, and the log
  // names the rule.
  void rateHolds() {
    // 100 KiB/s for 100 ms, about 10 KiB, then 1500 ms of silence, then the rest at 100 KiB/s.
    QVERIFY(!Ctl(QStringLiteral("fault?rate=102400&hold=1500&after=100")).isNull());
    const int from = kFileSize - 20 * 1024;
    QElapsedTimer timer;
    timer.start();
    const Answer answer = Get(Url(11, QStringLiteral("bytes=%1&r=0&f=3&v=33").arg(from)));
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body == file_.mid(from));
    // The total must include at least the 1500 ms hold.
    QVERIFY2(elapsed >= 1500, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    QVERIFY(LogLines().value(0).endsWith(QStringLiteral(" rate=102400 hold=1500 after=100")));
  }

  void listensOnLoopbackOnly() {
    QTcpSocket other;  // another loopback address: refused unless bound to a wildcard
    other.connectToHost(QStringLiteral("127.0.0.2"), port_);
    QVERIFY(!other.waitForConnected(3000));
    // Refused outright rather than timed out, since nothing listens on that address.
    QCOMPARE(other.error(), QAbstractSocket::ConnectionRefusedError);
    QTcpSocket loopback;
    loopback.connectToHost(QStringLiteral("127.0.0.1"), port_);
    QVERIFY(loopback.waitForConnected(3000));
  }

  // Ending the server while an answer is stalled: the stalled handler must not hold it up.
  void stopsWhileStalled_data() {
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("stdin closed") << false;
  }
  void stopsWhileStalled() {
    QFETCH(bool, bySignal);
    QProcess process;
    // A separate server, so stopping it leaves the shared one running for later tests.
    const quint16 port = Start(process);
    QVERIFY(port != 0);
    QNetworkAccessManager direct, proxied;
    direct.setProxy(QNetworkProxy::NoProxy);
    proxied.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    // Control goes to this server through its own direct manager and port.
    QVERIFY(!Ctl(QStringLiteral("fault?stall=10"), &direct, port).isNull());
    QNetworkReply *reply = proxied.get(QNetworkRequest(QUrl(Url(0, "bytes=0"))));
    Collector collector(reply);
    // Waits until the server counts the stall, so the stop happens while a handler is actually
    // held.
    QTRY_COMPARE_WITH_TIMEOUT(Stalled(&direct, port), 1, 5000);

    // terminate() sends SIGTERM on Unix.
    if (bySignal)
      process.terminate();
    else
      process.closeWriteChannel();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // A normal exit with code 0 and a "stopped" line on stdout, despite the stalled answer.
    QVERIFY(process.readAllStandardOutput().contains("stopped"));
    // Once the server has gone, the stalled client's reply must end with an error.
    QVERIFY(collector.Wait(5000));
    QVERIFY(collector.answer.error != QNetworkReply::NoError);
    reply->deleteLater();
  }

  void rejectsBadCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    // Starts without --content.
    QTest::newRow("no content folder") << QStringList{"--port", "0"};
    QTest::newRow("missing folder") << QStringList{"--content", tmp_.filePath("none")};
    QTest::newRow("a file as folder") << QStringList{"--content", logPath_};
    QTest::newRow("bad port") << QStringList{"--content", contentDir_, "--port", "http"};
    QTest::newRow("unknown option") << QStringList{"--content", contentDir_, "--public"};
  }
  void rejectsBadCommandLine() {
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(QStringLiteral(REFSERVER_PATH), arguments);
    QVERIFY(process.waitForFinished(5000));
    // Every bad command line must end with exit code 2 and the usage text on stderr.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("usage: refserver"));
  }
};

// Runs the tests with a QCoreApplication, which gives the event loop the replies and Collector
// need without a GUI.
QTEST_GUILESS_MAIN(TstRefserver)
#include "tst_refserver.moc"
