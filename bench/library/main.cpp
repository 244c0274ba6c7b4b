// bench_library: big courses and a big library in the real window under an X server.
//
// The parent runs one child process per case, so every case starts from a fresh process,
// a fresh store in a temporary folder and a window of its own, and its memory growth is its
// own. A child prints "FIG key value" lines; the parent gathers them into a table with the
// cost per 1,000 rows and the targets.
//
// Cases:
//   page N refresh — a course whose stored document is empty; the refresh answer carries a
//                    document of N rows. Click (Win::Course) to the page shown and idle.
//   page N stored  — the document of N rows is stored; the answer carries none. Click to
//                    the page shown and idle, then the first expand of a segment (a click
//                    on its header), search keystrokes, and scrolling through the page.
//   list C         — a library of C courses (each with a stored document): the course list
//                    built and idle, and search keystrokes on it.
//
// Time is wall time on the window's thread (QElapsedTimer, ms); "idle" is the moment the
// event loop has no posted event left and is about to wait. Memory is the resident set
// (/proc/self/statm, MiB). CPU is the process's user + system time (getrusage, ms).
#include "Answerer.h"
#include "Document.h"

#include "app/Startup.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "library/CourseDocument.h"
#include "library/CourseFile.h"
#include "library/CourseServer.h"
#include "library/CourseStore.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "ui/BButton.h"
#include "ui/WLoad.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest/QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

QElapsedTimer Clock;

double Now() { return Clock.nsecsElapsed() / 1e6; }

double RssMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void Fig(const QByteArray& key, double value) { std::printf("FIG %s %.3f\n", key.constData(), value); std::fflush(stdout); }
void Fig(const char* key, double value) { std::printf("FIG %s %.3f\n", key, value); std::fflush(stdout); }

// Something the case did not do as it should: said, and counted, so the child's exit status
// says so and the parent fails the run. A figure is recorded only once the check of what it
// measured has passed.
int warnings = 0;
template <class... A> void Warn(const char* format, A... args)
{
    std::printf("WARNING: ");
    std::printf(format, args...);
    std::printf("\n");
    std::fflush(stdout);
    ++warnings;
}
void Warn(const char* text) { Warn("%s", text); }

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the event loop until it has nothing posted left and is about to wait.
void Idle()
{
    QEventLoop loop;
    QMetaObject::Connection c = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                                 &loop, &QEventLoop::quit, Qt::DirectConnection);
    loop.exec();
    QObject::disconnect(c);
}

// Runs the event loop until done() holds or ms have passed; false on time-out.
bool Until(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::usleep(200);
    }
    return true;
}

const QByteArray Lid = BenchDoc::Id(1, 1);

// A store in a temporary folder, the settings and the language as a start makes them, and
// the course server stand-in.
struct Scene {
    QTemporaryDir home;
    std::unique_ptr<QTranslator> translator;
    Answerer server{Clock};
    Win* win = nullptr;

    bool Make()
    {
        if (!home.isValid())
            return false;
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        QCoreApplication::setApplicationName(QString::fromLatin1(App::Name));
        Startup::PrepareApplication();
        if (!Database::Open())
            return false;
        Startup::LoadSettings();
        translator = Startup::InstallLanguage();
        const quint16 port = server.Begin();
        if (!port)
            return false;
        API = QStringLiteral("http://127.0.0.1:%1/?p=2&v=%2&u=%3").arg(port).arg(App::Build).arg(App::Publisher());
        return true;
    }

    bool Window()
    {
        win = new Win;
        win->show();
        if (!QTest::qWaitForWindowExposed(win, 20000))
            return false;
        Idle();
        return true;
    }

    // Adds course n with its storage folder under the temporary folder.
    bool Add(int n)
    {
        CourseFile file;
        file.lid = Lid;
        file.cid = BenchDoc::Id(n, 2);
        file.tag = "0123456789abcdef";
        file.cpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        file.cdomain = QStringLiteral(".cdn.example");
        file.info = BenchDoc::Summary(n);
        QSqlError error;
        const QString folder = home.filePath(QStringLiteral("course%1").arg(n));
        return CourseStore::Add(file, folder, &error) == CourseStore::AddResult::Added;
    }

    ~Scene()
    {
        delete win;
        delete CONFS;
        CONFS = nullptr;
    }
};

// One keystroke of a search: the key into the line edit, then what the search box does when
// its wait ends (the page's Search with the lower-cased text, the list shown again), to idle.
double Keystroke(WSPane* pane, QChar key)
{
    const double t0 = Now();
    QTest::keyClick(pane->edit, key.toLatin1());
    pane->timer.stop();
    pane->Search(pane->edit->text().toLower());
    pane->spinner->Show(1);
    pane->scroll->show();
    Idle();
    return Now() - t0;
}

