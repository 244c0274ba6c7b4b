// The download list in the main window: built with the sidebar and shown by its buttons,
// the stored hours applied at start-up, new rows from the course page appended, and the
// queue paused while a lesson plays (waiting for the transfer only when it holds that very
// lesson's file) and resumed when the lesson stops.
#include "../app/tst_win.h"
#include "core/Globals.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "library/CourseDocument.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "media/Decoder.h"
#include "media/LessonMedia.h"
#include "ui/BButton.h"

#include <QJsonObject>
#include <QLabel>
#include <QNetworkProxy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {
const char* const Content = R"([
  {"type":"vid","stat":1,"cdn":[1],"_id":"0123456789abcdef01234567","name":"Video one",
   "time":600000,"size":[1000,500]},
  {"type":"aud","stat":1,"cdn":[1],"_id":"aaaaaaaaaaaaaaaaaaaaaa01","name":"Audio","time":120000,"size":[800,0]}
])";

QByteArray Key(int n)
{
    return QByteArray::fromHex("a0a0a0a0a0a0a0a0a0a0a0") + char(n);
}
}

class TestDownloadsWin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(orva); }

    // The sidebar has the page; the course list's button shows it and its back button
    // leads to the course list again.
    void builtAndShown()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        QVERIFY(win->downloads);
        QCOMPARE(win->side->downloads, static_cast<WPane*>(win->downloads));
        QVERIFY(win->side->courses->download->isVisibleTo(win->side->courses));
        win->side->courses->download->click();
        QVERIFY(win->downloads->isVisible());
        QVERIFY(!win->side->courses->isVisible());
        win->downloads->back->click();
        QVERIFY(!win->downloads->isVisible());
    }

    // The stored hours open the window at start-up; "dlfrom" -1 (the default) is off.
    void storedHours()
    {
        {
            WinFixture<> f;
            QCOMPARE(f.win->downloads->from, -1);
            QVERIFY(f.win->downloads->off->isVisibleTo(f.win->downloads));
            QVERIFY(!f.win->downloads->pause->isVisibleTo(f.win->downloads));
        }
        TestStore store;
        QVERIFY(Database::Open());
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('dlfrom', '3'), ('dltill', '5')")));
        CONFS = new Configs;
        CONFS->ltr = true;
        {
            Win win;
            QCOMPARE(win.downloads->from, 3);
            QCOMPARE(win.downloads->till, 5);
            QVERIFY(win.downloads->pause->isVisibleTo(win.downloads));
            QVERIFY(win.downloads->timer.isActive());
        }
    }

    // A row the course page queued is appended for the open course.
    void queuedAppends()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        win->lid = Key(1);
        win->cid = Key(101);
        QVERIFY(win->downloads->empty->isVisibleTo(win->downloads));
        win->Queued(7, QByteArray::fromHex("0123456789abcdef01234567"), 1, 500, QStringLiteral("Video one"));
        const QList<WDownload*> items = win->downloads->Items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->id, 7);
        QCOMPARE(items[0]->lid, Key(1));
        QCOMPARE(items[0]->cid, Key(101));
        QCOMPARE(items[0]->low, 1);
        QCOMPARE(items[0]->size, qint64(500));
        QVERIFY(!win->downloads->empty->isVisibleTo(win->downloads));
    }

    // Starting the lesson whose file is being fetched returns only once the transfer has let
    // go of it; another lesson pauses the queue without waiting; stopping resumes it.
    void playbackPausesQueue()
    {
        // Every content request goes to a proxy that takes it and never answers, so the
        // transfer stays busy until it is stopped.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), silent.serverPort()));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });

        WinFixture<> f;
        Win* win = f.win.get();
        QTemporaryDir folder;
        CourseFile file;
        file.lid = Key(1);
        file.cid = Key(101);
        file.tag = QByteArray::fromHex("9a3c51e07b2d48f6");
        file.cpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        file.cdomain = QStringLiteral(".cdn.orva.test");
        QSqlError error;
        QCOMPARE(int(CourseStore::Add(file, folder.path(), &error)), int(CourseStore::AddResult::Added));
        const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), QByteArray(Content), QByteArray("{}"));
        auto* video = static_cast<WMedia*>(WContent::Make(doc.items[0], win->side));
        auto* audio = static_cast<WMedia*>(WContent::Make(doc.items[1], win->side));
        win->decoder->courseDir = folder.filePath(QStringLiteral("missing"));   // starts fail at once
        QObject::disconnect(win->decoder, nullptr, win, nullptr);

        int id = 0;
        QCOMPARE(CourseStore::QueueDownload(Key(1), Key(101), video->mid, false, 1000, video->name, &id).type(),
                 QSqlError::NoError);
        SDownloads* list = win->downloads;
        list->Set(0, 24);
        list->Append(id, Key(1), Key(101), video->mid, 0, 1000, video->name);
        QTRY_VERIFY(!held.isEmpty());
        QVERIFY(list->downloader->busy);

        win->Start(audio);   // another file: no wait
        QVERIFY(list->held && !list->paused);
        QTRY_VERIFY(!list->downloader->busy);
        QTRY_COMPARE(win->decoder->pendingStarts.load(), 0);
        win->Stop(false, false);
        QVERIFY(!list->held && !list->paused);
        QTRY_VERIFY(held.size() == 2 && list->downloader->busy);   // fetched again

        win->Start(video);   // its own file: returns once the transfer has closed it
        QVERIFY(list->held);
        QVERIFY(!list->downloader->busy);
        QCOMPARE(list->playingMid, video->mid);
        QTRY_COMPARE(win->decoder->pendingStarts.load(), 0);
        win->Stop(false, false);
        QVERIFY(!list->held && !list->paused);
        QTRY_VERIFY(held.size() == 3 && list->downloader->busy);

        // Paused by the learner: a lesson's start and stop leave it paused.
        list->pause->click();
        QVERIFY(list->paused);
        QTRY_VERIFY(!list->downloader->busy);
        win->Start(audio);
        QTRY_COMPARE(win->decoder->pendingStarts.load(), 0);
        win->Stop(false, false);
        QVERIFY(list->paused);
        QTest::qWait(200);
        QVERIFY(!list->downloader->busy);
        QCOMPARE(held.size(), 3);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // Deleting files the queue is fetching stops that transfer first: "Delete File" of the
    // lesson and "Delete Files" of its course return only once the transfer has let go of
    // the file, so nothing goes on writing into a deleted file. Files of another course or
    // lesson leave it running. The queue is not paused: the item is fetched again.
    void deleteStopsTransfer()
    {
        QTcpServer silent;   // takes every content request and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), silent.serverPort()));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });

        WinFixture<> f;
        Win* win = f.win.get();
        QTemporaryDir folder;
        CourseFile file;
        file.lid = Key(1);
        file.cid = Key(101);
        file.tag = QByteArray::fromHex("9a3c51e07b2d48f6");
        file.cpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        file.cdomain = QStringLiteral(".cdn.orva.test");
        QSqlError error;
        QCOMPARE(int(CourseStore::Add(file, folder.path(), &error)), int(CourseStore::AddResult::Added));
        const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), QByteArray(Content), QByteArray("{}"));
        auto* video = static_cast<WMedia*>(WContent::Make(doc.items[0], win->side));
        auto* audio = static_cast<WMedia*>(WContent::Make(doc.items[1], win->side));
        win->lid = Key(1);
        win->cid = Key(101);
        win->decoder->courseDir = folder.path();
        const QString path = folder.filePath(LessonFileName(video->mid, false));

        int id = 0;
        QCOMPARE(CourseStore::QueueDownload(Key(1), Key(101), video->mid, false, 1000, video->name, &id).type(),
                 QSqlError::NoError);
        SDownloads* list = win->downloads;
        list->Set(0, 24);
        list->Append(id, Key(1), Key(101), video->mid, 0, 1000, video->name);
        QTRY_VERIFY(held.size() == 1 && list->downloader->busy);
        QVERIFY(QFile::exists(path));

        // Other files: the transfer goes on.
        win->Remove(audio);
        win->ReleaseFiles(Key(2), Key(101), QByteArray());
        QVERIFY(list->downloader->busy);

        // "Delete File" of the lesson being fetched.
        win->Remove(video);
        QVERIFY(!list->downloader->busy);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!list->paused);
        QTRY_VERIFY(held.size() == 2 && list->downloader->busy);   // fetched again, from an empty file

        // "Delete Files" of its course.
        win->ReleaseFiles(Key(1), Key(101), QByteArray());
        QVERIFY(!list->downloader->busy);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

QTEST_MAIN(TestDownloadsWin)
#include "tst_downloadswin.moc"
