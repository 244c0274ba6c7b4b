/*
 * Builds the sidebar page base and its shared helpers. The constructor makes a hidden pane with a
 * header frame, which holds a row with the back button and the title, above a scroll area that
 * scrolls by dragging. Pages call NewContent to swap in a fresh content widget and then fill its
 * column. The static choosers default to the system's Qt file dialogs. RefuseFolder shows a
 * close-only dialog.
 */
#include "library/WPane.h"
#include "library/LTitle.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "ui/BButton.h"
#include "ui/WDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

std::function<QString(QWidget*, const QString&, const QString&)> WPane::chooseFolder =
    [](QWidget* parent, const QString& title, const QString& start) {
        // QFileDialog returns an empty string when the user cancels, which is what callers test
        // for.
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    };

std::function<QString(QWidget*, const QString&, const QString&, const QString&)> WPane::chooseFile =
    [](QWidget* parent, const QString& title, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, start, filter);
    };

void WPane::RefuseFolder(QWidget* parent, const QString& folder)
{
    // One text for every place a folder is refused: the add page, a new location, a delete
    // and opening a course whose stored folder cannot be used.
    (new WDialog(parent))
        ->Button(QCoreApplication::translate("WDialog", "Close"), {})
        ->Message(QCoreApplication::translate("QObject", "Folder Refused %1.")
                      .arg(QDir::toNativeSeparators(folder).toHtmlEscaped()),
                  true);
}

WPane::WPane(QWidget* parent) : QWidget(parent)
{
    hide();
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    head = new QFrame(this);
    head->setObjectName(QStringLiteral("SHead"));
    headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(10, 14, 10, 16);
    row = new QWidget(head);
    rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    // When CONFS is null, the second icon name is chosen, the same as for right-to-left.
    back = new BButton(CONFS && CONFS->ltr ? QStringLiteral("a1l") : QStringLiteral("a1r"),
                       tr("Back to Courses"), 18, 30);
    rowLayout->addWidget(back);
    rowLayout->addSpacing(3);
    // Titles include course names, which are text, never markup.
    title = new LTitle(row);
    title->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(title);
    rowLayout->addStretch();
    headColumn->addWidget(row);
    column->addWidget(head);

    scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Resizable, with the horizontal bar always off: the content widget is fitted to the
    // viewport's width and only scrolls vertically.
    scroll->setWidgetResizable(true);
    // Left-button drags scroll the viewport like touch, and overshoot is off in both directions,
    // so dragging stops at the content's edges.
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(scroll->viewport());
    QScrollerProperties p = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    p.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    p.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    scroller->setScrollerProperties(p);
    column->addWidget(scroll);
}

QVBoxLayout* WPane::NewContent(int left, int top, int right, int bottom, int spacing)
{
    // setWidget would delete the old widget at once; take it out and let it go later.
    if (QWidget* old = scroll->takeWidget())
        old->deleteLater();
    // The widget is made without a parent; setWidget below hands ownership to the scroll area.
    content = new QWidget;
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    scroll->setWidget(content);
    return layout;
}
