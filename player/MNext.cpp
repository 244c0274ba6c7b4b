#include "player/MNext.h"
#include "ui/Announce.h"
#include "ui/Palette.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int NoticeMs = 4000;
}

MNext::MNext(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("next"));
    setStyleSheet(QStringLiteral(
        "#next {background: rgba(0, 0, 0, 0.8); border-radius: 6px}"
        "#next QLabel {color: white; font-size: 15px}"
        "#next QPushButton {background: #DDD; color: black; font-size: 13px; border-radius: 5px;"
        " padding: 3px 12px 5px 12px}"
        "#next #now {background: ") + QLatin1String(Palette::Accent) + QStringLiteral("; color: ")
        + QLatin1String(Palette::OnAccent) + QStringLiteral("; font-weight: bold}"));   // white read at 1.56:1
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(12);
    text = new QLabel(this);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    now = new QPushButton(tr("Play Now"), this);
    now->setObjectName(QStringLiteral("now"));
    cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton* b : {now, cancel}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);   // the window's keys stay with the window
    }
    row->addStretch();
    row->addWidget(now);
    row->addWidget(cancel);
    row->addStretch();
    column->addLayout(row);
    setFixedWidth(340);

    tick.setInterval(1000);
    connect(&tick, &QTimer::timeout, this, [this] {
        if (--left > 0) {
            text->setText(tr("Next %1 In %2").arg(name, QString::number(left)));
            return;
        }
        Cancel();
        emit Go();
    });
    linger.setSingleShot(true);
    connect(&linger, &QTimer::timeout, this, &QWidget::hide);
    connect(now, &QPushButton::clicked, this, [this] {
        if (!Counting())
            return;
        Cancel();
        emit Go();
    });
    connect(cancel, &QPushButton::clicked, this, &MNext::Cancel);
    hide();
}

void MNext::Count(const QString& itemName, int seconds)
{
    linger.stop();
    // The whole name stays readable in the panel's width; longer ones end in an ellipsis.
    name = QFontMetrics(text->font()).elidedText(itemName, Qt::ElideRight, 2 * 300);
    left = std::max(1, seconds);
    text->setText(tr("Next %1 In %2").arg(name, QString::number(left)));
    now->show();
    cancel->show();
    if (!held)
        tick.start();
    Show();
    Announce::Say(this, text->text());
}

void MNext::Notice(const QString& message)
{
    tick.stop();
    left = 0;
    text->setText(message);
    now->hide();
    cancel->hide();
    linger.start(NoticeMs);
    Show();
}

void MNext::Hold(bool hold)
{
    held = hold;
    if (!Counting())
        return;
    if (hold)
        tick.stop();
    else if (!tick.isActive())
        tick.start();
}

bool MNext::Cancel()
{
    const bool was = Counting();
    tick.stop();
    linger.stop();
    left = 0;
    hide();
    return was;
}

void MNext::mouseReleaseEvent(QMouseEvent*)
{
    if (!Counting())
        hide();
}

void MNext::Show()
{
    adjustSize();
    if (QWidget* area = parentWidget())
        move((area->width() - width()) / 2, (area->height() - height()) / 2);
    show();
    raise();
}
