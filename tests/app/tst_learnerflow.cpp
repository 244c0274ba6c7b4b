// The learner's flow through a course opened from the reference server: when a lesson ends
// the next one follows after a countdown (Play now, Cancel, Escape, a chain over two lessons
// into a text lesson, an exam stopping it, the setting turning it off); the course list
// offers to continue the last lesson after a restart and starts it where it was left, with
// the course's own speed; the course page's ticks and tallies survive a refresh that changes
// the document.
#include "tst_win.h"
#include "RefCourseServer.h"
#include "core/Globals.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "media/Decoder.h"
#include "player/MNext.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSqlQuery>
#include <QTranslator>

namespace {
const QByteArray LidHex = "4f0c5e2a9b1d3c7e8f601a2b";
const QByteArray CidHex = "5f2b0c9e8d7a6b5c4d3e2f10";
const QByteArray Tag = "9a3c51e07b2d48f6";

QByteArray Lid() { return QByteArray::fromHex(LidHex); }
QByteArray Cid() { return QByteArray::fromHex(CidHex); }
QString Id(int n) { return QStringLiteral("%1").arg(n, 24, 10, QChar('0')); }

QJsonObject Video(int n, const QString& name, int seconds, qint64 size)
{
    return {{"type", "vid"}, {"stat", 1}, {"_id", Id(n)}, {"name", name}, {"time", seconds * 1000},
            {"size", QJsonArray{size, 0}}, {"cdn", QJsonArray{1, 0}}};
}
QJsonObject Segment(const QString& name) { return {{"type", "seg"}, {"stat", 1}, {"name", name}}; }
QJsonObject Text(int n, const QString& name) { return {{"type", "txt"}, {"stat", 1}, {"_id", Id(n)}, {"name", name}, {"text", "Hello"}}; }
QJsonObject Exam(int n, const QString& name)
{
    return {{"type", "exm"}, {"stat", 1}, {"_id", Id(n)}, {"name", name}, {"exam", QJsonObject{{"time", 5}, {"mark", 50}}}};
}

// The decoder reported the end (the spy hears it on the decoder's thread) and the window has
// handled that report (it is no longer playing).
bool Ended(const QSignalSpy& playing, const Win* win)
{
    return std::any_of(playing.begin(), playing.end(), [](const QList<QVariant>& a) { return a.at(0).toInt() == -2; })
           && !win->playing;
}
}

class TestLearnerFlow : public QObject {
    Q_OBJECT
    QTemporaryDir tls;
    QString shortLesson, longLesson;
    QTranslator english;   // the texts are compared as the English catalog has them

    // The reference server with the course, its course file added to a fresh library, the
    // lesson files already in the course folder, and a window.
    struct Scene {
        RefCourseServer server;
        std::unique_ptr<WinFixture<>> f;
        QString storage;
        Win* win = nullptr;

