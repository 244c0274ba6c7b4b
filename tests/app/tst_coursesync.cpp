// Opening a course against the reference server over HTTPS (its own CA, verification on):
// the refresh stores a newer document and the server state, an answer without a document
// keeps the stored one, two courses of one licence keep their own tag, state and content path, an error status and a lost network are shown, images land in the
// course's "data" folder and nowhere else, and a lesson plays while it is fetched.
#include "tst_win.h"
#include "RefCourseServer.h"
#include "core/Globals.h"
#include "lessons/MText.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "player/MError.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WSlider.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {
const QByteArray LidHex = "4f0c5e2a9b1d3c7e8f601a2b";
const QByteArray CidHex = "5f2b0c9e8d7a6b5c4d3e2f10";
const QByteArray Tag = "9a3c51e07b2d48f6";
const QByteArray Cpath = "0123456789abcdef0123456789abcdef01234567";
const QByteArray Mid = "6a1b2c3d4e5f60718293a4b5";
const QString Domain = QStringLiteral(".cdn.orva.test");

QByteArray Lid() { return QByteArray::fromHex(LidHex); }
QByteArray Cid() { return QByteArray::fromHex(CidHex); }

// The items of the course the page shows (rows of closed segments are not made yet); -1
// before a course is shown.
int PageItems(Win* win)
{
    const SCourse* page = win->side->course;
    return page && !page->document.items.isEmpty() ? int(page->document.items.size()) : -1;
}

// The reference server with a course tree and a content folder of the test's own, and the
// course values most cases use.
class Server : public RefCourseServer {
public:
    QString Content() const { return dir.filePath("content"); }
    QString CourseFilePath() const { return dir.filePath("files/c1.orvacourse"); }

    // Writes a course the server serves (read again at every refresh), by default the one
    // most cases use.
    void WriteCourse(const QJsonObject& info, const QJsonArray& data, const QString& folder = "c1",
                     const QByteArray& cidHex = CidHex, const QByteArray& tag = Tag,
                     const QByteArray& cpath = Cpath, const QString& domain = Domain) const
    {
        QDir().mkpath(Courses() + "/" + folder);
        QJsonObject course{{"lid", QString(LidHex)}, {"cid", QString(cidHex)}, {"tag", QString(tag)},
                           {"cpath", QString(cpath)}, {"cdomain", domain}, {"info", info}, {"data", data}};
        QFile file(Courses() + "/" + folder + "/course.json");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(course).toJson());
    }
};

struct Row {
    QByteArray info, data;
    qint64 sync = 0, last = 0;
    bool lastNull = true;
};

Row Stored()
{
    Row row;
    QSqlQuery q;
    q.prepare("SELECT info, data, sync, last FROM courses WHERE lid=? AND cid=?");
    q.addBindValue(Lid());
    q.addBindValue(Cid());
    if (q.exec() && q.next()) {
        row.info = q.value(0).toByteArray();
        row.data = q.value(1).toByteArray();
        row.sync = q.value(2).toLongLong();
        row.lastNull = q.value(3).isNull();
        row.last = q.value(3).toLongLong();
    }
    return row;
}

QByteArray StoredState(const QByteArray& cid = Cid())
{
    QSqlQuery q;
    q.prepare("SELECT state FROM coursekeys WHERE lid=? AND cid=?");
    q.addBindValue(Lid());
    q.addBindValue(cid);
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
}
}

class TestCourseSync : public QObject {
    Q_OBJECT
    QTemporaryDir tls;
    QString lesson;