// Types text into the pane's search box, one keystroke at a time; once found() says the
// pane shows what the whole text matches, prints the median and the slowest keystroke, then
// the search closed again (recorded once everything shows again).
void TypeSearch(WSPane* pane, const QString& text, const char* prefix, const std::function<bool(const QString&)>& found,
                const std::function<bool()>& all)
{
    QTest::mouseClick(pane->searchButton, Qt::LeftButton);
    Idle();
    std::vector<double> keys;
    for (QChar c : text)
        keys.push_back(Keystroke(pane, c));
    if (!found(text.toLower())) {
        Warn("the search for \"%s\" does not show what it matches", qPrintable(text));
        return;
    }
    Fig((QByteArray(prefix) + "key_first_ms").constData(), keys.front());
    Fig((QByteArray(prefix) + "key_median_ms").constData(), Median(keys));
    Fig((QByteArray(prefix) + "key_max_ms").constData(), *std::max_element(keys.begin(), keys.end()));
    // Closing: the close button shows everything; its emptying of the line edit is a change
    // whose wait then ends with the empty query once more.
    const double t0 = Now();
    QTest::mouseClick(pane->closeButton, Qt::LeftButton);
    pane->timer.stop();
    pane->Search(QString());
    pane->spinner->Show(1);
    pane->scroll->show();
    Idle();
    const double closed = Now() - t0;
    if (!all()) {
        Warn("closing the search does not show everything again");
        return;
    }
    Fig((QByteArray(prefix) + "close_ms").constData(), closed);
}

// Scrolls the pane from top to bottom a page at a time, each step to idle.
void ScrollThrough(WPane* pane, const char* prefix)
{
    QScrollBar* bar = pane->scroll->verticalScrollBar();
    bar->setValue(0);
    Idle();
    const double t0 = Now();
    double worst = 0;
    int steps = 0;
    while (bar->value() < bar->maximum()) {
        const double s0 = Now();
        bar->setValue(bar->value() + std::max(1, bar->pageStep()));
        Idle();
        worst = std::max(worst, Now() - s0);
        ++steps;
    }
    Fig((QByteArray(prefix) + "scroll_ms").constData(), Now() - t0);
    Fig((QByteArray(prefix) + "scroll_steps").constData(), steps);
    Fig((QByteArray(prefix) + "scroll_step_max_ms").constData(), worst);
    bar->setValue(0);
    Idle();
}

QList<WSegment*> Segments(SCourse* page)
{
    QList<WSegment*> list;
    for (WSegment* s : page->findChildren<WSegment*>())
        if (s->isVisible())
            list << s;
    return list;
}

int PageChild(int rows, bool stored, bool expandAll)
{
    Scene scene;
    if (!scene.Make() || !scene.Add(1))
        return 2;
    const QByteArray cid = BenchDoc::Id(1, 2);
    const QJsonObject summary = BenchDoc::Summary(1);
    const QJsonArray content = BenchDoc::Content(rows);
    const QByteArray answer = BenchDoc::Answer(summary, content);
    Fig("doc_kib", answer.size() / 1024.0);

    if (stored) {
        if (CourseStore::StoreDocument(Lid, cid, QJsonDocument(summary).toJson(QJsonDocument::Compact),
                                       QJsonDocument(content).toJson(QJsonDocument::Compact), 1765000000000)
                .type() != QSqlError::NoError)
            return 2;
        scene.server.SetRefresh("{}");
    } else {
        // The parts of handling the answer, alone: parsing it, reading the document into
        // values, and the JSON texts and the statement that store it.
        std::vector<double> parse, read, store;
        const int before = warnings;
        for (int i = 0; i < 3; ++i) {
            double t0 = Now();
            const CourseServer::Answer a = CourseServer::ReadAnswer(answer);
            parse.push_back(Now() - t0);
            t0 = Now();
            const CourseDocument doc = CourseDocument::Read(a.info, a.data, QJsonObject());
            read.push_back(Now() - t0);
            t0 = Now();
            const QSqlError e = CourseStore::StoreDocument(Lid, cid, QJsonDocument(a.info).toJson(QJsonDocument::Compact),
                                                           QJsonDocument(a.data).toJson(QJsonDocument::Compact), a.sync);
            store.push_back(Now() - t0);
            if (e.type() != QSqlError::NoError || doc.items.size() != rows)
                Warn("answer parts: %s, %d items", qPrintable(e.text()), int(doc.items.size()));
        }
        if (warnings == before) {
            Fig("parse_ms", Median(parse));
            Fig("read_ms", Median(read));
            Fig("store_ms", Median(store));
        }
        // The course goes back to never refreshed, so the window's answer carries it anew.
        CourseStore::StoreDocument(Lid, cid, QJsonDocument(summary).toJson(QJsonDocument::Compact), "[]", 0);
        scene.server.SetRefresh(answer);
    }
    if (!scene.Window())
        return 3;

    const double rss0 = RssMiB(), cpu0 = CpuMs(), t0 = Now();
    scene.win->Course(Lid, cid, false);
    WSide* side = scene.win->side;
    const bool shown = Until([side] { return side->course && side->course->isVisible() && side->isEnabled(); });
    const double tShown = Now();
    Idle();
    const double tIdle = Now();
    const double cpu = CpuMs() - cpu0, mib = RssMiB() - rss0;
    if (!shown) {
        Warn("the course page did not show");
        return 4;
    }
    SCourse* page = side->course;
    if (page->document.items.size() != rows) {
        Warn("the page holds %d items, not %d", int(page->document.items.size()), rows);
        return 4;
    }
    Fig("open_shown_ms", tShown - t0);
    Fig("open_idle_ms", tIdle - t0);
    Fig("open_cpu_ms", cpu);
    Fig("open_mib", mib);
    if (!stored) {
        Fig("answer_to_idle_ms", tIdle - scene.server.LastAnswered());
        return 0;
    }

    // The first expand of a segment: a click on its header.
    QList<WSegment*> segments = Segments(page);
    if (segments.isEmpty()) {
        Warn("no segment on the page");
        return 4;
    }
    WSegment* first = segments.front();
    const double rssE = RssMiB();
    double t = Now();
    QTest::mouseClick(first->head, Qt::LeftButton, {}, first->head->rect().center());
    Idle();
    const double expandMs = Now() - t, expandMib = RssMiB() - rssE;
    if (!first->expanded || !first->body->isVisible()) {
        Warn("the segment did not open");
    } else {
        Fig("expand_ms", expandMs);
        Fig("expand_mib", expandMib);
    }
    QTest::mouseClick(first->head, Qt::LeftButton, {}, first->head->rect().center());
    Idle();

    // A word typed into the search box: the first letter matches nearly every row.
    // What the search shows: the segments holding a matching row, and those rows once made;
    // every row it shows matches.
    const auto matches = [page](const QString& q) {
        int rowsShown = 0, segmentsShown = 0;
        for (WContent* row : page->Rows()) {
            if (row->isHidden())
                continue;
            if (!row->item.name.toLower().contains(q) && !row->item.desc.toLower().contains(q))
                return false;
            ++rowsShown;
        }
        for (WSegment* s : page->segments)
            segmentsShown += !s->isHidden();
        return segmentsShown > 0 && rowsShown > 0;
    };
    const auto everything = [page] {
        for (WSegment* s : page->segments)
            if (s->isHidden())
                return false;
        return true;
    };
    TypeSearch(page, QStringLiteral("step 17"), "", matches, everything);
    ScrollThrough(page, "");

    if (expandAll) {
        // Every segment opened (each by its header) and the whole page scrolled through.
        const double rssA = RssMiB();
        t = Now();
        for (WSegment* s : Segments(page)) {
            QTest::mouseClick(s->head, Qt::LeftButton, {}, s->head->rect().center());
            QCoreApplication::processEvents();
        }
        Idle();
        const double allMs = Now() - t, allMib = RssMiB() - rssA;
        if (page->Rows().size() != rows) {
            Warn("%d rows made after every segment opened, not %d", int(page->Rows().size()), rows);
        } else {
            Fig("expand_all_ms", allMs);
            Fig("expand_all_mib", allMib);
        }
        ScrollThrough(page, "open_");
    }
    return 0;
}

