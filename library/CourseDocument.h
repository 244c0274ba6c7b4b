// The course document read into plain values: the summary, the segments with their items,
// and the image names the document uses. No widgets: the course page builds its rows from
// this, the course synchronisation takes the image list from it, and tests drive it with
// JSON text alone.
//
// The document comes in three JSON texts as the local store keeps them: the summary (an
// object), the content list (an array) and the user state (an object). Text that is
// missing or does not parse, or has the wrong top-level type, reads as empty.
//
// Every key is read by the same value rules:
// - numbers are 32-bit signed whole numbers; missing, another type, a fractional part or a
//   value outside the 32-bit range reads as 0;
// - texts that are missing or not strings read as the empty text;
// - arrays and objects that are missing or of another type read as empty; an element that
//   should be an object but is not reads as an empty object;
// - kind names are compared exactly, case included.
//
// Plain values, no shared state: build and read on any thread.
#pragma once

#include "core/CourseFolder.h"
#include "media/LessonMedia.h"
#include "player/Chapter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The course summary: what the course list and the page title show.
struct CourseSummary {
    QString name;
    QString desc;  // rich text
    QString img;   // cover image file name in the course's "data" folder; empty: none
};

// One exam question, as the exam screen needs it. Option 0 of `opts` is the correct one.
struct CourseQuestion {
    QString id;      // "_id" as written
    QByteArray mid;  // the 12 identifier bytes
    QString desc;    // rich text
    QString img;     // image file name in the "data" folder; empty: none
    QStringList opts;
};

// The exam settings of an "exm" entry.
struct CourseExam {
    int time = 0;  // time limit of an attempt in minutes; 0: none
    int mark = 0;  // minimum percentage of correct answers to pass
    int wait = 0;  // minutes before a failed exam may be taken again
    bool prerequisite = false;  // gates every later item up to the next gating exam
    bool online = false;        // the server is asked before each start and told each result
    bool passed = false;        // the user state lists the exam's "_id" text
    QList<CourseQuestion> items;  // the questions in order; their count is the question count
};

// The media part of a "vid" or "aud" entry. Index 0 is the normal file, 1 the
// low-complexity file.
struct CourseMedia {
    bool audio = false;
    int size[2] = {0, 0};  // bytes; 0: the variant does not exist
    int cdn[2] = {0, 0};   // bit n set when content server n (0-9) holds the variant
    Chapters chapters;     // start in seconds, in the order given
};

// One numbered item of the content list.
struct CourseItem {
    // Same numbering as the course page's row kinds.
    enum Kind { Media = 0, Text = 1, Exam = 2 };

    Kind kind = Media;
    QString type;     // the entry's "type": "vid", "aud", "txt", "dls" or "exm" (the icon key)
    int number = 0;   // the number shown before the name, counted over the whole course
    QString id;       // "_id" as written
    QByteArray mid;   // the 12 identifier bytes
    QString name;     // as written
    QString desc;     // rich text
    // Seconds, as the course page shows it and the player takes it as the duration:
    // media "time" ms / 1000 (remainder dropped), text "time" minutes * 60, exam limit * 60.
    // 0: no length shown. Products beyond the 32-bit range saturate.
    int length = 0;
    QString img;      // media: the picture shown while an audio lesson plays
    QStringList imgs; // further image names the entry uses, element by element
    int segment = -1;           // index into CourseDocument::segments; -1: before the first segment
    int prerequisiteExam = -1;  // index into CourseDocument::items of the gating exam; -1: none

    CourseMedia media;  // Media only
    // Media only: the caption languages the lesson has ("subs"), BCP 47 tags in the
    // publisher's order. Tags that are not valid are left out, and so is a tag that repeats
    // an earlier one (case ignored: the file names would be the same on many disks).
    QStringList subs;
    QString text;       // Text only: the body, rich text with image sources starting "/img"
    CourseExam exam;    // Exam only

    // What a playback needs of a media item.
    LessonMedia Lesson() const;
};

struct CourseSegment {
    QString name;
    QString desc;       // rich text shown at the top of the opened segment
    QList<int> items;   // indices into CourseDocument::items, in order
};

struct CourseDocument {
    CourseSummary summary;
    QList<CourseSegment> segments;  // visible segments, in order
    // Every shown item in document order. Items with segment -1 all come before the first
    // segment's items, so building the top rows first and then each segment keeps the order.
    QList<CourseItem> items;
    // Every image name the content list uses, for fetching into the "data" folder: for each
    // element, first the names inside its "items" (any depth), then its "img", then its
    // "imgs". Hidden entries count too. Empty names are left out, each name appears once,
    // at its first place. The cover (summary.img) is not part of it.
    QStringList images;

    static CourseDocument Read(const QByteArray& summary, const QByteArray& content,
                               const QByteArray& userState);
    static CourseDocument Read(const QJsonObject& summary, const QJsonArray& content,
                               const QJsonObject& userState);

    // JSON text to an object or an array; anything else reads as empty.
    // What the course owns in its folder by name: the files of every "vid" and "aud" entry
    // (hidden ones too, at any depth) and every image the document names, the cover among
    // them. Deleting a course's files removes these and nothing else.
    static CourseFolder::Owned Files(const QJsonObject& summary, const QJsonArray& content);
    // The ids of every "exm" entry, hidden ones too, at any depth.
    static QList<QByteArray> ExamIds(const QJsonArray& content);
    static QJsonObject ParseObject(const QByteArray& json);
    static QJsonArray ParseArray(const QByteArray& json);

    // The value rules, for other readers of the same documents (exam records, user state).
    static int Number(const QJsonValue& v);
    static QString Text(const QJsonValue& v);
    // The 12 bytes of an identifier: its hex digits in order (other characters skipped),
    // the first 24 of them, short texts filled up with 0 digits at the end.
    static QByteArray IdBytes(const QString& hex);

    // A length in seconds as the rows show it: "h:mm:ss" without a leading "0:" or "0:0"
    // (330 -> "5:30", 59 -> "0:59", 3723 -> "1:02:03"). Negative or 24 hours and more give
    // the empty text. 0 gives "0:00"; the page shows no length at all for 0.
    static QString LengthText(int seconds);
};