        bool Make(const QString& tlsDir, const QJsonArray& data, const QMap<int, QString>& files)
        {
            Write(data);
            if (!server.Start(tlsDir))
                return false;
            API = server.Api();
            f = std::make_unique<WinFixture<>>();
            win = f->win.get();
            storage = f->store.Home() + "/Flow Course";
            QDir().mkpath(storage);
            for (auto it = files.begin(); it != files.end(); ++it)
                if (!QFile::copy(it.value(), storage + "/" + Id(it.key()) + ".kivo"))
                    return false;
            CourseFile file;
            QString error;
            if (!CourseFile::Load(server.dir.filePath("files/c1.orvacourse"), App::ContentDomain(), &file, &error))
                return false;
            QSqlError sqlError;
            if (CourseStore::Add(file, storage, &sqlError) != CourseStore::AddResult::Added)
                return false;
            win->side->Home();
            return true;
        }
        void Write(const QJsonArray& data) const
        {
            server.WriteCourse(LidHex, CidHex, Tag, QJsonObject{{"name", "Flow Course"}}, data);
        }
        void Open()
        {
            win->Course(Lid(), Cid(), false);
            QTRY_VERIFY_WITH_TIMEOUT(win->side->isEnabled() && win->side->course && win->side->course->isVisible(), 10000);
        }
        void Leave() { win->side->Leave(); }
        // A new window over the same store, as after closing the program and starting it again.
        void Restart()
        {
            f->win.reset();
            TestStore::Close();
            QVERIFY(Database::Open());
            CONFS = new Configs;
            CONFS->ltr = true;
            f->win = std::make_unique<Win>();
            win = f->win.get();
            QVERIFY(QTest::qWaitForWindowExposed(win));
            win->side->Home();
        }
        WContent* Row(int index) const { return win->side->course->Row(index); }
        // A second course of another licence, holding the same content (a copy of a course),
        // written before the server starts, with its lessons in its own folder; Add puts it
        // into the library once the server made its course file.
        static QByteArray OtherLid() { return "6a1d2f3e4c5b6a7980a1b2c3"; }
        static QByteArray OtherCid() { return "7b2e3f4a5c6d7e8f90a1b2c4"; }
        void WriteOther(const QJsonArray& data, const QJsonObject& info) const
        {
            server.WriteCourse(OtherLid(), OtherCid(), "1b3c51e07b2d48f6", info, data, "c2");
        }
        bool AddOther(const QMap<int, QString>& files)
        {
            const QString other = f->store.Home() + "/Other Course";
            QDir().mkpath(other);
            for (auto it = files.begin(); it != files.end(); ++it)
                if (!QFile::copy(it.value(), other + "/" + Id(it.key()) + ".kivo"))
                    return false;
            CourseFile file;
            QString error;
            if (!CourseFile::Load(server.dir.filePath("files/c2.orvacourse"), App::ContentDomain(), &file, &error))
                return false;
            QSqlError sqlError;
            return CourseStore::Add(file, other, &sqlError) == CourseStore::AddResult::Added;
        }
        void OpenOther()
        {
            win->Course(QByteArray::fromHex(OtherLid()), QByteArray::fromHex(OtherCid()), false);
            QTRY_VERIFY_WITH_TIMEOUT(win->side->isEnabled() && win->side->course && win->side->course->isVisible()
                                         && win->lid == QByteArray::fromHex(OtherLid()),
                                     10000);
        }
        MNext* Next() const { return win->main->next; }
    };

private slots:
    void initTestCase()
    {
        Startup::PrepareApplication();
        QVERIFY(english.load(":/qm/English.qm"));
        QCoreApplication::installTranslator(&english);
        QVERIFY(TrustLocalCa(tls));
        shortLesson = tls.filePath("short.kivo");
        longLesson = tls.filePath("long.kivo");
        for (const auto& [path, seconds] : {std::pair{shortLesson, "3"}, std::pair{longLesson, "45"}}) {
            QProcess tool;
            tool.start(KIVOTOOL, {"gen", "--duration", seconds, "--size", "160x90", "--fps", "10", "--gop", "10", path});
            QVERIFY(tool.waitForFinished(120000));
            QCOMPARE(tool.exitCode(), 0);
        }
    }

