// The library's statements on a real store: adding a course with its own values and its
// licence row, courses of one licence keeping their own values, reading a course back for
// opening, the course list's order, the updates of refresh, opening, moving and
// deleting, queued downloads, and failures that must reach the caller as errors.
#include "TestStore.h"
#include "core/Database.h"
#include "library/CourseFile.h"
#include "library/CourseServer.h"
#include "library/CourseStore.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>
#include <memory>
#include <tuple>

namespace {

QByteArray Key(int n)
{
    return QByteArray::fromHex("5a5a5a5a5a5a5a5a5a5a5a") + char(n);
}

CourseFile File(const QByteArray& lid, const QByteArray& cid, const QString& name = QStringLiteral("Course"))
{
    CourseFile f;
    f.lid = lid;
    f.cid = cid;
    f.tag = QByteArray::fromHex("9a3c51e07b2d48f6");
    f.cpath = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    f.cdomain = QStringLiteral(".cdn.orva.test");
    f.info = QJsonObject{{"name", name}};
    return f;
}

// The rows a statement returns, each as its columns joined by "|" (NULL shows as "NULL").
QStringList Rows(const QString& sql)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        out << cols.join('|');
    }
    return out;
}

bool Exec(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(QSqlDatabase::database());
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

CourseStore::AddResult Add(const CourseFile& f, const QString& path)
{
    QSqlError error;
    const CourseStore::AddResult r = CourseStore::Add(f, path, &error);
    if (r != CourseStore::AddResult::Failed && error.type() != QSqlError::NoError)
        qWarning() << "Add returned an error with a non-failure result:" << error.text();
    return r;
}

CourseStore::Record Read(const QByteArray& lid, const QByteArray& cid)
{
    CourseStore::Record r;
    QSqlError error;
    if (!CourseStore::Read(lid, cid, &r, &error))
        qWarning() << "Read failed:" << error.text();
    return r;
}

// What opening a course takes from its record for the server and the content servers: tag,
// course path, content domain and server state, the content path its media URLs start with
// and the refresh body it sends.
QStringList Sent(const QByteArray& lid, const QByteArray& cid)
{
    const CourseStore::Record r = Read(lid, cid);
    return {QString::fromLatin1(r.tag.toHex()), r.cpath, r.cdomain, QString::fromLatin1(r.state.toHex()),
            CourseServer::ContentPath(r.cdomain, lid, r.cpath, cid),
            QString::fromLatin1(CourseServer::RefreshBody(r.tag, lid, cid, r.sync, r.state).toHex())};
}

}  // namespace

class TestCourseStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestStore> store;

