// Reading what can still be read out of a damaged store file into a healthy one.
//
// A store whose file was cut short or partly overwritten still holds most of its rows: SQLite
// keeps each table in its own pages, and a damaged page only hides the rows on it. The copy
// goes table by table and row by row: the rows of each table are found by walking it from
// both ends and by looking up every row number between where the two walks stopped, so the
// rows before and after a damaged page both come back. A row that cannot be read whole is
// read column by column: a column that cannot be read is left empty, unless it is part of the
// table's key or a course's folder (then the row is skipped, since a course or position
// without its key, or a course without its folder, is useless). A row with nothing but its key, or numbered below 1 (what a page that lost part
// of itself shows), is skipped. JSON columns (a course's document and summary, a licence's
// user state and information) that no longer parse are set to what a new row holds; a
// course whose document is lost so starts over like a newly added one (document "[]",
// stamp 0), and the next refresh fetches the whole document again.
//
// Every table of the damaged file that the new store has (or, for a table the new store does
// not know, that can be created from the damaged file's own statement) is copied, with the
// columns both have. The version row of the settings is the new store's.
//
// Salvaged values are checked like fresh input: a course whose folder no course may use
// (core/CourseFolder.h) is left out; numbers outside their ranges become what a new row holds
// (a speed step that is text or out of range: none; a stamp: 0), or the row is left out where
// the number is the row's whole point (a position, a queued download's variant and size);
// upload bodies come back only when they are well-formed records; course path values and
// content domains only when valid (else empty, so the licence's values or the build's
// default apply).
//
// The file given is read and may be written by SQLite (a hot journal beside it is played
// into it): pass a scratch copy, never the only one. No widgets; GUI thread (it uses a
// connection of its own and the connection it is given).
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace Salvage {
struct Result {
    bool opened = false;   // the damaged file could be opened and its table list read
    int courses = 0;       // course records that came back
    int rows = 0;          // rows copied, all tables
    int skipped = 0;       // rows found but not readable (or not accepted by the new store)
    bool committed = false;   // the copy's transaction was committed
};

// Copies the readable rows of the store file at damagedPath (a scratch copy) into the open
// store `to`, in one transaction.
Result Copy(const QString& damagedPath, QSqlDatabase to);
}