// A lesson's hour of captions: 900 cues of 4 s, about 60 characters each; every 50th cue of
// a lesson whose number is a multiple of 10 says "zanzibar".
QByteArray CaptionHour(int lesson)
{
    static const char* const words[] = {"the", "course", "shows", "how", "a", "step", "works", "when", "you",
                                        "open", "tools", "and", "then", "check", "results", "again"};
    QByteArray text = "WEBVTT\n\n";
    for (int c = 0; c < 900; ++c) {
        const auto stamp = [](int s) {
            return QByteArray::number(s / 3600).rightJustified(2, '0') + ':' + QByteArray::number(s / 60 % 60).rightJustified(2, '0')
                   + ':' + QByteArray::number(s % 60).rightJustified(2, '0') + ".000";
        };
        text += stamp(c * 4) + " --> " + stamp(c * 4 + 4) + "\n";
        QByteArray line;
        for (int w = 0; line.size() < 56; ++w)
            line += QByteArray(words[(lesson * 7 + c * 3 + w * 5) % 16]) + ' ';
        if (lesson % 10 == 0 && c % 50 == 25)
            line += "zanzibar ";
        text += line.trimmed() + "\n\n";
    }
    return text;
}

// The course page's search over what is said: a course of `rows` rows with `hours` hours of
// captions kept in its folder (an hour each on its first media lessons), opened from the
// stored document in the real window; the reading of the captions beside the page, then
// search keystrokes over names, descriptions and every cue.
int SpokenChild(int rows, int hours)
{
    Scene scene;
    if (!scene.Make() || !scene.Add(1))
        return 2;
    const QByteArray cid = BenchDoc::Id(1, 2);
    const QJsonObject summary = BenchDoc::Summary(1);
    QJsonArray content = BenchDoc::Content(rows);
    const QString folder = scene.home.filePath(QStringLiteral("course1"));
    QDir().mkpath(folder);
    // The kept files were checked today, so the window asks no server for them.
    QSqlQuery q;
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS captionchecks (lid BLOB, cid BLOB, file TEXT, etag TEXT, "
                          "modified TEXT, checked INTEGER, PRIMARY KEY (lid, cid, file))"));
    int kept = 0, saying = 0;
    qint64 bytes = 0;
    QSqlDatabase::database().transaction();
    for (int i = 0; i < content.size(); ++i) {
        QJsonObject e = content[i].toObject();
        const QString type = e.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("vid") && type != QLatin1String("aud"))
            continue;
        e[QStringLiteral("subs")] = QJsonArray{QStringLiteral("en")};
        content[i] = e;
        if (kept >= hours)
            continue;
        const QString file = e.value(QStringLiteral("_id")).toString() + QStringLiteral(".en.vtt");
        const QByteArray text = CaptionHour(kept);
        QFile out(QDir(folder).filePath(file));
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return 2;
        bytes += text.size();
        q.prepare(QStringLiteral("INSERT INTO captionchecks VALUES (?, ?, ?, '', '', ?)"));
        q.addBindValue(Lid);
        q.addBindValue(cid);
        q.addBindValue(file);
        q.addBindValue(QDateTime::currentMSecsSinceEpoch());
        q.exec();
        saying += kept % 10 == 0;
        ++kept;
    }
    QSqlDatabase::database().commit();
    Fig("spoken_hours", kept);
    Fig("spoken_kib", bytes / 1024.0);
    if (CourseStore::StoreDocument(Lid, cid, QJsonDocument(summary).toJson(QJsonDocument::Compact),
                                   QJsonDocument(content).toJson(QJsonDocument::Compact), 1765000000000)
            .type() != QSqlError::NoError)
        return 2;
    scene.server.SetRefresh("{}");
    if (!scene.Window())
        return 3;

    const double t0 = Now();
    scene.win->Course(Lid, cid, false);
    WSide* side = scene.win->side;
    if (!Until([side] { return side->course && side->course->isVisible() && side->isEnabled(); })) {
        std::printf("WARNING: the course page did not show\n");
        return 4;
    }
    SCourse* page = side->course;
    const double tShown = Now();
    // The page is in use while the captions are read beside it.
    if (!Until([page] { return !page->SpokenReading(); })) {
        std::printf("WARNING: the captions were not read\n");
        return 4;
    }
    Fig("spoken_read_ms", Now() - tShown);
    Fig("spoken_open_ms", tShown - t0);
    // What the figures stand for: every cue read, and the word found in every lesson that says it.
    if (page->Spoken().Cues() != kept * 900 || page->Spoken().Search(QStringLiteral("zanzibar")).size() != saying) {
        std::printf("WARNING: %d cues read (not %d), %d lessons say the word (not %d)\n", page->Spoken().Cues(),
                    kept * 900, int(page->Spoken().Search(QStringLiteral("zanzibar")).size()), saying);
        return 4;
    }
    std::vector<double> alone;
    for (const char* query : {"z", "za", "zan", "zanzibar", "step", "no such words"}) {
        const double t = Now();
        page->Spoken().Search(QString::fromLatin1(query));
        alone.push_back(Now() - t);
    }
    Fig("spoken_search_max_ms", *std::max_element(alone.begin(), alone.end()));
    // The search shows something, and what is said matches in every lesson that says it.
    const auto found = [page, saying](const QString& q) {
        int segmentsShown = 0;
        for (WSegment* s : page->segments)
            segmentsShown += !s->isHidden();
        return segmentsShown > 0 && int(page->Spoken().Search(q).size()) == saying;
    };
    const auto everything = [page] {
        for (WSegment* s : page->segments)
            if (s->isHidden())
                return false;
        return true;
    };
    TypeSearch(page, QStringLiteral("zanzibar"), "spoken_", found, everything);
    return 0;
}

