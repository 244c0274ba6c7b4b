// Playback session control of the main window: opening and closing course items, resume
// positions, watched-interval reports, speed and volume, the display-sleep rule, deleting a
// lesson's files and the exam gate. The window's real decoder is there but plays nothing: its
// course folder does not exist, so a start fails at once; most tests cut its reports off and
// feed the window's slots directly, as the decoder would.
#include "tst_win.h"
#include "core/UpdateCheck.h"

#include "ui/WDialog.h"
#include "library/SCourse.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "core/SleepGuard.h"
#include "library/WContent.h"
#include "media/Decoder.h"
#include "media/Player.h"
#include "player/MError.h"
#include "player/MImage.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
const char* const Content = R"([
  {"type":"vid","stat":1,"cdn":[1],"_id":"0123456789abcdef01234567","name":"Video one",
   "time":600000,"size":[1000,500],"items":[{"name":"Intro","time":0},{"name":"Body","time":60}]},
  {"type":"aud","stat":1,"cdn":[1],"_id":"aaaaaaaaaaaaaaaaaaaaaa01","name":"Audio","time":120000,"img":"a.png",
   "size":[800,0]},
  {"type":"exm","stat":1,"_id":"eeeeeeeeeeeeeeeeeeeeee01","exam":{"preq":1}},
  {"type":"vid","stat":1,"cdn":[1],"_id":"bbbbbbbbbbbbbbbbbbbbbb02","name":"Gated","time":300000}
])";

// A window with the rows of a small course.
struct Session {
    WinFixture<> f;
    Win* win = f.win.get();
    QTemporaryDir course;   // the course folder for file deletion
    WMedia* video = nullptr;
    WMedia* audio = nullptr;
    WExam* exam = nullptr;
    WMedia* gated = nullptr;

    explicit Session(bool quiet = true)
    {
        const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), QByteArray(Content), QByteArray("{}"));
        QList<WContent*> rows;
        for (const CourseItem& item : doc.items)
            rows << WContent::Make(item, win->side);   // the window owns them through the sidebar
        for (int i = 0; i < rows.size(); ++i)
            if (doc.items[i].prerequisiteExam >= 0)
                rows[i]->exam = rows[doc.items[i].prerequisiteExam];
        video = static_cast<WMedia*>(rows.value(0));
        audio = static_cast<WMedia*>(rows.value(1));
        exam = static_cast<WExam*>(rows.value(2));
        gated = static_cast<WMedia*>(rows.value(3));
        // Starts fail at once, before any file is made or fetched.
        win->decoder->courseDir = Missing();
        if (quiet)
            QObject::disconnect(win->decoder, nullptr, win, nullptr);
    }

    QString Missing() const { return course.path() + QStringLiteral("/missing"); }

    // Starts an item and, once the decoder has given up on it, makes the window see it as
    // open and running in the decoder, as after a successful opening.
    void Open(WContent* item)
    {
        // An item seen as open counts as a start; the new one comes back to that count.
        const int before = win->decoder->pendingStarts;
        win->Start(item);
        QTRY_COMPARE(win->decoder->pendingStarts.load(), before);
        if (win->current == item && item->kind == WContent::MEDIA) {
            win->decoder->pendingStarts = 1;
        }
    }
};

int StoredPosition(const QByteArray& mid)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(mid);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

QList<QByteArray> Uploads()
{
    QList<QByteArray> bodies;
    QSqlQuery q(QStringLiteral("SELECT body FROM uploads ORDER BY id"));
    while (q.next())
        bodies << q.value(0).toByteArray();
    return bodies;
}

// Lessons whose bytes never come: every content request goes to a proxy that takes the
// connection and never answers, so a playback waits for its file until it is stopped.
struct Unanswered {
    QTcpServer server;
    Unanswered()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.serverPort()));
    }
    ~Unanswered() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
};

// Waits until the decoder has settled: no start queued behind the running one, and the one
// running (if any) is `playback`.
bool Settled(Decoder* d, int playback, int limitMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
        if (d->pendingStarts == (playback ? 1 : 0) && d->playback == playback)
            return true;
        QTest::qWait(10);
    }
    return false;
}

QString Stored(const QString& key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? QString::fromLocal8Bit(q.value(0).toByteArray()) : QString();
}