    // The course the server serves in most cases: a cover, three entries naming one image,
    // and names that try to leave the "data" folder.
    static QJsonObject Info(bool cover = true)
    {
        QJsonObject info{{"name", "Sync Course"}, {"desc", "A course"}};
        if (cover)
            info["img"] = "cover.png";
        return info;
    }
    static QJsonArray Data()
    {
        return QJsonArray{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Part one"}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000a"}, {"name", "Read"},
                        {"img", "shared.png"}, {"imgs", QJsonArray{"shared.png", "../escape.png", "/tmp/abs.png"}}},
            QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", "00000000000000000000000b"}, {"name", "Quiz"},
                        {"items", QJsonArray{QJsonObject{{"_id", "00000000000000000000000c"}, {"img", "shared.png"}},
                                             QJsonObject{{"img", "sub/../../../escape2.png"}}}}},
        };
    }

    // A server with the course, its course file added to a fresh library, and a window.
    struct Scene {
        Server server;
        std::unique_ptr<WinFixture<>> f;
        QString storage;
        Win* win = nullptr;

        bool Make(const QString& tlsDir, const QJsonObject& info, const QJsonArray& data)
        {
            server.WriteCourse(info, data);
            server.WriteImage("cover.png", "cover-bytes");
            server.WriteImage("shared.png", "shared-bytes");
            server.WriteImage("escape.png", "must-not-arrive");
            if (!server.Start(tlsDir))
                return false;
            API = App::Api(QStringLiteral("127.0.0.1:%1").arg(server.coursePort));
            qputenv("ORVA_HTTP_PROXY", QByteArray("127.0.0.1:") + QByteArray::number(server.port));
            QString error;
            if (!App::UseHttpProxy(&error))
                return false;
            f = std::make_unique<WinFixture<>>();
            win = f->win.get();
            storage = f->store.Home() + "/Sync Course";
            CourseFile file;
            if (!CourseFile::Load(server.CourseFilePath(), App::ContentDomain(), &file, &error)) {
                qWarning() << error;
                return false;
            }
            QSqlError sqlError;
            if (CourseStore::Add(file, storage, &sqlError) != CourseStore::AddResult::Added)
                return false;
            win->side->Home();
            return true;
        }

        // Opens the course and waits until the load has ended.
        void Open()
        {
            win->Course(Lid(), Cid(), false);
            QTRY_VERIFY_WITH_TIMEOUT(win->side->isEnabled(), 10000);
        }
        // Leaves the page as its back button does, without the widgets.
        void Leave()
        {
            win->Stop(false, false);
            win->CloseCourse();
        }
    };

    // A course of one video lesson (with these chapters) whose file only the content server
    // has; the scene is made and the server holds the file.
    bool ServeLesson(Scene& s, const QJsonArray& chapters)
    {
        const qint64 size = QFileInfo(lesson).size();
        QJsonObject entry{{"type", "vid"}, {"stat", 1}, {"_id", QString(Mid)}, {"name", "Lesson"},
                          {"time", 4000}, {"size", QJsonArray{size, 0}}, {"cdn", QJsonArray{1, 0}}};
        if (!chapters.isEmpty())
            entry["items"] = chapters;
        if (!s.Make(tls.path(), Info(false), QJsonArray{entry}))
            return false;
        const QString served = s.server.Content() + "/" + LidHex + "/" + Cpath + "/" + CidHex;
        return QDir().mkpath(served) && QFile::copy(lesson, served + "/" + Mid + ".kivo");
    }

