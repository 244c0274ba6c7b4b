/*
 * Builds a course segment as a header widget over a hidden body. A left-button release on the
 * header toggles the segment through WSegment::Expand, unless the header's collapsible flag is
 * false. Expand fills the body on first opening and turns the arrow. Fill makes the description
 * label from the segment's markup, then hands the body's layout to the rows callback.
 */
#include "library/WSegment.h"
#include "core/Markup.h"
#include "library/CourseDocument.h"
#include "library/ListKeys.h"
#include "ui/Icon.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

WSegHead::WSegHead(WSegment* segment, const QString& name) : QWidget(segment), segment(segment)
{
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    ListKeys::Entry(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 15, 15, 0);
    row->setSpacing(0);
    // The label shows the name cut to the fixed width, while the tooltip carries the whole name.
    auto* label = WSearch::NameLabel(WSearch::Elide(name), this);
    label->setObjectName(QStringLiteral("name"));
    label->setToolTip(Markup::Tip(name));
    row->addWidget(label);
    row->addStretch();
    tally = new QLabel(this);
    tally->setObjectName(QStringLiteral("tally"));
    tally->setContentsMargins(6, 2, 6, 0);
    row->addWidget(tally);
    arrow = new QLabel(this);
    effect = new QGraphicsOpacityEffect(arrow);
    effect->setOpacity(1);
    arrow->setGraphicsEffect(effect);
    row->addWidget(arrow);
}

void WSegHead::Expand(bool expanded)
{
    arrow->setPixmap(Icon::Icons.value(expanded ? QStringLiteral("db") : QStringLiteral("ub")));
}

void WSegHead::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && collapsible)
        segment->Expand(!segment->expanded);
}

WSegment::WSegment(const CourseSegment& segment, QWidget* parent, const QString& folder)
    : WSearch(parent), folder(folder)
{
    searchName = segment.name;
    searchText = segment.desc;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    head = new WSegHead(this, segment.name);
    column->addWidget(head);
    body = new QWidget(this);
    layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->setSpacing(0);
    column->addWidget(body);
    body->hide();
    head->Expand(false);
}

void WSegment::Fill()
{
    if (filled)
        return;
    // filled is set before anything is built, so a call reached again from the rows callback
    // returns here instead of adding the contents twice.
    filled = true;
    if (HasText(searchText)) {
        // With no folder, an empty path goes to Markup::Html, so no data folder is given.
        desc = MarkupLabel(QStringLiteral("<style>a {color: #00F}</style><div style='line-height: 1.1;'>")
                               + searchText + QStringLiteral("</div>"),
                           folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("data")), body);
        desc->setObjectName(QStringLiteral("desc"));
        desc->setContentsMargins(15, 0, 15, 7);
        layout->addWidget(desc);
    }
    // Called after the description, so the rows come below it in the body.
    if (rows)
        rows(this);
}

void WSegment::Expand(bool on)
{
    // Made while the body is still hidden, so the new rows show with it at once.
    if (on)
        Fill();
    expanded = on;
    body->setVisible(on);
    head->Expand(on);
}

void WSegment::Tally(int done, int total)
{
    // A total of 0 clears the tally instead of showing a count.
    head->tally->setText(total > 0 ? TallyText(done, total) : QString());
}

QString WSegment::TallyText(int done, int total)
{
    return tr("Done %1 Of %2").arg(done).arg(total);
}
