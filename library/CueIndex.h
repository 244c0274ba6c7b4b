// What is said in a course's lessons, for the course page's search: the text of every cue of
// every kept caption file (all languages), gathered once and searched per keystroke.
//
// Made from the course document and the course folder: for each media lesson and each
// language it lists, the file "<id>.<lang>.vtt" beside the lesson is read when it is kept
// (a missing or unreadable file adds nothing). Cue texts are kept in lower case in one long
// text with a line break between cues, so a query (itself lower case, without line breaks) is
// one scan of that text; once a lesson has its hit, the scan jumps to the next lesson.
//
// Plain values: made on any thread (the page makes it on a thread of its own), then read on
// the thread that holds it (Search keeps the last query to narrow the next one). Reading the
// files is the slow part; Search is not.
#pragma once
#include "library/CourseDocument.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <atomic>

class CueIndex {
public:
    CueIndex() = default;
    // cancel, when given and set, ends the reading early (what was read so far is kept).
    CueIndex(const CourseDocument& doc, const QString& folder, const std::atomic<bool>* cancel = nullptr);

    // The first cue of a lesson that holds the query.
    struct Hit {
        int item = -1;       // index into the document's items
        qint64 startMs = 0;  // the cue's start
        QString line;        // the cue's text as written (one line, white space runs as one space)
        int at = 0;          // where the query starts in `line`
    };
    // At most one hit per lesson, in document order; none for an empty query.
    QVector<Hit> Search(const QString& query) const;

    // The cue text around the match, at most about `width` characters, cut at spaces where
    // it is longer, between ellipses as a quote of what is said: "…the zanzibar lesson…".
    static QString Excerpt(const Hit& hit, int queryLength, int width = 60);

    int Cues() const { return starts.size(); }
    bool IsEmpty() const { return starts.isEmpty(); }

private:
    QString text;              // lower-cased cue texts, each followed by '\n'
    QVector<int> offsets;      // per cue, where its text starts in `text`
    QVector<qint64> starts;    // per cue, its start in ms
    QVector<int> itemOf;       // per cue, the item index
    QString shown;             // the cue texts as written, one after the other
    QVector<int> shownAt;      // per cue, where its text starts in `shown` (one more at the end)
    QVector<int> itemEnd;      // per cue, the offset where its item's cues end in `text`
    QVector<int> counts;       // per UTF-16 unit, how often `text` holds it
    // The last query and where its hits start in `text`: a query typed on from it is looked
    // for in those lessons only. Read and written by Search (one thread, see above).
    mutable QString lastQuery;
    mutable QVector<int> lastFound;
    // Where the query starts in text[from, end), found by its letter at `anchor`; -1: nowhere.
    int Find(const QString& query, int anchor, int from, int end) const;
};
