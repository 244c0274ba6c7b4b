// The course page's rows: one per item of the content list, made from the course document's
// CourseItem. They are also the program's lesson objects: the window opens them
// (Win::Start), the engine carries media rows back in its reports, and the exam and text
// screens read their fields. They stay valid until the next course is opened.
//
// A row shows "N. name", the length and an icon for its kind; its description shows while it
// is the lesson in progress. A left click opens the lesson through the window; a right click
// or a long press on a media row opens its menu. GUI thread only.
#pragma once
// First: it declares the opaque WMedia* metatype that the engine's queued reports carry, and
// every unit naming WMedia* must see that declaration before the class is defined.
#include "media/LessonMedia.h"

#include "library/CourseDocument.h"
#include "library/WSearch.h"
#include "player/Chapter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class WSegment;

class WContent : public WSearch {
    Q_OBJECT   // the marked row's style sheet selects it by its class name

public:
    // Same numbering as CourseItem::Kind.
    enum TYPE { MEDIA = CourseItem::Media, TEXT = CourseItem::Text, EXAM = CourseItem::Exam };

    // The row of the right class for the item's kind. segment is the segment it belongs to
    // (null before the first segment, and for rows made without a page); folder is the
    // course's storage folder (empty without a page: text lessons then keep their "/img"
    // sources, and media rows look for their files in QDir's default, the working folder).
    static WContent* Make(const CourseItem& item, QWidget* parent = nullptr,
                          WSegment* segment = nullptr, const QString& folder = QString());

    const TYPE kind;
    const CourseItem item;
    // Seconds, as the row shows it; an exam overwrites it with its limit in minutes.
    int length;
    const QByteArray mid;   // the 12 identifier bytes
    // The exam that must be passed before this item opens; null when none gates it or, on
    // the course page, while the exam's row is not made yet (the page answers the gate from
    // its document then: SCourse::Gate). Set by whoever builds the rows, which owns both.
    WContent* exam = nullptr;
    WSegment* const segment;
    QLabel* desc = nullptr;   // the description, shown while marked; null when there is none
    QLabel* nameLabel;              // "N. name" as written, after the direction mark; plain text
    QLabel* timeLabel = nullptr;    // the length; null when the length is 0
    bool marked = false;      // the item is the one open in the player
    bool done = false;        // shows the tick: the learner has finished it
    double watched = 0;       // part of a media lesson watched, 0..1; the thin bar shows it
    bool last = false;        // the lesson the course list offers to continue with
    QLabel* tick;             // shown while done
    QLabel* lastMark;         // shown while last
    QWidget* bar;             // the thin bar under the row, shown while partly watched

    // Marks the row as the lesson in progress, or takes the mark away. Marking shows the
    // description and opens the row's segment and holds it open; unmarking releases the
    // segment but leaves it open.
    void Mark(bool on);
    // Shows the learner's progress: a tick when done, else a thin bar for the watched part
    // (none at 0).
    void ShowProgress(bool isDone, double fraction);
    // Marks the row as the lesson the course list continues with.
    void Last(bool on);

protected:
    // folder: the course's storage folder; the description's images come from its "data"
    // folder only (none when it is empty).
    WContent(TYPE kind, const CourseItem& item, QWidget* parent, WSegment* segment, const QString& folder);
    // Text and exam rows open on a left click; media rows handle their events themselves.
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// A video or audio lesson.
class WMedia : public WContent {
    Q_DECLARE_TR_FUNCTIONS(WMedia)

public:
    explicit WMedia(const CourseItem& item, QWidget* parent = nullptr, WSegment* segment = nullptr,
                    const QString& folder = QString());

    const int duration;       // seconds
    const QString name;       // the title as written: the playing lesson's title, the download
                              // list's name and the delete question's
    const bool audioOnly;     // an "aud" entry
    const QString picture;    // "img": shown while an audio lesson plays; file in the "data" folder
    const Chapters chapters;  // the control bar keeps a pointer while the lesson is open
    int sizes[2];             // bytes of the normal and the low-complexity file; 0: absent
    int servers[2];           // per variant: bit n set when content server n holds it
    const QDir folder;        // the course's storage folder, where the lesson's files live

    // What the engine needs to play it.
    LessonMedia Lesson() const { return item.Lesson(); }

    // The variant the menu works on (1 low-complexity when preferred and present, else 0),
    // and its file in the course folder.
    int Variant() const;
    QString File(int variant) const;

    // Builds the menu's entries into menu: "Add to Download List" while the file is smaller
    // than its size, "Delete File" while it exists. Returned in order; none may apply.
    QList<QAction*> MenuActions(QMenu* menu);
    // Runs the menu modally at the global position.
    void Menu(const QPoint& global);

protected:
    // A left release opens the lesson, a right release or a long press opens the menu.
    bool event(QEvent* e) override;
};

// An exam. `passed` opens the items it gates; `running` keeps the user in it until it ends.
class WExam : public WContent {
public:
    explicit WExam(const CourseItem& item, QWidget* parent = nullptr, WSegment* segment = nullptr,
                   const QString& folder = QString());

    bool passed = false;
    const bool prerequisite;   // gates the items after it until it is passed
    const bool online;         // the server is asked before each start and told each result
    bool running = false;
    const int mark;            // percent of correct answers needed to pass
    const int wait;            // minutes before a failed exam may be taken again
    const int count;           // number of questions
    const QList<CourseQuestion> items;
    // The time limit in minutes: the length field, overwritten once the row is built.
    int Time() const { return length; }
};

// A text lesson or an attachment list.
class WText : public WContent {
public:
    explicit WText(const CourseItem& item, QWidget* parent = nullptr, WSegment* segment = nullptr,
                   const QString& folder = QString());

    // The body, its "/img" image sources pointed at the course's "data" folder.
    const QString text;
};
