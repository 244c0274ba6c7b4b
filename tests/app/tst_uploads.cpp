// The upload queue, the update check and the support link against the reference server over
// TLS: a record is stored before any request goes out and survives the program being killed,
// only a 2xx answer removes it (a redirection is neither followed nor taken), every record is its own request; the update answer
// decides the notice; the support page's address.
#include "Browser.h"
#include "RefCourseServer.h"
#include "TestStore.h"
#include "tst_win.h"
#include "core/Database.h"
#include "core/UpdateCheck.h"
#include "core/Uploads.h"
#include "library/WSide.h"
#include "player/MError.h"
#include "player/WMain.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QRegularExpression>

namespace {
const QByteArray LidHex = "4f0c5e2a9b1d3c7e8f601a2b";
const QByteArray CidHex = "5f2b0c9e8d7a6b5c4d3e2f10";
const QByteArray TagHex = "9a3c51e07b2d48f6";
QByteArray Lid() { return QByteArray::fromHex(LidHex); }
QByteArray Cid() { return QByteArray::fromHex(CidHex); }
QByteArray Tag() { return QByteArray::fromHex(TagHex); }

QStringList Rows_(const QString& sql)
{
    QStringList out;
    QSqlQuery q;
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QList<qint64> Rows()
{
    QList<qint64> ids;
    for (const auto& row : Uploads::Stored())
        ids << row.first;
    return ids;
}

// The child of killedBeforeReplyIsDeliveredAtNextStart: stores and sends one report to the
// address in ORVA_UPLOAD_CHILD, which never answers, and waits to be killed.
int Child(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvaplayer"));
    if (!Database::Open())
        return 3;
    QNetworkAccessManager net;
    UploadQueue queue(&net, QUrl(QString::fromLocal8Bit(qgetenv("ORVA_UPLOAD_CHILD"))));
    queue.Upload(-2, QByteArray("killed-before-reply"), false, Tag(), Lid(), Cid());
    return app.exec();
}
}  // namespace

class TestUploads : public QObject {
    Q_OBJECT
    QTemporaryDir tls;

    // A server serving the course the records belong to (uploads for no course are refused).
    static bool Serve(RefCourseServer& server, const QTemporaryDir& tls, const QStringList& extra = {})
    {
        server.WriteCourse(LidHex, CidHex, TagHex, QJsonObject{{"name", "Course"}}, QJsonArray{});
        return server.Start(tls.path(), extra);
    }

private slots:
    void initTestCase()
    {
        Startup::PrepareApplication();
        QVERIFY(TrustLocalCa(tls));
    }

