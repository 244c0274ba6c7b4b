// A horizontal slider drawn as a thin line: played part, the part that may be reached (the
// fetched part of a lesson) and the rest, cut into segments by 2-pixel gaps at the chapters'
// starts. Clicks and drags cannot go beyond the reachable part, and hovering the line names
// the chapter under the pointer. It never takes keyboard focus, so the window's keys keep
// working after a click.
#pragma once
#include "player/Chapter.h"

#include <QColor>
#include <QSlider>
#include <QVector>

class WSlider : public QSlider {
public:
    WSlider(int minimum, int maximum, int value);

    // One run of the line, from and to inclusive, in pixels from the left.
    enum Part { Track, Reachable, Played };
    struct Fill {
        int from;
        int to;
        Part part;
        bool operator==(const Fill& o) const { return from == o.from && to == o.to && part == o.part; }
    };
    // The runs to paint, in painting order, for a line of the given width. Runs that would end
    // before they start are left out.
    static QVector<Fill> Fills(int width, int maximum, int value, double available, const Chapters* chapters);
    // Index of the chapter whose tool tip belongs at pointer x, or -1 left of the first one.
    static int TipAt(const Chapters& chapters, int width, int maximum, int x);
    // Reach limits with reach = available fraction × width: a press counts only inside the
    // reachable part; a drag past it is held at its end.
    static bool PressReaches(double reach, double x);
    static bool MoveBeyond(double reach, double x);

    // The playable seconds of a lesson, as the reachable fraction of the range.
    void Fetched(int seconds);

    const Chapters* chapters = nullptr;
    double available = 1.0;
    const QColor track{"#555"};
    const QColor reachable{"#CCC"};
    const QColor played{"#d7cfb6"};

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
