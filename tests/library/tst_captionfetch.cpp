// Caption files kept in the course folder: the order rules (CaptionQueue) and the background
// fetch from the reference server (CaptionFetch): fetched in course order with the playing
// lesson first, kept, not asked for again within a day, then checked with a conditional GET
// (304 keeps the file, a changed file replaces it whole), a cut answer never kept, and the
// kept files left as they are when the servers cannot be reached.
#include "library/CaptionFetch.h"
#include "library/CaptionQueue.h"
#include "library/CourseDocument.h"
#include "library/CueIndex.h"

#include "../common/RefServer.h"
#include "../common/TestStore.h"
#include "core/Database.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const kIds[] = {"5f2b0c9e8d7a6b5c4d3e2f10", "5f2b0c9e8d7a6b5c4d3e2f11", "5f2b0c9e8d7a6b5c4d3e2f12"};

// A course of three lessons with captions and a text lesson between them.
CourseDocument Document()
{
    const QString content = QStringLiteral(
        R"([{"type":"vid","stat":1,"_id":"%1","name":"One","size":[10,0],"cdn":[1],"subs":["en","fa"]},
            {"type":"txt","stat":1,"_id":"%2","name":"Text","subs":["en"]},
            {"type":"aud","stat":1,"_id":"%2","name":"Two","size":[10,0],"cdn":[1],"subs":["en","fa"]},
            {"type":"vid","stat":1,"_id":"%3","name":"Three","size":[10,0],"cdn":[1],"subs":["en"]}])")
                                .arg(QLatin1String(kIds[0]), QLatin1String(kIds[1]), QLatin1String(kIds[2]));
    return CourseDocument::Read(QByteArray("{}"), content.toUtf8(), QByteArray("{}"));
}

QString Vtt(int i, const char* lang) { return QLatin1String(kIds[i]) + '.' + QLatin1String(lang) + QStringLiteral(".vtt"); }

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QStringList Files(const QList<CaptionJob>& jobs)
{
    QStringList out;
    for (const CaptionJob& j : jobs)
        out << j.file;
    return out;
}

}  // namespace

