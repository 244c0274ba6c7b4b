// The exam screen in a real window against the reference server over TLS: the online check
// (with the server's wait, also one beyond an int, and with failures and redirections), an
// attempt with its wall-clock countdown to the end, the result upload, the waiting countdown
// across a restart, a pass that opens the items behind the exam at once and is kept in the
// user state; late check answers, a second Begin, an update notice during an attempt and an
// attempt cut short (with answers held back by the server); the screen's content: option
// positions, pictures only from the course's "data" folder, server markup that cannot load
// anything, the cases the course format leaves open, and the language and directions.
#include "RefCourseServer.h"
#include "tst_win.h"
#include "app/WHead.h"
#include "core/Uploads.h"
#include "lessons/BLoad.h"
#include "lessons/ExamRules.h"
#include "lessons/LImage.h"
#include "lessons/MExam.h"
#include "lessons/WQuestion.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "ui/BButton.h"
#include "player/MError.h"
#include "ui/WDialog.h"
#include "ui/WLoad.h"
#include "player/WMain.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QNetworkReply>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>

namespace {
const QByteArray LidHex = "4f0c5e2a9b1d3c7e8f601a2b";
const QByteArray CidHex = "5f2b0c9e8d7a6b5c4d3e2f10";
const QByteArray TagHex = "9a3c51e07b2d48f6";
const QString Online = "eeeeeeeeeeeeeeeeeeeeee01";
const QString Offline = "eeeeeeeeeeeeeeeeeeeeee02";
const QString Gated = "bbbbbbbbbbbbbbbbbbbbbb02";
QByteArray Lid() { return QByteArray::fromHex(LidHex); }
QByteArray Cid() { return QByteArray::fromHex(CidHex); }
QString Q(int n) { return QStringLiteral("a%1a1a1a1a1a1a1a1a1a1a1a1").arg(n).left(24); }

QByteArray Png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An online, gating exam of four questions: a picture and markup that tries to load a remote
// picture, a picture name that leaves "data", six options, and "opts" that is not a list.
// Before it an offline exam without a time limit, after it a lesson it gates.
QJsonArray Content()
{
    const QJsonArray questions{
        QJsonObject{{"_id", Q(1)}, {"img", "q.png"},
                    {"desc", "<b>First</b> <img src='https://example.com/remote.png'> <img src='/img/q.png'>"},
                    {"opts", QJsonArray{"Right one", "Wrong a", "Wrong b", "Wrong c"}}},
        QJsonObject{{"_id", Q(2)}, {"img", "../escape.png"}, {"desc", "Second"},
                    {"opts", QJsonArray{"Right two", "No", "Never"}}},
        QJsonObject{{"_id", Q(3)}, {"desc", "Third"},
                    {"opts", QJsonArray{"Right three", "B", "C", "D", "E", "F"}}},
        QJsonObject{{"_id", Q(4)}, {"desc", "Fourth"}, {"opts", "not a list"}},
    };
    return QJsonArray{
        QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", Offline}, {"name", QString::fromUtf8("تمرین")},
                    {"exam", QJsonObject{{"time", 0}, {"mark", 100}, {"wait", 0}}},
                    {"items", QJsonArray{QJsonObject{{"_id", Q(5)}, {"desc", QString::fromUtf8("کدام درست است؟")},
                                                     {"opts", QJsonArray{QString::fromUtf8("بله"), "No."}}}}}},
        QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", Online}, {"name", "Online Quiz"},
                    {"exam", QJsonObject{{"time", 1}, {"mark", 60}, {"wait", 30}, {"preq", 1}, {"online", 1}}},
                    {"items", questions}},
        QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", Gated}, {"name", "Behind"}, {"text", "<p>x</p>"}},
    };
}

QByteArray UserState()
{
    QSqlQuery q;
    q.prepare("SELECT user FROM licences WHERE lid=?");
    q.addBindValue(Lid());
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
}

void Choose(WQuestion* q, int option)
{
    q->group->button(option)->click();
}

// The direction a label's text is laid out in: that of its first block.
Qt::LayoutDirection BlockDirection(const QLabel* label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.firstBlock().blockFormat().layoutDirection();
}

// The selections of every question.
QList<int> Selections(MExam* m)
{
    QList<int> out;
    for (WQuestion* q : m->questions)
        out << q->Selected();
    return out;
}
}  // namespace

class TestMExam : public QObject {
    Q_OBJECT
    QTemporaryDir tls;

    // The server with the course, the course in a fresh library, and a window on it.
    struct Scene {
        RefCourseServer server;
        std::unique_ptr<WinFixture<>> f;
        Win* win = nullptr;
        qint64 clock = 1700000000;
        qint64 mono = 0;   // the monotonic timer, milliseconds

