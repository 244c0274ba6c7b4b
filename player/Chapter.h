// A lesson's chapters: named start times in seconds, in the order the course document lists
// them. The course page owns the list; the control bar only keeps pointers to it while the
// lesson is open.
#pragma once
#include <QList>
#include <QString>

struct Chapter {
    QString name;
    int start = 0;
};
using Chapters = QList<Chapter>;

// The chapter playing at second s: the last one whose start is not after s. The scan stops at
// the first later start, so a list that is out of order never lets a later entry win.
// Null when s lies before the first chapter.
inline const Chapter* ChapterAt(const Chapters& chapters, int s)
{
    const Chapter* found = nullptr;
    for (const Chapter& c : chapters) {
        if (c.start > s)
            break;
        found = &c;
    }
    return found;
}
