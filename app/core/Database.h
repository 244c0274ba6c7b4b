// The local store: one SQLite file, "kv5.db", in the per-user application data folder, used
// through the default connection on the GUI thread only.
//
// Schema (column types and constraints are part of the file format):
//   licences  one row per licence key `lid` (a course is bought under one licence, so these
//             are the course's own values; rows join `courses` on lid):
//               lid     BLOB PRIMARY KEY  12 bytes
//               user    BLOB  JSON text, the learner's state for the course ("exams" passed)
//               info    TEXT  JSON text, the publisher's information
//               tag     BLOB  client tag sent with every course-server request
//               cpath   TEXT  course path value carried by media URLs (40 hex digits)
//               cdomain TEXT  content domain: content host N is "dl" + N + cdomain
//               state   BLOB  4 bytes of server state sent back with each refresh
//   courses   (lid, cid) → cached document `data`, summary `info`, storage `path`, stamp
//             `sync` as last given by the server, `last` opened (ms since the epoch), `star`
//   downloads queued scheduled downloads, unique per (lid, cid, mid, low)
//   uploads   request bodies waiting for delivery to the course server
//   metas     per-item numbers: key 0 is a lesson's resume second or an exam's time stamp
//   configs   settings (key → bytes) and the schema version row 'ver'
#pragma once
#include <QString>

namespace Database {
// The folder holding the store (created when missing) and the store's full file name.
QString Folder();
QString FilePath();

// Adds the default connection, opens the store, creates the schema of a new file and, for a
// version-1 store, carries over an older "kv.db" next to it (renamed to "kv4@<time>.db"
// afterwards). Returns false only when the file cannot be opened.
bool Open();

// Closes the default connection and deletes the store's file (failure ignored).
void Remove();
}
