// What follows a lesson that ended, the watched stretches merged per lesson, the rule that
// makes a lesson done, the tallies of a course and a segment, and their rows in a real store
// (kept by lesson id, per course, surviving a reopening).
#include "TestStore.h"
#include "core/Database.h"
#include "library/CourseDocument.h"
#include "library/CourseStore.h"
#include "library/PlayOn.h"
#include "library/Progress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

using Progress::Span;
using Progress::Spans;
Q_DECLARE_METATYPE(Spans)
Q_DECLARE_METATYPE(PlayOn::Step)

namespace {
// A content list from a compact description: one entry per word. "S" opens a segment, "v"
// is a video lesson, "t" a text lesson, "x" an exam, "X" a gating exam, "h" a hidden video
// and "p" marks the exam before it as passed in the user state. Ids are the entry's place.
CourseDocument Doc(const QString& words)
{
    QJsonArray content;
    QJsonArray passed;
    int n = 0;
    for (const QString& w : words.split(' ', Qt::SkipEmptyParts)) {
        const QString id = QStringLiteral("%1").arg(++n, 24, 10, QChar('0'));
        if (w == "p") {
            passed << content.last().toObject().value("_id");
            continue;
        }
        QJsonObject e{{"stat", 1}, {"_id", id}, {"name", w + QString::number(n)}};
        if (w == "S") {
            e["type"] = "seg";
        } else if (w == "v" || w == "h") {
            e["type"] = "vid";
            e["time"] = 100000;
            e["cdn"] = QJsonArray{1};
            if (w == "h")
                e["stat"] = 0;
        } else if (w == "t") {
            e["type"] = "txt";
        } else {
            e["type"] = "exm";
            e["exam"] = QJsonObject{{"preq", w == "X" ? 1 : 0}};
        }
        content << e;
    }
    return CourseDocument::Read(QJsonObject{}, content, QJsonObject{{"exams", passed}});
}

QString Show(const Spans& spans) { return Progress::Text(spans); }
}

