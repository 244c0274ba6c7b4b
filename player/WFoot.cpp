#include "player/WFoot.h"

#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "ui/BButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

WFoot::WFoot(QWidget* parent)
    : QFrame(parent),
      side(new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 0, 14)),
      play(new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 0, 14)),
      line(new WSlider(0, 0, 0)),
      time(new LTime),
      rate(new WRate),
      gain(new WGain),
      playIcon(QStringLiteral(":/img/play.svg")),
      pauseIcon(QStringLiteral(":/img/pause.svg")),
      title(new QLabel),
      chapter(new QLabel),
      low(new QLabel),
      cc(new BButton(QStringLiteral("cc"), tr("Captions"), 24, 42, 0, 14))
{
    setFixedHeight(125);
    setStyleSheet(QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                 "stop: 0 rgba(0, 0, 0, 0), stop: 1 rgba(0, 0, 0, 0.8));}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(0);
    column->addStretch();

    auto* info = new QHBoxLayout;
    info->setContentsMargins(10, 0, 10, 5);
    time->setText(QStringLiteral("00:00:00"));
    time->setFixedHeight(18);   // as wide as its longest text (LTime::Duration)
    time->setContentsMargins(0, 0, 0, 0);
    time->setStyleSheet(QStringLiteral("font-size: 14px"));
    info->addWidget(time, 0, Qt::AlignBottom);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    // Lesson and chapter names are text, never markup.
    title->setTextFormat(Qt::PlainText);
    chapter->setTextFormat(Qt::PlainText);
    // The names take the room beside the time and are cut to it (Names), never clipped.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chapter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(title);
    names->addWidget(chapter);
    chapter->hide();
    info->addLayout(names);
    column->addLayout(info);

    line->available = 0;
    // The position is reported once, when the handle is let go, not while it moves.
    line->setTracking(false);
    connect(line, &QSlider::sliderPressed, this, [this] { dragging = true; });
    connect(line, &QSlider::sliderReleased, this, [this] { dragging = false; });
    column->addWidget(line);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    controls->addWidget(play);
    controls->addWidget(gain);
    controls->addStretch();
    // A small framed mark beside the speed while the low-complexity file plays.
    low->setText(tr("Low"));
    low->setObjectName(QStringLiteral("low"));
    low->setStyleSheet(QStringLiteral("QLabel#low {font-size: 11px; border: 1px solid rgba(255, 255, 255, 0.6); "
                                      "border-radius: 3px; padding: 0 4px;}"));
    low->setToolTip(tr("Low Complexity Playing"));
    low->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    low->hide();
    controls->addWidget(low, 0, Qt::AlignVCenter);
    controls->addSpacing(8);
    // Captions: the window's caption control puts its menu behind the button and hides it
    // for lessons without captions.
    cc->setAccessibleName(tr("Captions"));
    cc->hide();
    controls->addWidget(cc);
    controls->addWidget(rate);
    controls->addSpacing(5);
    controls->addWidget(side);
    column->addLayout(controls);
}

QString WFoot::Elided(const QString& text, const QFont& font, int width)
{
    return QChar(0x200F) + QFontMetrics(font).elidedText(text, Qt::ElideRight, std::min(300, std::max(0, width)));
}

void WFoot::Names()
{
    // One column: the chapter label, hidden until a position names a chapter, has the
    // title's width once shown.
    title->setText(Elided(titleText, title->font(), title->width()));
    chapter->setText(Elided(chapterText, chapter->font(), title->width()));
}

void WFoot::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    Names();
}

void WFoot::Prepare(int duration, const QString& name, const Chapters* lessonChapters)
{
    {
        const QSignalBlocker block(line);
        line->setMaximum(duration);
        line->setValue(0);
    }
    line->available = 0;
    line->chapters = lessonChapters;
    line->update();
    chapters = lessonChapters;
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold"));
    title->ensurePolished();
    titleText = name;
    title->setText(Elided(name, title->font(), title->width()));
    HideChapter();
    time->Duration(duration);
}

void WFoot::Playing(int s)
{
    if (!dragging) {
        const QSignalBlocker block(line);
        line->setValue(s);
    }
    time->Playing(s);
    if (!chapters || chapters->isEmpty())
        return;
    const Chapter* found = ChapterAt(*chapters, s);
    if (!found) {
        HideChapter();
        return;
    }
    if (&found->name != shown) {
        // Styled before eliding, so the cut is measured in the font the label shows.
        chapter->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold"));
        chapter->ensurePolished();
        chapterText = found->name;
        chapter->setText(Elided(found->name, chapter->font(), title->width()));
        chapter->show();
    }
    shown = &found->name;
}

void WFoot::HideChapter()
{
    chapter->hide();
    shown = nullptr;
}
