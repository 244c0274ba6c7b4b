// The download list page: the window's schedule with a clock of the test's own, the rows
// and notices, the pause button's icon, the reports of the transfer (made on another thread)
// and the queue running for real against the reference server over a real store.
#include "Browser.h"
#include "Files.h"
#include "RefServer.h"
#include "TestStore.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "downloads/DownloadWindow.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "library/CourseFile.h"
#include "library/CaptionFetch.h"
#include "library/CourseStore.h"
#include "media/LessonMedia.h"
#include "ui/BButton.h"
#include "ui/Icon.h"
#include "ui/WLoad.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

namespace {
QByteArray Key(int n)
{
    return QByteArray::fromHex("a0a0a0a0a0a0a0a0a0a0a0") + char(n);
}
QByteArray Mid(int n)
{
    return QByteArray::fromHex("5f2b0c9e8d7a6b5c4d3e2f") + char(n);
}
const QString kCpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");


QDateTime At(const QString& time)
{
    return QDateTime(QDate(2026, 3, 10), QTime::fromString(time, QStringLiteral("HH:mm:ss.zzz")));
}

int Queue(int course, int mid, qint64 size, const QString& name, int low = 0)
{
    int id = 0;
    const QSqlError error = CourseStore::QueueDownload(Key(course), Key(course + 100), Mid(mid), low == 1, size, name, &id);
    return error.type() == QSqlError::NoError ? id : -1;
}

QStringList Names(const SDownloads& page)
{
    QStringList names;
    for (WDownload* item : page.Items())
        names << item->name;
    return names;
}

int Rows()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM downloads"));
    return q.next() ? q.value(0).toInt() : -1;
}
}

