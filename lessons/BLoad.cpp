#include "lessons/BLoad.h"
#include "ui/WLoad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

BLoad::BLoad(const QString& text, QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 7);
    row->setSpacing(6);
    row->addStretch();
    spinner = new WLoad(this, 12, 2, 0, QColor(QStringLiteral("#FFF")));
    spinner->setFixedSize(12, 12);
    spinner->hide();
    row->addWidget(spinner);
    caption = new QLabel(text, this);
    row->addWidget(caption);
    row->addStretch();
}

void BLoad::Busy(bool on)
{
    busy = on;
    if (on) {
        spinner->show();
        spinner->Show(0);
    } else {
        spinner->Show(1);   // stops and hides
    }
}

void BLoad::mouseReleaseEvent(QMouseEvent* e)
{
    QFrame::mouseReleaseEvent(e);
    if (!busy && e->button() == Qt::LeftButton)
        emit Clicked();
}