QList<WDialog*> Dialogs(Win* win)
{
    QList<WDialog*> shown;
    for (WDialog* d : win->findChildren<WDialog*>())
        if (d->isVisible())
            shown << d;
    return shown;
}

bool Says(QWidget* w, const QString& text)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text().contains(text))
            return true;
    return false;
}

QPushButton* ButtonOf(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}
}

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Startup::PrepareApplication(); }

    // Positions are stored when an item stops, whatever "pcont" says; they are used only
    // while it is on.
    void positionsStoredAndRestored_data()
    {
        QTest::addColumn<bool>("pcont");
        QTest::newRow("resume on") << true;
        QTest::newRow("resume off") << false;
    }
    void positionsStoredAndRestored()
    {
        QFETCH(bool, pcont);
        Session s;
        CONFS->pcont = pcont;
        QSqlQuery q;
        q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, 200)"));
        q.addBindValue(s.video->mid);
        QVERIFY(q.exec());
        QCOMPARE(s.win->ResumePosition(s.video), pcont ? 200 : 0);
        QCOMPARE(s.win->ResumePosition(s.audio), 0);   // nothing stored

        s.Open(s.video);
        QCOMPARE(s.win->current, s.video);
        QVERIFY(s.video->marked);
        s.win->Playing(321, false);

        // The next start stops the first item and stores where it was.
        s.Open(s.audio);
        QCOMPARE(s.win->current, s.audio);
        QVERIFY(!s.video->marked);
        QVERIFY(s.audio->marked);
        QCOMPARE(StoredPosition(s.video->mid), 321);
        QCOMPARE(s.win->ResumePosition(s.video), pcont ? 321 : 0);
        QCOMPARE(s.win->lastPos, 0);
        QCOMPARE(StoredPosition(s.audio->mid), -1);

        s.win->Playing(17, false);
        s.win->Stop(false, false);
        QCOMPARE(s.win->current, nullptr);
        QCOMPARE(s.win->lastMedia, s.audio);   // stays for "Retry"
        QVERIFY(!s.audio->marked);
        QCOMPARE(StoredPosition(s.audio->mid), 17);
        QVERIFY(!s.win->decoder->Active());
        QVERIFY(s.win->main->error->isHidden());
    }

    // Starting the item that is open does nothing: no stop, no new start.
    void startingTheOpenItemAgainDoesNothing()
    {
        Session s;
        s.Open(s.video);
        s.win->Playing(40, false);   // stored while playing
        s.win->Playing(43, false);   // too close to it to be stored yet
        s.win->Start(s.video);
        QCOMPARE(s.win->decoder->pendingStarts.load(), 1);
        QVERIFY(s.win->decoder->Active());
        QCOMPARE(s.win->current, s.video);
        QCOMPARE(s.win->lastPos, 43);
        QCOMPARE(StoredPosition(s.video->mid), 40);   // no stop stored 43
    }

    // Stretches of 6 seconds or more between jumps (and the stop) are reported once, in
    // 5-second units, after the lesson's id. A run "a-b" reports a..b one second after the
    // other; "j" marks the first report of a run as the first after a seek (a lesson that
    // resumes further in also begins with one).
    void watchedIntervals_data()
    {
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QByteArray>("pairs");   // hex of the big-endian pairs; empty: no report
        QTest::newRow("5 s, jump, 8 s: one interval")
            << "0-5,j303-311" << QByteArray("003d003e");   // 60.6 -> 61, 62.2 -> 62
        QTest::newRow("two long stretches in order") << "0-7,j40-52" << QByteArray("000000010008000a");
        QTest::newRow("exactly 6 s counts") << "j10-16" << QByteArray("00020003");
        QTest::newRow("backward jump ends a stretch") << "j100-110,j20-24" << QByteArray("00140016");
        QTest::newRow("nothing long enough: no report") << "0-5,j30-35" << QByteArray();
        // The lesson is 600 s long: what a report says beyond it was not watched.
        QTest::newRow("clipped to the lesson's length") << "j590-700" << QByteArray("00760078");
        QTest::newRow("wholly beyond the length: no report") << "j650-700" << QByteArray();
    }
    void watchedIntervals()
    {
        QFETCH(QString, runs);
        QFETCH(QByteArray, pairs);
        Session s;
        s.Open(s.video);
        for (QString run : runs.split(QLatin1Char(','))) {
            const bool jump = run.startsWith(QLatin1Char('j'));
            if (jump)
                run.remove(0, 1);
            const QStringList ends = run.split(QLatin1Char('-'));
            for (int p = ends[0].toInt(); p <= ends[1].toInt(); ++p)
                s.win->Playing(p, jump && p == ends[0].toInt());
        }
        s.win->Stop(false, false);
        const QByteArray mid = QByteArray::fromHex("0123456789abcdef01234567");
        // Stored as an upload record: kind byte "n", format 2, then the course's (here empty)
        // tag, lid and cid before the report.
        QCOMPARE(Uploads(), pairs.isEmpty() ? QList<QByteArray>()
                                            : QList<QByteArray>{QByteArray("n\x02") + mid + QByteArray::fromHex(pairs)});
        QVERIFY(s.win->views.isEmpty());
        QCOMPARE(s.win->viewStart, 0);

        // Reported once: the next item starts with an empty list.
        s.Open(s.audio);
        s.win->Stop(false, false);
        QCOMPARE(Uploads().size(), pairs.isEmpty() ? 0 : 1);
    }

    // The rate label and the decoder's speed follow the slider; step 5 is normal speed.
    void rateFollowsTheSlider_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("label");
        QTest::newRow("slowest") << 0 << "0.5x";
        QTest::newRow("normal") << 5 << "1.0x";
        QTest::newRow("double") << 15 << "2.0x";
        QTest::newRow("fastest") << 35 << "4.0x";
    }
    void rateFollowsTheSlider()
    {
        QFETCH(int, step);
        QFETCH(QString, label);
        Session s;
        CONFS->pratea = true;
        WSlider* slider = s.win->main->foot->rate->slider;
        slider->setValue(step == 20 ? 21 : 20);
        s.win->decoder->tempoPending = false;
        slider->setValue(step);
        QCOMPARE(s.win->main->foot->rate->label->text(), label);
        QCOMPARE(CONFS->prate, step);
        QVERIFY(qFuzzyCompare(s.win->decoder->rate.load(), step * 0.1 + 0.5));
        QVERIFY(s.win->decoder->tempoPending);
        QTRY_COMPARE(Stored("prate"), QString::number(step));   // a moment after the change, not only at close
        QVERIFY(Dialogs(s.win).isEmpty());
    }

    // The window takes the stored volume and speed into the sliders and the decoder.
    void storedGainAndRateReachTheDecoder()
    {
        TestStore store;
        QVERIFY(Database::Open());
        CONFS = new Configs;
        QVERIFY(CONFS->Update(QStringLiteral("pgain"), 20));
        QVERIFY(CONFS->Update(QStringLiteral("prate"), 3));
        delete CONFS;
        CONFS = new Configs;
        {
            Win win;
            QCOMPARE(win.main->foot->gain->slider->value(), 20);
            QVERIFY(qFuzzyCompare(win.decoder->gain.load(), 0.2));
            QCOMPARE(win.main->foot->rate->slider->value(), 3);
            QVERIFY(qFuzzyCompare(win.decoder->rate.load(), 0.8));
            QCOMPARE(win.main->foot->rate->label->text(), QStringLiteral("0.8x"));

            win.main->foot->gain->slider->setValue(73);
            QCOMPARE(CONFS->pgain, 73);
            QVERIFY(qFuzzyCompare(win.decoder->gain.load(), 0.73));
            QVERIFY(win.decoder->volumePending);
        }
        // Defaults: the middle volume reaches the decoder too, though the slider starts there.
        TestStore::Close();
        TestStore fresh;
        QVERIFY(Database::Open());
        CONFS = new Configs;
        Win win;
        QVERIFY(qFuzzyCompare(win.decoder->gain.load(), 0.5));
        QVERIFY(qFuzzyCompare(win.decoder->rate.load(), 1.0));
    }

    // Fast speeds bring a notice each time until the user acknowledges it; the
    // acknowledgement is stored.
    void rateNoticeUntilUnderstood()
    {
        Session s;
        QVERIFY(!CONFS->pratea);
        s.win->Rate(5);
        QCOMPARE(Dialogs(s.win).size(), 0);
        s.win->Rate(6);
        QCOMPARE(Dialogs(s.win).size(), 1);
        QVERIFY(Says(Dialogs(s.win).first(), QStringLiteral("Rate Computation.")));
        QVERIFY(qFuzzyCompare(s.win->decoder->rate.load(), 1.1));   // in effect already
        s.win->Rate(4);
        QCOMPARE(Dialogs(s.win).size(), 1);
        s.win->Rate(7);
        QCOMPARE(Dialogs(s.win).size(), 2);

        QPushButton* understand = ButtonOf(Dialogs(s.win).first(), QStringLiteral("Understand"));
        QVERIFY(understand);
        understand->click();
        QVERIFY(CONFS->pratea);
        QCOMPARE(Stored("pratea"), QStringLiteral("1"));
        QCOMPARE(Dialogs(s.win).size(), 1);
        s.win->Rate(20);
        s.win->Rate(35);
        QCOMPARE(Dialogs(s.win).size(), 1);
        QCOMPARE(s.win->main->foot->rate->label->text(), QStringLiteral("4.0x"));

        Configs later;   // as read at the next start
        QVERIFY(later.pratea);
    }

    // While a video plays one display-sleep assertion is held; audio holds none.
    void displaySleepRule()
    {
        Session s;
        auto* guard = new RecordingSleepGuard;
        s.win->guard.reset(guard);

        s.Open(s.audio);
        s.win->Playing(-1, false);
        QVERIFY(s.win->playing);
        QCOMPARE(guard->creates, 0);
        QVERIFY(!guard->Held());

        s.Open(s.video);
        QVERIFY(!s.win->playing);
        s.win->Playing(-1, false);
        QVERIFY(s.win->playing);
        QCOMPARE(guard->creates, 1);
        QVERIFY(guard->Held());
        QCOMPARE(guard->reason, QStringLiteral("Playing Video"));
        s.win->Playing(12, false);   // positions change nothing
        s.win->Playing(-1, false);
        QCOMPARE(guard->creates, 1);

        s.win->PlayPause();   // pause releases
        QVERIFY(!s.win->playing);
        QCOMPARE(guard->releases, 1);
        QVERIFY(!guard->Held());
        s.win->PlayPause();   // playing again creates exactly one
        QVERIFY(s.win->playing);
        QCOMPARE(guard->creates, 2);
        QCOMPARE(guard->releases, 1);

        Player* player = s.win->decoder->player();
        player->running = true;      // presenting, as at the end of a real playback
        s.win->Playing(-2, false);   // the end pauses
        QVERIFY(!s.win->playing);
        QVERIFY(!player->playing);
        QCOMPARE(guard->releases, 2);
        s.win->PlayPause();
        QCOMPARE(guard->creates, 3);
        QVERIFY(player->playing);
        s.win->Stop(false, false);
        QVERIFY(!player->running);   // stopped for good, not just paused
        QCOMPARE(guard->releases, 3);
        QCOMPARE(guard->creates, 3);
        QVERIFY(!guard->Held());
    }

    // Removing deletes both variants in the course folder; the lesson that plays is stopped
    // first, any other keeps playing.
    void removeDeletesBothVariants_data()
    {
        QTest::addColumn<bool>("removePlaying");
        QTest::newRow("the playing lesson") << true;
        QTest::newRow("another lesson") << false;
    }
    void removeDeletesBothVariants()
    {
        QFETCH(bool, removePlaying);
        Session s;
        s.Open(s.video);
        s.win->Playing(77, false);   // stored while playing
        s.win->Playing(80, false);   // stored by a stop only
        WMedia* target = removePlaying ? s.video : s.audio;
        WMedia* other = removePlaying ? s.audio : s.video;
        QDir folder(s.course.path());
        const QStringList names{LessonFileName(target->mid, false), LessonFileName(target->mid, true),
                                LessonFileName(other->mid, false)};
        for (const QString& name : removePlaying ? names : QStringList(names.mid(1))) {   // a missing variant is fine
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kivo");
        }
        s.win->decoder->courseDir = s.course.path();

        s.win->Remove(target);
        QVERIFY(!folder.exists(names[0]));
        QVERIFY(!folder.exists(names[1]));
        QVERIFY(folder.exists(names[2]));
        QCOMPARE(s.win->current, removePlaying ? nullptr : s.video);
        QCOMPARE(!s.win->decoder->Active(), removePlaying);
        QCOMPARE(StoredPosition(s.video->mid), removePlaying ? 80 : 77);
        QCOMPARE(s.win->lastPos, removePlaying ? 0 : 80);
    }

    // An item behind an exam that was not passed shows error 5 and opens nothing; its button
    // goes to the exam, and a running exam keeps every other item (and the program) closed.
    void examGate()
    {
        Session s;
        QCOMPARE(s.gated->exam, s.exam);
        s.win->Start(s.gated);
        QCOMPARE(s.win->decoder->pendingStarts.load(), 0);
        QCOMPARE(s.win->current, nullptr);
        QCOMPARE(s.win->lastMedia, nullptr);
        QCOMPARE(s.win->examItem, s.exam);
        QVERIFY(s.win->main->error->isVisible());
        QVERIFY(s.win->main->error->exam->isVisible());
        QVERIFY(Says(s.win->main->error, QStringLiteral("App Exam.")));

        s.win->main->error->exam->click();
        QCOMPARE(s.win->current, s.exam);
        QCOMPARE(s.win->examItem, s.exam);
        QVERIFY(s.exam->marked);

        s.exam->running = true;
        s.win->Start(s.video);
        QCOMPARE(s.win->current, s.exam);
        QCOMPARE(Dialogs(s.win).size(), 1);
        QVERIFY(Says(Dialogs(s.win).first(), QStringLiteral("Exam Active.")));
        QVERIFY(ButtonOf(Dialogs(s.win).first(), QStringLiteral("Close")));
        QVERIFY(!s.win->close());
        QVERIFY(s.win->isVisible());
        QCOMPARE(Dialogs(s.win).size(), 2);

        // Passed, the gate opens.
        s.exam->running = false;
        s.exam->passed = true;
        s.Open(s.gated);
        QCOMPARE(s.win->current, s.gated);
        QCOMPARE(s.win->examItem, s.exam);
        QVERIFY(s.win->main->error->isHidden());
    }

    // On the course page, a lesson behind an exam whose segment was never opened is closed
    // all the same: the window asks the page, which finds the gate in the document and makes
    // the exam's row for the "Go to Exam" button. Passed in the user state, nothing is made
    // and the lesson opens.
    void examGateInSegmentNeverOpened()
    {
        const QJsonArray content = QJsonDocument::fromJson(R"([
          {"type":"seg","stat":1,"name":"First"},
          {"type":"txt","stat":1,"_id":"000000000000000000000001","name":"Before"},
          {"type":"exm","stat":1,"_id":"eeeeeeeeeeeeeeeeeeeeee01","name":"Gate","exam":{"preq":1}},
          {"type":"seg","stat":1,"name":"Second"},
          {"type":"txt","stat":1,"_id":"000000000000000000000002","name":"After"}
        ])").array();
        for (const bool passed : {false, true}) {
            Session s;
            s.win->side->Home();
            s.win->side->ShowCourse(QDir(s.course.path()), QJsonObject{{"name", "Gated"}}, content,
                                    passed ? QJsonObject{{"exams", QJsonArray{"eeeeeeeeeeeeeeeeeeeeee01"}}}
                                           : QJsonObject{});
            SCourse* page = s.win->side->course;
            page->segments[1]->Expand(true);
            WContent* later = page->Made(2);
            QVERIFY(later);
            QVERIFY(!page->Made(1));
            s.win->Start(later);
            if (passed) {
                QCOMPARE(s.win->current, later);
                QVERIFY(!page->Made(1));
                QVERIFY(!page->segments[0]->expanded);
                continue;
            }
            QCOMPARE(s.win->current, nullptr);
            WContent* gate = page->Made(1);
            QVERIFY(gate);
            QCOMPARE(s.win->examItem, gate);
            QVERIFY(!page->segments[0]->expanded);
            QVERIFY(s.win->main->error->isVisible());
            QVERIFY(Says(s.win->main->error, QStringLiteral("App Exam.")));
            s.win->main->error->exam->click();
            QCOMPARE(s.win->current, gate);
            QVERIFY(page->segments[0]->expanded);
        }
    }

    // The decoder's reports reach the window: a lesson whose file cannot be opened ends in
    // the error panel, stopped, and "Retry" starts it again. It never reported a position, so
    // the one stored before stays for the retry.
    void decoderErrorShowsThePanel()
    {
        Session s(false);
        QSqlQuery q;
        q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, 200)"));
        q.addBindValue(s.video->mid);
        QVERIFY(q.exec());
        s.win->side->hide();
        s.win->Start(s.video);
        QTRY_VERIFY(s.win->main->error->isVisible());
        QVERIFY(Says(s.win->main->error, QStringLiteral("File Open")));
        QCOMPARE(s.win->current, nullptr);
        QCOMPARE(StoredPosition(s.video->mid), 200);
        QVERIFY(s.win->side->isVisible());
        QVERIFY(!s.win->playing);

        QTRY_COMPARE(s.win->decoder->pendingStarts.load(), 0);
        s.win->main->error->retry->click();
        QCOMPARE(s.win->current, s.video);
        QTRY_VERIFY(s.win->main->error->isVisible());
        QTRY_COMPARE(s.win->current, nullptr);
        QCOMPARE(StoredPosition(s.video->mid), 200);
    }

    // Closing the program stops the open lesson like any stop: its position and its watched
    // stretches are stored, and the decoder's threads end.
    void closingStoresTheOpenLesson()
    {
        Session s;
        s.Open(s.video);
        for (int p = 50; p <= 58; ++p)
            s.win->Playing(p, p == 50);
        QTimer::singleShot(0, s.win, [&s] { s.win->close(); });
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        limit.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(StoredPosition(s.video->mid), 58);
        QCOMPARE(Uploads(), QList<QByteArray>{QByteArray("n\x02") + QByteArray::fromHex("0123456789abcdef01234567000a000c")});
        QCOMPARE(s.win->current, nullptr);
        QVERIFY(s.win->decoder->IsShutDown());
        QCOMPARE(Stored("prate"), QStringLiteral("5"));
    }

    // Reports of a playback the window has left behind change nothing: not the position, the
    // watched stretches, the bar, the loading panel or the error panel.
    void lateReportsOfAnEarlierPlaybackAreDropped()
    {
        Session s(false);
        Unanswered proxy;
        s.win->decoder->courseDir = s.course.path();
        s.win->Start(s.video);
        const int first = s.win->playback;
        QVERIFY(first > 0);
        s.win->Start(s.audio);
        const int second = s.win->playback;
        QVERIFY(second > first);
        QVERIFY(Settled(s.win->decoder, second));
        QTRY_VERIFY(s.win->playing);   // the audio lesson's start report came

        Decoder* d = s.win->decoder;
        emit d->Started(s.video, 640, 360, first);
        emit d->Playing(300, false, first);
        emit d->Playing(310, true, first);
        emit d->Downloading(500, first);
        emit d->Loading(0.5, QStringLiteral("late"), first);
        emit d->Playing(-2, false, first);
        emit d->Error(12, 5, QString(), first);
        QCOMPARE(s.win->current, s.audio);
        QCOMPARE(s.win->lastPos, 0);
        QVERIFY(!s.win->posReported);
        QVERIFY(s.win->views.isEmpty());
        QVERIFY(s.win->playing);
        QVERIFY(s.win->main->foot->line->maximum() != 600);
        QVERIFY(s.win->main->error->isHidden());
        QVERIFY(!Says(s.win->main, QStringLiteral("late")));

        emit d->Playing(7, false, second);   // the current playback's own report counts
        QCOMPARE(s.win->lastPos, 7);
        s.win->Stop(false, false);
        QVERIFY(Settled(d, 0));
        QCOMPARE(StoredPosition(s.video->mid), -1);   // left before it reported a position
        QCOMPARE(StoredPosition(s.audio->mid), 7);
    }

    // Rapid starts and stops (the page's Back) across two lessons that wait for their bytes:
    // the decoder ends up running exactly the window's last start, or nothing, and starting
    // works afterwards. A stop that reached a start still queued behind a playback's ending
    // used to be lost, leaving a playback nobody had opened.
    void rapidStartsAndStopsLeaveNoOrphan()
    {
        Session s(false);
        Unanswered proxy;
        Decoder* d = s.win->decoder;
        d->courseDir = s.course.path();
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator rng(seed);
        for (int round = 0; round < 8; ++round) {
            for (int step = 0; step < 25; ++step) {
                if (rng.bounded(3) == 0)
                    s.win->Stop(false, false);
                else
                    s.win->Start(rng.bounded(2) ? s.video : s.audio);
                QTest::qWait(int(rng.bounded(120)));
            }
            const bool endOnStop = round % 2;
            if (endOnStop) {
                s.win->Stop(false, false);
            } else {
                // A start is refused while one waits behind the running playback.
                WMedia* last = s.win->current == s.video ? s.audio : s.video;
                QTRY_VERIFY(d->pendingStarts <= 1);
                s.win->Start(last);
                QCOMPARE(s.win->current, last);
            }
            QVERIFY2(Settled(d, s.win->playback), qPrintable(QStringLiteral("round %1: %2 starts, running %3, window's %4")
                                                                .arg(round)
                                                                .arg(d->pendingStarts.load())
                                                                .arg(d->playback.load())
                                                                .arg(s.win->playback)));
            QCOMPARE(s.win->playback != 0, !endOnStop);
            QCOMPARE(d->Active(), !endOnStop);
            QVERIFY(s.win->main->error->isHidden());
        }
        s.win->Stop(false, false);
        QVERIFY(Settled(d, 0));
    }

    // An opened lesson prepares the control bar; fetched seconds fill the time line.
    void startedPreparesTheBar()
    {
        Session s;
        s.Open(s.video);
        s.win->Started(s.video, 640, 360);
        WFoot* foot = s.win->main->foot;
        QCOMPARE(foot->line->maximum(), 600);
        QCOMPARE(foot->line->chapters, &s.video->chapters);
        QVERIFY(foot->title->text().startsWith(QChar(0x200F)));
        QVERIFY(foot->title->text().contains(QStringLiteral("Video one")));
        QVERIFY(s.win->main->hasMedia);
        QCOMPARE(s.win->main->videoWidth, 640);
        QCOMPARE(s.win->main->videoHeight, 360);
        s.win->Downloading(150);
        QVERIFY(qFuzzyCompare(foot->line->available, 0.25));
    }

    // Nothing waits for the window's close: speed and volume are stored a moment after they
    // change, and the open lesson's position every few seconds while it plays.
    void playbackStateStoredAsItChanges()
    {
        Session s;
        CONFS->pratea = true;
        s.win->main->foot->gain->slider->setValue(37);
        s.win->main->foot->rate->slider->setValue(9);
        QTRY_COMPARE(Stored("pgain"), QStringLiteral("37"));
        QTRY_COMPARE(Stored("prate"), QStringLiteral("9"));
        QCOMPARE(CONFS->pgain, 37);

        s.Open(s.video);
        for (int p = 0; p <= 25; ++p)
            s.win->Playing(p, false);
        QVERIFY(StoredPosition(s.video->mid) > 25 - s.win->positionEvery);
        QVERIFY(StoredPosition(s.video->mid) <= 25);
        s.win->Playing(400, true);   // a jump is stored at once
        QCOMPARE(StoredPosition(s.video->mid), 400);
        s.win->Stop(false, false);
        QCOMPARE(StoredPosition(s.video->mid), 400);
    }

    // A restart (after a language change, a reset or an update notice) closes the window as
    // the learner would: the open lesson's position is stored and the engine shuts down.
    void restartGoesThroughTheClose()
    {
        Session s;
        Configs::relaunchProgram = QStringLiteral("/bin/true");
        s.Open(s.video);
        for (int p = 50; p <= 53; ++p)
            s.win->Playing(p, p == 50);
        Configs::Restart();
        Configs::relaunchProgram.clear();
        QCOMPARE(StoredPosition(s.video->mid), 53);
        QCOMPARE(s.win->current, nullptr);
        QVERIFY(s.win->decoder->IsShutDown());
    }

    // The update notice covers the player: a lesson playing under it is stopped first (its
    // position kept, its sound and the display-sleep hold gone).
    void updateNoticeStopsThePlayingLesson_data()
    {
        QTest::addColumn<int>("verdict");
        QTest::newRow("newer") << int(UpdateCheck::Newer);
        QTest::newRow("required") << int(UpdateCheck::Required);
    }
    void updateNoticeStopsThePlayingLesson()
    {
        QFETCH(int, verdict);
        Session s;
        s.Open(s.video);
        s.win->playing = true;
        s.win->Playing(42, true);
        s.win->UpdateNotice(verdict);
        QCOMPARE(s.win->current, nullptr);
        QVERIFY(!s.win->playing);
        QVERIFY(!s.win->decoder->Active());
        QCOMPARE(StoredPosition(s.video->mid), 42);
        QVERIFY(s.win->main->error->isVisibleTo(s.win->main));
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
