/*
 * Adds search to a sidebar page: a hidden search bar in the header holding a right-to-left line
 * edit and a close button, a search button in the header row, and a spinner in the page's column.
 * Each edit hides the list and restarts one single-shot timer, so Search runs once, with the
 * lower-cased text, after typing pauses. The close button runs the empty search and brings the
 * header row back.
 */
#include "library/WSPane.h"
#include "library/ListKeys.h"
#include "ui/BButton.h"
#include "ui/WLoad.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

WSPane::WSPane(QWidget* parent) : WPane(parent)
{
    spinner = new WLoad(this, 50, 8, 22, QColor(QStringLiteral("#61D")));
    // It takes the list's place, so it may grow; the arc stays centred.
    spinner->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Stretch 1 lets the spinner take the column's free height while the list is hidden.
    column->addWidget(spinner, 1);

    searchBar = new QWidget(head);
    searchBar->setObjectName(QStringLiteral("search"));
    auto* bar = new QHBoxLayout(searchBar);
    bar->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(searchBar);
    edit->setPlaceholderText(tr("Search"));
    // Names are mostly right-to-left, whatever the interface language.
    QKeyEvent rtl(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &rtl);
    bar->addWidget(edit);
    edit->installEventFilter(ListKeys::Filter());   // Escape closes the search
    closeButton = new BButton(QStringLiteral("close_dark"), tr("Close Search"), 18, 30);
    bar->addWidget(closeButton);
    headColumn->addWidget(searchBar);
    searchBar->hide();

    searchButton = new BButton(QStringLiteral("search"), tr("Search"), 18, 30);
    rowLayout->addWidget(searchButton);

    timer.setSingleShot(true);
    connect(searchButton, &QPushButton::clicked, this, [this] {
        edit->setFocus();
        searchBar->show();
        row->hide();
    });
    connect(edit, &QLineEdit::textChanged, this, [this] {
        scroll->hide();
        spinner->Show(0);
        // start() on a running single-shot timer restarts it, so only the last change in a burst
        // of typing reaches Search.
        timer.start(1500);
    });
    connect(&timer, &QTimer::timeout, this, [this] {
        Search(edit->text().toLower());
        spinner->Show(1);
        scroll->show();
    });
    connect(closeButton, &QPushButton::clicked, this, [this] {
        // The empty search runs at once, so the full list is back without waiting for the timer.
        Search(QString());
        CloseSearch();
    });
}

void WSPane::CloseSearch()
{
    edit->clear();
    row->show();
    searchBar->hide();
}
