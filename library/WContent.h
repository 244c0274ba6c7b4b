// The course page's rows: one object per item of the content list, made from the course
// document's CourseItem. The window opens them (Win::Start) and the engine carries media rows
// back in its reports; they stay valid until the next course is opened. The rows' looks (name,
// length, marks, menus) come with the course page; here they hold what playing needs.
#pragma once
// First: it declares the opaque WMedia* metatype that the engine's queued reports carry, and
// every unit naming WMedia* must see that declaration before the class is defined.
#include "media/LessonMedia.h"

#include "library/CourseDocument.h"
#include "player/Chapter.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class WContent : public QWidget {
public:
    // Same numbering as CourseItem::Kind.
    enum TYPE { MEDIA = CourseItem::Media, TEXT = CourseItem::Text, EXAM = CourseItem::Exam };

    // The row of the right class for the item's kind.
    static WContent* Make(const CourseItem& item, QWidget* parent = nullptr);

    const TYPE kind;
    const CourseItem item;
    // The exam that must be passed before this item opens; null when none gates it. Set by
    // whoever builds the page, which owns both rows.
    WContent* exam = nullptr;
    bool marked = false;   // the item is the one open in the player

    // Marks the row as the open item, or takes the mark away.
    void Mark(bool on);

protected:
    WContent(TYPE kind, const CourseItem& item, QWidget* parent);
};

// A video or audio lesson.
class WMedia : public WContent {
public:
    explicit WMedia(const CourseItem& item, QWidget* parent = nullptr);

    const QByteArray mid;     // 12 bytes; names the lesson's files and its stored position
    const int duration;       // seconds
    const QString name;
    const bool audioOnly;
    const QString picture;    // shown while an audio lesson plays; file name in the "data" folder
    const Chapters chapters;  // the control bar keeps a pointer while the lesson is open

    // What the engine needs to play it.
    LessonMedia Lesson() const { return item.Lesson(); }
};

// An exam. `passed` opens the items it gates; `running` keeps the user in it until it ends.
class WExam : public WContent {
public:
    explicit WExam(const CourseItem& item, QWidget* parent = nullptr);

    bool passed = false;
    bool running = false;
};

// A text lesson.
class WText : public WContent {
public:
    explicit WText(const CourseItem& item, QWidget* parent = nullptr);
};