private slots:
    void init()
    {
        store = std::make_unique<TestStore>();
        QVERIFY(Database::Open());
    }
    void cleanup() { store.reset(); }

    void addThenRead()
    {
        CourseFile f = File(Key(1), Key(2), QString::fromUtf8("\xD8\xAF\xD9\x88\xD8\xB1\xD9\x87 \"one\""));
        f.info.insert("img", "cover.png");
        QSqlError error;
        QCOMPARE(CourseStore::Add(f, QStringLiteral("/courses/One"), &error), CourseStore::AddResult::Added);
        QCOMPARE(error.type(), QSqlError::NoError);

        CourseStore::Record r;
        QVERIFY(CourseStore::Read(f.lid, f.cid, &r, &error));
        QCOMPARE(error.type(), QSqlError::NoError);
        QCOMPARE(r.lid, f.lid);
        QCOMPARE(r.cid, f.cid);
        QCOMPARE(r.path, QStringLiteral("/courses/One"));
        QCOMPARE(QJsonDocument::fromJson(r.info).object(), f.info);
        QCOMPARE(r.info, QJsonDocument(f.info).toJson(QJsonDocument::Compact));
        QCOMPARE(r.data, QByteArray("[]"));
        QCOMPARE(r.sync, qint64(0));
        QCOMPARE(r.user, QByteArray("{}"));
        QCOMPARE(r.tag, f.tag);
        QCOMPARE(r.state, QByteArray(4, '\0'));
        QCOMPARE(r.cpath, f.cpath);
        QCOMPARE(r.cdomain, f.cdomain);

        // Never opened, no star; the summary is kept as text, the keys as bytes.
        QCOMPARE(Rows("SELECT last, star, sync, typeof(info), typeof(lid), typeof(cid) FROM courses"),
                 QStringList{"NULL|NULL|0|text|blob|blob"});
        QCOMPARE(Rows("SELECT info, typeof(tag), state FROM licences"), QStringList{"{}|blob|NULL"});

        QCOMPARE(Rows("SELECT typeof(tag), cpath, cdomain, state FROM coursekeys"),
                 QStringList{"blob|" + f.cpath + "|" + f.cdomain + "|NULL"});

        // The server's state comes back only as exactly 4 bytes.
        QCOMPARE(CourseStore::StoreState(f.lid, f.cid, QByteArray::fromHex("01020304")).type(), QSqlError::NoError);
        QCOMPARE(Read(f.lid, f.cid).state, QByteArray::fromHex("01020304"));
        QCOMPARE(CourseStore::StoreState(f.lid, f.cid, QByteArray::fromHex("010203")).type(), QSqlError::NoError);
        QCOMPARE(Read(f.lid, f.cid).state, QByteArray(4, '\0'));
    }

    void updatesChangeOnlyTheirCourse()
    {
        // Two courses under one licence and one under another: every update must hit its own
        // row only, with its values in their own columns.
        const QByteArray lid = Key(1), other = Key(9);
        QCOMPARE(Add(File(lid, Key(2), "A"), "/a"), CourseStore::AddResult::Added);
        QCOMPARE(Add(File(lid, Key(3), "B"), "/b"), CourseStore::AddResult::Added);
        QCOMPARE(Add(File(other, Key(2), "C"), "/c"), CourseStore::AddResult::Added);

        const qint64 stamp = -1234567890123456789LL;
        QCOMPARE(CourseStore::StoreDocument(lid, Key(2), R"({"name":"A2"})", R"([{"type":"seg","stat":1}])", stamp).type(),
                 QSqlError::NoError);
        QCOMPARE(CourseStore::Opened(lid, Key(2), 1700000000123LL).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::SetPath(lid, Key(2), QString::fromUtf8("/new place/\xC3\xA9")).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreState(other, Key(2), QByteArray::fromHex("a0b0c0d0")).type(), QSqlError::NoError);

        const CourseStore::Record a = Read(lid, Key(2));
        QCOMPARE(a.info, QByteArray(R"({"name":"A2"})"));
        QCOMPARE(a.data, QByteArray(R"([{"type":"seg","stat":1}])"));
        QCOMPARE(a.sync, stamp);
        QCOMPARE(a.path, QString::fromUtf8("/new place/\xC3\xA9"));
        QCOMPARE(a.state, QByteArray(4, '\0'));
        QCOMPARE(Rows("SELECT last FROM courses WHERE path = '/new place/\xC3\xA9'"), QStringList{"1700000000123"});

        for (const auto& [l, c, path, name] : {std::make_tuple(lid, Key(3), "/b", "B"), std::make_tuple(other, Key(2), "/c", "C")}) {
            const CourseStore::Record r = Read(l, c);
            QCOMPARE(r.path, QString(path));
            QCOMPARE(r.info, QByteArray(R"({"name":")") + name + "\"}");
            QCOMPARE(r.data, QByteArray("[]"));
            QCOMPARE(r.sync, qint64(0));
        }
        QCOMPARE(Read(other, Key(2)).state, QByteArray::fromHex("a0b0c0d0"));
        QCOMPARE(Rows("SELECT count(*) FROM courses WHERE last IS NOT NULL"), QStringList{"1"});
        QCOMPARE(Rows("SELECT count(*) FROM licences"), QStringList{"2"});
    }

    void duplicateAddLeavesRowsUntouched()
    {
        const CourseFile f = File(Key(1), Key(2), "First");
        QCOMPARE(Add(f, "/first"), CourseStore::AddResult::Added);
        QCOMPARE(CourseStore::StoreDocument(f.lid, f.cid, R"({"name":"Refreshed"})", "[1]", 9).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::Opened(f.lid, f.cid, 500).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreState(f.lid, f.cid, "abcd").type(), QSqlError::NoError);

        CourseFile again = File(Key(1), Key(2), "Second");
        again.tag = QByteArray::fromHex("ffff");
        again.cpath = QStringLiteral("ffffffffffffffffffffffffffffffffffffffff");
        again.cdomain = QStringLiteral(".other.test");
        QSqlError error;
        QCOMPARE(CourseStore::Add(again, "/second", &error), CourseStore::AddResult::Duplicate);
        QCOMPARE(error.type(), QSqlError::NoError);

        const CourseStore::Record r = Read(f.lid, f.cid);
        QCOMPARE(r.path, QStringLiteral("/first"));
        QCOMPARE(r.info, QByteArray(R"({"name":"Refreshed"})"));
        QCOMPARE(r.data, QByteArray("[1]"));
        QCOMPARE(r.sync, qint64(9));
        QCOMPARE(r.tag, f.tag);
        QCOMPARE(r.cpath, f.cpath);
        QCOMPARE(r.cdomain, f.cdomain);
        QCOMPARE(r.state, QByteArray("abcd"));
        QCOMPARE(Rows("SELECT last FROM courses"), QStringList{"500"});
        QCOMPARE(Rows("SELECT count(*) FROM licences"), QStringList{"1"});
        // The failed attempt left no transaction open: later statements still commit.
        QCOMPARE(Add(File(Key(1), Key(3)), "/third"), CourseStore::AddResult::Added);
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"2"});
    }

    void addLeavesAnExistingLicenceRowAlone()
    {
        // A licence row from an earlier course (or the older store) holds the passed exams,
        // the publisher's information and that course's values; a new course of the same
        // licence takes its own values from its file and starts without server state.
        QVERIFY(Exec("INSERT INTO licences (lid, user, info, tag, cpath, cdomain, state) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {Key(1), QByteArray(R"({"exams":["e1"]})"), R"({"pub":1})", QByteArray::fromHex("00"),
                      "old", ".old.test", QByteArray::fromHex("01020304")}));
        const CourseFile f = File(Key(1), Key(2));
        QCOMPARE(Add(f, "/p"), CourseStore::AddResult::Added);

        const CourseStore::Record r = Read(f.lid, f.cid);
        QCOMPARE(r.user, QByteArray(R"({"exams":["e1"]})"));
        QCOMPARE(r.state, QByteArray(4, '\0'));
        QCOMPARE(r.tag, f.tag);
        QCOMPARE(r.cpath, f.cpath);
        QCOMPARE(r.cdomain, f.cdomain);
        QCOMPARE(Rows("SELECT info, hex(tag), cpath, cdomain, hex(state) FROM licences"),
                 QStringList{R"({"pub":1}|00|old|.old.test|01020304)"});
    }

    // Two courses bought under one licence: adding the second and refreshing each leaves
    // every course its own tag, course path, content domain and server state, so each sends
    // its own refresh and fetches from its own content path; the learner's state is the
    // licence's and stays shared.
    void coursesOfOneLicenceKeepTheirOwnValues()
    {
        const QByteArray lid = Key(1);
        const CourseFile a = File(lid, Key(2), "A");
        CourseFile b = File(lid, Key(3), "B");
        b.tag = QByteArray::fromHex("b0b1b2");
        b.cpath = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
        b.cdomain = QStringLiteral(".cdn-b.orva.test");
        const QString lidHex = "5a5a5a5a5a5a5a5a5a5a5a01";
        const auto expectA = [&](const char* state, const char* sync) {
            return QStringList{"9a3c51e07b2d48f6", a.cpath, ".cdn.orva.test", state,
                               ".cdn.orva.test/" + lidHex + "/" + a.cpath + "/5a5a5a5a5a5a5a5a5a5a5a02/",
                               "0b02" "9a3c51e07b2d48f6" + lidHex + "5a5a5a5a5a5a5a5a5a5a5a02" + sync + state};
        };
        const auto expectB = [&](const char* state, const char* sync) {
            return QStringList{"b0b1b2", b.cpath, ".cdn-b.orva.test", state,
                               ".cdn-b.orva.test/" + lidHex + "/" + b.cpath + "/5a5a5a5a5a5a5a5a5a5a5a03/",
                               "0b02" "b0b1b2" + lidHex + "5a5a5a5a5a5a5a5a5a5a5a03" + sync + state};
        };

        // A is added and refreshed before B arrives.
        QCOMPARE(Add(a, "/a"), CourseStore::AddResult::Added);
        QCOMPARE(CourseStore::StoreDocument(lid, a.cid, "{}", "[]", 0x11).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreState(lid, a.cid, QByteArray::fromHex("0a0a0a01")).type(), QSqlError::NoError);
        QCOMPARE(Add(b, "/b"), CourseStore::AddResult::Added);
        QCOMPARE(Sent(lid, a.cid), expectA("0a0a0a01", "0000000000000011"));
        QCOMPARE(Sent(lid, b.cid), expectB("00000000", "0000000000000000"));

        // Each refresh stores its state for its own course only.
        QCOMPARE(CourseStore::StoreDocument(lid, b.cid, "{}", "[]", 0x22).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreState(lid, b.cid, QByteArray::fromHex("0b0b0b01")).type(), QSqlError::NoError);
        QCOMPARE(Sent(lid, a.cid), expectA("0a0a0a01", "0000000000000011"));
        QCOMPARE(Sent(lid, b.cid), expectB("0b0b0b01", "0000000000000022"));
        QCOMPARE(CourseStore::StoreState(lid, a.cid, QByteArray::fromHex("0a0a0a02")).type(), QSqlError::NoError);
        QCOMPARE(Sent(lid, a.cid), expectA("0a0a0a02", "0000000000000011"));
        QCOMPARE(Sent(lid, b.cid), expectB("0b0b0b01", "0000000000000022"));

        // The course list gives each its own course path (its download page).
        QSqlError error;
        QStringList listed;
        for (const CourseStore::Entry& e : CourseStore::List(&error))
            listed << QString::fromLatin1(e.cid.toHex()) + " " + e.cpath;
        listed.sort();
        QCOMPARE(listed, QStringList({"5a5a5a5a5a5a5a5a5a5a5a02 " + a.cpath, "5a5a5a5a5a5a5a5a5a5a5a03 " + b.cpath}));

        // One licence row; the passed exams written to it are read with either course.
        QCOMPARE(Rows("SELECT count(*) FROM licences"), QStringList{"1"});
        QVERIFY(Exec("UPDATE licences SET user = ? WHERE lid = ?", {QByteArray(R"({"exams":["e1"]})"), lid}));
        QCOMPARE(Read(lid, a.cid).user, QByteArray(R"({"exams":["e1"]})"));
        QCOMPARE(Read(lid, b.cid).user, QByteArray(R"({"exams":["e1"]})"));
    }

    void courseWithoutLicenceRowStillReads()
    {
        // The older store's courses arrive with lid, cid, info and path only.
        QVERIFY(Exec("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)",
                     {Key(1), Key(2), R"({"name":"Old"})", "/old"}));
        CourseStore::Record r;
        QSqlError error;
        QVERIFY(CourseStore::Read(Key(1), Key(2), &r, &error));
        QCOMPARE(r.path, QStringLiteral("/old"));
        QCOMPARE(r.info, QByteArray(R"({"name":"Old"})"));
        QVERIFY(r.data.isEmpty());
        QCOMPARE(r.sync, qint64(0));
        QVERIFY(r.user.isEmpty());
        QVERIFY(r.tag.isEmpty());
        QCOMPARE(r.state, QByteArray(4, '\0'));
        QVERIFY(r.cpath.isEmpty());
        QVERIFY(r.cdomain.isEmpty());

        const QList<CourseStore::Entry> list = CourseStore::List(&error);
        QCOMPARE(error.type(), QSqlError::NoError);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].lid, Key(1));
        QVERIFY(list[0].cpath.isEmpty());

        // Its server state is still kept, as its own; a key that names no course keeps none.
        QCOMPARE(CourseStore::StoreState(Key(1), Key(2), "abcd").type(), QSqlError::NoError);
        QCOMPARE(Read(Key(1), Key(2)).state, QByteArray("abcd"));
        QCOMPARE(CourseStore::StoreState(Key(1), Key(3), "wxyz").type(), QSqlError::NoError);
        QCOMPARE(Rows("SELECT hex(cid), tag, state FROM coursekeys"), QStringList{"5A5A5A5A5A5A5A5A5A5A5A02|NULL|abcd"});
    }

    void readOfMissingCourse()
    {
        QCOMPARE(Add(File(Key(1), Key(2)), "/p"), CourseStore::AddResult::Added);
        CourseStore::Record r;
        r.path = QStringLiteral("untouched");
        QSqlError error(QStringLiteral("stale"), QString(), QSqlError::UnknownError);
        QVERIFY(!CourseStore::Read(Key(1), Key(3), &r, &error));
        QCOMPARE(error.type(), QSqlError::NoError);
        QCOMPARE(r.path, QStringLiteral("untouched"));
        // The key is compared as bytes: the same digits as text name no course.
        QVERIFY(!CourseStore::Read(Key(1).toHex(), Key(2).toHex(), &r, &error));
        QCOMPARE(error.type(), QSqlError::NoError);
    }

    void listOrder()
    {
        // Added in this order; opened at 300, 100 and 200; two never opened, the first of
        // them with the largest key, so only the adding order puts it first.
        struct Course {
            QByteArray lid, cid;
            qint64 last;  // 0: never opened
        };
        const Course courses[] = {
            {Key(0xf0), Key(1), 0},
            {Key(5), Key(1), 100},
            {Key(0x01), Key(1), 0},
            {Key(7), Key(1), 300},
            {Key(6), Key(1), 200},
        };
        for (const Course& c : courses) {
            CourseFile f = File(c.lid, c.cid, QString::number(c.last));
            f.cpath = QString::number(c.last).repeated(40).left(40);
            QCOMPARE(Add(f, "/" + QString::number(c.last)), CourseStore::AddResult::Added);
        }
        for (const Course& c : courses)
            if (c.last)
                QCOMPARE(CourseStore::Opened(c.lid, c.cid, c.last).type(), QSqlError::NoError);

        QSqlError error;
        const QList<CourseStore::Entry> list = CourseStore::List(&error);
        QCOMPARE(error.type(), QSqlError::NoError);
        QStringList order;
        for (const CourseStore::Entry& e : list) {
            order << QString::fromLatin1(e.lid.right(1).toHex());
            // Each entry carries its own course's values.
            const QString last = e.path.mid(1);
            QCOMPARE(e.info, QByteArray(R"({"name":")") + last.toUtf8() + "\"}");
            QCOMPARE(e.cpath, last.repeated(40).left(40));
            QCOMPARE(e.cid, Key(1));
        }
        QCOMPARE(order, QStringList({"07", "06", "05", "f0", "01"}));
    }

    void deleteKeepsLicenceAndDownloads()
    {
        QCOMPARE(Add(File(Key(1), Key(2)), "/a"), CourseStore::AddResult::Added);
        QCOMPARE(Add(File(Key(1), Key(3)), "/b"), CourseStore::AddResult::Added);
        QCOMPARE(CourseStore::StoreState(Key(1), Key(2), "abcd").type(), QSqlError::NoError);
        const QByteArray mid = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");
        QCOMPARE(CourseStore::QueueDownload(Key(1), Key(2), mid, false, 1000, "Lesson").type(), QSqlError::NoError);

        QCOMPARE(CourseStore::Delete(Key(1), Key(2)).type(), QSqlError::NoError);
        CourseStore::Record r;
        QSqlError error;
        QVERIFY(!CourseStore::Read(Key(1), Key(2), &r, &error));
        QCOMPARE(error.type(), QSqlError::NoError);
        QVERIFY(CourseStore::Read(Key(1), Key(3), &r, &error));
        QCOMPARE(Rows("SELECT count(*) FROM licences"), QStringList{"1"});
        QCOMPARE(Rows("SELECT name FROM downloads"), QStringList{"Lesson"});
        QCOMPARE(CourseStore::List(&error).size(), 1);
        QCOMPARE(Rows("SELECT hex(cid) FROM coursekeys"), QStringList{"5A5A5A5A5A5A5A5A5A5A5A03"});

        // The course can be added again afterwards, and then has the new file's values and no
        // server state of before.
        CourseFile again = File(Key(1), Key(2));
        again.tag = QByteArray::fromHex("ffff");
        again.cpath = QStringLiteral("ffffffffffffffffffffffffffffffffffffffff");
        QCOMPARE(Add(again, "/a"), CourseStore::AddResult::Added);
        const CourseStore::Record r2 = Read(Key(1), Key(2));
        QCOMPARE(r2.tag, again.tag);
        QCOMPARE(r2.cpath, again.cpath);
        QCOMPARE(r2.state, QByteArray(4, '\0'));
    }

    // Deleting a course takes what the learner did in it along, in the same transaction: its
    // progress, its learner row and its exams' start records; the other course of the
    // licence keeps all of its own. Added again, the course starts anew.
    void deleteTakesTheLearnersStateAlong()
    {
        const QByteArray exam = QByteArray::fromHex("e0e0e0e0e0e0e0e0e0e0e0e0");
        const QByteArray otherExam = QByteArray::fromHex("e1e1e1e1e1e1e1e1e1e1e1e1");
        const QByteArray lesson = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");
        QCOMPARE(Add(File(Key(1), Key(2)), "/a"), CourseStore::AddResult::Added);
        QCOMPARE(Add(File(Key(1), Key(3)), "/b"), CourseStore::AddResult::Added);
        const QByteArray doc = "[{\"type\": \"exm\", \"_id\": \"" + exam.toHex() + "\", \"items\": []}, "
                               "{\"type\": \"vid\", \"_id\": \"" + lesson.toHex() + "\"}]";
        const QByteArray otherDoc = "[{\"type\": \"exm\", \"_id\": \"" + otherExam.toHex() + "\", \"items\": []}]";
        QCOMPARE(CourseStore::StoreDocument(Key(1), Key(2), "{}", doc, 5).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreDocument(Key(1), Key(3), "{}", otherDoc, 5).type(), QSqlError::NoError);
        for (const QByteArray& cid : {Key(2), Key(3)}) {
            QCOMPARE(CourseStore::StoreProgress(Key(1), cid, lesson, {{{0, 50}}, false}).type(), QSqlError::NoError);
            QCOMPARE(CourseStore::StoreLast(Key(1), cid, lesson).type(), QSqlError::NoError);
            QCOMPARE(CourseStore::StoreRate(Key(1), cid, 9).type(), QSqlError::NoError);
        }
        QVERIFY(Exec("INSERT INTO metas (id, key, num) VALUES (?, 0, 1700000000), (?, 0, 1700000001), (?, 0, 42)",
                     {exam, otherExam, lesson}));

        QCOMPARE(CourseStore::Delete(Key(1), Key(2)).type(), QSqlError::NoError);
        QCOMPARE(Rows("SELECT hex(cid) FROM progress"), QStringList{"5A5A5A5A5A5A5A5A5A5A5A03"});
        QCOMPARE(Rows("SELECT hex(cid), rate FROM learner"), QStringList{"5A5A5A5A5A5A5A5A5A5A5A03|9"});
        QCOMPARE(Rows("SELECT hex(id), num FROM metas ORDER BY num"),
                 QStringList({"AAAAAAAAAAAAAAAAAAAAAAAA|42", "E1E1E1E1E1E1E1E1E1E1E1E1|1700000001"}));

        QCOMPARE(Add(File(Key(1), Key(2)), "/a"), CourseStore::AddResult::Added);
        QSqlError error;
        QVERIFY(CourseStore::ReadProgress(Key(1), Key(2), &error).isEmpty());
        QCOMPARE(CourseStore::ReadLearner(Key(1), Key(2)).rate, -1);
        QVERIFY(CourseStore::ReadLearner(Key(1), Key(2)).last.isEmpty());

        // A failing statement inside takes nothing: the course and its state stay whole.
        QVERIFY(Exec("CREATE TRIGGER refuse BEFORE DELETE ON learner BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QCOMPARE(CourseStore::StoreProgress(Key(1), Key(3), lesson, {{{60, 70}}, false}).type(), QSqlError::NoError);
        QVERIFY(CourseStore::Delete(Key(1), Key(3)).type() != QSqlError::NoError);
        QCOMPARE(Rows("SELECT count(*) FROM courses WHERE cid = x'5a5a5a5a5a5a5a5a5a5a5a03'"), QStringList{"1"});
        QCOMPARE(Rows("SELECT spans FROM progress WHERE cid = x'5a5a5a5a5a5a5a5a5a5a5a03'"), QStringList{"0-50,60-70"});
        QCOMPARE(Rows("SELECT count(*) FROM metas WHERE id = x'e1e1e1e1e1e1e1e1e1e1e1e1'"), QStringList{"1"});
    }

    // Storing a lesson's progress adds to what is stored: a part in memory that lacks what
    // was stored before (its read failed) never overwrites it.
    void storedProgressIsNeverReplacedByLess()
    {
        const QByteArray lesson(12, 'a');
        QCOMPARE(CourseStore::StoreProgress(Key(1), Key(2), lesson, {{{0, 100}}, true}).type(), QSqlError::NoError);
        QCOMPARE(CourseStore::StoreProgress(Key(1), Key(2), lesson, {{{200, 300}}, false}).type(), QSqlError::NoError);
        QCOMPARE(Rows("SELECT spans, opened FROM progress"), QStringList{"0-100,200-300|1"});
        QCOMPARE(CourseStore::StoreProgress(Key(1), Key(2), lesson, {{{50, 250}}, false}).type(), QSqlError::NoError);
        QCOMPARE(Rows("SELECT spans, opened FROM progress"), QStringList{"0-300|1"});
    }

    // A stored speed that is no step of the speed control (text, out of range, fractional)
    // reads as none, so the course plays at the general speed.
    void storedSpeedOutOfRangeIsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rate");
        QTest::newRow("step 0") << "0" << 0;
        QTest::newRow("step 35") << "35" << 35;
        QTest::newRow("text") << "'fast'" << -1;
        QTest::newRow("above") << "36" << -1;
        QTest::newRow("negative") << "-2" << -1;
        QTest::newRow("fraction") << "2.5" << -1;
        QTest::newRow("none") << "NULL" << -1;
    }
    void storedSpeedOutOfRangeIsNone()
    {
        QFETCH(QString, stored);
        QFETCH(int, rate);
        QVERIFY(Exec("INSERT INTO learner (lid, cid, last, rate) VALUES (?, ?, NULL, " + stored + ")", {Key(1), Key(2)}));
        QCOMPARE(CourseStore::ReadLearner(Key(1), Key(2)).rate, rate);
    }

    void queueDownloadOncePerVariant()
    {
        const QByteArray mid = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");
        QCOMPARE(CourseStore::QueueDownload(Key(1), Key(2), mid, false, 5000000000LL, QString::fromUtf8("\xD8\xAF\xD8\xB1\xD8\xB3 1")).type(),
                 QSqlError::NoError);
        QVERIFY(CourseStore::QueueDownload(Key(1), Key(2), mid, false, 1, "again").type() != QSqlError::NoError);
        QCOMPARE(CourseStore::QueueDownload(Key(1), Key(2), mid, true, 2000, "low").type(), QSqlError::NoError);
        QCOMPARE(CourseStore::QueueDownload(Key(1), Key(3), mid, false, 3000, "other course").type(), QSqlError::NoError);

        QCOMPARE(Rows("SELECT hex(lid), hex(cid), hex(mid), low, size, name FROM downloads ORDER BY id"),
                 QStringList({"5A5A5A5A5A5A5A5A5A5A5A01|5A5A5A5A5A5A5A5A5A5A5A02|AAAAAAAAAAAAAAAAAAAAAAAA|0|5000000000|" + QString::fromUtf8("\xD8\xAF\xD8\xB1\xD8\xB3 1"),
                              "5A5A5A5A5A5A5A5A5A5A5A01|5A5A5A5A5A5A5A5A5A5A5A02|AAAAAAAAAAAAAAAAAAAAAAAA|1|2000|low",
                              "5A5A5A5A5A5A5A5A5A5A5A01|5A5A5A5A5A5A5A5A5A5A5A03|AAAAAAAAAAAAAAAAAAAAAAAA|0|3000|other course"}));
    }

    void failedAddWritesNoRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("stateFails");   // whether storing the server state needs it
        QTest::newRow("licences") << "licences" << false;
        QTest::newRow("coursekeys") << "coursekeys" << true;
    }
    void failedAddWritesNoRow()
    {
        // A later statement of the add fails after the course row went in: no row may stay.
        QFETCH(QString, table);
        QFETCH(bool, stateFails);
        QVERIFY(Exec("DROP TABLE " + table));
        QSqlError error;
        QCOMPARE(CourseStore::Add(File(Key(1), Key(2)), "/p", &error), CourseStore::AddResult::Failed);
        QCOMPARE(error.type(), QSqlError::StatementError);
        QVERIFY2(error.text().contains(table), qPrintable(error.text()));
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{"0"});
        for (const char* other : {"licences", "coursekeys"})
            if (table != QLatin1String(other))
                QCOMPARE(Rows(QStringLiteral("SELECT count(*) FROM %1").arg(other)), QStringList{"0"});

        // Statements that read the table fail the same way, and say so.
        QVERIFY(Exec("INSERT INTO courses (lid, cid, path) VALUES (?, ?, '/p')", {Key(1), Key(2)}));
        CourseStore::Record r;
        QVERIFY(!CourseStore::Read(Key(1), Key(2), &r, &error));
        QCOMPARE(error.type(), QSqlError::StatementError);
        // The list reads the courses' own values, not the licences.
        error = QSqlError();
        QCOMPARE(CourseStore::List(&error).isEmpty(), table == QLatin1String("coursekeys"));
        QCOMPARE(error.type(), table == QLatin1String("coursekeys") ? QSqlError::StatementError : QSqlError::NoError);
        QCOMPARE(CourseStore::StoreState(Key(1), Key(2), "abcd").type() != QSqlError::NoError, stateFails);
        // Deleting the course fails whole when its values cannot go with it.
        QCOMPARE(CourseStore::Delete(Key(1), Key(2)).type() != QSqlError::NoError, stateFails);
        QCOMPARE(Rows("SELECT count(*) FROM courses"), QStringList{stateFails ? "1" : "0"});
    }

    void closedStoreReportsEveryFailure()
    {
        QCOMPARE(Add(File(Key(1), Key(2)), "/p"), CourseStore::AddResult::Added);
        QSqlDatabase::database().close();

        const QByteArray l = Key(1), c = Key(2);
        const QList<std::pair<const char*, std::function<QSqlError()>>> calls = {
            {"Read", [&] { CourseStore::Record r; QSqlError e; return CourseStore::Read(l, c, &r, &e) ? QSqlError() : e; }},
            {"List", [&] { QSqlError e; CourseStore::List(&e); return e; }},
            {"StoreDocument", [&] { return CourseStore::StoreDocument(l, c, "{}", "[]", 1); }},
            {"StoreState", [&] { return CourseStore::StoreState(l, c, "abcd"); }},
            {"Opened", [&] { return CourseStore::Opened(l, c, 1); }},
            {"SetPath", [&] { return CourseStore::SetPath(l, c, "/q"); }},
            {"Delete", [&] { return CourseStore::Delete(l, c); }},
            {"QueueDownload", [&] { return CourseStore::QueueDownload(l, c, l, false, 1, "n"); }},
            {"Add", [&] { QSqlError e; return CourseStore::Add(File(Key(3), Key(4)), "/r", &e) == CourseStore::AddResult::Failed ? e : QSqlError(); }},
        };
        for (const auto& [name, call] : calls) {
            const QSqlError e = call();
            QVERIFY2(e.type() != QSqlError::NoError, name);
            QVERIFY2(!e.text().isEmpty(), name);
        }
        // Nothing opened the store again behind the caller's back.
        QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
        QVERIFY(QSqlDatabase::database().isOpen());
        QCOMPARE(Rows("SELECT path FROM courses"), QStringList{"/p"});
    }
};

QTEST_GUILESS_MAIN(TestCourseStore)
#include "tst_coursestore.moc"
