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

// Closes the default connection and deletes the store's file (failure ignored).
void Remove();

// Closes the default connection and moves the store's file (with the journal SQLite may
// keep beside it) aside in the same folder as "kv5@<yyyy-MM-dd-hh-mm-ss>.db" ("-2", "-3"
// … added when that name is taken). Returns the new full name; empty when there was no file
// or it could not be moved (then it stays where it is). Nothing is deleted.
QString SetAside();

// The reset after a database error: the damaged store is set aside (never deleted), a new one
// is made on the default connection and everything readable of the damaged one is copied
// into it (see core/Salvage.h). The default connection stays open on the new store.
struct Recovery {
    QString kept;              // the damaged copy; empty when it could not be moved
    bool opened = false;       // the new store is open
    Salvage::Result salvage;   // what came back
};
Recovery Recover();
}