int ListChild(int courses, int rowsEach)
{
    Scene scene;
    if (!scene.Make())
        return 2;
    // The window starts on an empty library; the courses enter the store afterwards, so the
    // list is built from nothing when it is opened.
    if (!scene.Window())
        return 3;
    const QByteArray data = QJsonDocument(BenchDoc::Content(rowsEach)).toJson(QJsonDocument::Compact);
    const CourseDocument doc = CourseDocument::Read(QJsonObject(), BenchDoc::Content(rowsEach), QJsonObject());
    // Every course has progress in a few of its lessons: the first three done, the fourth half.
    Progress::Lessons progress;
    QList<const CourseItem*> media;
    for (const CourseItem& item : doc.items)
        if (item.kind == CourseItem::Media && item.length > 0)
            media << &item;
    for (int i = 0; i < std::min(4, int(media.size())); ++i)
        progress[media[i]->mid].watched = {{0, i < 3 ? media[i]->length : media[i]->length / 2}};
    const QByteArray lastLesson = media.size() > 3 ? media[3]->mid : QByteArray();
    if (lastLesson.isEmpty())
        Warn("the course has fewer than four media lessons");
    const Progress::Tally tally = Progress::Count(doc, progress, [&doc](int i) { return doc.items[i].exam.passed; });
    const QString tallyText = WSegment::TallyText(tally.done, tally.total);
    const double a0 = Now();
    for (int n = 1; n <= courses; ++n) {
        const QByteArray cid = BenchDoc::Id(n, 2);
        if (!scene.Add(n)
            || CourseStore::StoreDocument(Lid, cid, QJsonDocument(BenchDoc::Summary(n)).toJson(QJsonDocument::Compact),
                                          data, 1765000000000)
                   .type() != QSqlError::NoError)
            return 2;
        for (auto it = progress.begin(); it != progress.end(); ++it)
            if (CourseStore::StoreProgress(Lid, cid, it.key(), it.value()).type() != QSqlError::NoError)
                return 2;
        // Two courses in three were opened before, at different times; opening a course keeps
        // its summary, as the window does.
        if (n % 3) {
            CourseStore::Opened(Lid, cid, 1765000000000 + n);
            CourseStore::StoreLast(Lid, cid, lastLesson);
        }
        CourseStore::StoreSummary(Lid, cid,
                                  CourseStore::Summarize(doc, progress, [&doc](int i) { return doc.items[i].exam.passed; },
                                                         n % 3 ? lastLesson : QByteArray(), 1765000000000));
    }
    Fig("list_fill_ms", Now() - a0);
    Fig("list_db_kib", QFileInfo(scene.home.filePath(QStringLiteral("Orvaplayer/kv5.db"))).size() / 1024.0);

    // What the list's plain parts cost alone: the library's query, every stored document read
    // into values, and the learner's progress and last lesson of every course.
    double t0 = Now();
    QSqlError error;
    const QList<CourseStore::Entry> all = CourseStore::List(&error);
    const double queryMs = Now() - t0;
    if (all.size() != courses || error.type() != QSqlError::NoError)
        Warn("the library's query gave %d courses, not %d (%s)", int(all.size()), courses, qPrintable(error.text()));
    else if (!std::all_of(all.begin(), all.end(), [](const CourseStore::Entry& e) { return e.summarized; }))
        Warn("not every course has its summary");
    else
        Fig("list_query_ms", queryMs);
    t0 = Now();
    int items = 0;
    for (const CourseStore::Entry& e : all) {
        CourseStore::Record r;
        CourseStore::Read(e.lid, e.cid, &r, &error);
        items += CourseDocument::Read(r.info, r.data, r.user).items.size();
    }
    const double docsMs = Now() - t0;
    if (items != courses * doc.items.size())
        Warn("%d items read, not %d", items, int(courses * doc.items.size()));
    else
        Fig("list_docs_ms", docsMs);
    t0 = Now();
    int lessons = 0;
    for (const CourseStore::Entry& e : all)
        lessons += CourseStore::ReadProgress(e.lid, e.cid, nullptr).size() + (CourseStore::ReadLearner(e.lid, e.cid).rate + 1);
    const double learnerMs = Now() - t0;
    if (lessons != courses * progress.size())
        Warn("%d lessons' progress read, not %d", lessons, int(courses * progress.size()));
    else
        Fig("list_learner_ms", learnerMs);

    WSide* side = scene.win->side;
    const auto entries = [side] {
        return side->courses->content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly);
    };
    // Complete: every entry made, each with the right tally, and the two in three opened
    // with the lesson to continue.
    const auto complete = [&entries, side, &tallyText] {
        if (side->courses->Pending() > 0)
            return false;
        const QList<WCourse*> made = entries();
        return std::all_of(made.begin(), made.end(), [&tallyText](WCourse* c) {
            const int n = c->cid.toHex().right(6).toInt(nullptr, 16);
            return c->tally->isVisibleTo(c) && c->tally->text() == tallyText && c->resume->isVisibleTo(c) == (n % 3 != 0);
        });
    };
    const auto listed = [&entries, courses] { return entries().size() == courses; };

    // The list shown, complete, and the longest time the event loop was kept from a 5 ms timer
    // meanwhile. ShowList records its figures under prefix once the list is complete.
    const auto showList = [&](const char* prefix, int limitMs) {
        const auto key = [prefix](const char* what) { return QByteArray(prefix) + what; };
        const double rss0 = RssMiB(), cpu0 = CpuMs();
        const double s0 = Now();
        side->Home();
        // Shown: the list built and its first paint done (one turn of the event loop); what the
        // list leaves for later runs after that.
        QCoreApplication::processEvents();
        const double idleMs = Now() - s0, idleCpu = CpuMs() - cpu0;
        const int first = entries().size();
        double lastTick = Now(), stall = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, Now() - lastTick);
            lastTick = Now();
        });
        ticker.start(5);
        const bool done = Until(complete, limitMs);
        const double completeMs = Now() - s0;
        Idle();
        ticker.stop();
        stall = std::max(stall, Now() - lastTick);
        if (!done || !listed()) {
            Warn("%s: %d entries of %d, not every one complete with its tally \"%s\"", prefix, int(entries().size()),
                 courses, qPrintable(tallyText));
            return;
        }
        Fig(key("idle_ms"), idleMs);
        Fig(key("cpu_ms"), idleCpu);
        Fig(key("first_entries"), first);
        Fig(key("complete_ms"), completeMs);
        Fig(key("stall_ms"), stall);
        Fig(key("complete_cpu_ms"), CpuMs() - cpu0);
        Fig(key("mib"), RssMiB() - rss0);
    };
    showList("list_", 120000);

    // The list built again, as when a course page is left.
    t0 = Now();
    side->Home();
    Idle();
    const double againMs = Now() - t0;
    if (Until(complete) && listed())
        Fig("list_again_ms", againMs);
    else
        Warn("the list built again is not complete");

    // Searching and scrolling once every entry is complete: the search shows exactly the
    // entries whose name or description holds the query.
    const auto found = [&entries](const QString& q) {
        int shown = 0;
        for (WCourse* c : entries()) {
            const bool holds = c->searchName.contains(q) || c->searchText.contains(q);
            if (c->isHidden() == holds)
                return false;
            shown += holds;
        }
        return shown > 0;
    };
    const auto everything = [&entries] {
        const QList<WCourse*> all = entries();
        return std::none_of(all.begin(), all.end(), [](WCourse* c) { return c->isHidden(); });
    };
    TypeSearch(side->courses, QStringLiteral("course 12"), "list_", found, everything);
    ScrollThrough(side->courses, "list_");

    // A store from before the summaries were kept: the first list reads every document once
    // (from the event loop) and keeps the summaries, so the next one is complete at once.
    QSqlQuery drop;
    if (!drop.exec(QStringLiteral("DELETE FROM summaries")))
        Warn("the summaries could not be dropped");
    // Every document is read once here: a long wait on a loaded machine.
    showList("list_unsummarized_", 30 * 60 * 1000);
    showList("list_resummarized_", 120000);
    return 0;
}

