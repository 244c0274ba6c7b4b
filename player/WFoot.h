// The control bar at the bottom of the player screen: lesson title, current chapter and time
// above the time line, then play/pause, volume, speed and the sidebar button. The window
// connects the controls to its actions and feeds the bar positions.
#pragma once
#include "player/Chapter.h"

#include <QFrame>
#include <QIcon>

class BButton;
class LTime;
class QLabel;
class WGain;
class WRate;
class WSlider;

class WFoot : public QFrame {
    Q_OBJECT   // the bar's style sheet selects it by its class name

public:
    explicit WFoot(QWidget* parent = nullptr);

    // The right-to-left mark, then text cut with an ellipsis at the right to width pixels
    // (300 at most).
    static QString Elided(const QString& text, const QFont& font, int width = 300);

    // A lesson opens: the time line spans its duration with nothing fetched yet, the title and
    // the time format follow it, and the chapter label waits for the first position.
    void Prepare(int duration, const QString& name, const Chapters* lessonChapters);
    // Shows second s. The handle stays where the user holds it, and moving it here never asks
    // for a seek.
    void Playing(int s);
    // Forgets the shown chapter with the label, so the next position names its chapter again
    // even when it is the same one.
    void HideChapter();

    bool dragging = false;
    const Chapters* chapters = nullptr;
    const QString* shown = nullptr;
    BButton* side;
    BButton* play;
    WSlider* line;
    LTime* time;
    WRate* rate;
    WGain* gain;
    const QIcon playIcon;
    const QIcon pauseIcon;
    QLabel* title;
    QLabel* chapter;
    QLabel* low;   // the "Low" mark: shown while the low-complexity file plays
    BButton* cc;   // captions: opens the menu of caption languages

protected:
    // Cuts the names anew to the room the bar has now.
    void resizeEvent(QResizeEvent* e) override;

private:
    void Names();
    QString titleText, chapterText;   // the names in full
};
