/*
 * Paints the label's text cut at the right with an ellipsis when the contents width is too small
 * for it, and otherwise paints as a plain label.
 */
#include "library/LTitle.h"

#include <QPainter>
#include <QStyle>

LTitle::LTitle(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString LTitle::Shown() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void LTitle::paintEvent(QPaintEvent* event)
{
    const QString shown = Shown();
    // When the text fits whole, the label's own painting keeps its usual look.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}