// ---- the parent ----

QMap<QString, double> RunChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The plain event dispatcher: it says "about to block" only when nothing is posted.
    env.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), args);
    QMap<QString, double> figures;
    if (!child.waitForFinished(30 * 60 * 1000)) {
        child.kill();
        child.waitForFinished();
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("FIG ")) {
            const QList<QByteArray> f = line.split(' ');
            figures.insert(QString::fromLatin1(f.value(1)), f.value(2).toDouble());
        } else if (!line.trimmed().isEmpty()) {
            std::printf("  [%s] %s\n", qPrintable(args.join(' ')), line.constData());
        }
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        Warn("child %s ended with %d", qPrintable(args.join(' ')), child.exitCode());
    return figures;
}

QString F(const QMap<QString, double>& m, const char* key, int decimals = 0)
{
    const QString k = QString::fromLatin1(key);
    return m.contains(k) ? QString::number(m.value(k), 'f', decimals) : QStringLiteral("-");
}

// Least-squares slope of y over x (per 1,000 x).
double Slope(const std::vector<double>& x, const std::vector<double>& y)
{
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : 1000.0 * (n * sxy - sx * sy) / d;
}

int Targets(const QList<QString>& lines, int missed)
{
    std::printf("\nTargets\n");
    for (const QString& l : lines)
        std::printf("  %s\n", qPrintable(l));
    std::printf("%d target(s) not met\n", missed);
    return 0;
}

