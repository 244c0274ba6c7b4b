// The library's statements on the local store: courses, their own values (`coursekeys`),
// their licence rows and queued downloads. Plain functions over the default connection; GUI thread only, like every
// statement. A failed statement is returned as its QSqlError (type NoError on success) so
// the caller can hand it to the window's database-error report.
#pragma once
#include "library/Progress.h"

#include <QByteArray>
#include <QList>
#include <QSqlError>
#include <QString>

#include <functional>

struct CourseFile;

namespace CourseStore {

// What opening a course reads: the course row with its own values and its licence row.
struct Record {
    QByteArray lid, cid;   // 12 bytes each
    QString path;          // storage folder
    QByteArray info;       // summary, JSON text (may be empty)
    QByteArray data;       // content list, JSON text (may be empty)
    qint64 sync = 0;       // stamp of the stored document; 0 when never refreshed
    QByteArray user;       // user state, JSON text (may be empty); shared by the licence's courses
    // The course's own values, never those of another course of the same licence:
    QByteArray tag;        // client tag
    QByteArray state;      // 4 bytes of server state (four zero bytes when none or no 4 bytes are stored)
    QString cpath;         // course path value, 40 hex digits
    QString cdomain;       // content domain, starts with "."
    QString server;        // the course's own course server "host[:port]"; empty: the built-in one
    QString publisher;     // its publisher identifier (24 hex); empty: the built-in one
    // A course without a licence row or without its own values (a carried-over or hand-made
    // store) still reads: user, tag, cpath and cdomain are then empty, and the caller falls
    // back to the build's default content domain (App::ContentDomain()) when cdomain is empty.
};

// One query over the course, its own values and its licence row. Returns false when there is no such course
// (*error has type NoError) or the statement failed (then *error says why).
bool Read(const QByteArray& lid, const QByteArray& cid, Record* out, QSqlError* error);

// The learner's place in a course, kept small so the course list never reads a whole
// document: how many items are done of how many, and the lesson to continue with. Made from
// the course's document, progress, passed exams and last lesson (Summarize); kept in the table
// "summaries" (made by the first list or write, so older stores open unchanged) and written
// whenever the open course's progress or last lesson changes.
struct Summary {
    qint64 sync = 0;    // stamp of the stored document it was made from
    int done = 0;
    int total = 0;
    QByteArray last;    // the lesson to continue with, 12 id bytes; empty: none in the document
    int number = 0;     // its number in the course
    QString name;       // its name as written
    bool media = false; // a media lesson (it continues from its stored position)
};
// The summary of a document: done and total as Progress::Count counts them, and the item
// whose id is last (when the document holds it).
Summary Summarize(const CourseDocument& doc, const Progress::Lessons& lessons, const std::function<bool(int)>& passed,
                  const QByteArray& last, qint64 sync);
QSqlError StoreSummary(const QByteArray& lid, const QByteArray& cid, const Summary& summary);

// A course of the library as the course list shows it.
struct Entry {
    QByteArray lid, cid;
    QString path;
    QByteArray info;   // summary, JSON text
    QString cpath;     // course path value (download page)
    // The kept summary, when there is one made from the document stored now (a course never
    // refreshed has none: its document is empty, or it came back to the library anew).
    bool summarized = false;
    Summary summary;
};
// Every course, most recently opened first; courses never opened come last, in the order
// they were added. A failed query returns an empty list with *error set. The content lists
// are left out: a library of hundreds of big courses holds hundreds of megabytes of them,
// and Read gives one course's when it is needed.
QList<Entry> List(QSqlError* error);

// Stores a new document and its stamp (compact JSON texts).
QSqlError StoreDocument(const QByteArray& lid, const QByteArray& cid, const QByteArray& info,
                        const QByteArray& data, qint64 sync);
// Stores the 4 bytes of server state of one course (a course that has no row of its own
// values yet gets one holding just the state; a key that names no course stores nothing).
QSqlError StoreState(const QByteArray& lid, const QByteArray& cid, const QByteArray& state);
// Records when the course was opened (ms since the epoch).
QSqlError Opened(const QByteArray& lid, const QByteArray& cid, qint64 ms);
QSqlError SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path);
// Removes the course row, its own values and course server, the learner's progress and state
// in it and its exams' start records (by the exam ids of its stored document), in one
// transaction: its files, licence row and queued downloads stay.
QSqlError Delete(const QByteArray& lid, const QByteArray& cid);
// Queues a lesson file for download; fails (unique index) when it is already queued. On
// success *id (when given) is the new row's id.
QSqlError QueueDownload(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
                        bool low, qint64 size, const QString& name, int* id = nullptr);

// The learner's progress in a course, by lesson id (rows of lessons no longer in the document
// are read too; whoever shows them looks up the document's items). A failed query returns
// what was read so far with *error set.
Progress::Lessons ReadProgress(const QByteArray& lid, const QByteArray& cid, QSqlError* error);
// Adds one lesson's progress to what is stored (spans merged, opened kept once set), in one
// transaction: stored progress is never lost to a smaller part in memory, and when the stored
// row cannot be read nothing is written and the error is returned.
QSqlError StoreProgress(const QByteArray& lid, const QByteArray& cid, const QByteArray& id,
                        const Progress::Lesson& lesson);

// Per course: the lesson started last (its 12 id bytes; empty: none) and the speed step the
// learner chose in the course (-1: none yet).
struct Learner {
    QByteArray last;
    int rate = -1;
};
// Where a lesson was left (its resume second in `metas`); 0 when none is stored.
int Position(const QByteArray& id);
Learner ReadLearner(const QByteArray& lid, const QByteArray& cid, QSqlError* error = nullptr);
QSqlError StoreLast(const QByteArray& lid, const QByteArray& cid, const QByteArray& id);
QSqlError StoreRate(const QByteArray& lid, const QByteArray& cid, int rate);

enum class AddResult { Added, Duplicate, Failed };
// Adds the course of a course file with its storage folder: the course row (summary, empty
// content list, stamp 0, never opened), the course's own values (tag, course path value,
// content domain, no server state yet) and, for a licence not yet known, its licence row
// (empty user state and publisher information). A licence row that exists is left as it is:
// it belongs to the licence's other courses too. A course already in the library is left as
// it is (Duplicate). The rows are written in one transaction; when it fails (Failed, *error
// set) none is.
AddResult Add(const CourseFile& file, const QString& path, QSqlError* error);

}  // namespace CourseStore