        // ctl: control commands given before the window starts; ltr: the interface direction.
        bool Make(const QTemporaryDir& tls, const QStringList& extra = {}, const QStringList& ctl = {}, bool ltr = true)
        {
            server.WriteCourse(LidHex, CidHex, TagHex, QJsonObject{{"name", "Exam Course"}}, Content());
            server.WriteImage("q.png", Png(40, 20));
            server.WriteImage("escape.png", Png(10, 10));
            if (!server.Start(tls.path(), extra))
                return false;
            for (const QString& command : ctl)
                if (server.Ctl(command).isEmpty())
                    return false;
            API = server.Api();
            f = std::make_unique<WinFixture<>>(ltr);
            CourseFile file;
            QString error;
            if (!CourseFile::Load(server.dir.filePath("files/c1.orvacourse"), App::ContentDomain(), &file, &error))
                return false;
            QSqlError sqlError;
            if (CourseStore::Add(file, f->store.Home() + "/Exam Course", &sqlError) != CourseStore::AddResult::Added)
                return false;
            Open();
            return true;
        }
        // A new window on the same store, as after closing the program and starting it again.
        void Restart()
        {
            f->win.reset();
            f->win = std::make_unique<Win>();
            QVERIFY(QTest::qWaitForWindowExposed(f->win.get()));
            Open();
        }
        void Open()
        {
            win = f->win.get();
            win->exam->now = [this] { return clock; };
            win->exam->monotonic = [this] { return mono; };
            win->exam->random = [] { return quint32(0); };   // positions (1, 2, 3, 0)
            win->exam->tickMs = 24 * 3600 * 1000;             // the test ticks the clocks itself
            win->side->Home();
            win->Course(Lid(), Cid(), false);
            QTRY_VERIFY_WITH_TIMEOUT(win->side->isEnabled() && win->courseOpen, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f->store.Home() + "/Exam Course/data/q.png"), 10000);
        }
        template <class T = WContent> T* Row(const QString& id)
        {
            for (WContent* row : win->side->findChildren<WContent*>())
                if (row->item.id == id)
                    return static_cast<T*>(row);
            return nullptr;
        }
        MExam* Screen() { return win->exam; }
        void Click(BLoad* button) { QTest::mouseClick(button, Qt::LeftButton); }
        // Waits until the server holds back n answers.
        bool Held(int n)
        {
            const QByteArray expected = "held " + QByteArray::number(n) + "\n";
            for (int i = 0; i < 500 && server.Ctl("course/held") != expected; ++i)
                QTest::qWait(20);
            return server.Ctl("course/held") == expected;
        }
        // Lets the held answers go and waits until the window has handled every reply.
        bool Release()
        {
            if (server.Ctl("course/release").isEmpty())
                return false;
            for (int i = 0; i < 500 && !win->net->findChildren<QNetworkReply*>().isEmpty(); ++i)
                QTest::qWait(20);
            return win->net->findChildren<QNetworkReply*>().isEmpty();
        }
    };