class TestLearner : public QObject {
    Q_OBJECT

private slots:
    void nextItem_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("from");
        QTest::addColumn<QSet<int>>("passedLater");   // exams the page has seen passed since
        QTest::addColumn<PlayOn::Step>("step");
        QTest::addColumn<QString>("name");   // of the item it names; "" for the end
        using S = PlayOn::Step;
        QTest::newRow("next video") << "S v v" << 0 << QSet<int>{} << S::Play << "v3";
        QTest::newRow("over a segment boundary") << "S v S v" << 0 << QSet<int>{} << S::Play << "v4";
        QTest::newRow("hidden row passed over") << "S v h v" << 0 << QSet<int>{} << S::Play << "v4";
        QTest::newRow("text lesson opens") << "v t v" << 0 << QSet<int>{} << S::Open << "t2";
        QTest::newRow("exam stops") << "v x v" << 0 << QSet<int>{} << S::Exam << "x2";
        QTest::newRow("gating exam stops") << "v X v" << 0 << QSet<int>{} << S::Exam << "X2";
        QTest::newRow("passed exam passed over") << "v X p v" << 0 << QSet<int>{} << S::Play << "v4";
        QTest::newRow("passed on the page") << "v X v" << 0 << QSet<int>{1} << S::Play << "v3";
        QTest::newRow("end of course") << "S v S v" << 1 << QSet<int>{} << S::End << "";
        QTest::newRow("only hidden after") << "v h h" << 0 << QSet<int>{} << S::End << "";
        QTest::newRow("exam passed, end") << "v x p" << 0 << QSet<int>{} << S::End << "";
        // The gate lies before the lesson that ended: the next lesson behind it still stops
        // at it until it is passed, however the learner got past it.
        QTest::newRow("gate before the starting item") << "X v v" << 1 << QSet<int>{} << S::Exam << "X1";
        QTest::newRow("gate before, passed on the page") << "X v v" << 1 << QSet<int>{0} << S::Play << "v3";
        QTest::newRow("gate before, stored as passed") << "X p v v" << 1 << QSet<int>{} << S::Play << "v4";
    }
    void nextItem()
    {
        QFETCH(QString, doc);
        QFETCH(int, from);
        QFETCH(QSet<int>, passedLater);
        QFETCH(PlayOn::Step, step);
        QFETCH(QString, name);
        const CourseDocument d = Doc(doc);
        const PlayOn::Next next = PlayOn::After(d, from, [&](int i) {
            return passedLater.contains(i) || d.items[i].exam.passed;
        });
        QCOMPARE(next.step, step);
        QCOMPARE(next.index < 0 ? QString() : d.items[next.index].name, name);
    }

    void merge_data()
    {
        QTest::addColumn<Spans>("in");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<int>("covered");
        QTest::newRow("none") << Spans{} << "" << 0;
        QTest::newRow("disjoint, unsorted") << Spans{{50, 60}, {0, 10}} << "0-10,50-60" << 20;
        QTest::newRow("overlapping") << Spans{{0, 30}, {20, 40}} << "0-40" << 40;
        QTest::newRow("touching") << Spans{{0, 10}, {10, 20}} << "0-20" << 20;
        QTest::newRow("contained") << Spans{{0, 100}, {20, 30}} << "0-100" << 100;
        QTest::newRow("empty and reversed dropped") << Spans{{5, 5}, {9, 3}, {1, 2}} << "1-2" << 1;
        QTest::newRow("chain joins all") << Spans{{30, 45}, {0, 12}, {10, 31}} << "0-45" << 45;
    }
    void merge()
    {
        QFETCH(Spans, in);
        QFETCH(QString, merged);
        QFETCH(int, covered);
        const Spans out = Progress::Merge(in);
        QCOMPARE(Show(out), merged);
        QCOMPARE(Progress::Covered(out), covered);
        // The stored form reads back to the same spans.
        QCOMPARE(Progress::Parse(Progress::Text(out)), out);
    }

    void damagedTextLosesOnlyItsBadPieces()
    {
        QCOMPARE(Show(Progress::Parse("0-10,x-4,20-,7-15,,-3-9,30-40-50")), QString("0-15"));
        QCOMPARE(Show(Progress::Parse("garbage")), QString());
    }

    void done_data()
    {
        QTest::addColumn<QString>("doc");   // one item
        QTest::addColumn<Spans>("watched");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<bool>("done");
        // The video is 100 seconds long.
        QTest::newRow("video 89 %") << "v" << Spans{{0, 89}} << false << false << false;
        QTest::newRow("video 90 %") << "v" << Spans{{0, 90}} << false << false << true;
        QTest::newRow("video 90 % in pieces") << "v" << Spans{{0, 40}, {50, 100}} << false << false << true;
        QTest::newRow("video twice the same part") << "v" << Spans{{0, 50}, {0, 50}} << false << false << false;
        QTest::newRow("text not opened") << "t" << Spans{} << false << false << false;
        QTest::newRow("text opened") << "t" << Spans{} << true << false << true;
        QTest::newRow("exam not passed") << "x" << Spans{} << true << false << false;
        QTest::newRow("exam passed") << "x" << Spans{} << false << true << true;
    }
    void done()
    {
        QFETCH(QString, doc);
        QFETCH(Spans, watched);
        QFETCH(bool, opened);
        QFETCH(bool, passed);
        QFETCH(bool, done);
        const CourseItem item = Doc(doc).items.value(0);
        QCOMPARE(Progress::Done(item, {Progress::Merge(watched), opened}, passed), done);
    }

    void tallyPerCourseAndSegment()
    {
        // Segment 0: v1 done, t2 opened, x3 passed; segment 1: v5 half watched, v6 untouched.
        const CourseDocument d = Doc("S v t x p S v v");
        Progress::Lessons lessons;
        lessons[d.items[0].mid] = {{{0, 100}}, false};
        lessons[d.items[1].mid] = {{}, true};
        lessons[d.items[3].mid] = {{{0, 50}}, false};
        lessons[QByteArray(12, 'z')] = {{{0, 100}}, true};   // a lesson gone from the document
        const auto passed = [&](int i) { return d.items[i].exam.passed; };
        const Progress::Tally all = Progress::Count(d, lessons, passed);
        QCOMPARE(all.done, 3);
        QCOMPARE(all.total, 5);
        const Progress::Tally second = Progress::Count(d, lessons, passed, 1);
        QCOMPARE(second.done, 0);
        QCOMPARE(second.total, 2);
        QCOMPARE(Progress::Fraction(d.items[3], lessons[d.items[3].mid]), 0.5);
    }

    void storedPerCourseAndLesson()
    {
        TestStore store;
        QVERIFY(Database::Open());
        const QByteArray l = QByteArray(12, 'L'), c1 = QByteArray(12, '1'), c2 = QByteArray(12, '2');
        const QByteArray a = QByteArray(12, 'a'), b = QByteArray(12, 'b');
        QCOMPARE(CourseStore::StoreProgress(l, c1, a, {{{30, 40}, {0, 31}}, false}).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreProgress(l, c1, b, {{}, true}).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreProgress(l, c2, a, {{{5, 6}}, false}).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreLast(l, c1, b).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreRate(l, c1, 10).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreLast(l, c1, a).type(), QSqlError::NoError);   // the rate stays

        TestStore::Close();
        QVERIFY(Database::Open());
        QSqlError error;
        const Progress::Lessons one = CourseStore::ReadProgress(l, c1, &error);
        QCOMPARE(error.type(), QSqlError::NoError);
        QCOMPARE(one.size(), 2);
        QCOMPARE(Show(one.value(a).watched), QString("0-40"));
        QVERIFY(!one.value(a).opened);
        QVERIFY(one.value(b).opened);
        QCOMPARE(Show(CourseStore::ReadProgress(l, c2, &error).value(a).watched), QString("5-6"));
        const CourseStore::Learner learner = CourseStore::ReadLearner(l, c1);
        QCOMPARE(learner.last, a);
        QCOMPARE(learner.rate, 10);
        // A course with nothing stored yet.
        QCOMPARE(CourseStore::ReadLearner(l, c2).rate, -1);
        QVERIFY(CourseStore::ReadLearner(l, c2).last.isEmpty());

        // A closed store reports its failure.
        TestStore::Close();
        CourseStore::ReadProgress(l, c1, &error);
        QVERIFY(error.type() != QSqlError::NoError);
        QVERIFY(CourseStore::StoreRate(l, c1, 3).type() != QSqlError::NoError);
    }
};

QTEST_GUILESS_MAIN(TestLearner)
#include "tst_learner.moc"
