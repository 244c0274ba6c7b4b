// A sidebar page with a search box. The search button swaps the header row for a search
// bar; typing hides the page's list behind a spinner, and 1.5 seconds after the last change
// the page's Search runs with the lower-cased text. GUI thread only.
#pragma once
#include "library/WPane.h"

#include <QTimer>

class QLineEdit;
class WLoad;

class WSPane : public WPane {
    Q_DECLARE_TR_FUNCTIONS(WSPane)

public:
    explicit WSPane(QWidget* parent = nullptr);

    QWidget* searchBar;   // "search": the line edit and its close button, below the header row
    QLineEdit* edit;
    WLoad* spinner;       // stands in for the list while a search waits
    QTimer timer;         // single shot: the wait after the last change
    BButton* searchButton;
    BButton* closeButton;

    // The page's search with the lower-cased query; the empty query shows everything.
    virtual void Search(const QString& text) = 0;
    // Empties the line edit, shows the header row and hides the search bar.
    void CloseSearch();
};