int Parent(const QStringList& args)
{
    QList<int> sizes{200, 2000, 5000, 20000};
    int courses = 500, rowsEach = 200, expandAllUpTo = 5000;
    int spokenRows = 20000, spokenHours = 200;
    QString display = QStringLiteral(":92");
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) {
            sizes.clear();
            for (const QString& s : args[i + 1].split(','))
                sizes << s.toInt();
        } else if (args[i] == QLatin1String("--courses")) {
            courses = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--course-rows")) {
            rowsEach = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--expand-all-up-to")) {
            expandAllUpTo = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--spoken-rows")) {
            spokenRows = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--spoken-hours")) {
            spokenHours = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--display")) {
            display = args[i + 1];
        }
    }

    // An X server of our own when none is set.
    QProcess xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(5000)) {
            Warn("Xvfb could not be started");
            return 1;
        }
        QThread::msleep(1500);
        qputenv("DISPLAY", display.toLocal8Bit());
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("bench_library: load average %.2f, DISPLAY %s\n", load[0], qgetenv("DISPLAY").constData());

    QMap<int, QMap<QString, double>> refresh, stored;
    for (int n : sizes) {
        std::printf("rows %d: refresh ...\n", n);
        std::fflush(stdout);
        refresh[n] = RunChild({QStringLiteral("--child"), QStringLiteral("page"), QString::number(n), QStringLiteral("refresh")});
        std::printf("rows %d: stored ...\n", n);
        std::fflush(stdout);
        stored[n] = RunChild({QStringLiteral("--child"), QStringLiteral("page"), QString::number(n), QStringLiteral("stored"),
                              n <= expandAllUpTo ? QStringLiteral("all") : QStringLiteral("-")});
    }
    QMap<QString, double> spoken;
    if (spokenRows > 0) {
        std::printf("rows %d with %d hours of captions ...\n", spokenRows, spokenHours);
        std::fflush(stdout);
        spoken = RunChild({QStringLiteral("--child"), QStringLiteral("spoken"), QString::number(spokenRows),
                           QString::number(spokenHours)});
    }
    std::printf("course list of %d courses (%d rows each) ...\n", courses, rowsEach);
    std::fflush(stdout);
    const QMap<QString, double> list =
        RunChild({QStringLiteral("--child"), QStringLiteral("list"), QString::number(courses), QString::number(rowsEach)});

    std::printf("\nThe course page (ms to idle after the click; MiB resident growth)\n");
    std::printf("%7s %8s | %9s %9s %7s %8s %7s %7s %7s | %9s %7s %8s | %7s %8s %8s %8s %9s | %9s %8s\n", "rows",
                "doc KiB", "refresh", "answer>", "MiB", "parse", "read", "store", "cpu", "stored", "MiB", "cpu", "expand",
                "key med", "key max", "close", "scroll", "open all", "MiB");
    std::vector<double> xs, openMs, openMib, refreshMs, refreshMib, keyMs;
    for (int n : sizes) {
        const auto& r = refresh[n];
        const auto& s = stored[n];
        std::printf("%7d %8s | %9s %9s %7s %8s %7s %7s %7s | %9s %7s %8s | %7s %8s %8s %8s %9s | %9s %8s\n", n,
                    qPrintable(F(r, "doc_kib")), qPrintable(F(r, "open_idle_ms")), qPrintable(F(r, "answer_to_idle_ms")),
                    qPrintable(F(r, "open_mib", 1)), qPrintable(F(r, "parse_ms", 1)), qPrintable(F(r, "read_ms", 1)),
                    qPrintable(F(r, "store_ms", 1)), qPrintable(F(r, "open_cpu_ms")), qPrintable(F(s, "open_idle_ms")),
                    qPrintable(F(s, "open_mib", 1)), qPrintable(F(s, "open_cpu_ms")), qPrintable(F(s, "expand_ms", 1)),
                    qPrintable(F(s, "key_median_ms", 1)), qPrintable(F(s, "key_max_ms", 1)), qPrintable(F(s, "close_ms", 1)),
                    qPrintable(F(s, "scroll_ms") + "/" + F(s, "scroll_steps")), qPrintable(F(s, "expand_all_ms")),
                    qPrintable(F(s, "expand_all_mib", 1)));
        xs.push_back(n);
        openMs.push_back(s.value("open_idle_ms"));
        openMib.push_back(s.value("open_mib"));
        refreshMs.push_back(r.value("open_idle_ms"));
        refreshMib.push_back(r.value("open_mib"));
        keyMs.push_back(s.value("key_max_ms"));
    }
    std::printf("columns: refresh = click to idle, the answer carrying the document; answer> = from the answer's last\n"
                "byte written to idle; parse/read/store = the answer parsed, read into the document, stored (alone,\n"
                "median of 3); stored = click to idle from the stored document; expand = first expand of a segment\n"
                "(header click); key = one search keystroke to idle over \"step 17\"; close = the search closed;\n"
                "scroll = the page (segments closed) scrolled through a page step at a time / steps; open all =\n"
                "every segment opened by its header, then the page scrolled through:");
    for (int n : sizes)
        std::printf(" %d: %s ms/%s steps;", n, qPrintable(F(stored[n], "open_scroll_ms")), qPrintable(F(stored[n], "open_scroll_steps")));
    std::printf("\n");
    if (xs.size() >= 2) {
        std::printf("\nSlope per 1,000 rows (least squares over %d sizes): stored %.1f ms %.1f MiB; refresh %.1f ms %.1f MiB; "
                    "keystroke %.2f ms\n",
                    int(xs.size()), Slope(xs, openMs), Slope(xs, openMib), Slope(xs, refreshMs), Slope(xs, refreshMib),
                    Slope(xs, keyMs));
        // Linear or better: the cost per row of the largest size is not above the smallest's
        // by more than a quarter.
        const double first = openMs.front() / xs.front(), last = openMs.back() / xs.back();
        std::printf("ms per row: %.3f at %d rows, %.3f at %d rows (%s)\n", first, int(xs.front()), last, int(xs.back()),
                    last <= first * 1.25 ? "linear or better" : "worse than linear");
    }

    std::printf("\nThe course list: %s courses of %d rows, %s KiB store; alone: the query %s ms, every document read\n"
                "%s ms, every progress %s ms. Shown %s ms (cpu %s ms, %s entries made); every entry with its tally %s ms (cpu %s ms, longest\n"
                "stall of the event loop meanwhile %s ms),\n"
                "+%s MiB; built again %s ms; search keystroke median %s ms, max %s ms, close %s ms; scrolled through in\n"
                "%s ms / %s steps\n",
                qPrintable(QString::number(courses)), rowsEach, qPrintable(F(list, "list_db_kib")),
                qPrintable(F(list, "list_query_ms")), qPrintable(F(list, "list_docs_ms")), qPrintable(F(list, "list_learner_ms")),
                qPrintable(F(list, "list_idle_ms")), qPrintable(F(list, "list_cpu_ms")), qPrintable(F(list, "list_first_entries")),
                qPrintable(F(list, "list_complete_ms")),
                qPrintable(F(list, "list_complete_cpu_ms")), qPrintable(F(list, "list_stall_ms")), qPrintable(F(list, "list_mib", 1)), qPrintable(F(list, "list_again_ms")),
                qPrintable(F(list, "list_key_median_ms", 1)), qPrintable(F(list, "list_key_max_ms", 1)),
                qPrintable(F(list, "list_close_ms", 1)), qPrintable(F(list, "list_scroll_ms")), qPrintable(F(list, "list_scroll_steps")));
    std::printf("Summaries dropped (a store from before they were kept): complete %s ms (longest stall %s ms, cpu %s ms);\n"
                "the list after that, with the summaries kept again: complete %s ms (longest stall %s ms)\n",
                qPrintable(F(list, "list_unsummarized_complete_ms")), qPrintable(F(list, "list_unsummarized_stall_ms")),
                qPrintable(F(list, "list_unsummarized_complete_cpu_ms")), qPrintable(F(list, "list_resummarized_complete_ms")),
                qPrintable(F(list, "list_resummarized_stall_ms")));

    if (spokenRows > 0)
        std::printf("\nWhat is said: %d rows, %s hours of captions kept (%s KiB); page shown %s ms, captions read beside it\n"
                    "in %s ms; one search over every cue alone at most %s ms; keystrokes over \"zanzibar\" (names,\n"
                    "descriptions and cues) first %s ms, median %s ms, max %s ms; close %s ms\n",
                    spokenRows, qPrintable(F(spoken, "spoken_hours")), qPrintable(F(spoken, "spoken_kib")),
                    qPrintable(F(spoken, "spoken_open_ms")), qPrintable(F(spoken, "spoken_read_ms")),
                    qPrintable(F(spoken, "spoken_search_max_ms", 1)), qPrintable(F(spoken, "spoken_key_first_ms", 1)),
                    qPrintable(F(spoken, "spoken_key_median_ms", 1)), qPrintable(F(spoken, "spoken_key_max_ms", 1)),
                    qPrintable(F(spoken, "spoken_close_ms", 1)));

    QList<QString> lines;
    int missed = 0;
    auto target = [&](const QString& what, bool known, double value, double limit, const char* unit) {
        const bool met = known && value <= limit;
        if (!met)
            ++missed;
        lines << QStringLiteral("%1: %2 %3 (target <= %4) %5")
                     .arg(what, known ? QString::number(value, 'f', 1) : QStringLiteral("-"), QString::fromLatin1(unit))
                     .arg(limit)
                     .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met"));
    };
    for (int n : {5000, 20000}) {
        if (!sizes.contains(n))
            continue;
        const double ms = n == 5000 ? 250 : 1000, mib = n == 5000 ? 40 : 120;
        for (auto* m : {&refresh, &stored}) {
            const QString from = m == &refresh ? QStringLiteral("refresh answer") : QStringLiteral("stored document");
            const auto& f = (*m)[n];
            target(QStringLiteral("%1 rows, page from the %2").arg(n).arg(from), f.contains("open_idle_ms"),
                   f.value("open_idle_ms"), ms, "ms");
            target(QStringLiteral("%1 rows, memory growth from the %2").arg(n).arg(from), f.contains("open_mib"),
                   f.value("open_mib"), mib, "MiB");
        }
    }
    if (sizes.contains(5000))
        target(QStringLiteral("5000 rows, slowest search keystroke"), stored[5000].contains("key_max_ms"),
               stored[5000].value("key_max_ms"), 50, "ms");
    if (spokenRows > 0)
        target(QStringLiteral("%1 rows, %2 hours of captions, slowest search keystroke").arg(spokenRows).arg(spokenHours),
               spoken.contains("spoken_key_max_ms"), spoken.value("spoken_key_max_ms"), 50, "ms");
    target(QStringLiteral("%1-course list shown").arg(courses), list.contains("list_idle_ms"), list.value("list_idle_ms"),
           300, "ms");
    target(QStringLiteral("%1-course list complete with every tally").arg(courses), list.contains("list_complete_ms"),
           list.value("list_complete_ms"), 500, "ms");
    target(QStringLiteral("%1-course list, longest event-loop stall until complete").arg(courses),
           list.contains("list_stall_ms"), list.value("list_stall_ms"), 50, "ms");
    Targets(lines, missed);

    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    if (warnings > 0) {
        std::printf("%d warning(s): the run failed\n", warnings);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Clock.start();
    if (argc > 2 && QByteArray(argv[1]) == "--child") {
        Startup::PrepareToolkit();
        QApplication app(argc, argv);
        const QStringList a = QCoreApplication::arguments();
        int result = 1;
        if (a.value(2) == QLatin1String("page"))
            result = PageChild(a.value(3).toInt(), a.value(4) == QLatin1String("stored"), a.value(5) == QLatin1String("all"));
        else if (a.value(2) == QLatin1String("spoken"))
            result = SpokenChild(a.value(3).toInt(), a.value(4).toInt());
        else if (a.value(2) == QLatin1String("list"))
            result = ListChild(a.value(3).toInt(), a.value(4).toInt());
        // Any warning fails the case, whatever figures it printed.
        return result != 0 ? result : warnings > 0 ? 5 : 0;
    }
    QCoreApplication app(argc, argv);
    return Parent(QCoreApplication::arguments().mid(1));
}
