// The local store: one SQLite file, "kv5.db", in the per-user application data folder, used
// through the default connection on the GUI thread only.
//
// Schema (column types and constraints are part of the file format):
//   licences  one row per licence key `lid`; rows join `courses` on lid:
//               lid     BLOB PRIMARY KEY  12 bytes
//               user    BLOB  JSON text, the learner's state ("exams" passed), per licence
//               info    TEXT  JSON text, the publisher's information
//               tag, cpath, cdomain, state: the per-course values below as stores of ours
//               kept them before `coursekeys` existed. Several courses can share a licence,
//               so nothing reads these columns any more except to fill `coursekeys`; they
//               stay (and a new licence row still gets its first course's values) because
//               an earlier build may open the same file.
//   coursekeys one row per course (lid, cid), the values a course has of its own:
//               lid, cid BLOB, PRIMARY KEY (lid, cid)
//               tag     BLOB  client tag sent with every course-server request
//               cpath   TEXT  course path value carried by media URLs (40 hex digits)
//               cdomain TEXT  content domain: content host N is "dl" + N + cdomain
//               state   BLOB  4 bytes of server state sent back with each refresh
//             Not one of the fixed tables: the version row stays '1'. Opening a version-1
//             store creates it when missing and gives every course without a row the
//             values of its licence row (see Open).
//   progress  one row per lesson of a course (lid, cid, id), what the learner did in it:
//               spans   TEXT  the stretches watched, merged, in seconds: "0-95,120-300"
//               opened  INTEGER 1 once a text lesson was opened
//   learner   one row per course (lid, cid): `last` the id of the lesson started last,
//             `rate` the speed step chosen in it (NULL: none yet)
//             Like `coursekeys`, both are not fixed tables: made when missing on opening a
//             version-1 store. Nothing in them is sent to the course server.
//   courses   (lid, cid) → cached document `data`, summary `info`, storage `path`, stamp
//             `sync` as last given by the server, `last` opened (ms since the epoch), `star`
//   downloads queued scheduled downloads, unique per (lid, cid, mid, low)
//   uploads   request bodies waiting for delivery to the course server
//   metas     per-item numbers: key 0 is a lesson's resume second or an exam's time stamp
//   configs   settings (key → bytes) and the schema version row 'ver'
#pragma once
#include "core/Salvage.h"

#include <QString>

namespace Database {
// The folder holding the store (created when missing) and the store's full file name.
QString Folder();
QString FilePath();

// Adds the default connection, opens the store, creates the schema of a new file and, for a
// version-1 store, creates `coursekeys`, `progress` and `learner` when missing, carries over
// an older "kv.db" next to it (renamed to "kv4@<time>.db" afterwards) and then gives each
// course without a `coursekeys` row the values of its licence row. Returns false only when the file cannot
// be opened.
bool Open();

// Closes the default connection and deletes the store's file with the journal files SQLite
// keeps beside it (failure ignored).
void Remove();

// The reset after a database error. Crash-safe: a plan file ("kv5.reset") is written first
// and removed last; the damaged store is copied (with its journal) to a writable scratch file
// beside it, so SQLite plays a hot journal into the copy and never into the original;
// everything readable is copied into a new file ("kv5.new.db", see core/Salvage.h), which is
// committed and synced; only then are the damaged store's journal files moved aside, then the
// store itself, to "kv5@<yyyy-MM-dd-hh-mm-ss>.db" ("-2", "-3" … when any of those names or
// their journals are taken: a kept copy is never overwritten), and the new file renamed into
// place. When nothing came back, the damaged store stays where it was, untouched. Every
// rename is checked; a failed one puts back what had moved. A start that finds the plan
// finishes the swap when the new file was complete, or else rolls back and runs the reset
// again (once more at most). The default connection is left open on the store in place.
struct Recovery {
    QString kept;              // the damaged copy; empty when nothing was moved
    bool opened = false;       // a store is open on the default connection
    bool restored = false;     // nothing came back: the damaged store is in place as it was
    int courses = 0;           // courses the new store holds
    Salvage::Result salvage;   // what the copy read
};
Recovery Recover();

// Test hook: called with the name of each step of Recover just after it is done ("planned",
// "scratch", "filled", "swapping", "sides moved", "store moved", "swapped"); returning true
// stops the reset there as a kill would, leaving every file as it is.
extern bool (*resetStop)(const char* step);
}
