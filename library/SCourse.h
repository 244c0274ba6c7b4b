// The course page: the open course's title, a search box and its content as segments of
// numbered lesson rows, rebuilt from the course document each time a course opens. The rows
// are the lesson objects the window plays; they live until the next course is built.
//
// Only the rows before the first segment are made with the page. A segment's rows are made
// the first time it opens or one of them is asked for (Row), so opening a course of thousands
// of lessons costs its segment headers. Everything that concerns all lessons (search, exam
// gates, progress tallies, finding a lesson) reads the document, and a row made later takes
// the state the page shows (query, progress, the lesson to continue with) as it is made.
// GUI thread only; the search texts alone are made on a thread of their own (see index).
#pragma once
#include "library/ContentIndex.h"
#include "library/CourseDocument.h"
#include "library/Progress.h"
#include "library/CueIndex.h"
#include "library/WSPane.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVector>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class QDir;
class QJsonArray;
class QJsonObject;
class QTimer;
class QVBoxLayout;
class WContent;
class WSegment;

class SCourse : public WSPane {
public:
    explicit SCourse(QWidget* parent = nullptr);

    // Builds the page for one course and shows it: the title, then the rows before the first
    // segment, then each segment's header. folder is the course's storage folder.
    void Course(const QDir& folder, const QJsonObject& summary, const QJsonArray& content,
                const QJsonObject& user);
    // Shows the items and segments the lower-cased query matches in the document (names, and
    // descriptions as plain text) and hides the others. Searching opens no segment: a
    // matching row of a closed segment is made and shows when the segment opens.
    // Lessons whose kept captions say the query show as well, each with its first such
    // line under the row (WSaid), which plays the lesson from that cue.
    void Search(const QString& text) override;
    // Caption files of the open course were added or changed: what is said is read again
    // (on a thread of its own), and the query on show is run again once it is.
    void Captions();
    // What is said, as read so far, and whether a reading is under way.
    const CueIndex& Spoken() const { return spoken; }
    bool SpokenReading() const { return spokenPending.valid(); }

    // The row of the document's item at index, made with the rest of its segment's body when
    // it was not yet (the segment stays as it is, open or closed); null when there is none.
    WContent* Row(int index);
    // The row of the item at index when it is made, else null; makes nothing.
    WContent* Made(int index) const;
    // The index of a row (-1 when it is not one of this page's).
    int IndexOf(const WContent* row) const;
    // The rows made so far, in document order.
    QList<WContent*> Rows() const;
    // Whether the exam at an index is passed: its row's flag once the row is made (an attempt
    // may have passed it since the page was built), else the document's.
    bool Passed(int index) const;
    // The exam row that keeps one of this page's rows closed (made when it was not), or null
    // when nothing does or the row is not this page's.
    WContent* Gate(const WContent* row);
    // Shows the learner's progress: a tick on done rows, a thin bar on partly watched media
    // rows, "n of m done" on each segment. passed tells whether the exam at an index is
    // passed. Rows made later show it too.
    void Marks(const Progress::Lessons& lessons, const std::function<bool(int)>& passed);
    // Marks the row of the lesson with this id as the one to continue with (none: empty).
    void MarkLast(const QByteArray& id);

    // The learner's place (SCourseNav.cpp). The index of the lesson to continue with, else of
    // the first item not done, else of the first item; -1 for an empty course.
    int Place() const;
    // Opens the place's segment and gives its row the focus, centred in view. A course shown
    // again in this run first gets back the segments that were open and where it was
    // scrolled, and its row is then only brought into view. The focus moves after the
    // page's layout, from the event loop.
    void GoToPlace();

    // The open course's document, as the page was built from it, and its search texts. Course
    // starts making them on a thread of their own from a copy of the document (here, when no
    // thread can be had); the first non-empty search takes them, waiting for them when they
    // are not ready (until then an empty index).
    CourseDocument document;
    ContentIndex index;
    // How the search texts are made from a document (on the job's thread); tests put in one
    // they can hold up.
    std::function<ContentIndex(const CourseDocument&)> makeIndex = [](const CourseDocument& doc) {
        return ContentIndex(doc);
    };
    // The open course's segments, in order; replaced (and the old ones deleted later) by the
    // next Course, with every row.
    QList<WSegment*> segments;

private:
    // What a page looked like when it was replaced: kept by course folder for this run.
    struct View {
        int scroll = 0;
        QVector<bool> open;   // by segment
    };
    QHash<QString, View> views;
    void KeepView();

    // Makes the row of item i into the column of parent and links it with its gating exam and
    // the rows that exam gates.
    void Make(int i, QWidget* parent, WSegment* segment, QVBoxLayout* into);

    QString folder;               // the course's storage folder
    QVector<WContent*> byIndex;   // the made rows by index into document.items; null: not made
    bool searching = false;       // a non-empty query is on
    ContentIndex::Match match;    // what it shows; empty while no query is on
    std::future<ContentIndex> pending;   // the search texts being made; invalid once taken into index
    // What is said in the lessons: read from the kept caption files on a thread of its own
    // (Captions), taken in by a timer once ready; until then the last one read (or none).
    CueIndex spoken;
    std::future<CueIndex> spokenPending;
    std::shared_ptr<std::atomic<bool>> spokenCancel;   // tells the reading thread to give up
    bool spokenStale = false;     // captions changed while they were being read
    QTimer* spokenPoll = nullptr;
    QString query;                // the query on show
    QHash<int, CueIndex::Hit> said;   // per item index, its spoken hit for the query
    void TakeSpoken();            // the poll: takes a finished reading in
    void ShowSaid(int i, WContent* row);
    bool marksShown = false;      // Marks has run for this course
    Progress::Lessons lessons;    // as Marks last showed them
    QVector<bool> passed;         // per item, an exam passed as Marks last showed it
    QByteArray last;              // the lesson to continue with
};