    // The record: 109 - kind, 2, the tag as kept, lid, cid, payload; nothing in between.
    void recordLayout_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray keys = Lid() + Cid();
        QTest::newRow("watched intervals") << -1 << Tag() << QByteArray("\x01\x02", 2)
                                           << QByteArray("n\x02") + Tag() + keys + QByteArray("\x01\x02", 2);
        QTest::newRow("exam result") << -2 << Tag() << QByteArray("r") << QByteArray("o\x02") + Tag() + keys + "r";
        QTest::newRow("no tag, no payload") << -1 << QByteArray() << QByteArray() << QByteArray("n\x02") + keys;
        QTest::newRow("zero bytes kept") << -2 << QByteArray(3, '\0') << QByteArray(2, '\0')
                                         << QByteArray("o\x02") + QByteArray(3, '\0') + keys + QByteArray(2, '\0');
    }
    void recordLayout()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, tag);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(Uploads::Record(kind, tag, Lid(), Cid(), payload), expected);
    }

    // Killed after the record was stored and its request went out, before any reply: the
    // next start sends it and removes it once the server took it.
    void killedBeforeReplyIsDeliveredAtNextStart()
    {
        TestStore store;
        QVERIFY(Database::Open());
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVA_UPLOAD_CHILD", QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QVERIFY(silent.waitForNewConnection(20000));
        QTcpSocket* socket = silent.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT(socket->bytesAvailable() > 0 || socket->waitForReadyRead(100), 10000);
        // The request is on its way, so the row must be there already.
        const QList<QPair<qint64, QByteArray>> stored = Uploads::Stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].second, Uploads::Record(-2, Tag(), Lid(), Cid(), "killed-before-reply"));
        child.kill();   // SIGKILL: no clean-up of any kind
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(Uploads::Stored(), stored);

        RefCourseServer server;
        QVERIFY(Serve(server, tls));
        QNetworkAccessManager net;
        UploadQueue queue(&net, QUrl(server.Api()));
        queue.Deliver();
        QTRY_VERIFY_WITH_TIMEOUT(Rows().isEmpty(), 10000);
        QCOMPARE(server.Uploads(), QStringList{"1 kind=-2 lid=" + LidHex + " cid=" + CidHex + " payload=" +
                                               QByteArray("killed-before-reply").toHex()});
    }

    // Only a 2xx answer removes the row; the reply's body is never looked at. A redirection
    // (which names the very address it was asked at, so following it would be taken) is not
    // followed, even by a manager that follows redirections: the row stays as it was.
    void replyDecides_data()
    {
        QTest::addColumn<QString>("force");   // control command before the send; empty: none
        QTest::addColumn<bool>("removed");
        QTest::newRow("200 ok") << QString() << true;
        QTest::newRow("200 with another body") << "course?status=200&kind=upload" << true;
        QTest::newRow("204 no content") << "course?status=204&kind=upload" << true;
        QTest::newRow("301 keeps") << "course?status=301&kind=upload" << false;
        QTest::newRow("302 keeps") << "course?status=302&kind=upload" << false;
        QTest::newRow("307 keeps") << "course?status=307&kind=upload" << false;
        QTest::newRow("308 keeps") << "course?status=308&kind=upload" << false;
        QTest::newRow("500 keeps") << "course?status=500&kind=upload" << false;
        QTest::newRow("404 keeps") << "course?status=404&kind=upload" << false;
        QTest::newRow("503 keeps") << "course?status=503&kind=upload" << false;
    }
    void replyDecides()
    {
        QFETCH(QString, force);
        QFETCH(bool, removed);
        TestStore store;
        QVERIFY(Database::Open());
        RefCourseServer server;
        QVERIFY(Serve(server, tls));
        if (!force.isEmpty())
            QVERIFY(!server.Ctl(force).isEmpty());
        QNetworkAccessManager net;
        net.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        int finished = 0;
        connect(&net, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        UploadQueue queue(&net, QUrl(server.Api()));
        queue.Upload(-1, "payload", false, Tag(), Lid(), Cid());
        const QByteArray record = Uploads::Record(-1, Tag(), Lid(), Cid(), "payload");
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        QCOMPARE(Rows().size(), removed ? 0 : 1);
        // One request, not followed anywhere; there is no retry now.
        QCOMPARE(server.Log(" upload").size(), 1);
        QCOMPARE(server.Uploads().size(), force.isEmpty() ? 1 : 0);   // a forced answer stores nothing
        if (!removed) {
            // Kept unchanged, and sent again at the next start byte for byte.
            QCOMPARE(Uploads::Stored().value(0).second, record);
            queue.Deliver();
            QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 10000);
            QVERIFY(Rows().isEmpty());
            QCOMPARE(server.Uploads(), QStringList{"1 kind=-1 lid=" + LidHex + " cid=" + CidHex + " payload=" +
                                                   QByteArray("payload").toHex()});
        }
    }

    // Two records kept by redirections at one start (each answer a different 3xx) go out
    // again at the next start, unchanged, and are gone once the server took them.
    void redirectedRecordsWaitForTheNextStart()
    {
        TestStore store;
        QVERIFY(Database::Open());
        RefCourseServer server;
        QVERIFY(Serve(server, tls));
        QVERIFY(Uploads::Store(Uploads::Record(-2, Tag(), Lid(), Cid(), "exam-result")) >= 0);
        QVERIFY(Uploads::Store(Uploads::Record(-1, Tag(), Lid(), Cid(), "intervals")) >= 0);
        const QList<QPair<qint64, QByteArray>> stored = Uploads::Stored();
        QNetworkAccessManager net;
        int finished = 0;
        connect(&net, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        UploadQueue queue(&net, QUrl(server.Api()));
        for (const char* status : {"302", "301"}) {
            QVERIFY(!server.Ctl(QStringLiteral("course?status=%1&kind=upload").arg(status)).isEmpty());
        }
        queue.Deliver();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 10000);
        QCOMPARE(Uploads::Stored(), stored);
        QCOMPARE(server.Log(" upload status=30").size(), 2);
        QVERIFY(server.Uploads().isEmpty());

        queue.Deliver();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 4, 10000);
        QVERIFY(Rows().isEmpty());
        QStringList taken = server.Uploads();
        QCOMPARE(taken.size(), 2);
        QStringList payloads;
        for (const QString& line : taken)
            payloads << line.section(' ', 1);
        payloads.sort();
        QCOMPARE(payloads, QStringList({"kind=-1 lid=" + LidHex + " cid=" + CidHex + " payload=" + QByteArray("intervals").toHex(),
                                        "kind=-2 lid=" + LidHex + " cid=" + CidHex + " payload=" + QByteArray("exam-result").toHex()}));
    }

    // No server at all: the record stays, and one request was made.
    void unreachableServerKeepsTheRow()
    {
        TestStore store;
        QVERIFY(Database::Open());
        QNetworkAccessManager net;
        int finished = 0;
        connect(&net, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        UploadQueue queue(&net, QUrl(App::Api("127.0.0.1:1")));
        queue.Upload(-2, "r", false, Tag(), Lid(), Cid());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        QCOMPARE(Rows().size(), 1);
    }

    // Two stored records are two requests, sent at once in the table's order, each row
    // removed by its own reply: with the first reply refused, exactly the other row goes.
    void twoRecordsAreTwoRequests()
    {
        TestStore store;
        QVERIFY(Database::Open());
        RefCourseServer server;
        QVERIFY(Serve(server, tls));
        QNetworkAccessManager net;
        int finished = 0;
        connect(&net, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        UploadQueue queue(&net, QUrl(server.Api()));
        // Stored only, as when the program closes.
        queue.Upload(-1, "first", true, Tag(), Lid(), Cid());
        queue.Upload(-1, "first", true, Tag(), Lid(), Cid());   // the same report again: not merged
        queue.Upload(-2, "second", true, Tag(), Lid(), Cid());
        QCOMPARE(Rows().size(), 3);
        QVERIFY(server.Log(" upload").isEmpty());

        QVERIFY(!server.Ctl("course?status=500&kind=upload&count=1").isEmpty());
        queue.Deliver();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 3, 10000);
        QCOMPARE(server.Log(" upload").size(), 3);
        const QList<QPair<qint64, QByteArray>> left = Uploads::Stored();
        QCOMPARE(left.size(), 1);
        // What the server took is exactly what was not left behind.
        QStringList taken = server.Uploads();
        QCOMPARE(taken.size(), 2);
        QStringList payloads;
        for (const QString& line : taken)
            payloads << line.section("payload=", 1);
        QStringList all{QByteArray("first").toHex(), QByteArray("first").toHex(), QByteArray("second").toHex()};
        all.removeOne(QString(left[0].second.mid(2 + 8 + 24).toHex()));
        payloads.sort();
        all.sort();
        QCOMPARE(payloads, all);
    }

    // The window sends what earlier runs left, at its start, and each row goes with its reply.
    void windowDeliversStoredReportsAtStart()
    {
        RefCourseServer server;
        QVERIFY(Serve(server, tls));
        API = server.Api();
        TestStore store;
        QVERIFY(Database::Open());
        CONFS = new Configs;
        QVERIFY(Uploads::Store(Uploads::Record(-1, Tag(), Lid(), Cid(), "left-1")) >= 0);
        QVERIFY(Uploads::Store(Uploads::Record(-2, Tag(), Lid(), Cid(), "left-2")) >= 0);
        {
            Win win;
            QTRY_VERIFY_WITH_TIMEOUT(Rows().isEmpty(), 10000);
            QStringList taken = server.Uploads();
            QCOMPARE(taken.size(), 2);
            taken.sort();
            QVERIFY(taken.join(' ').contains("kind=-1 lid=" + LidHex + " cid=" + CidHex + " payload=" + QByteArray("left-1").toHex()));
            QVERIFY(taken.join(' ').contains("kind=-2 lid=" + LidHex + " cid=" + CidHex + " payload=" + QByteArray("left-2").toHex()));
        }
        API = App::Api(App::CourseHost());
    }

    // A record sent again after its answer was lost is stored once: both sends carry the
    // identifier made when the record was queued (32 hex digits), the server takes the
    // second without storing it, and the row goes.
    void resentRecordIsStoredOnce()
    {
        TestStore store;
        QVERIFY(Database::Open());
        RefCourseServer server;
        QVERIFY(Serve(server, tls));
        QNetworkAccessManager net;
        int finished = 0;
        connect(&net, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        UploadQueue queue(&net, QUrl(server.Api()));
        queue.Upload(-1, "once", true, Tag(), Lid(), Cid());
        const QList<Uploads::Row> rows = Uploads::StoredRows();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(QString(rows[0].recordId)).hasMatch(), rows[0].recordId.constData());
        // Two deliveries before any answer: the second is what a lost answer leads to.
        queue.Deliver();
        queue.Deliver();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 10000);
        QVERIFY(Rows().isEmpty());
        QCOMPARE(server.Uploads().size(), 1);
        QCOMPARE(server.Log(" again").size(), 1);
        // A new record of the same report is another record.
        queue.Upload(-1, "once", false, Tag(), Lid(), Cid());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 3, 10000);
        QCOMPARE(server.Uploads().size(), 2);
    }

    // A store made before record identifiers: it opens with its `uploads` table as it was,
    // its row stays, is given an identifier at its first send and keeps it for the next.
    void olderRowGetsItsIdentifierOnFirstSend()
    {
        TestStore store;
        {
            QDir().mkpath(store.Folder());
            QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "older");
            old.setDatabaseName(store.Folder() + "/kv5.db");
            QVERIFY(old.open());
            QSqlQuery q(old);
            QVERIFY(q.exec("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
            QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('ver', '1')"));
            QVERIFY(q.exec("CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)"));
            QVERIFY(q.prepare("INSERT INTO uploads (body) VALUES (?)"));
            q.addBindValue(Uploads::Record(-1, Tag(), Lid(), Cid(), "older"));
            QVERIFY(q.exec());
            old.close();
        }
        QSqlDatabase::removeDatabase("older");
        QVERIFY(Database::Open());
        QCOMPARE(Rows_("SELECT sql FROM sqlite_master WHERE name = 'uploads'"),
                 QStringList{"CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)"});
        QList<Uploads::Row> rows = Uploads::StoredRows();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0].recordId.isEmpty());
        QCOMPARE(rows[0].body, Uploads::Record(-1, Tag(), Lid(), Cid(), "older"));

        // A server that reads the request and closes without an answer.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QStringList seen;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = silent.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&seen, socket] {
                const QByteArray head = socket->readAll();
                const QRegularExpressionMatch m = QRegularExpression("\r\nx-record-id: *([^\r]*)\r\n",
                                                                     QRegularExpression::CaseInsensitiveOption).match(QString::fromLatin1(head));
                seen << (m.hasMatch() ? m.captured(1) : QStringLiteral("none"));
                socket->abort();
            });
        });
        QNetworkAccessManager net;
        int finished = 0;
        connect(&net, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        UploadQueue queue(&net, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
        queue.Deliver();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        rows = Uploads::StoredRows();
        QCOMPARE(rows.size(), 1);
        // The network layer may send a request again on a connection closed unanswered: every
        // send carries the one identifier, the one now stored with the row.
        QVERIFY(!seen.isEmpty());
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(seen[0]).hasMatch(), qPrintable(seen[0]));
        QCOMPARE(QString(rows[0].recordId), seen[0]);
        const int firstSends = seen.size();
        queue.Deliver();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 10000);
        QVERIFY(seen.size() > firstSends);
        for (const QString& sent : seen)
            QCOMPARE(sent, seen[0]);
    }

    // A record whose INSERT fails is still sent once.
    void failedStoreStillSendsOnce()
    {
        TestStore store;
        QVERIFY(Database::Open());
        QVERIFY(QSqlQuery().exec("DROP TABLE uploads"));
        RefCourseServer server;
        QVERIFY(Serve(server, tls));
        QNetworkAccessManager net;
        int finished = 0;
        connect(&net, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        UploadQueue queue(&net, QUrl(server.Api()));
        queue.Upload(-2, "unstored", false, Tag(), Lid(), Cid());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        QCOMPARE(server.Uploads().size(), 1);
    }

    // "A-B": B above this build asks for an update, A above it says this one is no longer
    // supported; anything but two parts shows nothing.
    void updateAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("verdict");
        QTest::newRow("newest") << QByteArray("30-33") << int(UpdateCheck::Current);
        QTest::newRow("newer exists") << QByteArray("30-34") << int(UpdateCheck::Newer);
        QTest::newRow("supported up to this one") << QByteArray("33-34") << int(UpdateCheck::Newer);
        QTest::newRow("no longer supported") << QByteArray("34-35") << int(UpdateCheck::Required);
        QTest::newRow("one part") << QByteArray("34") << int(UpdateCheck::Current);
        QTest::newRow("three parts") << QByteArray("30-34-35") << int(UpdateCheck::Current);
        QTest::newRow("empty") << QByteArray() << int(UpdateCheck::Current);
        QTest::newRow("A not a number reads 0") << QByteArray("x-34") << int(UpdateCheck::Newer);
        QTest::newRow("B not a number reads 0") << QByteArray("34-x") << int(UpdateCheck::Current);
        QTest::newRow("line end after B") << QByteArray("34-35\n") << int(UpdateCheck::Required);
        QTest::newRow("empty A reads 0") << QByteArray("-34") << int(UpdateCheck::Newer);
    }
    void updateAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, verdict);
        QCOMPARE(int(UpdateCheck::Read(answer, 33)), verdict);
    }

    void updateAndSupportAddresses()
    {
        QCOMPARE(UpdateCheck::Url("https://h.example:8443/?p=2&v=33&u=ab").toString(),
                 QStringLiteral("https://h.example:8443/player/?p=2&v=33&u=ab"));
        QCOMPARE(UpdateCheck::SupportUrl("s.example", QByteArray(), QByteArray()), QStringLiteral("https://s.example//"));
        QCOMPARE(UpdateCheck::SupportUrl("s.example", QByteArray::fromHex("0A0B"), QByteArray::fromHex("FF00")),
                 QStringLiteral("https://s.example/0a0b/ff00"));
    }

    // The window asks once at start; the answer picks the notice, and an unsupported build
    // also loses its sidebar.
    void updateCheckInTheWindow_data()
    {
        QTest::addColumn<QString>("answer");   // empty: the server answers 500
        QTest::addColumn<int>("shown");        // error kind shown; 0: nothing
        QTest::newRow("current") << "30-33" << 0;
        QTest::newRow("newer") << "30-34" << 1;
        QTest::newRow("required") << "34-35" << 550;
        QTest::newRow("malformed") << "30-34-35" << 0;
        QTest::newRow("server error") << QString() << 0;
    }
    void updateCheckInTheWindow()
    {
        QFETCH(QString, answer);
        QFETCH(int, shown);
        RefCourseServer server;
        QVERIFY(Serve(server, tls, answer.isEmpty() ? QStringList{} : QStringList{"--update", answer}));
        if (answer.isEmpty())
            QVERIFY(!server.Ctl("course?status=500&kind=update").isEmpty());
        API = server.Api();
        WinFixture<> f;
        Win* win = f.win.get();
        QTRY_COMPARE_WITH_TIMEOUT(server.Log(" update").size(), 1, 10000);
        // The reply has been handled once it is gone (replies delete themselves afterwards).
        QTRY_VERIFY_WITH_TIMEOUT(win->net->findChildren<QNetworkReply*>().isEmpty(), 10000);
        if (shown) {
            QTRY_VERIFY_WITH_TIMEOUT(win->main->error->isVisible(), 10000);
            const QString expected = shown == 1 ? QCoreApplication::translate("MError", "App UpNew.")
                                                : QCoreApplication::translate("MError", "App UpReq.");
            QVERIFY2(win->main->error->label->text().contains(expected), qPrintable(win->main->error->label->text()));
        } else {
            QVERIFY(win->main->error->isHidden());
        }
        QCOMPARE(win->side->isVisible(), shown != 550);
        API = App::Api(App::CourseHost());
    }

    // The error panel's support button opens the open course's support page.
    void supportButtonOpensTheCoursePage()
    {
        Browser browser;
        QDesktopServices::setUrlHandler("https", &browser, "Open");
        API = App::Api("127.0.0.1:1");   // no update answer
        WinFixture<> f;
        Win* win = f.win.get();
        win->main->error->Show(584, 0, QString());
        QVERIFY(win->main->error->support->isVisible());
        win->main->error->support->click();
        QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://" + App::SupportHost() + "//")});
        win->lid = Lid();
        win->cid = Cid();
        win->Support();
        QCOMPARE(browser.opened.last(), QUrl("https://" + App::SupportHost() + "/" + LidHex + "/" + CidHex));
        QDesktopServices::unsetUrlHandler("https");
        API = App::Api(App::CourseHost());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ORVA_UPLOAD_CHILD"))
        return Child(argc, argv);
    QApplication app(argc, argv);
    TestUploads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uploads.moc"