    // Lesson 1 ends: "Next: Second in 5 s" counts down over the player while the sidebar stays
    // hidden and the window stays full screen; Play now starts lesson 2 across the segment
    // boundary; when it ends the countdown runs out by itself and opens the text lesson,
    // which ends the chain. Both lessons and the text are ticked on the page.
    void chainAcrossTwoLessons()
    {
        Scene s;
        const qint64 size = QFileInfo(shortLesson).size();
        QVERIFY(s.Make(tls.path(),
                       {Segment("One"), Video(1, "First", 3, size), Segment("Two"), Video(2, "Second", 3, size),
                        Text(3, "Notes"), Video(4, "After", 3, size)},
                       {{1, shortLesson}, {2, shortLesson}, {4, shortLesson}}));
        s.Open();
        s.win->showFullScreen();
        QTRY_VERIFY(s.win->isFullScreen());

        QSignalSpy playing(s.win->decoder, &Decoder::Playing);
        s.win->Start(s.Row(0));
        QTRY_VERIFY_WITH_TIMEOUT(s.win->lastPos >= 1, 10000);
        s.win->SideTog();   // the learner hides the sidebar while the lesson plays
        QVERIFY(s.win->side->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(s.Next()->isVisible(), 15000);
        QVERIFY(s.Next()->Counting());
        QCOMPARE(s.Next()->text->text(), QString("Next: Second in 5 s"));
        QVERIFY(s.win->side->isHidden());
        QVERIFY(s.win->isFullScreen());
        QTRY_COMPARE_WITH_TIMEOUT(s.Next()->text->text(), QString("Next: Second in 4 s"), 3000);
        const QString shot = QDir::temp().filePath("orva-countdown.png");
        s.win->grab().save(shot);
        qInfo("screenshot: %s", qPrintable(shot));
        QVERIFY(s.Row(0)->done);

        playing.clear();
        QTest::mouseClick(s.Next()->now, Qt::LeftButton);
        QCOMPARE(s.win->current, s.Row(1));
        QVERIFY(!s.Next()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(s.win->lastPos >= 1, 10000);
        QVERIFY(s.win->side->isHidden());   // the chained start keeps the sidebar as it was
        QVERIFY(s.win->isFullScreen());

        QTRY_VERIFY_WITH_TIMEOUT(Ended(playing, s.win), 15000);
        QTRY_VERIFY(s.Next()->Counting());
        QCOMPARE(s.Next()->text->text(), QString("Next: Notes in 5 s"));
        QTRY_COMPARE_WITH_TIMEOUT(s.win->current, s.Row(2), 8000);   // ran out by itself
        QVERIFY(!s.Next()->isVisible());
        for (int i : {0, 1, 2})
            QVERIFY2(s.Row(i)->done, qPrintable(QString::number(i)));
        QVERIFY(!s.Row(3)->done);
        auto* two = s.win->side->course->segments[1];
        QCOMPARE(two->head->tally->text(), QString("2 of 3 done"));
        s.win->showNormal();
    }

    // The countdown ends without a start by its Cancel button, by Escape (full screen
    // stays), by a seek and by pausing; an exam after a lesson stops the chain with a notice
    // and so does the end of the course; with the setting off nothing follows at all.
    void countdownStops_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"cancel", "escape", "seek", "pause"})
            QTest::newRow(how) << how;
    }
    void countdownStops()
    {
        QFETCH(QString, how);
        Scene s;
        const qint64 size = QFileInfo(shortLesson).size();
        QVERIFY(s.Make(tls.path(), {Video(1, "First", 3, size), Video(2, "Second", 3, size)},
                       {{1, shortLesson}, {2, shortLesson}}));
        s.Open();
        s.win->showFullScreen();
        QTRY_VERIFY(s.win->isFullScreen());
        s.win->Start(s.Row(0));
        QTRY_VERIFY_WITH_TIMEOUT(s.Next()->Counting(), 15000);
        if (how == "cancel") {
            QTest::mouseClick(s.Next()->cancel, Qt::LeftButton);
        } else if (how == "escape") {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(s.win, &e);
            QVERIFY(s.win->isFullScreen());
        } else if (how == "seek") {
            s.win->main->foot->line->setValue(1);
        } else {
            s.win->PlayPause();   // plays the lesson again from its start...
            QVERIFY(!s.Next()->Counting());
            s.win->PlayPause();   // ...and pauses it
        }
        QVERIFY(!s.Next()->Counting());
        QVERIFY(!s.Next()->isVisible());
        QTest::qWait(6000);
        QCOMPARE(s.win->current, s.Row(0));
        s.win->showNormal();
        s.win->Stop(false, false);
    }

    void chainStopsWithNotice_data()
    {
        QTest::addColumn<bool>("exam");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("notice");
        QTest::newRow("exam") << true << true << QString::fromUtf8("Up next is the exam “Quiz”: take it from the course page when you are ready.");
        QTest::newRow("end") << false << true << QString("You have reached the end of the course.");
        QTest::newRow("setting off") << true << false << QString();
    }
    void chainStopsWithNotice()
    {
        QFETCH(bool, exam);
        QFETCH(bool, setting);
        QFETCH(QString, notice);
        Scene s;
        const qint64 size = QFileInfo(shortLesson).size();
        QJsonArray data{Video(1, "First", 3, size)};
        if (exam)
            data << Exam(2, "Quiz") << Video(3, "After", 3, size);
        QVERIFY(s.Make(tls.path(), data, {{1, shortLesson}, {3, shortLesson}}));
        CONFS->pnext = setting;
        s.Open();
        QSignalSpy playing(s.win->decoder, &Decoder::Playing);
        s.win->Start(s.Row(0));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(playing, s.win), 15000);
        QVERIFY(!s.Next()->Counting());
        QCOMPARE(s.Next()->isVisible(), !notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(s.Next()->text->text(), notice);
        QVERIFY(s.win->side->isVisible());   // the learner is back at the page
        QTest::qWait(5500);
        QCOMPARE(s.win->current, s.Row(0));
        QVERIFY(!s.Next()->isVisible());   // the notice went away by itself
        s.win->Stop(false, false);
    }

    // After a restart the course list says where the course was left and how much is done;
    // its click opens the course and starts that lesson from its stored second (also with
    // resuming off: the line promised it), at the speed chosen in the course.
    void continueAfterRestart()
    {
        Scene s;
        const qint64 size = QFileInfo(longLesson).size();
        QVERIFY(s.Make(tls.path(), {Segment("One"), Video(1, "Intro", 45, size), Video(2, "Variables", 45, size)},
                       {{1, longLesson}, {2, longLesson}}));
        CONFS->pratea = true;   // no notice for fast speeds
        s.Open();
        s.win->main->foot->rate->slider->setValue(10);   // 1.5x, the learner's choice
        s.win->Start(s.Row(1));
        QTRY_VERIFY_WITH_TIMEOUT(s.win->lastPos >= 4, 15000);
        s.Leave();
        const int left = CourseStore::Position(QByteArray::fromHex(Id(2).toLatin1()));
        QVERIFY(left >= 4);

        s.Restart();
        CONFS->pcont = false;
        s.win->main->foot->rate->slider->setValue(5);   // a later course played at normal speed
        QTRY_VERIFY(s.win->side->courses->isVisible());
        const QList<WCourse*> entries = s.win->side->courses->findChildren<WCourse*>();
        QCOMPARE(entries.size(), 1);
        WCourse* entry = entries[0];
        QVERIFY(entry->resume->isVisible());
        QCOMPARE(entry->resume->text().mid(1), QStringLiteral("Continue: 2. Variables \u00b7 ") + CourseDocument::LengthText(left));
        QVERIFY(entry->tally->isVisible());
        QCOMPARE(entry->tally->text(), QString("0 of 2 done"));
        const QString shot = QDir::temp().filePath("orva-continue.png");
        s.win->grab().save(shot);
        qInfo("screenshot: %s", qPrintable(shot));

        QSignalSpy playing(s.win->decoder, &Decoder::Playing);
        QTest::mouseClick(entry->resume, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s.win->current && s.win->current == s.Row(1), 10000);
        QVERIFY(s.Row(1)->last);
        QVERIFY(!s.Row(0)->last);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(playing.begin(), playing.end(),
                                             [](const QList<QVariant>& a) { return a.at(0).toInt() > 0; }),
                                 10000);
        const auto first = std::find_if(playing.begin(), playing.end(),
                                        [](const QList<QVariant>& a) { return a.at(0).toInt() >= 0; });
        QVERIFY2(first->at(0).toInt() >= left, qPrintable(first->at(0).toString()));
        QCOMPARE(s.win->main->foot->rate->slider->value(), 10);
        QCOMPARE(s.win->main->foot->rate->label->text(), QString("1.5x"));
        QCOMPARE(s.win->decoder->rate.load(), 1.5);
        s.win->Stop(false, false);
    }

    // With "Pause and Resume on Window Focus" on, the countdown to the next lesson holds while
    // the window is inactive and goes on when it is active again. The next lesson's name,
    // which holds "%", shows as written.
    void countdownHoldsWhileInactive()
    {
        Scene s;
        const qint64 size = QFileInfo(shortLesson).size();
        QVERIFY(s.Make(tls.path(), {Video(1, "First", 3, size), Video(2, "50%2 off %1", 3, size)},
                       {{1, shortLesson}, {2, shortLesson}}));
        CONFS->ppause = true;
        s.Open();
        s.win->Start(s.Row(0));
        QTRY_VERIFY_WITH_TIMEOUT(s.Next()->Counting(), 15000);
        // A name with "%" shows as written.
        QCOMPARE(s.Next()->text->text(), QString("Next: 50%2 off %1 in 5 s"));
        QEvent away(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(s.win, &away);
        const int left = s.Next()->left;
        QTest::qWait(6500);
        QCOMPARE(s.Next()->left, left);
        QVERIFY(s.Next()->isVisible());
        QCOMPARE(s.win->current, s.Row(0));
        QEvent back(QEvent::WindowActivate);
        QCoreApplication::sendEvent(s.win, &back);
        QTRY_COMPARE_WITH_TIMEOUT(s.Next()->left, left - 1, 2500);
        QTRY_COMPARE_WITH_TIMEOUT(s.win->current, s.Row(1), 15000);
        s.win->Stop(false, false);
    }

    // A course's own speed plays in that course only: leaving it brings the general speed
    // back and leaves it unchanged, and a course without a speed of its own plays at the
    // general speed, also right after a course that had one.
    void courseSpeedStaysWithItsCourse()
    {
        Scene s;
        const qint64 size = QFileInfo(shortLesson).size();
        const QJsonArray data{Video(1, "First", 3, size)};
        s.WriteOther(data, QJsonObject{{"name", "Other Course"}});
        QVERIFY(s.Make(tls.path(), data, {{1, shortLesson}}));
        QVERIFY(s.AddOther({{1, shortLesson}}));
        CONFS->pratea = true;
        QSlider* slider = s.win->main->foot->rate->slider;
        slider->setValue(7);   // the general speed, 1.2x, chosen outside any course
        QCOMPARE(CONFS->prate, 7);

        s.Open();
        QCOMPARE(slider->value(), 7);   // no speed of its own yet: the general one
        slider->setValue(10);           // 1.5x for this course
        QCOMPARE(s.win->decoder->rate.load(), 1.5);
        QCOMPARE(CONFS->prate, 7);
        s.Leave();
        QCOMPARE(slider->value(), 7);
        QCOMPARE(s.win->decoder->rate.load(), 1.2);
        QCOMPARE(s.win->main->foot->rate->label->text(), QString("1.2x"));

        s.OpenOther();
        QCOMPARE(slider->value(), 7);
        s.win->Start(s.Row(0));
        QTRY_VERIFY_WITH_TIMEOUT(s.win->playing, 10000);
        QCOMPARE(s.win->decoder->rate.load(), 1.2);
        s.Leave();

        s.Open();
        QCOMPARE(slider->value(), 10);   // the first course keeps its own
        QCOMPARE(CONFS->prate, 7);
        s.Leave();
    }

    // A jump to the very end ends the stretch watched so far: the part jumped over is not
    // watched, so the lesson is not done and its progress holds only what played.
    void jumpToTheEndIsNotWatching()
    {
        Scene s;
        const qint64 size = QFileInfo(longLesson).size();
        QVERIFY(s.Make(tls.path(), {Video(1, "Long", 45, size), Video(2, "After", 45, size)},
                       {{1, longLesson}, {2, longLesson}}));
        CONFS->pnext = false;
        s.Open();
        QSignalSpy playing(s.win->decoder, &Decoder::Playing);
        s.win->Start(s.Row(0));
        QTRY_VERIFY_WITH_TIMEOUT(s.win->lastPos >= 2 && s.win->decoder->availableSec >= 45, 15000);
        s.win->Jump(45);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(playing, s.win), 15000);
        QVERIFY(!s.Row(0)->done);
        QVERIFY2(s.Row(0)->watched < 0.3, qPrintable(QString::number(s.Row(0)->watched)));
        const Progress::Lesson stored = CourseStore::ReadProgress(Lid(), Cid(), nullptr).value(QByteArray::fromHex(Id(1).toLatin1()));
        QVERIFY(!stored.watched.isEmpty());
        for (const Progress::Span& span : stored.watched)
            QVERIFY2(span.to <= 45 && (span.from < 12 || span.from >= 40), qPrintable(Progress::Text(stored.watched)));
        s.win->Stop(false, false);
    }

    // A continue belongs to its course load. Two courses hold the same lesson ids (a copy of
    // a course), so a continue that leaked into the other course would find its lesson there.
    // Leaving the course drops the continue, and the first course's late cover neither shows
    // nor starts anything in the second; a lesson the learner starts first is not replaced
    // when the cover comes; a load answer that comes after the course was left builds nothing.
    void continueBelongsToItsLoad_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left for another course") << "leave";
        QTest::newRow("another lesson started first") << "lesson";
        QTest::newRow("load answer after leaving") << "load";
    }
    void continueBelongsToItsLoad()
    {
        QFETCH(QString, how);
        Scene s;
        const qint64 size = QFileInfo(longLesson).size();
        const QJsonArray data{Video(1, "Intro", 45, size), Video(2, "Variables", 45, size)};
        s.WriteOther(data, QJsonObject{{"name", "Other Course"}, {"img", "b.png"}});
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (const QString name : {"a.png", "b.png"}) {
            QByteArray png;
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(picture.save(&buffer, "PNG"));
            s.server.WriteImage(name, png);
        }
        QVERIFY(s.Make(tls.path(), data, {{1, longLesson}, {2, longLesson}}));
        s.server.WriteCourse(LidHex, CidHex, Tag, QJsonObject{{"name", "Flow Course"}, {"img", "a.png"}}, data);
        QVERIFY(s.AddOther({{1, longLesson}, {2, longLesson}}));
        const QString otherStorage = s.f->store.Home() + "/Other Course";
        const QByteArray otherLid = Scene::OtherLid();
        CONFS->pnext = false;

        // Each course was left in its second lesson; only the second course's cover is kept.
        s.Open();
        s.win->Start(s.Row(1));
        QTRY_VERIFY_WITH_TIMEOUT(s.win->lastPos >= 2, 15000);
        s.Leave();
        s.OpenOther();
        s.win->Start(s.Row(1));
        QTRY_VERIFY_WITH_TIMEOUT(s.win->lastPos >= 2, 15000);
        s.Leave();
        QVERIFY(QFile::exists(otherStorage + "/data/b.png"));
        QVERIFY(QFile::remove(s.storage + "/data/a.png"));

        auto released = [&] {
            if (s.server.Ctl("course/release").isEmpty())
                return false;
            for (int i = 0; i < 500 && !s.win->net->findChildren<QNetworkReply*>().isEmpty(); ++i)
                QTest::qWait(20);
            QTest::qWait(100);
            return s.win->net->findChildren<QNetworkReply*>().isEmpty();
        };
        auto held = [&] {
            for (int i = 0; i < 500 && s.server.Ctl("course/held") != "held 1\n"; ++i)
                QTest::qWait(20);
            return s.server.Ctl("course/held") == "held 1\n";
        };

        if (how == "load") {
            QVERIFY(!s.server.Ctl("course/hold?kind=refresh").isEmpty());
            s.win->Course(Lid(), Cid(), false);
            QVERIFY(held());
            s.Leave();
            s.OpenOther();
            QVERIFY(released());
            QCOMPARE(s.win->lid, QByteArray::fromHex(otherLid));
            QCOMPARE(s.win->side->course->document.summary.name, QString("Other Course"));
            QCOMPARE(s.win->main->defaultPicture, QString("b.png"));
            QVERIFY(s.win->courseOpen);
            return;
        }

        QVERIFY(!s.server.Ctl("course/hold?kind=image").isEmpty());
        s.win->Continue(Lid(), Cid());
        QVERIFY(held());   // the page is up, its cover is on the way
        QTRY_VERIFY(s.win->side->isEnabled() && s.win->side->course && s.win->side->course->isVisible());
        if (how == "leave") {
            s.Leave();
            s.OpenOther();
            QVERIFY(released());
            QCOMPARE(s.win->current, nullptr);
            QCOMPARE(s.win->main->defaultPicture, QString("b.png"));
            QCOMPARE(s.win->lid, QByteArray::fromHex(otherLid));
        } else {
            s.win->Start(s.Row(0));
            QCOMPARE(s.win->current, s.Row(0));
            QVERIFY(released());
            QCOMPARE(s.win->current, s.Row(0));
            QCOMPARE(s.win->main->defaultPicture, QString("a.png"));   // its own cover still shows
            s.win->Stop(false, false);
        }
    }

    // Progress is kept by lesson id: after the server moves a done lesson into another
    // segment, drops a partly watched one and adds a new one, the refreshed page ticks the
    // moved lesson, shows nothing of the dropped one and counts only what is there.
    void marksSurviveARefresh()
    {
        Scene s;
        const qint64 size = QFileInfo(shortLesson).size();
        QVERIFY(s.Make(tls.path(), {Segment("One"), Video(1, "First", 3, size),
                                    Video(2, "Second", 45, QFileInfo(longLesson).size()), Text(3, "Notes")},
                       {{1, shortLesson}, {2, longLesson}}));
        CONFS->pnext = false;
        s.Open();
        QSignalSpy playing(s.win->decoder, &Decoder::Playing);
        s.win->Start(s.Row(0));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(playing, s.win), 15000);
        s.win->Start(s.Row(1));
        QTRY_VERIFY_WITH_TIMEOUT(s.win->lastPos >= 3, 15000);
        s.win->Start(s.Row(2));   // stops the second part-way and opens the text
        QVERIFY(s.Row(0)->done);
        QVERIFY(!s.Row(1)->done);
        QVERIFY(s.Row(1)->bar->isVisibleTo(s.Row(1)));
        QVERIFY(s.Row(1)->watched > 0.05 && s.Row(1)->watched < 0.5);
        QVERIFY(s.Row(2)->done);
        QCOMPARE(s.win->side->course->segments[0]->head->tally->text(), QString("2 of 3 done"));
        const QString shot = QDir::temp().filePath("orva-ticks.png");
        s.win->grab().save(shot);
        qInfo("screenshot: %s", qPrintable(shot));
        s.Leave();

        s.Write({Segment("Fresh"), Video(5, "New", 3, size), Segment("Moved"), Text(3, "Notes"), Video(1, "First", 3, size)});
        s.Open();
        QCOMPARE(s.win->side->course->document.items.size(), 3);
        QVERIFY(!s.Row(0)->done);
        QVERIFY(!s.Row(0)->bar->isVisibleTo(s.Row(0)));
        QVERIFY(s.Row(1)->done);
        QVERIFY(s.Row(2)->done);
        QCOMPARE(s.win->side->course->segments[0]->head->tally->text(), QString("0 of 1 done"));
        QCOMPARE(s.win->side->course->segments[1]->head->tally->text(), QString("2 of 2 done"));
        s.Leave();
        const QList<WCourse*> entries = s.win->side->courses->findChildren<WCourse*>();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0]->tally->text(), QString("2 of 3 done"));
    }
};

QTEST_MAIN(TestLearnerFlow)
#include "tst_learnerflow.moc"