private slots:
    void initTestCase()
    {
        Startup::PrepareApplication();
        QVERIFY(TrustLocalCa(tls));
    }

    // The application font draws every character of the fixed texts in every catalog and the
    // five icons, so the Persian, Kurdish and Arabic are shaped from real glyphs, not boxes.
    void fontCoversTheFixedTexts()
    {
        const QFont font(QStringLiteral("kvfont"));
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("kvfont"));
        const QFontMetrics metrics(font);
        for (const QString language : {"English", "Farsi", "Kurdi", "Arabic"}) {
            QTranslator catalog;
            QVERIFY(catalog.load(":/qm/" + language));
            QCoreApplication::installTranslator(&catalog);
            const QString all = ExamRules::PropertyLine(true, true, 1, 1, 30, Qt::RightToLeft) +
                                ExamRules::RetakeText(90) + ExamRules::RetakeText(3000) + ExamRules::WaitText(90061) +
                                ExamRules::ResultText(true, 1, 2) + ExamRules::ResultText(false, 1, 2) +
                                ExamRules::ConnectionText() + ExamRules::TimeOverText();
            QCoreApplication::removeTranslator(&catalog);
            for (const QChar c : all)
                if (c.unicode() > 0x7F && c.unicode() != 0x200F)
                    QVERIFY2(metrics.inFont(c), qPrintable(language + ": " + QString::number(c.unicode(), 16)));
        }
    }

    // Online exam, whole road: the check before the start, the countdown to its end, the
    // failed result uploaded at once, the wait kept across a restart, the server's own wait,
    // and a pass that is uploaded, kept in the user state and opens the items behind it.
    void onlineExamEndToEnd()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Online);
        auto* gated = s.Row(Gated);
        QVERIFY(exam && gated);
        QCOMPARE(gated->exam, exam);

        s.win->Start(exam);
        MExam* m = s.Screen();
        QVERIFY(m->isVisible());
        QCOMPARE(m->exam, exam);
        QVERIFY(s.win->main->sideButton->isVisible());
        QVERIFY(m->startButton->isVisible());
        QVERIFY(m->block->isHidden());
        QCOMPARE(m->feature->text(),
                 "<div dir='ltr'>" + ExamRules::PropertyLine(false, true, 60, 1, 30, Qt::LeftToRight) + "</div>");
        QCOMPARE(m->questions.size(), 4);

        // Start: the server is asked first.
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->block->isVisible(), 10000);
        QCOMPARE(s.server.Log(" exam lid=" + LidHex + " exam=" + Online.toLatin1()).size(), 1);
        QVERIFY(exam->running);
        QVERIFY(m->endButton->isVisible());
        QVERIFY(m->startButton->isHidden());
        QVERIFY(m->timer->isVisible());
        QCOMPARE(m->timer->text(), QStringLiteral("00:01:00"));
        // The exam keeps the user in it.
        s.win->Start(gated);
        QCOMPARE(s.win->current, static_cast<WContent*>(exam));

        // One wrong answer; time runs out on the tick that shows "00:00:00" (a tick a second).
        Choose(m->questions[0], 1);
        for (int i = 0; i < 60; ++i) {
            ++s.clock;
            m->Tick();
        }
        QVERIFY(exam->running);
        QCOMPARE(m->timer->text(), QStringLiteral("00:00:01"));
        ++s.clock;
        m->Tick();
        QVERIFY(!exam->running);
        QVERIFY(m->timeOver->isVisible());
        QVERIFY(m->timer->isHidden());
        QVERIFY(m->block->isHidden());
        QCOMPARE(m->result->text(), ExamRules::ResultText(false, 0, 4));
        QVERIFY(!exam->passed);

        // The online result goes to the server byte for byte, and its row is gone after.
        const QByteArray failedBody = QByteArray::fromHex(Online.toLatin1()) + char(0) +
                                      QByteArray::fromHex(Q(1).toLatin1()) + char(1);
        QTRY_COMPARE_WITH_TIMEOUT(s.server.Uploads().size(), 1, 10000);
        QCOMPARE(s.server.Uploads()[0], "1 kind=-2 lid=" + LidHex + " cid=" + CidHex + " payload=" + failedBody.toHex());
        QTRY_VERIFY_WITH_TIMEOUT(Uploads::Stored().isEmpty(), 10000);

        // 30 minutes to wait, from the attempt's time.
        QCOMPARE(ExamRules::FailedAt(exam->mid), s.clock);
        QVERIFY(m->startButton->isHidden());
        QVERIFY(m->waiting->isVisible());
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(1800));
        m->WaitTick();
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(1799));
        // Still gated.
        s.win->Start(gated);
        QVERIFY(s.win->main->error->isVisible());
        QCOMPARE(s.win->current, nullptr);

        // Closed and started again 100 seconds later: the wait goes on where it is.
        s.clock += 100;
        s.Restart();
        m = s.Screen();
        exam = s.Row<WExam>(Online);
        gated = s.Row(Gated);
        s.win->Start(exam);
        QVERIFY(m->waiting->isVisible());
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(1700));
        QVERIFY(m->startButton->isHidden());
        int ticks = 0;
        while (m->startButton->isHidden() && ticks < 5000) {
            m->WaitTick();
            ++ticks;
        }
        QCOMPARE(ticks, 1700);
        QVERIFY(m->waiting->isHidden());
        QVERIFY(m->result->isHidden());

        // The server asks for a wait of its own: no attempt, its countdown instead.
        QVERIFY(!s.server.Ctl("exam?wait=90061").isEmpty());
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->waiting->isVisible(), 10000);
        QVERIFY(!exam->running);
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(90061));
        QVERIFY(m->waiting->text().endsWith(QStringLiteral("1d/1:1:1")));
        QCOMPARE(ExamRules::Remaining(ExamRules::FailedAt(exam->mid), exam->wait, s.clock), qint64(90061));
        QVERIFY(!s.server.Ctl("exam?wait=0").isEmpty());
        while (m->startButton->isHidden())
            m->WaitTick();

        // A pass: three of four right is 75 %.
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        for (int i = 0; i < 3; ++i)
            Choose(m->questions[i], 0);
        s.Click(m->endButton);
        QVERIFY(!exam->running);
        QVERIFY(exam->passed);
        QCOMPARE(m->result->text(), ExamRules::ResultText(true, 3, 4));
        QVERIFY(m->startButton->isHidden());
        // The review: the questions again, the right options in green.
        QVERIFY(m->block->isVisible());
        QCOMPARE(m->block->styleSheet(), QStringLiteral("#answer {color: #00776a}"));
        QLabel* right = m->questions[0]->answers->findChild<QLabel*>("answer");
        QVERIFY(right);
        QCOMPARE(right->palette().color(QPalette::WindowText), QColor("#00776a"));
        QByteArray passedBody = QByteArray::fromHex(Online.toLatin1()) + char(3);
        for (int i = 1; i <= 3; ++i)
            passedBody += QByteArray::fromHex(Q(i).toLatin1()) + char(0);
        QTRY_COMPARE_WITH_TIMEOUT(s.server.Uploads().size(), 2, 10000);
        QVERIFY(s.server.Uploads()[1].endsWith("payload=" + passedBody.toHex()));
        QCOMPARE(QJsonDocument::fromJson(UserState()).object().value("exams").toArray(), QJsonArray{Online});
        // Open at once on this page.
        s.win->Start(gated);
        QCOMPARE(s.win->current, gated);

        // Once passed, attempts are practice: no check, no upload, no wait.
        s.win->Start(exam);
        s.Click(m->startButton);   // hidden after a pass: nothing happens
        QVERIFY(!exam->running);
        m->StartAttempt();
        QVERIFY(exam->running);
        s.Click(m->endButton);
        QCOMPARE(m->result->text(), ExamRules::ResultText(false, 0, 4));
        QVERIFY(m->startButton->isVisible());
        QVERIFY(m->waiting->isHidden());
        QCOMPARE(s.server.Log(" exam lid=").size(), 3);
        QCOMPARE(s.server.Uploads().size(), 2);
        QCOMPARE(QJsonDocument::fromJson(UserState()).object().value("exams").toArray(), QJsonArray{Online});

        // The next start finds the exam passed in the user state.
        s.Restart();
        QVERIFY(s.Row<WExam>(Online)->passed);
        s.win->Start(s.Row(Gated));
        QCOMPARE(s.win->current, s.Row(Gated));
    }

    // A failed answer from the server, a redirection included (it names the very address
    // asked, so following it would be answered 200): the exam does not start, nothing is
    // followed, and the user may try again.
    void failedCheckShowsTheConnectionError_data()
    {
        QTest::addColumn<int>("status");
        for (int status : {500, 404, 301, 302, 307, 308})
            QTest::newRow(qPrintable(QString::number(status))) << status;
    }
    void failedCheckShowsTheConnectionError()
    {
        QFETCH(int, status);
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        QVERIFY(!s.server.Ctl(QStringLiteral("course?status=%1&kind=exam").arg(status)).isEmpty());
        s.Click(m->startButton);
        QVERIFY(m->startButton->busy);
        QVERIFY(m->startButton->spinner->isVisible());
        s.Click(m->startButton);   // ignored while busy
        QTRY_VERIFY_WITH_TIMEOUT(m->connection->isVisible(), 10000);
        QVERIFY(!m->startButton->busy);
        QVERIFY(!exam->running);
        QVERIFY(m->block->isHidden());
        QVERIFY(m->startButton->isVisible());
        QVERIFY(m->timer->isHidden());
        QCOMPARE(ExamRules::FailedAt(exam->mid), qint64(0));
        QCOMPARE(s.server.Log(" exam").size(), 1);
        s.Click(m->startButton);
        QVERIFY(m->connection->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        QCOMPARE(s.server.Log(" exam").size(), 2);
    }

    // A wait beyond what an int holds is the longest wait, not none: the attempt does not
    // begin.
    void serverWaitBeyondAnInt_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::newRow("2^32") << "4294967296";
        QTest::newRow("beyond 64 bits") << "99999999999999999999";
    }
    void serverWaitBeyondAnInt()
    {
        QFETCH(QString, wait);
        Scene s;
        QVERIFY(s.Make(tls));
        QVERIFY(!s.server.Ctl("exam?wait=" + wait).isEmpty());
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->waiting->isVisible(), 10000);
        QVERIFY(!exam->running);
        QVERIFY(m->block->isHidden());
        QVERIFY(m->startButton->isHidden());
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(INT_MAX));
        // Kept across a restart like any server wait.
        s.Restart();
        s.win->Start(s.Row<WExam>(Online));
        QCOMPARE(s.Screen()->waiting->text(), ExamRules::WaitText(INT_MAX));
        QVERIFY(s.Screen()->startButton->isHidden());
    }

    // A check's answer that comes after the user left what it was asked from never begins
    // an attempt on a screen nobody looks at, and leaves the exam ready to start again.
    void lateCheckAnswersAreDropped_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("another item opened") << "item";
        QTest::newRow("another exam shown") << "exam";
        QTest::newRow("the same exam shown again") << "again";
        QTest::newRow("course page rebuilt") << "rebuild";
    }
    void lateCheckAnswersAreDropped()
    {
        QFETCH(QString, action);
        Scene s;
        QVERIFY(s.Make(tls));
        QVERIFY(!s.server.Ctl("course/hold?kind=exam").isEmpty());
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QVERIFY(m->startButton->busy);
        QVERIFY(s.Held(1));

        if (action == "item") {
            s.win->Start(s.Row(Gated));   // gated: the error panel shows instead
            QVERIFY(m->isHidden());
        } else if (action == "exam") {
            s.win->Start(s.Row<WExam>(Offline));
            QCOMPARE(m->exam, s.Row<WExam>(Offline));
        } else if (action == "again") {
            s.win->Stop(false, false);
            s.win->Start(exam);
            QCOMPARE(m->exam, exam);
        } else {
            s.win->ForgetRows();
            s.win->CloseCourse();
            s.win->Course(Lid(), Cid(), false);
            QTRY_VERIFY_WITH_TIMEOUT(s.win->side->isEnabled() && s.win->courseOpen && s.Row<WExam>(Online), 10000);
        }
        QVERIFY(s.Release());
        QCOMPARE(s.server.Log(" exam lid=").size(), 1);
        for (WContent* row : s.win->side->findChildren<WContent*>())   // WExam has no meta object of its own
            QVERIFY(row->kind != WContent::EXAM || !static_cast<WExam*>(row)->running);
        QVERIFY(m->exam != exam || m->block->isHidden());
        QVERIFY(m->timer->isHidden());
        QCOMPARE(ExamRules::StartedAt(QByteArray::fromHex(Online.toLatin1())), qint64(0));

        // The exam can be started again, and this answer is taken.
        exam = s.Row<WExam>(Online);
        s.win->Stop(false, false);
        s.win->Start(exam);
        QVERIFY(!m->startButton->busy);
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        s.Click(m->endButton);
    }

    // Begin never runs while an attempt runs: a second Start, a second answer or an answer
    // for another exam keeps the answers and the countdown as they are.
    void beginNeverRestartsAnAttempt()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        auto* online = s.Row<WExam>(Online);
        auto* offline = s.Row<WExam>(Offline);
        MExam* m = s.Screen();

        // Two quick clicks: one check, one attempt.
        s.win->Start(online);
        QVERIFY(!s.server.Ctl("course/hold?kind=exam").isEmpty());
        s.Click(m->startButton);
        s.Click(m->startButton);
        m->StartAttempt();
        QVERIFY(s.Held(1));
        QVERIFY(s.Release());
        QVERIFY(online->running);
        QCOMPARE(s.server.Log(" exam lid=").size(), 1);
        Choose(m->questions[0], 2);
        Choose(m->questions[2], 0);
        s.clock += 20;
        m->Tick();
        QCOMPARE(m->timer->text(), QStringLiteral("00:00:41"));
        const QList<int> chosen = Selections(m);
        m->StartAttempt();
        m->Begin();
        QCOMPARE(Selections(m), chosen);
        QCOMPARE(m->timer->text(), QStringLiteral("00:00:41"));
        s.clock += 1;
        m->Tick();
        QCOMPARE(m->timer->text(), QStringLiteral("00:00:40"));
        s.Click(m->endButton);
        QVERIFY(!online->running);

        // Start on the online exam, then on the offline one while the first check is held:
        // the late answer leaves the offline attempt alone.
        while (m->startButton->isHidden())   // the failure's wait
            m->WaitTick();
        s.win->Stop(false, false);
        s.win->Start(online);
        QVERIFY(m->startButton->isVisible());
        QVERIFY(!s.server.Ctl("course/hold?kind=exam").isEmpty());
        s.Click(m->startButton);
        QVERIFY(s.Held(1));
        s.win->Start(offline);
        s.Click(m->startButton);
        QVERIFY(offline->running);
        Choose(m->questions[0], 1);
        QVERIFY(s.Release());
        QVERIFY(offline->running);
        QVERIFY(!online->running);
        QCOMPARE(m->exam, offline);
        QCOMPARE(m->questions[0]->Selected(), 1);
        s.Click(m->endButton);
    }

    // An update notice that arrives during an attempt waits for its end: the exam stays on
    // screen and can be finished; then the notice shows.
    void updateNoticeWaitsForTheAttempt()
    {
        Scene s;
        QVERIFY(s.Make(tls, {"--update", "30-34"}, {"course/hold?kind=update"}));
        QVERIFY(s.Held(1));
        auto* exam = s.Row<WExam>(Offline);   // no time limit: only "End Exam" ends it
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QVERIFY(exam->running);
        QVERIFY(s.Release());
        QCOMPARE(s.server.Log(" update").size(), 1);
        QVERIFY(m->isVisible());
        QVERIFY(m->block->isVisible());
        QVERIFY(s.win->main->error->isHidden());
        QVERIFY(exam->running);
        s.Click(m->endButton);
        QVERIFY(!exam->running);
        QVERIFY(s.win->main->error->isVisible());
        QVERIFY(s.win->main->error->label->text().contains(QCoreApplication::translate("MError", "App UpNew.")));
    }

    // The player killed mid-attempt (here: the window torn down while the attempt runs, so
    // nothing ends it) counts as a failed attempt at its start, with its retake wait; a pass
    // and a practice attempt leave nothing behind.
    void interruptedAttemptCountsAsFailed()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        const qint64 began = s.clock;
        QCOMPARE(ExamRules::StartedAt(exam->mid), began);

        s.clock += 100;
        s.Restart();
        exam = s.Row<WExam>(Online);
        m = s.Screen();
        s.win->Start(exam);
        QVERIFY(m->startButton->isHidden());
        QVERIFY(m->waiting->isVisible());
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(30 * 60 - 100));
        QCOMPARE(ExamRules::FailedAt(exam->mid), began);
        QCOMPARE(ExamRules::StartedAt(exam->mid), qint64(0));
        while (m->startButton->isHidden())
            m->WaitTick();

        // A pass clears the kept start; later practice keeps none.
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        QVERIFY(ExamRules::StartedAt(exam->mid) > 0);
        for (int i = 0; i < 3; ++i)
            Choose(m->questions[i], 0);
        s.Click(m->endButton);
        QVERIFY(exam->passed);
        QCOMPARE(ExamRules::StartedAt(exam->mid), qint64(0));
        m->StartAttempt();
        QVERIFY(exam->running);
        QCOMPARE(ExamRules::StartedAt(exam->mid), qint64(0));
        s.Click(m->endButton);
    }

    // The countdown is a deadline on the wall clock: after a suspend longer than the limit,
    // the first tick ends the attempt and scores what was answered.
    void suspendDoesNotLengthenTheLimit()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        Choose(m->questions[0], 0);
        ++s.clock;
        m->Tick();
        QCOMPARE(m->timer->text(), QStringLiteral("00:01:00"));
        s.clock += 2 * 3600;   // the machine slept
        m->Tick();
        QVERIFY(!exam->running);
        QVERIFY(m->timeOver->isVisible());
        QCOMPARE(m->result->text(), ExamRules::ResultText(false, 1, 4));
    }

    // The wall clock set back during an attempt gives no time back: the monotonic timer
    // keeps counting, and the attempt ends when it says the limit is reached.
    void clockSetBackGivesNoTime()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        s.clock += 30;
        s.mono += 30000;
        m->Tick();
        QCOMPARE(m->timer->text(), QStringLiteral("00:00:31"));
        s.clock -= 3600;   // the learner sets the clock back an hour
        s.mono += 1000;
        m->Tick();
        QCOMPARE(m->timer->text(), QStringLiteral("00:00:30"));
        s.mono += 30000;
        m->Tick();
        QVERIFY(!exam->running);
        QVERIFY(m->timeOver->isVisible());
    }

    // A server's wait of zero or less lets the attempt begin; nothing is stored as a wait.
    // The reference server sends only digits, so the negative answers come through the
    // screen's check hook, as the window hands them over (ExamRules::ServerWait reads the
    // header's sign).
    void serverWaitOfNoneBegins_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("wait");
        QTest::newRow("zero from the server") << true << 0;
        QTest::newRow("negative") << false << -5;
        QTest::newRow("most negative") << false << int(INT_MIN);
    }
    void serverWaitOfNoneBegins()
    {
        QFETCH(bool, server);
        QFETCH(int, wait);
        Scene s;
        QVERIFY(s.Make(tls));
        if (server)
            QVERIFY(!s.server.Ctl("exam?wait=" + QString::number(wait)).isEmpty());
        else
            s.Screen()->check = [wait](const QByteArray&, std::function<void(int, int)> done) { done(0, wait); };
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m->startButton->busy, 10000);
        if (server)
            QCOMPARE(s.server.Log(" exam lid=").size(), 1);
        QVERIFY(exam->running);
        QVERIFY(m->block->isVisible());
        QVERIFY(m->waiting->isHidden());
        QCOMPARE(ExamRules::FailedAt(exam->mid), qint64(0));
        s.Click(m->endButton);
    }

    // A failure written while the clock ran years ahead does not make the learner wait for
    // years once the clock is right: the wait lasts at most the exam's own wait, or the
    // server's last wait when that is longer, from now, and goes on from there.
    void retakeWaitClampedFromNow_data()
    {
        QTest::addColumn<int>("serverWait");   // 0: the exam's own 30 minutes
        QTest::addColumn<int>("longest");
        QTest::newRow("exam's own wait") << 0 << 1800;
        QTest::newRow("server's longer wait") << 7200 << 7200;
        QTest::newRow("server's shorter wait") << 60 << 1800;
    }
    void retakeWaitClampedFromNow()
    {
        QFETCH(int, serverWait);
        QFETCH(int, longest);
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Online);
        if (serverWait) {
            QVERIFY(!s.server.Ctl("exam?wait=" + QString::number(serverWait)).isEmpty());
            s.win->Start(exam);
            s.Click(s.Screen()->startButton);
            QTRY_VERIFY_WITH_TIMEOUT(s.Screen()->waiting->isVisible(), 10000);
            s.win->Stop(false, false);
        }
        // A failed attempt ten years ahead (the clock was wrong), and the clock put right.
        QVERIFY(ExamRules::SetFailedAt(exam->mid, s.clock + 10LL * 365 * 86400));
        s.Restart();
        exam = s.Row<WExam>(Online);
        MExam* m = s.Screen();
        s.win->Start(exam);
        QVERIFY(m->waiting->isVisible());
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(longest));
        // The clamp is kept: shown again later, the wait has gone on, not started over.
        s.clock += 100;
        s.Restart();
        s.win->Start(s.Row<WExam>(Online));
        QCOMPARE(s.Screen()->waiting->text(), ExamRules::WaitText(longest - 100));
    }

    // The failed attempt's time and the removal of its kept start are written together: when
    // the store refuses, the error is shown, the start stays, and the next showing still
    // counts the attempt as failed at its start.
    void failedWriteKeepsTheStart()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Online);
        s.win->Start(exam);
        MExam* m = s.Screen();
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, 10000);
        const qint64 began = s.clock;
        const QByteArray mid = exam->mid;
        QSqlQuery refuse;
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE INSERT ON metas BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        s.clock += 20;
        s.Click(m->endButton);
        QVERIFY(!exam->running);
        QTRY_VERIFY(!s.win->findChildren<WDialog*>().isEmpty());
        QCOMPARE(ExamRules::StartedAt(exam->mid), began);
        QCOMPARE(ExamRules::FailedAt(exam->mid), qint64(0));
        QVERIFY(m->startButton->isHidden());   // the wait is still shown for this run
        QVERIFY(refuse.exec("DROP TRIGGER refuse"));

        s.clock += 100;
        s.Restart();
        s.win->Start(s.Row<WExam>(Online));
        QCOMPARE(s.Screen()->waiting->text(), ExamRules::WaitText(1800 - 120));
        QCOMPARE(ExamRules::FailedAt(mid), began);
    }

    // An offline exam without a time limit: no check, no countdown; a failure uploads nothing
    // and, without a wait, the exam may start again at once; showing it again only clears the
    // selections.
    void offlineExamWithoutLimit()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        auto* exam = s.Row<WExam>(Offline);
        s.win->Start(exam);
        MExam* m = s.Screen();
        QCOMPARE(m->feature->text(),
                 "<div dir='ltr'>" + ExamRules::PropertyLine(false, false, 100, 0, 0, Qt::LeftToRight) + "</div>");
        s.Click(m->startButton);
        QVERIFY(exam->running);
        QVERIFY(m->timer->isHidden());
        Choose(m->questions[0], 1);
        s.Click(m->endButton);
        QCOMPARE(m->result->text(), ExamRules::ResultText(false, 0, 1));
        QVERIFY(m->startButton->isVisible());
        QVERIFY(m->waiting->isHidden());
        QCOMPARE(ExamRules::FailedAt(exam->mid), qint64(0));

        m->questions[0]->group->button(1)->setChecked(true);
        s.win->Stop(false, false);
        QVERIFY(m->isHidden());
        s.win->Start(exam);
        QVERIFY(m->isVisible());
        QCOMPARE(m->exam, exam);
        QCOMPARE(m->questions[0]->Selected(), -1);
        QVERIFY(m->result->isVisible());
        QVERIFY(m->startButton->isVisible());

        // A pass of an offline exam is sent too.
        s.Click(m->startButton);
        Choose(m->questions[0], 0);
        s.Click(m->endButton);
        QVERIFY(exam->passed);
        QTRY_COMPARE_WITH_TIMEOUT(s.server.Uploads().size(), 1, 10000);
        QCOMPARE(s.server.Log(" exam lid=").size(), 0);
    }

    // Options at their shuffled cells, options past the fourth after them, a question without
    // options, pictures only from "data" at the full width in their proportions, and markup
    // that loads nothing from elsewhere.
    void questionContent()
    {
        Scene s;
        QVERIFY(s.Make(tls));
        s.win->Start(s.Row<WExam>(Online));
        MExam* m = s.Screen();
        QCOMPARE(m->questions[0]->objectName(), QString());
        QCOMPARE(m->questions[1]->objectName(), QStringLiteral("question"));

        auto cellOf = [](WQuestion* q, int option) {
            auto* grid = static_cast<QGridLayout*>(q->answers->layout());
            QWidget* holder = q->group->button(option)->parentWidget();
            int row, column, rs, cs;
            grid->getItemPosition(grid->indexOf(holder), &row, &column, &rs, &cs);
            return qMakePair(row, column);
        };
        // Draws of 0 give positions (1, 2, 3, 0).
        QCOMPARE(cellOf(m->questions[0], 0), qMakePair(0, 1));
        QCOMPARE(cellOf(m->questions[0], 1), qMakePair(1, 0));
        QCOMPARE(cellOf(m->questions[0], 2), qMakePair(1, 1));
        QCOMPARE(cellOf(m->questions[0], 3), qMakePair(0, 0));
        // Three options leave one cell empty.
        QCOMPARE(m->questions[1]->group->buttons().size(), 3);
        QCOMPARE(static_cast<QGridLayout*>(m->questions[1]->answers->layout())->count(), 3);
        QCOMPARE(cellOf(m->questions[2], 4), qMakePair(2, 0));
        QCOMPARE(cellOf(m->questions[2], 5), qMakePair(2, 1));
        QCOMPARE(m->questions[3]->group->buttons().size(), 0);
        QCOMPARE(m->questions[0]->answers->findChildren<QLabel*>("answer").size(), 1);

        // The picture from "data", at the question's width in its proportions; the one whose
        // name leaves "data" is not shown.
        s.Click(m->startButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->block->isVisible(), 10000);
        LImage* image = m->questions[0]->image;
        QVERIFY(image);
        QCOMPARE(image->objectName(), QStringLiteral("image"));
        QTRY_COMPARE(image->width(), m->questions[0]->label->width());
        QVERIFY(image->width() > 40);
        QCOMPARE(image->height(), image->width() * 20 / 40);
        QVERIFY(!m->questions[1]->image);

        // The remote picture is gone, the one from "data" is embedded; the text is kept.
        const QString label = m->questions[0]->label->text();
        QVERIFY2(!label.contains("example.com"), qPrintable(label));
        QVERIFY(label.contains("<b>") || label.contains("font-weight"));
        QTextDocument doc;
        doc.setHtml(label);
        QVERIFY(doc.toPlainText().contains(QStringLiteral("1. First")));
        s.Click(m->endButton);
    }

    // The screen speaks the interface language and runs in its direction; the exam's name,
    // each question and each option read in the direction of their own text, whatever the
    // screen's; the header bar leaves the name uncovered.
    void languageAndDirections_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ltr");
        QTest::newRow("English") << "English" << true;
        QTest::newRow("Farsi") << "Farsi" << false;
        QTest::newRow("Kurdi") << "Kurdi" << false;
        QTest::newRow("Arabic") << "Arabic" << false;
    }
    void languageAndDirections()
    {
        QFETCH(QString, language);
        QFETCH(bool, ltr);
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        QCoreApplication::installTranslator(&catalog);
        const Qt::LayoutDirection ui = ltr ? Qt::LeftToRight : Qt::RightToLeft;
        {
            Scene s;
            QVERIFY(s.Make(tls, {}, {}, ltr));
            auto* online = s.Row<WExam>(Online);
            s.win->Start(online);
            MExam* m = s.Screen();
            QCOMPARE(m->layoutDirection(), ui);
            QCOMPARE(m->startButton->caption->text(), QCoreApplication::translate("MExam", "Start Exam"));
            const QString prerequisite = QCoreApplication::translate("MExam", "Exam Prerequisite");
            QVERIFY(prerequisite != "Exam Prerequisite");
            QVERIFY2(m->feature->text().contains(prerequisite), qPrintable(m->feature->text()));
            QCOMPARE(m->feature->text(), QStringLiteral("<div dir='%1'>").arg(ltr ? "ltr" : "rtl") +
                                             ExamRules::PropertyLine(false, true, 60, 1, 30, ui) + "</div>");
            // The name as written (not the search's lower case); English name and questions
            // read left to right on every screen.
            QVERIFY2(m->title->text().contains("Online Quiz"), qPrintable(m->title->text()));
            QCOMPARE(BlockDirection(m->title), Qt::LeftToRight);
            QCOMPARE(BlockDirection(m->questions[1]->label), Qt::LeftToRight);
            QLabel* option = m->questions[1]->answers->findChild<QLabel*>("answer");
            QCOMPARE(BlockDirection(option), Qt::LeftToRight);
            QCOMPARE(option->parentWidget()->layoutDirection(), Qt::LeftToRight);

            // The header bar lies over the screen's top; the name starts below it.
            const int headBottom = s.win->head->mapTo(s.win, QPoint(0, s.win->head->height())).y();
            QVERIFY(m->verticalScrollBar()->value() == 0);
            QVERIFY2(m->title->mapTo(s.win, QPoint(0, 0)).y() >= headBottom,
                     qPrintable(QString::number(m->title->mapTo(s.win, QPoint(0, 0)).y())));

            // The Persian practice exam reads right to left on every screen, its English
            // option left to right, each option's button where its text begins.
            s.win->Start(s.Row<WExam>(Offline));
            QCOMPARE(BlockDirection(m->title), Qt::RightToLeft);
            WQuestion* q = m->questions[0];
            QCOMPARE(BlockDirection(q->label), Qt::RightToLeft);
            QWidget* yes = q->group->button(0)->parentWidget();
            QWidget* no = q->group->button(1)->parentWidget();
            QCOMPARE(yes->layoutDirection(), Qt::RightToLeft);
            QCOMPARE(no->layoutDirection(), Qt::LeftToRight);
            s.Click(m->startButton);
            QVERIFY(q->isVisible());
            const QRect yesButton = q->group->button(0)->geometry(), noButton = q->group->button(1)->geometry();
            QVERIFY(yesButton.left() > yes->width() / 2);   // on the right of its text
            QVERIFY(noButton.right() < no->width() / 2);    // on the left of its text
            s.Click(m->endButton);
        }
        QCoreApplication::removeTranslator(&catalog);
    }

    // An exam without questions: 0 of 0, which does not reach a mark above 0.
    void examWithoutQuestions()
    {
        WinFixture<> f;
        const CourseDocument doc = CourseDocument::Read(
            QByteArray("{}"),
            QByteArray(R"([{"type":"exm","stat":1,"_id":"eeeeeeeeeeeeeeeeeeeeee09","name":"Empty","exam":{"mark":50,"wait":5}}])"),
            QByteArray("{}"));
        auto* exam = static_cast<WExam*>(WContent::Make(doc.items[0], f.win->side));
        f.win->Start(exam);
        MExam* m = f.win->exam;
        QVERIFY(m->startButton->isVisible());
        QTest::mouseClick(m->startButton, Qt::LeftButton);
        QVERIFY(exam->running);
        QTest::mouseClick(m->endButton, Qt::LeftButton);
        QCOMPARE(m->result->text(), ExamRules::ResultText(false, 0, 0));
        QVERIFY(m->waiting->isVisible());
        QCOMPARE(m->waiting->text(), ExamRules::WaitText(300));
    }

    // A question's picture is as wide as the question in its proportions, but never taller
    // than LImage::maxHeight: a tall narrow one is drawn narrower, centred, and no scaled
    // copy larger than what is shown is ever made.
    void pictureHeightCapped_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("wide, enlarged to the width") << QSize(40, 20) << 600 << QSize(600, 300);
        QTest::newRow("square at the cap") << QSize(100, 100) << LImage::maxHeight << QSize(LImage::maxHeight, LImage::maxHeight);
        QTest::newRow("square past the cap") << QSize(100, 100) << 2000 << QSize(LImage::maxHeight, LImage::maxHeight);
        QTest::newRow("tall and narrow") << QSize(256, 65536) << 600 << QSize(4, LImage::maxHeight);
        QTest::newRow("one pixel wide") << QSize(1, 65536) << 600 << QSize(1, LImage::maxHeight);
    }
    void pictureHeightCapped()
    {
        QFETCH(QSize, natural);
        QFETCH(int, width);
        QFETCH(QSize, shown);
        QCOMPARE(LImage::Shown(natural.width(), natural.height(), width), shown);

        QTemporaryDir dir;
        QImage picture(natural, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.path() + "/p.png", "PNG"));
        LImage image(dir.path() + "/p.png");
        QVERIFY(image.valid());
        image.resize(width, 10);
        image.show();
        QTRY_COMPARE(image.height(), shown.height());
        QCOMPARE(image.width(), width);
        const QImage drawn = image.grab().toImage();
        // Red in the middle of its centred place, and nothing red left of that place.
        const int left = (width - shown.width()) / 2;
        QCOMPARE(drawn.pixelColor(left + shown.width() / 2, shown.height() / 2), QColor(Qt::red));
        if (left > 0)
            QVERIFY(drawn.pixelColor(left - 1, shown.height() / 2) != QColor(Qt::red));
    }
};

QTEST_MAIN(TestMExam)
#include "tst_mexam.moc"