private slots:
    void initTestCase()
    {
        Startup::PrepareApplication();
        QVERIFY(TrustLocalCa(tls));

        lesson = tls.filePath("lesson.kivo");
        QProcess tool;
        tool.start(KIVOTOOL, {"gen", "--duration", "4", "--size", "320x180", "--fps", "25", "--gop", "25", lesson});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
    }

    // The first open stores the server's document, stamp and state, shows the page, fetches
    // the cover first and every image once named, and never asks for a name that leaves
    // "data"; a second open of an open course does nothing.
    void firstOpenStoresDocumentAndImages()
    {
        Scene s;
        QVERIFY(s.Make(tls.path(), Info(), Data()));
        QVERIFY(Stored().lastNull);
        s.Open();
        QVERIFY(s.win->courseOpen);
        QVERIFY(s.win->main->error->isHidden());

        const Row row = Stored();
        QCOMPARE(QJsonDocument::fromJson(row.info).object(), Info());
        QCOMPARE(QJsonDocument::fromJson(row.data).array(), Data());
        QVERIFY(row.sync != 0);
        QVERIFY(!row.lastNull);
        QCOMPARE(StoredState().toHex(), QByteArray("00000001"));
        const QStringList refresh = s.server.Log(" refresh ");
        QCOMPARE(refresh.size(), 1);
        QVERIFY2(refresh[0].contains("sync=0 state=00000000"), qPrintable(refresh[0]));

        const QDir data(s.storage + "/data");
        QTRY_VERIFY(QFile::exists(data.filePath("cover.png")));
        QTRY_COMPARE(s.win->main->defaultPicture, QStringLiteral("cover.png"));
        QVERIFY(s.win->main->surface);
        QTRY_VERIFY(QFile::exists(data.filePath("shared.png")));
        QFile shared(data.filePath("shared.png"));
        QVERIFY(shared.open(QIODevice::ReadOnly));
        QCOMPARE(shared.readAll(), QByteArray("shared-bytes"));
        // Three entries name it; each asks for it only while it is still missing, so an answer
        // that arrives between two entries saves the later requests.
        const int asked = s.server.Log("/img/shared.png").size();
        QVERIFY2(asked >= 1 && asked <= 3, qPrintable(QString::number(asked)));
        QVERIFY(s.server.Log("escape").isEmpty());
        QVERIFY(s.server.Log("abs.png").isEmpty());
        QVERIFY(!QFile::exists(s.storage + "/escape.png"));
        QVERIFY(!QFile::exists(s.f->store.Home() + "/escape.png"));

        // The page shows the stored document's rows.
        QTRY_COMPARE(PageItems(s.win), 2);

        s.win->Course(Lid(), Cid(), false);
        QTest::qWait(200);
        QCOMPARE(s.server.Log(" refresh ").size(), 1);
    }

    // A text lesson opened while its picture is still on the way (the server holds the image
    // back) shows the picture once it has arrived; a picture that reaches "data" another way
    // shows when the open lesson is clicked again.
    void textLessonShowsPictureThatArrivesLate()
    {
        Scene s;
        const QJsonArray data{QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000a"},
                                          {"name", "Read"}, {"imgs", QJsonArray{"late.png"}},
                                          {"text", "<p>Before</p><img src='/img/late.png'><p>Between</p>"
                                                   "<img src='/img/other.png'><p>After</p>"}}};
        QImage picture(200, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        s.server.WriteImage("late.png", png);
        QVERIFY(s.Make(tls.path(), Info(false), data));
        QVERIFY(!s.server.Ctl("course?delay=2500&kind=image").isNull());
        s.Open();
        const QList<WContent*> rows = s.win->side->findChildren<WContent*>();
        QCOMPARE(rows.size(), 1);
        s.win->Start(rows[0]);
        auto* text = static_cast<MText*>(s.win->main->text);
        QVERIFY(text->isVisible());
        QVERIFY(text->toPlainText().contains("Between"));
        QVERIFY(text->images.isEmpty());
        QVERIFY(!QFile::exists(s.storage + "/data/late.png"));

        QTRY_COMPARE_WITH_TIMEOUT(text->images.size(), 1, 15000);
        QVERIFY(QFile::exists(s.storage + "/data/late.png"));
        QCOMPARE(s.server.Log("/img/late.png").size(), 1);
        QVERIFY(text->isVisible());

        QVERIFY(picture.save(s.storage + "/data/other.png", "PNG"));
        QCOMPARE(text->images.size(), 1);
        s.win->Start(rows[0]);
        QCOMPARE(text->images.size(), 2);
        QCOMPARE(s.win->current, rows[0]);
    }

    // An answer without a document keeps info, data and sync and still records the opening;
    // the refresh carries the stamp and the server state of the first answer. A changed
    // course comes back as a new document.
    void answerWithoutDocumentKeepsStored()
    {
        Scene s;
        QVERIFY(s.Make(tls.path(), Info(), Data()));
        s.Open();
        const Row first = Stored();
        s.Leave();
        QTest::qWait(5);

        s.Open();
        const Row second = Stored();
        QCOMPARE(second.info, first.info);
        QCOMPARE(second.data, first.data);
        QCOMPARE(second.sync, first.sync);
        QVERIFY(second.last > first.last);
        QCOMPARE(StoredState().toHex(), QByteArray("00000002"));
        const QStringList refresh = s.server.Log(" refresh ");
        QCOMPARE(refresh.size(), 2);
        QVERIFY2(refresh[1].contains(QStringLiteral("sync=%1 state=00000001").arg(first.sync)), qPrintable(refresh[1]));

        s.Leave();
        QJsonObject renamed = Info();
        renamed["name"] = "Renamed Course";
        s.server.WriteCourse(renamed, Data());
        s.Open();
        QCOMPARE(QJsonDocument::fromJson(Stored().info).object(), renamed);
        QVERIFY(Stored().sync != first.sync);
    }

    // Two courses of one licence: after the second is added and opened, the first one's
    // refresh still carries its own tag (the server refuses another course's) and its own
    // state, and each course hands the engine its own content path.
    void coursesOfOneLicenceKeepTheirOwnValues()
    {
        const QByteArray cidB = "7e7e7e7e7e7e7e7e7e7e7e01", tagB = "b1b2b3b4", cpathB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
        const QString domainB = QStringLiteral(".cdn-b.orva.test");
        Scene s;
        s.server.WriteCourse(Info(false), QJsonArray{}, "c2", cidB, tagB, cpathB, domainB);
        QVERIFY(s.Make(tls.path(), Info(false), QJsonArray{}));
        const QString pathA = Domain + "/" + LidHex + "/" + Cpath + "/" + CidHex + "/";
        const QString pathB = domainB + "/" + LidHex + "/" + cpathB + "/" + cidB + "/";

        // A twice, so its state differs from the first state B will get.
        s.Open();
        s.Leave();
        s.Open();
        QCOMPARE(s.win->decoder->contentPath, pathA);
        QCOMPARE(StoredState().toHex(), QByteArray("00000002"));
        s.Leave();

        CourseFile b;
        QString error;
        QVERIFY2(CourseFile::Load(s.server.dir.filePath("files/c2.orvacourse"), App::ContentDomain(), &b, &error),
                 qPrintable(error));
        QSqlError sqlError;
        QCOMPARE(CourseStore::Add(b, s.f->store.Home() + "/Course B", &sqlError), CourseStore::AddResult::Added);
        s.win->Course(Lid(), b.cid, false);
        QTRY_VERIFY_WITH_TIMEOUT(s.win->side->isEnabled(), 10000);
        QVERIFY(s.win->courseOpen);
        QCOMPARE(s.win->tag.toHex(), tagB);
        QCOMPARE(s.win->decoder->contentPath, pathB);
        QCOMPARE(StoredState(b.cid).toHex(), QByteArray("00000001"));
        s.Leave();

        s.Open();
        QVERIFY(s.win->courseOpen);
        QVERIFY(s.win->main->error->isHidden());
        QCOMPARE(s.win->tag.toHex(), Tag);
        QCOMPARE(s.win->decoder->contentPath, pathA);
        const QStringList refresh = s.server.Log(" refresh ");
        QCOMPARE(refresh.size(), 4);
        QVERIFY2(refresh[3].contains("refresh lid=" + LidHex + " cid=" + CidHex) && refresh[3].contains(" state=00000002 "),
                 qPrintable(refresh[3]));
        QCOMPARE(StoredState().toHex(), QByteArray("00000003"));
        QCOMPARE(StoredState(b.cid).toHex(), QByteArray("00000001"));
    }

    // A course whose file names its own course server and publisher: its refresh, cover,
    // uploads and exam check go to that server with that publisher in the URL; a course
    // without them keeps talking to the built-in one.
    void courseNamesItsOwnServer()
    {
        const QByteArray cidB = "7e7e7e7e7e7e7e7e7e7e7e01", tagB = "b1b2b3b4";
        const QString publisher = QStringLiteral("00112233445566778899aabb");
        Scene s;
        QVERIFY(s.Make(tls.path(), Info(false), QJsonArray{}));
        Server other;
        other.WriteCourse(Info(true), QJsonArray{}, "c2", cidB, tagB);
        other.WriteImage("cover.png", "other-cover");
        QVERIFY(other.Start(tls.path()));

        CourseFile b;
        QString error;
        QVERIFY2(CourseFile::Load(other.dir.filePath("files/c2.orvacourse"), App::ContentDomain(), &b, &error),
                 qPrintable(error));
        QVERIFY(b.server.isEmpty());
        b.server = QStringLiteral("127.0.0.1:%1").arg(other.coursePort);
        b.publisher = publisher;
        // Through the text, as a publisher's file comes.
        QVERIFY2(CourseFile::Parse(b.Text(), App::ContentDomain(), &b, &error), qPrintable(error));
        QSqlError sqlError;
        QCOMPARE(CourseStore::Add(b, s.f->store.Home() + "/Course B", &sqlError), CourseStore::AddResult::Added);

        s.win->Course(Lid(), b.cid, false);
        QTRY_VERIFY_WITH_TIMEOUT(s.win->side->isEnabled(), 10000);
        QVERIFY(s.win->courseOpen);
        const QStringList refresh = other.Log(" refresh ");
        QCOMPARE(refresh.size(), 1);
        QVERIFY2(refresh[0].contains("&u=" + publisher), qPrintable(refresh[0]));
        QVERIFY(s.server.Log(" refresh ").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(s.f->store.Home() + "/Course B/data/cover.png"), 10000);
        QFile cover(s.f->store.Home() + "/Course B/data/cover.png");
        QVERIFY(cover.open(QIODevice::ReadOnly));
        QCOMPARE(cover.readAll(), QByteArray("other-cover"));
        QVERIFY(s.server.Log(" image").isEmpty());

        s.win->Upload(-1, "watched-b", false);
        QTRY_COMPARE_WITH_TIMEOUT(other.Uploads().size(), 1, 10000);
        QVERIFY(other.Uploads()[0].contains("cid=" + cidB));
        QVERIFY(s.server.Uploads().isEmpty());
        s.Leave();

        // The built-in server's course still goes to the built-in server.
        s.Open();
        QVERIFY(s.win->courseOpen);
        QCOMPARE(s.server.Log(" refresh ").size(), 1);
        QVERIFY2(s.server.Log(" refresh ")[0].contains("&u=" + App::Publisher()),
                 qPrintable(s.server.Log(" refresh ")[0]));
        QCOMPARE(other.Log(" refresh ").size(), 1);
        s.win->Upload(-1, "watched-a", false);
        QTRY_COMPARE_WITH_TIMEOUT(s.server.Uploads().size(), 1, 10000);
        QCOMPARE(other.Uploads().size(), 1);
    }

    // A status of 300 or more is the error kind: nothing stored, the course stays closed,
    // the sidebar is usable again with its list.
    void errorStatusShowsPanel()
    {
        Scene s;
        QVERIFY(s.Make(tls.path(), Info(), Data()));
        QVERIFY(!s.server.Ctl("course?status=550&kind=refresh").isNull());
        s.Open();
        QVERIFY(!s.win->courseOpen);
        QVERIFY(s.win->main->error->isVisible());
        QVERIFY2(s.win->main->error->label->text().contains("App UpReq."), qPrintable(s.win->main->error->label->text()));
        QVERIFY(s.win->side->isEnabled());
        QVERIFY(Stored().info.contains("Sync Course"));   // the first summary from the course file
        QCOMPARE(Stored().data, QByteArray("[]"));
        QVERIFY(Stored().lastNull);
        QVERIFY(s.win->side->findChildren<WContent*>().isEmpty());

        // The panel's retry opens it again, now with the server answering.
        s.win->main->error->course->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.win->courseOpen && s.win->side->isEnabled(), 10000);
        QVERIFY(!Stored().lastNull);
    }

    // Without the network the notice shows the network error and the stored document opens.
    void offlineOpensStoredDocument()
    {
        Scene s;
        QVERIFY(s.Make(tls.path(), Info(), Data()));
        s.Open();
        s.Leave();
        const Row stored = Stored();
        API = App::Api(QStringLiteral("127.0.0.1:1"));   // nothing listens there
        s.Open();
        QVERIFY(s.win->courseOpen);
        QVERIFY(s.win->main->error->isVisible());
        QCOMPARE(s.win->main->error->label->text(), QStringLiteral("Net Offline %1.").arg(int(QNetworkReply::ConnectionRefusedError)));
        QVERIFY(s.win->main->error->course->isVisible());
        QTRY_COMPARE(PageItems(s.win), 2);
        QCOMPARE(Stored().data, stored.data);
        QVERIFY(Stored().last >= stored.last);
    }

    // A summary without a cover runs the cover step at once with no picture.
    void coverlessSummary()
    {
        Scene s;
        QVERIFY(s.Make(tls.path(), Info(false), QJsonArray{}));
        s.win->main->defaultPicture = "stale.png";
        s.Open();
        QTRY_VERIFY(s.win->main->surface);
        QCOMPARE(s.win->main->defaultPicture, QString());
        QVERIFY(s.server.Log("/img/").isEmpty());
    }

    // A course that is no longer in the store does not open; the list is rebuilt.
    void missingRecord()
    {
        Scene s;
        QVERIFY(s.Make(tls.path(), Info(), Data()));
        QVERIFY(!CourseStore::Delete(Lid(), Cid()).isValid());
        s.Open();
        QVERIFY(!s.win->courseOpen);
        QVERIFY(s.win->main->error->isVisible());
        QVERIFY(s.server.Log(" refresh ").isEmpty());
    }

    // A lesson of the opened course plays while its file is fetched from a content server.
    void lessonPlaysWhileFetched()
    {
        const qint64 size = QFileInfo(lesson).size();
        Scene s;
        QVERIFY(ServeLesson(s, QJsonArray()));
        s.Open();
        QTRY_VERIFY(s.win->main->surface);

        QList<WMedia*> rows = s.win->side->findChildren<WMedia*>();
        QCOMPARE(rows.size(), 1);
        QSignalSpy started(s.win->decoder, &Decoder::Started);
        s.win->Start(rows[0]);
        QVERIFY(started.wait(10000));
        const QString url = QStringLiteral("http://dl%1") + Domain + "/" + LidHex + "/" + Cpath + "/" + CidHex + "/" + Mid +
                            ".kivo?bytes=0&r=0&f=3&v=33";
        const QStringList fetched = s.server.Log(".kivo?bytes=0&r=0");
        QCOMPARE(fetched.size(), 1);
        QVERIFY2(fetched[0].contains(url.arg(0)) || fetched[0].contains(url.arg(1)), qPrintable(fetched[0]));
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(s.storage + "/" + Mid + ".kivo").size(), size, 10000);
        s.win->Stop(false, false);
    }

    // Opening a course builds its page anew and the old rows go: nothing keeps pointing into
    // them. Play a lesson, go back, open the course again and open a row of the new page
    // (its stop looks at the last lesson for the display-sleep rule).
    void rowsForgottenWhenThePageIsRebuilt()
    {
        Scene s;
        QVERIFY(ServeLesson(s, QJsonArray{QJsonObject{{"name", "Chapter"}, {"time", 1}}}));
        s.Open();
        QList<WMedia*> rows = s.win->side->findChildren<WMedia*>();
        QCOMPARE(rows.size(), 1);
        QPointer<WMedia> old = rows[0];
        s.win->Start(old);
        QTRY_COMPARE_WITH_TIMEOUT(s.win->main->foot->line->chapters, &old->chapters, 10000);
        QCOMPARE(s.win->lastMedia, old.data());

        s.Leave();
        s.Open();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        rows = s.win->side->findChildren<WMedia*>();
        QCOMPARE(rows.size(), 1);
        // The start stops first, and the stop applies the display-sleep rule to the last
        // lesson: a pointer kept into the old rows is read here after they were freed.
        s.win->Start(rows[0]);
        QCOMPARE(s.win->current, rows[0]);
        QCOMPARE(s.win->lastMedia, rows[0]);
        QCOMPARE(s.win->main->foot->chapters, nullptr);
        QCOMPARE(s.win->main->foot->line->chapters, nullptr);
        s.win->Stop(false, false);
    }
};

QTEST_MAIN(TestCourseSync)
#include "tst_coursesync.moc"
