// Whether captions are shown and in which language, remembered per course and, for courses
// the learner has not chosen in yet, the learner's latest choice in any course. Kept in the
// local store's `captions` table (lid BLOB, cid BLOB, lang TEXT, shown INTEGER, at INTEGER
// ms since the epoch, PRIMARY KEY (lid, cid)), made when first needed: older stores open
// unchanged. Default connection, GUI thread only. A failing statement reads as no choice.
#pragma once

#include <QByteArray>
#include <QString>

namespace CaptionChoice {

struct Choice {
    bool known = false;   // a choice was stored
    bool shown = false;   // captions on the picture
    QString lang;         // the language chosen last (kept while captions are off)
};

// The course's own choice.
Choice Read(const QByteArray& lid, const QByteArray& cid);
// The choice made most recently in any course.
Choice Latest();
// Stores the course's choice and makes it the latest. False when the store refused it.
bool Write(const QByteArray& lid, const QByteArray& cid, const Choice& choice);

}  // namespace CaptionChoice
