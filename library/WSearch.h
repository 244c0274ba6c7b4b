// The searchable element of the course page: a segment or a lesson row, with the texts it
// was made from. The page's search does not ask the elements: it matches the course
// document (ContentIndex), which also covers the rows not made yet, and shows or hides them.
//
// Also the small display rules the library's lists share: names cut to a fixed width with
// the window's font metrics, the direction mark before names, and whether a description
// holds any text at all. GUI thread only.
#pragma once
#include <QFrame>
#include <QString>

class QFontMetrics;
class QLabel;

class WSearch : public QFrame {
    Q_OBJECT   // the style sheet selects rows and segments by their class names

public:
    explicit WSearch(QWidget* parent = nullptr) : QFrame(parent) {}

    QString searchName;   // rows: the name in lower case; segments: the name as written
    QString searchText;   // rows: the description markup in lower case; segments: as written

    // The metrics names are cut with. The main window sets it to its own (Win::fmetrics)
    // before it builds the sidebar; without it the same metrics are made on first use.
    static QFontMetrics* metrics;
    // The text cut at the right to 2300 pixels of those metrics (about 29 characters).
    static QString Elide(const QString& text);
    // U+200E when the interface runs left to right, else U+200F.
    static QString Direction();
    // Whether markup holds any text once tags and white space are gone.
    static bool HasText(const QString& markup);
    // A word-wrapped label for server markup: rich text made by Markup::Html with the course's
    // "data" folder (empty: no images), whose links open only when they are http or https.
    static QLabel* MarkupLabel(const QString& markup, const QString& data, QWidget* parent);
    // A label for a name: plain text, whatever it holds.
    static QLabel* NameLabel(const QString& text, QWidget* parent);
};