class TestCaptions : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<TestStore> store;
    RefServer server;
    QString served, folder;
    qint64 now = 1700000000000;
    CaptionFetch::Course course;

    QString Served(const QString& file) const { return served + QLatin1Char('/') + file; }
    QString Kept(const QString& file) const { return folder + QLatin1Char('/') + file; }

    // Runs a fetch of the document's captions to its end; the files written, in order.
    QStringList Run(CaptionFetch& fetch, const QByteArray& prefer = {})
    {
        QSignalSpy kept(&fetch, &CaptionFetch::Kept);
        QSignalSpy finished(&fetch, &CaptionFetch::Finished);
        fetch.Open(course, CaptionQueue::Jobs(Document()));
        if (!prefer.isEmpty())
            fetch.Prefer(prefer);
        if (!fetch.Idle())
            [&] { QVERIFY(finished.wait(20000)); }();
        [&] { QVERIFY(fetch.Idle()); }();
        QStringList out;
        for (const QList<QVariant>& k : kept)
            out << QFileInfo(k.value(0).toString()).fileName();
        return out;
    }

    // The caption files asked for since the log was cleared, as "status file" in order.
    QStringList Asked()
    {
        QStringList out;
        for (const RefServer::Request& r : server.Log()) {
            [&] { QVERIFY2(r.rawQuery.isEmpty(), qPrintable(r.rawQuery)); }();   // a plain GET
            out << QString::number(r.status) + QLatin1Char(' ') + QFileInfo(r.path).fileName();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        store = std::make_unique<TestStore>();
        QVERIFY(Database::Open());
        served = tmp.filePath(QStringLiteral("content/") + QLatin1String(RefServer::kCourse));
        folder = tmp.filePath(QStringLiteral("course"));
        QVERIFY(QDir().mkpath(served));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(server.Start(tmp.filePath(QStringLiteral("content"))));
        course = {QByteArray::fromHex("4f0c5e2a9b1d3c7e8f601a2b"), QByteArray::fromHex("0d3e0c0a5e0d3e0c0a5e0002"),
                  folder, RefServer::ContentPath()};
    }

    void init() { QVERIFY(server.Reset()); }

    // The order rules alone.
    void queueJobs()
    {
        const QList<CaptionJob> jobs = CaptionQueue::Jobs(Document()).toList();
        // Media lessons only, in course order and the publisher's language order.
        QCOMPARE(Files(jobs), (QStringList{Vtt(0, "en"), Vtt(0, "fa"), Vtt(1, "en"), Vtt(1, "fa"), Vtt(2, "en")}));
        QCOMPARE(jobs[2].mid, QByteArray::fromHex(kIds[1]));
        QCOMPARE(jobs[2].servers, 1);

        CaptionQueue q;
        q.parallel = 2;
        q.Replace(jobs.toVector());
        q.Prefer(QByteArray::fromHex(kIds[1]));
        CaptionJob job;
        const auto none = [](const CaptionJob&) { return false; };
        QCOMPARE(q.Take(&job, none), CaptionQueue::Took::Job);
        QCOMPARE(job.file, Vtt(1, "en"));
        QCOMPARE(q.Take(&job, none), CaptionQueue::Took::Job);
        QCOMPARE(job.file, Vtt(1, "fa"));
        QCOMPARE(q.Take(&job, none), CaptionQueue::Took::Nothing);   // two at a time
        q.Append(jobs.toVector());                                   // nothing twice
        QCOMPARE(q.Waiting(), 3);
        q.Done(Vtt(1, "en"));
        // Skipped jobs are dropped, the next one is taken.
        QCOMPARE(q.Take(&job, [](const CaptionJob& j) { return j.file.endsWith(QLatin1String(".en.vtt")); }),
                 CaptionQueue::Took::Job);
        QCOMPARE(job.file, Vtt(0, "fa"));
        QCOMPARE(q.Waiting(), 1);

        // A long run of kept files is looked at in parts.
        QVector<CaptionJob> many;
        for (int i = 0; i < CaptionQueue::kSkipBudget + 10; ++i)
            many.append({QByteArray(), QStringLiteral("%1.en.vtt").arg(i), 1});
        CaptionQueue big;
        big.Replace(many);
        const auto all = [](const CaptionJob&) { return true; };
        QCOMPARE(big.Take(&job, all), CaptionQueue::Took::Later);
        QCOMPARE(big.Waiting(), 10);
        QCOMPARE(big.Take(&job, all), CaptionQueue::Took::Nothing);
    }

    void due_data()
    {
        QTest::addColumn<qint64>("checked");
        QTest::addColumn<qint64>("since");
        QTest::addColumn<bool>("due");
        const qint64 day = CaptionQueue::kRecheckMs;
        QTest::newRow("never checked") << qint64(0) << qint64(0) << true;
        QTest::newRow("an hour ago") << now << qint64(3600000) << false;
        QTest::newRow("a minute short of a day") << now << day - 60000 << false;
        QTest::newRow("a day ago") << now << day << true;
        QTest::newRow("in the future (clock set back)") << now << qint64(-60000) << true;
    }
    void due()
    {
        QFETCH(qint64, checked);
        QFETCH(qint64, since);
        QFETCH(bool, due);
        QCOMPARE(CaptionQueue::Due(checked, checked + since), due);
    }

    // What is said, read from the kept files: one hit per lesson (its first cue that holds
    // the query), in course order, every language; excerpts cut at spaces around the match.
    void spokenIndex()
    {
        QTemporaryDir dir;
        const auto write = [&dir](const QString& name, const QByteArray& text) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        QVERIFY(write(Vtt(0, "fa"), "WEBVTT\n\n00:05.000 --> 00:06.000\nسلام zanzibar\n"));
        QVERIFY(write(Vtt(1, "en"), "WEBVTT\n\n00:01.000 --> 00:02.000\nNo match\n\n"
                                    "00:03.000 --> 00:04.000\nThe ZANZIBAR\nlesson\n\n"
                                    "00:05.000 --> 00:06.000\nzanzibar again\n"));
        QVERIFY(write(Vtt(2, "en"), "not a caption file"));
        const CueIndex index(Document(), dir.path());
        QCOMPARE(index.Cues(), 4);
        const QVector<CueIndex::Hit> hits = index.Search(QStringLiteral("zanzibar"));
        QCOMPARE(hits.size(), 2);
        QCOMPARE(hits[0].item, 0);
        QCOMPARE(hits[0].startMs, qint64(5000));
        QCOMPARE(hits[1].item, 2);   // the third item of the document: the text lesson is between
        QCOMPARE(hits[1].startMs, qint64(3000));
        QCOMPARE(hits[1].line, QStringLiteral("The ZANZIBAR lesson"));
        QCOMPARE(CueIndex::Excerpt(hits[1], 8), QStringLiteral("\u2026The ZANZIBAR lesson\u2026"));
        QVERIFY(index.Search(QString()).isEmpty());
        QVERIFY(index.Search(QStringLiteral("match the")).isEmpty());   // not across cues

        // Typed letter by letter, each query narrowing the one before: a lesson's first hit
        // moves on to a later cue when the longer query is only said there.
        const QStringList typed{"n", "no", "no ", "no m", "a", "ag", "aga", "again", "zanzibar l", "zanzibar", "zanzibar a"};
        const QList<QList<qint64>> at{{5000, 1000}, {1000}, {1000}, {1000}, {5000, 1000}, {5000}, {5000}, {5000},
                                      {3000}, {5000, 3000}, {5000}};
        for (int i = 0; i < typed.size(); ++i) {
            QList<qint64> got;
            for (const CueIndex::Hit& h : index.Search(typed[i]))
                got << h.startMs;
            QVERIFY2(got == at[i], qPrintable(typed[i]));
        }

        CueIndex::Hit longLine;
        longLine.line = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen");
        longLine.at = longLine.line.indexOf(QLatin1String("seven"));
        const QString cut = CueIndex::Excerpt(longLine, 5, 30);
        QVERIFY2(cut.startsWith(QStringLiteral("\u2026")) && cut.endsWith(QStringLiteral("\u2026")), qPrintable(cut));
        QVERIFY2(cut.contains(QLatin1String("seven")) && cut.size() <= 32, qPrintable(cut));
        QVERIFY2(!cut.contains(QLatin1String("one two")) && !cut.contains(QLatin1String("thirteen")), qPrintable(cut));
        const QString inner = cut.mid(1, cut.size() - 2);
        for (const QString& word : inner.split(QLatin1Char(' ')))
            QVERIFY2(longLine.line.split(QLatin1Char(' ')).contains(word), qPrintable(cut));   // no halved word
    }

    // The whole life of kept captions, in order: fetched, kept, left alone within a day,
    // checked after it (304), replaced when changed, never replaced by a cut answer, and
    // kept as they are without a server.
    void fetchKeepCheckReplace()
    {
        const QByteArray en0 = "WEBVTT\n\n00:00.000 --> 00:02.000\nthe zanzibar lesson\n";
        const QByteArray fa0 = "\xEF\xBB\xBFWEBVTT\r\n\r\n00:00.000 --> 00:02.000\r\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\r\n";
        const QByteArray en1 = "WEBVTT - second\n\n00:01.000 --> 00:03.000\nsecond lesson\n";
        const QByteArray en2 = "WEBVTT\n\n00:00.000 --> 00:01.000\nthird\n";
        QVERIFY(Write(Served(Vtt(0, "en")), en0));
        QVERIFY(Write(Served(Vtt(0, "fa")), fa0));
        QVERIFY(Write(Served(Vtt(1, "en")), en1));
        QVERIFY(Write(Served(Vtt(2, "en")), en2));
        // Vtt(1, "fa") is listed but not on the server.

        CaptionFetch fetch;
        fetch.clock = [this] { return now; };
        fetch.pause = [](int) { return 10; };
        fetch.queue.parallel = 1;   // one at a time, so the order shows in the log
        QCOMPARE(Run(fetch, QByteArray::fromHex(kIds[2])),
                 (QStringList{Vtt(0, "en"), Vtt(2, "en"), Vtt(0, "fa"), Vtt(1, "en")}));
        // The playing lesson's file right after the one already started; the missing file is
        // asked for once under each host name of its server, then given up.
        QCOMPARE(Asked(), (QStringList{"200 " + Vtt(0, "en"), "200 " + Vtt(2, "en"), "200 " + Vtt(0, "fa"),
                                       "200 " + Vtt(1, "en"), "404 " + Vtt(1, "fa"), "404 " + Vtt(1, "fa")}));
        QCOMPARE(Read(Kept(Vtt(0, "en"))), en0);
        QCOMPARE(Read(Kept(Vtt(0, "fa"))), fa0);
        QCOMPARE(Read(Kept(Vtt(1, "en"))), en1);
        QCOMPARE(Read(Kept(Vtt(2, "en"))), en2);
        QVERIFY(!QFile::exists(Kept(Vtt(1, "fa"))));
        QSqlQuery rows(QStringLiteral("SELECT COUNT(*) FROM captionchecks WHERE etag <> '' AND checked = %1").arg(now));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 4);

        // Opened again within the day: only the missing file is asked for.
        QVERIFY(server.Reset());
        fetch.queue.parallel = CaptionQueue::kParallel;
        now += CaptionQueue::kRecheckMs - 60000;
        QCOMPARE(Run(fetch), QStringList());
        QCOMPARE(Asked(), (QStringList{"404 " + Vtt(1, "fa"), "404 " + Vtt(1, "fa")}));

        // A day on: one conditional GET each, answered 304; the files stay as they are.
        QVERIFY(server.Reset());
        now += 120000;
        const QDateTime written = QFileInfo(Kept(Vtt(0, "en"))).lastModified();
        QCOMPARE(Run(fetch), QStringList());
        QStringList asked = Asked();
        asked.sort();
        QCOMPARE(asked, (QStringList{"304 " + Vtt(0, "en"), "304 " + Vtt(0, "fa"), "304 " + Vtt(1, "en"),
                                     "304 " + Vtt(2, "en"), "404 " + Vtt(1, "fa"), "404 " + Vtt(1, "fa")}));
        QCOMPARE(QFileInfo(Kept(Vtt(0, "en"))).lastModified(), written);
        QCOMPARE(Read(Kept(Vtt(0, "en"))), en0);

        // The publisher corrects one file: the next day's check replaces the kept one.
        const QByteArray corrected = en0 + "\n00:02.000 --> 00:04.000\ncorrected line\n";
        QTest::qWait(1100);   // a later modification second than the kept copy's
        QVERIFY(Write(Served(Vtt(0, "en")), corrected));
        QVERIFY(server.Reset());
        now += CaptionQueue::kRecheckMs;
        QCOMPARE(Run(fetch), QStringList{Vtt(0, "en")});
        QCOMPARE(Read(Kept(Vtt(0, "en"))), corrected);

        // An answer cut short, on every host, and a body that is not WebVTT (an error page
        // sent with 200): the kept files stay whole, no temporary file is left beside them.
        QTest::qWait(1100);
        QVERIFY(Write(Served(Vtt(0, "en")), corrected + "\n00:04.000 --> 00:05.000\nnot to be seen\n"));
        QVERIFY(server.Reset());
        QVERIFY(server.Fault(QStringLiteral("close=20&count=always&path=") + Vtt(0, "en")));
        QVERIFY(server.Fault(QStringLiteral("status=200&body=300&count=always&path=") + Vtt(0, "fa")));
        now += CaptionQueue::kRecheckMs;
        QCOMPARE(Run(fetch), QStringList());
        asked = Asked();
        QCOMPARE(asked.count("200 " + Vtt(0, "en")), 2);   // cut on both host names
        QCOMPARE(Read(Kept(Vtt(0, "en"))), corrected);
        QCOMPARE(Read(Kept(Vtt(0, "fa"))), fa0);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);

        // No server: every request fails, and the kept files are the ones used.
        server.Stop();
        now += CaptionQueue::kRecheckMs;
        QCOMPARE(Run(fetch), QStringList());
        QCOMPARE(Read(Kept(Vtt(0, "en"))), corrected);
        QCOMPARE(Read(Kept(Vtt(0, "fa"))), fa0);
        QCOMPARE(Read(Kept(Vtt(1, "en"))), en1);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }

    void cleanupTestCase()
    {
        server.Stop();
        store.reset();
    }
};

QTEST_GUILESS_MAIN(TestCaptions)
#include "tst_captionfetch.moc"