class TestSDownloads : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> store;
    QDateTime clock;

    // A course whose storage folder is `folder` (made when asked).
    void AddCourse(int n, const QString& folder)
    {
        CourseFile f;
        f.lid = Key(n);
        f.cid = Key(n + 100);
        f.tag = QByteArray::fromHex("9a3c51e07b2d48f6");
        f.cpath = kCpath;
        f.cdomain = QStringLiteral(".cdn.orva.test");
        f.info = QJsonObject{{"name", QStringLiteral("Course %1").arg(n)}};
        QSqlError error;
        QCOMPARE(int(CourseStore::Add(f, folder, &error)), int(CourseStore::AddResult::Added));
    }

    // Where the reference server keeps a course's lesson: the path its URL names.
    static QString Served(const QString& root, int course, int mid)
    {
        return root + QLatin1Char('/') + QString::fromLatin1(Key(course).toHex()) + QLatin1Char('/') + kCpath
               + QLatin1Char('/') + QString::fromLatin1(Key(course + 100).toHex()) + QLatin1Char('/')
               + LessonFileName(Mid(mid), false);
    }

    // The reference server with HTTPS content as well, so both schemes of the retries reach
    // it: its CA made in tls and trusted, the player's proxy setting pointing at it. Undone
    // by the returned guard.
    struct TlsContent {
        ~TlsContent()
        {
            QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
            qunsetenv("ORVA_HTTP_PROXY");
        }
    };
    static std::unique_ptr<TlsContent> StartTls(RefServer& server, const QString& served, const QTemporaryDir& tls)
    {
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA), tls.path()});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return nullptr;
        if (!server.Start(served, {QStringLiteral("--content-tls-cert"), tls.filePath(QStringLiteral("content.pem")),
                                   QStringLiteral("--content-tls-key"), tls.filePath(QStringLiteral("content.key"))}))
            return nullptr;
        auto guard = std::make_unique<TlsContent>();
        qputenv("ORVA_HTTP_PROXY", QByteArray("127.0.0.1:") + QByteArray::number(server.port));
        qputenv("ORVA_CA_FILE", tls.filePath(QStringLiteral("ca.pem")).toLocal8Bit());
        QString error;
        if (!App::UseHttpProxy(&error) || !App::TrustExtraCa(&error))
            return nullptr;
        return guard;
    }

    // The logged requests for one lesson's file.
    static QList<RefServer::Request> For(const QList<RefServer::Request>& log, int mid)
    {
        QList<RefServer::Request> mine;
        for (const RefServer::Request& r : log)
            if (r.path.endsWith(LessonFileName(Mid(mid), false)))
                mine << r;
        return mine;
    }

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(orva);
        Icon::Build();
        SDownloads::now = [this] { return clock; };
    }

    void init()
    {
        store = std::make_unique<TestStore>();
        QVERIFY(Database::Open());
        CONFS = new Configs;
        CONFS->ltr = true;
        clock = At(QStringLiteral("12:00:00.000"));
    }

    void cleanup() { store.reset(); }

    // The window for a given time: open or not, and when the timer fires.
    void window_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("till");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("before the opening") << "21:00:00.000" << 22 << 24 << false << qint64(3601000);
        QTest::newRow("at the opening instant") << "22:00:00.000" << 22 << 24 << false << qint64(1000);
        QTest::newRow("just opened, closes at midnight") << "22:00:00.001" << 22 << 24 << true << qint64(7200999);
        QTest::newRow("last instant before midnight") << "23:59:59.999" << 22 << 24 << true << qint64(1001);
        QTest::newRow("over for today") << "11:00:00.000" << 8 << 10 << false << qint64(21 * 3600000 + 1000);
        QTest::newRow("at the closing instant") << "10:00:00.000" << 8 << 10 << false << qint64(22 * 3600000 + 1000);
        QTest::newRow("whole day, at midnight") << "00:00:00.000" << 0 << 24 << false << qint64(1000);
        QTest::newRow("whole day, at noon") << "12:00:00.000" << 0 << 24 << true << qint64(12 * 3600000 + 1000);
    }
    void window()
    {
        QFETCH(QString, now);
        QFETCH(int, from);
        QFETCH(int, till);
        const DownloadWindow::Plan plan = DownloadWindow::Compute(At(now), from, till);
        QTEST(plan.active, "active");
        QTEST(plan.delay, "delay");
        QCOMPARE(plan.wake, qMin(plan.delay, qint64(60000)));
    }

    // Set arms the timer for the next boundary; Off hides the pause button, shows its notice
    // and stops the timer; an hour again brings them back.
    void setAndSchedule()
    {
        SDownloads page;
        page.show();
        clock = At(QStringLiteral("21:00:00.000"));
        page.Set(22, 24);
        QVERIFY(!page.active);
        QVERIFY(page.timer.isActive());
        // One second after the opening, an hour on; the timer re-checks within a minute.
        QCOMPARE(page.timer.interval(), 60000);
        clock = At(QStringLiteral("21:59:30.000"));
        emit page.timer.timeout({});
        QVERIFY(!page.active);
        QCOMPARE(page.timer.interval(), 31000);
        QVERIFY(page.pause->isVisible());
        QVERIFY(!page.off->isVisible());
        QCOMPARE(page.pause->icon().cacheKey(), page.pauseIcon.cacheKey());

        // The timer fires one second after the opening.
        clock = At(QStringLiteral("22:00:01.000"));
        emit page.timer.timeout({});
        QVERIFY(page.active);
        QCOMPARE(page.timer.interval(), 60000);
        QCOMPARE(page.pause->icon().cacheKey(), page.pauseOn.cacheKey());

        page.Set(-1, 24);
        QVERIFY(!page.active);
        QVERIFY(!page.timer.isActive());
        QVERIFY(page.off->isVisible());
        QVERIFY(!page.pause->isVisible());

        page.Set(22, 23);
        QVERIFY(page.pause->isVisible());
        QVERIFY(!page.off->isVisible());
        QVERIFY(page.active);
        QCOMPARE(page.timer.interval(), 60000);
        clock = At(QStringLiteral("22:59:59.500"));
        page.Schedule();
        QCOMPARE(page.timer.interval(), 1500);
    }

    // Hours a damaged store may hold: a start outside the day is off, an end is pulled into
    // the day after the start.
    void hoursOutOfRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("till");
        QTest::addColumn<int>("wantFrom");
        QTest::addColumn<int>("wantTill");
        QTest::newRow("start past the day") << 24 << 25 << -1 << 25;
        QTest::newRow("negative start") << -7 << 3 << -1 << 3;
        QTest::newRow("end before start") << 20 << 5 << 20 << 21;
        QTest::newRow("end past midnight") << 20 << 30 << 20 << 24;
    }
    void hoursOutOfRange()
    {
        QFETCH(int, from);
        QFETCH(int, till);
        SDownloads page;
        page.Set(from, till);
        QTEST(page.from, "wantFrom");
        QTEST(page.till, "wantTill");
        QCOMPARE(page.off->isVisibleTo(&page), page.from == -1);
        QCOMPARE(page.timer.isActive(), page.from != -1);
        if (page.timer.isActive())
            QVERIFY(page.timer.interval() > 0 && page.timer.interval() <= 24 * 3600000 + 1000);
    }

    // The pause button shows the pause state and whether the window is open.
    void pauseIcon_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("icon");
        QTest::newRow("paused, open") << true << "12:00:00.000" << "play_on";
        QTest::newRow("paused, closed") << true << "03:00:00.000" << "play";
        QTest::newRow("running, open") << false << "12:00:00.000" << "pause_on";
        QTest::newRow("running, closed") << false << "03:00:00.000" << "pause";
    }
    void pauseIcon()
    {
        QFETCH(bool, paused);
        QFETCH(QString, now);
        QFETCH(QString, icon);
        SDownloads page;
        clock = At(now);
        page.Set(8, 20);
        page.Pause(paused, QByteArray());
        const QHash<QString, qint64> icons{{"play_on", page.playOn.cacheKey()}, {"play", page.play.cacheKey()},
                                           {"pause_on", page.pauseOn.cacheKey()}, {"pause", page.pauseIcon.cacheKey()}};
        QCOMPARE(icons.key(page.pause->icon().cacheKey()), icon);
        // The button toggles it.
        page.pause->click();
        QCOMPARE(page.paused, !paused);
    }

    // The queued rows are listed in table order; the empty notice shows exactly when there
    // are none. A row shows its name (cut at 200 pixels, in full as the tool tip).
    void rowsAndNotices()
    {
        {
            SDownloads page;
            page.show();
            QVERIFY(page.empty->isVisible());
            QVERIFY(page.Items().isEmpty());
        }
        const QString longName = QStringLiteral("A very long lesson name that does not fit in two hundred pixels at all");
        QVERIFY(Queue(1, 1, 100, QStringLiteral("first")) > 0);
        QVERIFY(Queue(1, 2, 100, longName) > 0);
        QVERIFY(Queue(1, 2, 50, QStringLiteral("low"), 1) > 0);
        QVERIFY(Queue(1, 3, 100, QStringLiteral("<b>bold</b>")) > 0);   // a name is text, never markup
        QCOMPARE(Queue(1, 1, 100, QStringLiteral("again")), -1);   // one row per file
        SDownloads page;
        page.show();
        QVERIFY(!page.empty->isVisible());
        QCOMPARE(Names(page), (QStringList{"first", longName, "low", "<b>bold</b>"}));
        QLabel* markup = page.Items()[3]->label;
        QCOMPARE(markup->textFormat(), Qt::PlainText);
        QCOMPARE(markup->text(), QStringLiteral("<b>bold</b>"));
        QVERIFY(markup->toolTip().contains(QStringLiteral("&lt;b&gt;")));   // shown as written
        WDownload* item = page.Items()[1];
        QCOMPARE(item->mid, Mid(2));
        QCOMPARE(item->label->toolTip(), longName);
        QVERIFY(item->label->text().endsWith(QChar(0x2026)));
        QVERIFY(item->label->fontMetrics().horizontalAdvance(item->label->text()) <= 200);
        QVERIFY(item->percent->text().isEmpty());
        QVERIFY(!item->error && !item->spinner);
        QCOMPARE(page.Items()[2]->low, 1);
        QVERIFY(!page.reset->isVisible());
        QVERIFY(!page.pause->isVisible() || page.from != -1);

        // Deleting rows: the table row goes, the widget is hidden, the last one brings the
        // empty notice back.
        for (WDownload* w : page.Items())
            page.Delete(w);
        QCOMPARE(Rows(), 0);
        QVERIFY(page.Items().isEmpty());
        QVERIFY(!item->isVisible());
        QVERIFY(page.empty->isVisible());
    }

    // A report from the transfer's thread lands on the GUI thread for the item that was being
    // fetched when it was made, even when another item is current by the time it lands.
    void updateFromThread()
    {
        QVERIFY(Queue(1, 1, 100, QStringLiteral("one")) > 0);
        QVERIFY(Queue(1, 2, 100, QStringLiteral("two")) > 0);
        SDownloads page;
        WDownload* one = page.Items()[0];
        WDownload* two = page.Items()[1];
        page.current = one;
        std::thread([&page] {
            page.Update(0.4567, 0, 0);
            page.Update(0.4599, 0, 0);   // the same whole percent: not carried over
        }).join();
        page.current = two;
        QVERIFY(one->percent->text().isEmpty());   // not yet: posted to the GUI thread
        QTRY_COMPARE(one->percent->text(), QStringLiteral("45%"));
        QVERIFY(two->percent->text().isEmpty());
        QCOMPARE(one->state, 0);
        QCOMPARE(Rows(), 2);

        // A report of 1 or more is a complete file: the row goes.
        std::thread([&page] { page.Update(1.0, -1, 0); }).join();
        QTRY_VERIFY(!two->isVisible() && page.Items().size() == 1);
        QCOMPARE(Rows(), 1);
        QCOMPARE(page.Items()[0], one);
    }

    // An outcome code shows on the row: the error icon with its tool tip (codes above 0), the
    // spinner stopped, the reset button; -1 is no error. Reset clears them all.
    void outcomes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("detail");
        QTest::addColumn<QString>("tip");
        QTest::newRow("free space") << 1 << 0 << "File Space.";
        QTest::newRow("open") << 2 << 5 << "File Open 5.";
        QTest::newRow("write") << 3 << 2 << "File Write 2.";
        QTest::newRow("server without the whole file") << 4 << 0 << "DL Short.";
        QTest::newRow("expired") << 498 << 0 << "DL Expired.";
        QTest::newRow("limited") << 499 << 0 << "DL Limited.";
        QTest::newRow("other status") << 404 << 0 << "";
        QTest::newRow("interrupted") << -1 << 0 << "(none)";
    }
    void outcomes()
    {
        QFETCH(int, code);
        QFETCH(int, detail);
        QFETCH(QString, tip);
        QVERIFY(Queue(1, 1, 100, QStringLiteral("one")) > 0);
        SDownloads page;
        page.show();
        WDownload* item = page.Items()[0];
        item->Pause(false);   // as a running transfer has it
        QVERIFY(item->spinner->isVisible());
        page.current = item;
        page.Update(0.25, code, detail);
        QTRY_COMPARE(item->state, code);
        QCOMPARE(item->percent->text(), QStringLiteral("25%"));
        QVERIFY(!item->spinner->isVisible());
        if (code > 0) {
            QVERIFY(item->error && item->error->isVisible());
            QCOMPARE(item->error->toolTip(), tip);
            QVERIFY(page.reset->isVisible());
        } else {
            QVERIFY(!item->error);
            QVERIFY(!page.reset->isVisible());
        }
        page.reset->click();
        QCOMPARE(item->state, 0);
        QVERIFY(!item->error || !item->error->isVisible());
        QVERIFY(!page.reset->isVisible());
        QCOMPARE(Rows(), 1);
    }

    // The help button opens the help page in the browser.
    void help()
    {
        Browser browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
        SDownloads page;
        page.help->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(browser.opened[0].path(), QStringLiteral("/player/help/downloads"));
        QCOMPARE(browser.opened[0].scheme(), QStringLiteral("https"));
    }

    // The queue for real: each file fetched in list order from where it stood, byte for byte;
    // a course that left the library and a course folder that is gone fail with code 2 and
    // their tool tip, and the rest goes on; the rows of finished files go.
    void queueRuns()
    {
        QTemporaryDir served, local;
        RefServer server;
        QVERIFY(server.Start(served.path()));
        const QByteArray a = Random(400000, 1), b = Random(250000, 2), c = Random(1000, 3);
        for (auto [course, mid, data] : {std::make_tuple(1, 1, a), std::make_tuple(1, 2, b), std::make_tuple(2, 3, c),
                                         std::make_tuple(3, 4, c)}) {
            QVERIFY(QDir().mkpath(QFileInfo(Served(served.path(), course, mid)).path()));
            QVERIFY(Write(Served(served.path(), course, mid), data));
        }
        const QString folder = local.filePath(QStringLiteral("course1"));
        QVERIFY(QDir().mkpath(folder));
        AddCourse(1, folder);
        AddCourse(2, local.filePath(QStringLiteral("course2")));   // its folder is gone
        AddCourse(3, local.filePath(QStringLiteral("course3")));
        QVERIFY(QDir().mkpath(local.filePath(QStringLiteral("course3"))));
        QVERIFY(Write(QDir(folder).filePath(LessonFileName(Mid(2), false)), b.left(1000)));   // partly fetched

        QVERIFY(Queue(3, 4, c.size(), QStringLiteral("deleted course")) > 0);
        QVERIFY(Queue(1, 1, a.size(), QStringLiteral("one")) > 0);
        QVERIFY(Queue(2, 3, c.size(), QStringLiteral("no folder")) > 0);
        QVERIFY(Queue(1, 2, b.size(), QStringLiteral("two")) > 0);
        QCOMPARE(CourseStore::Delete(Key(3), Key(103)).type(), QSqlError::NoError);

        SDownloads page;
        page.show();
        const QList<WDownload*> items = page.Items();
        page.Set(0, 24);   // open now (noon)
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().size() == 2 && !page.downloader->busy, 30000);
        QCOMPARE(Names(page), (QStringList{"deleted course", "no folder"}));
        for (WDownload* failed : page.Items()) {
            QCOMPARE(failed->state, 2);
            QCOMPARE(failed->error->toolTip(), QStringLiteral("File Open %1.").arg(int(QFileDevice::OpenError)));
        }
        QVERIFY(page.reset->isVisible());
        QVERIFY(!items[1]->isVisible() && !items[3]->isVisible());
        QCOMPARE(Rows(), 2);
        QVERIFY(Read(QDir(folder).filePath(LessonFileName(Mid(1), false))) == a);
        QVERIFY(Read(QDir(folder).filePath(LessonFileName(Mid(2), false))) == b);
        QVERIFY(!QFile::exists(local.filePath(QStringLiteral("course2"))));
        QVERIFY(QDir(local.filePath(QStringLiteral("course3"))).isEmpty());

        const QList<RefServer::Request> log = server.Log();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].rawQuery, QStringLiteral("r=0&f=3&v=33&bytes=0"));
        QCOMPARE(log[0].path.section(QLatin1Char('/'), -1), LessonFileName(Mid(1), false));
        QCOMPARE(log[0].host, 0);
        QCOMPARE(log[0].scheme, QStringLiteral("http"));
        QCOMPARE(log[1].rawQuery, QStringLiteral("r=0&f=3&v=33&bytes=1000"));

        // The failed ones are not tried again until Reset, and then fail the same way.
        page.Reset();
        QTRY_VERIFY(page.reset->isVisible() && !page.downloader->busy);
        QCOMPARE(server.Log().size(), 2);
        page.Delete(page.Items()[0]);
        page.Delete(page.Items()[0]);
        QVERIFY(page.empty->isVisible());
    }

    // Deleting the item being fetched stops its transfer, and the next item starts once the
    // stopped one has reported; a partly fetched file keeps what it has. Pausing for the file
    // being fetched returns only once the transfer has let go of it; resuming goes on.
    void deleteAndPauseWhileFetching()
    {
        QTemporaryDir served, local;
        RefServer server;
        QVERIFY(server.Start(served.path()));
        const QByteArray a = Random(300000, 4), b = Random(200000, 5);
        QVERIFY(QDir().mkpath(QFileInfo(Served(served.path(), 1, 1)).path()));
        QVERIFY(Write(Served(served.path(), 1, 1), a));
        QVERIFY(Write(Served(served.path(), 1, 2), b));
        AddCourse(1, local.path());
        const QString fileA = local.filePath(LessonFileName(Mid(1), false));
        const QString fileB = local.filePath(LessonFileName(Mid(2), false));
        QVERIFY(Queue(1, 1, a.size(), QStringLiteral("one")) > 0);
        QVERIFY(Queue(1, 2, b.size(), QStringLiteral("two")) > 0);
        QVERIFY(server.Fault(QStringLiteral("stall=5000&path=") + LessonFileName(Mid(1), false)));
        QVERIFY(server.Fault(QStringLiteral("stall=7000&path=") + LessonFileName(Mid(2), false)));

        SDownloads page;
        page.show();
        page.Set(0, 24);
        QTRY_COMPARE(QFileInfo(fileA).size(), 5000);
        WDownload* one = page.Items()[0];
        QCOMPARE(page.current.load(), one);
        QVERIFY(page.downloader->busy);
        page.Delete(one);
        // The stopped transfer reports, and the next item starts (and stalls).
        QTRY_COMPARE(QFileInfo(fileB).size(), 7000);
        QCOMPARE(QFileInfo(fileA).size(), 5000);
        QCOMPARE(Rows(), 1);

        // Playing "two" pauses the queue and waits for its file.
        QVERIFY(page.downloader->busy);
        page.Hold(Key(1), Key(101), Mid(2));
        QVERIFY(!page.downloader->busy);
        QCOMPARE(page.pause->icon().cacheKey(), page.playOn.cacheKey());
        QTRY_COMPARE(page.Items()[0]->state, -1);   // its final report, posted before busy went
        QCOMPARE(page.Items()[0]->percent->text(), QStringLiteral("3%"));   // 7000 / 200000
        QVERIFY(!page.Items()[0]->spinner->isVisible());

        page.Hold(QByteArray(), QByteArray(), QByteArray());   // the lesson stopped: the rest is fetched
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().isEmpty(), 30000);
        QVERIFY(Read(fileB) == b);
        QVERIFY(Read(fileA) == a.left(5000));
        QCOMPARE(Rows(), 0);
        QVERIFY(page.empty->isVisible());
        QCOMPARE(server.Log().last().Param(QStringLiteral("bytes")), QStringLiteral("7000"));
    }

    // The learner's pause and playback's hold are apart: a lesson that starts and stops
    // never resumes a queue the learner paused; the learner's resume while a lesson plays
    // runs the queue, but never on the playing lesson's file (the decoder writes it).
    void learnerPauseApartFromPlayback()
    {
        QTemporaryDir served, local;
        RefServer server;
        QVERIFY(server.Start(served.path()));
        const QByteArray a = Random(300000, 6), b = Random(200000, 7);
        QVERIFY(QDir().mkpath(QFileInfo(Served(served.path(), 1, 1)).path()));
        QVERIFY(Write(Served(served.path(), 1, 1), a));
        QVERIFY(Write(Served(served.path(), 1, 2), b));
        AddCourse(1, local.path());
        const QString fileA = local.filePath(LessonFileName(Mid(1), false));
        const QString fileB = local.filePath(LessonFileName(Mid(2), false));
        QVERIFY(Queue(1, 1, a.size(), QStringLiteral("one")) > 0);
        QVERIFY(Queue(1, 2, b.size(), QStringLiteral("two")) > 0);

        SDownloads page;
        page.show();
        page.pause->click();   // the learner pauses before the window opens
        page.Set(0, 24);
        QVERIFY(page.paused);
        QVERIFY(!page.downloader->busy);

        // A lesson plays and stops: the queue stays paused.
        page.Hold(Key(1), Key(101), Mid(1));
        page.Hold(QByteArray(), QByteArray(), QByteArray());
        QVERIFY(page.paused);
        QTest::qWait(300);
        QVERIFY(!page.downloader->busy);
        QVERIFY(!QFile::exists(fileA) && !QFile::exists(fileB));
        QCOMPARE(page.pause->icon().cacheKey(), page.playOn.cacheKey());

        // Lesson "one" plays; the learner resumes: "two" is fetched, "one" never.
        page.Hold(Key(1), Key(101), Mid(1));
        QCOMPARE(page.pause->icon().cacheKey(), page.playOn.cacheKey());
        page.pause->click();
        QVERIFY(!page.paused && !page.held);
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().size() == 1, 30000);   // "two" done
        QVERIFY(Read(fileB) == b);
        QCOMPARE(page.Items()[0]->mid, Mid(1));
        QTest::qWait(300);
        QVERIFY(!page.downloader->busy);
        QVERIFY(!QFile::exists(fileA));

        // The lesson stops: now "one" is fetched.
        page.Hold(QByteArray(), QByteArray(), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().isEmpty(), 30000);
        QVERIFY(Read(fileA) == a);
        QVERIFY(Read(fileB) == b);
    }

    // The HTTPS attempts reach the reference server too, through the proxy's tunnel, with
    // the content hosts' certificate verified against the local CA: after a failed plain
    // request the retry goes out as https with r = 1 and completes the file.
    void httpsRetryThroughTunnel()
    {
        QTemporaryDir served, local, tls;
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA), tls.path()});
        QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
        RefServer server;
        QVERIFY(server.Start(served.path(), {QStringLiteral("--content-tls-cert"), tls.filePath(QStringLiteral("content.pem")),
                                             QStringLiteral("--content-tls-key"), tls.filePath(QStringLiteral("content.key"))}));
        qputenv("ORVA_HTTP_PROXY", QByteArray("127.0.0.1:") + QByteArray::number(server.port));
        qputenv("ORVA_CA_FILE", tls.filePath(QStringLiteral("ca.pem")).toLocal8Bit());
        QString error;
        QVERIFY2(App::UseHttpProxy(&error) && App::TrustExtraCa(&error), qPrintable(error));

        const QByteArray a = Random(150000, 7);
        QVERIFY(QDir().mkpath(QFileInfo(Served(served.path(), 1, 1)).path()));
        QVERIFY(Write(Served(served.path(), 1, 1), a));
        AddCourse(1, local.path());
        QVERIFY(Queue(1, 1, a.size(), QStringLiteral("one")) > 0);
        QVERIFY(server.Fault(QStringLiteral("close=1000")));
        SDownloads page;
        int waits = 0;
        page.downloader->retryWait = [&waits](const std::atomic<bool>&) { ++waits; };
        page.Set(0, 24);
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().isEmpty(), 30000);
        QVERIFY(Read(local.filePath(LessonFileName(Mid(1), false))) == a);
        QCOMPARE(waits, 1);
        const QList<RefServer::Request> log = server.Log();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].scheme + QLatin1Char(' ') + log[0].rawQuery, QStringLiteral("http r=0&f=3&v=33&bytes=0"));
        QCOMPARE(log[1].scheme + QLatin1Char(' ') + log[1].rawQuery, QStringLiteral("https r=1&f=3&v=33&bytes=1000"));
        QCOMPARE(log[1].host, 0);
        QCOMPARE(log[1].status, 200);
        QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
        qunsetenv("ORVA_HTTP_PROXY");
    }

    // A content server that holds less than the course document says: the rest is asked for
    // again only after the pause, alternating the scheme, and after five answers in a row
    // without a byte the item stops with its own error, keeps what was written and lets the
    // queue go on. Over 60 s of the player's clock (the pauses counted, not slept) that is
    // six requests. "Reset Errors" tries it again.
    void serverWithoutWholeFile()
    {
        QTemporaryDir served, local, tls;
        RefServer server;
        const auto guard = StartTls(server, served.path(), tls);
        QVERIFY(guard);
        const QByteArray whole = Random(120000, 8), next = Random(30000, 9);
        const QByteArray held = whole.left(whole.size() - 5000);
        QVERIFY(QDir().mkpath(QFileInfo(Served(served.path(), 1, 1)).path()));
        QVERIFY(Write(Served(served.path(), 1, 1), held));
        QVERIFY(Write(Served(served.path(), 1, 2), next));
        AddCourse(1, local.path());
        QVERIFY(Queue(1, 1, whole.size(), QStringLiteral("short")) > 0);
        QVERIFY(Queue(1, 2, next.size(), QStringLiteral("next")) > 0);

        std::atomic<qint64> paused{0};   // ms of the player's clock spent in pauses (outlives the page)
        SDownloads page;
        page.show();
        page.downloader->retryWait = [&paused](const std::atomic<bool>&) { paused += 15000; };
        page.Set(0, 24);
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().size() == 1 && page.Items()[0]->state > 0 && !page.downloader->busy,
                                 30000);
        WDownload* item = page.Items()[0];
        QCOMPARE(item->name, QStringLiteral("short"));
        QCOMPARE(item->state, 4);
        QVERIFY(item->error && item->error->isVisible());
        QCOMPARE(item->error->toolTip(), QStringLiteral("DL Short."));
        QCOMPARE(item->percent->text(), QStringLiteral("95%"));
        QVERIFY(page.reset->isVisible());
        QVERIFY(Read(local.filePath(LessonFileName(Mid(1), false))) == held);
        QVERIFY(Read(local.filePath(LessonFileName(Mid(2), false))) == next);   // the queue went on
        QCOMPARE(Rows(), 1);

        QCOMPARE(paused.load(), qint64(60000));
        QStringList seen;
        for (const RefServer::Request& r : For(server.Log(), 1))
            seen << QStringLiteral("%1 %2 r=%3 bytes=%4").arg(r.scheme).arg(r.status).arg(r.Attempt()).arg(r.Bytes());
        QCOMPARE(seen, (QStringList{"http 200 r=0 bytes=0", "http 200 r=0 bytes=115000", "https 200 r=1 bytes=115000",
                                    "http 200 r=2 bytes=115000", "https 200 r=3 bytes=115000",
                                    "http 200 r=4 bytes=115000"}));
        // Nothing more is asked for it while it shows the error.
        page.Schedule();
        QTest::qWait(300);
        QCOMPARE(For(server.Log(), 1).size(), 6);

        // The server gets the whole file; "Reset Errors" fetches the rest.
        QVERIFY(Write(Served(served.path(), 1, 1), whole));
        page.reset->click();
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().isEmpty() && !page.downloader->busy, 30000);
        QVERIFY(Read(local.filePath(LessonFileName(Mid(1), false))) == whole);
        QCOMPARE(For(server.Log(), 1).last().Bytes(), qint64(115000));
        QCOMPARE(Rows(), 0);
    }

    // The long bodies of redirections and refusals are read and dropped as they come: the
    // status is acted on when the answer ends, never only when the transfer time-out (30 s)
    // gives up on an unread rest. The hop goes on to the server it names; the refusal ends
    // the item with its code; nothing of either body is written.
    void longErrorBodies()
    {
        QTemporaryDir served, local;
        RefServer server;
        QVERIFY(server.Start(served.path()));
        const QByteArray a = Random(100000, 10), b = Random(100000, 11);
        QVERIFY(QDir().mkpath(QFileInfo(Served(served.path(), 1, 1)).path()));
        QVERIFY(Write(Served(served.path(), 1, 1), a));
        QVERIFY(Write(Served(served.path(), 1, 2), b));
        AddCourse(1, local.path());
        QVERIFY(Queue(1, 1, a.size(), QStringLiteral("moved")) > 0);
        QVERIFY(Queue(1, 2, b.size(), QStringLiteral("refused")) > 0);
        QVERIFY(server.Fault(QStringLiteral("status=302&body=16000000&path=") + LessonFileName(Mid(1), false)));
        QVERIFY(server.Fault(QStringLiteral("status=501&body=16000000&path=") + LessonFileName(Mid(2), false)));

        SDownloads page;
        // A body left unread stops the transfer, which the transfer time-out then ends as a
        // failed request, retried: the log below would show it. A short one makes that quick;
        // a body read as it comes keeps bytes flowing and never meets it.
        page.downloader->transferTimeoutMs = 2000;
        int waits = 0;
        page.downloader->retryWait = [&waits](const std::atomic<bool>&) { ++waits; };
        page.Set(0, 24);
        QTRY_VERIFY_WITH_TIMEOUT(page.Items().size() == 1 && page.Items()[0]->state > 0 && !page.downloader->busy,
                                 60000);
        QCOMPARE(waits, 0);
        QCOMPARE(page.Items()[0]->name, QStringLiteral("refused"));
        QCOMPARE(page.Items()[0]->state, 501);
        QVERIFY(Read(local.filePath(LessonFileName(Mid(1), false))) == a);
        QCOMPARE(QFileInfo(local.filePath(LessonFileName(Mid(2), false))).size(), 0);
        QStringList seen;
        for (const RefServer::Request& r : server.Log())
            seen << QStringLiteral("%1 dl%2 %3").arg(r.status).arg(r.host).arg(r.path.section(QLatin1Char('/'), -1));
        QCOMPARE(seen, (QStringList{"302 dl0 " + LessonFileName(Mid(1), false), "200 dl2 " + LessonFileName(Mid(1), false),
                                    "501 dl0 " + LessonFileName(Mid(2), false)}));
    }

    // A new row (the course page's "Add to Download List") is appended and fetched at once
    // while the window is open; outside the window it waits.
    void appendRuns()
    {
        QTemporaryDir served, local;
        RefServer server;
        QVERIFY(server.Start(served.path()));
        const QByteArray a = Random(100000, 6);
        QVERIFY(QDir().mkpath(QFileInfo(Served(served.path(), 1, 1)).path()));
        QVERIFY(Write(Served(served.path(), 1, 1), a));
        AddCourse(1, local.path());
        SDownloads page;
        page.show();
        clock = At(QStringLiteral("03:00:00.000"));
        page.Set(22, 24);
        const int id = Queue(1, 1, a.size(), QStringLiteral("added"));
        WDownload* item = page.Append(id, Key(1), Key(101), Mid(1), 0, a.size(), QStringLiteral("added"));
        QVERIFY(!page.empty->isVisible());
        QTest::qWait(200);
        QVERIFY(server.Log().isEmpty());
        QVERIFY(!item->spinner);

        clock = At(QStringLiteral("22:00:01.000"));
        page.Schedule();
        QTRY_VERIFY_WITH_TIMEOUT(!item->isVisible() && page.empty->isVisible(), 30000);
        QVERIFY(Read(local.filePath(LessonFileName(Mid(1), false))) == a);
    }

    // A lesson's caption files come with it, from beside it on the same server, into its
    // course folder; a language the server does not have is given up.
    void captionsWithLesson()
    {
        QTemporaryDir served, local;
        RefServer server;
        QVERIFY(server.Start(served.path()));
        const QByteArray a = Random(50000, 7);
        const QString lesson = Served(served.path(), 1, 1);
        const QString id = QString::fromLatin1(Mid(1).toHex());
        const QByteArray en = "WEBVTT\n\n00:01.000 --> 00:02.000\nhello\n";
        const QByteArray fa = "WEBVTT\n\n00:01.000 --> 00:02.000\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\n";
        QVERIFY(QDir().mkpath(QFileInfo(lesson).path()));
        QVERIFY(Write(lesson, a));
        QVERIFY(Write(QFileInfo(lesson).path() + QLatin1Char('/') + id + QStringLiteral(".en.vtt"), en));
        QVERIFY(Write(QFileInfo(lesson).path() + QLatin1Char('/') + id + QStringLiteral(".fa.vtt"), fa));
        AddCourse(1, local.path());
        const QByteArray content = QStringLiteral(
            R"([{"type":"vid","stat":1,"_id":"%1","name":"one","cdn":[1],"size":[%2,0],"subs":["en","fa","de"]}])")
                                       .arg(id).arg(a.size()).toUtf8();
        QCOMPARE(CourseStore::StoreDocument(Key(1), Key(101), "{}", content, 1).type(), QSqlError::NoError);

        QVERIFY(Queue(1, 1, a.size(), QStringLiteral("one")) > 0);
        SDownloads page;
        page.show();
        QCOMPARE(page.Items().size(), 1);
        page.Set(0, 24);
        QTRY_VERIFY_WITH_TIMEOUT(page.empty->isVisible() && page.captions->Idle(), 30000);
        QVERIFY(Read(local.filePath(LessonFileName(Mid(1), false))) == a);
        QCOMPARE(Read(local.filePath(id + QStringLiteral(".en.vtt"))), en);
        QCOMPARE(Read(local.filePath(id + QStringLiteral(".fa.vtt"))), fa);
        QVERIFY(!QFile::exists(local.filePath(id + QStringLiteral(".de.vtt"))));
        QStringList captions;
        for (const RefServer::Request& r : server.Log())
            if (r.path.endsWith(QLatin1String(".vtt"))) {
                QVERIFY(r.rawQuery.isEmpty());
                captions << QString::number(r.status) + QLatin1Char(' ') + r.path.section(QLatin1Char('/'), -1);
            }
        captions.sort();
        QCOMPARE(captions, (QStringList{"200 " + id + ".en.vtt", "200 " + id + ".fa.vtt", "404 " + id + ".de.vtt",
                                        "404 " + id + ".de.vtt"}));
    }
};

QTEST_MAIN(TestSDownloads)
#include "tst_sdownloads.moc"
