// The keyboard in the sidebar's lists (the course list, the course page, the download list
// and the settings page): Up/Down/Home/End/Page keys move the focus between the entries in
// view, Return opens the focused entry, Right/Left open and close a segment (mirrored right
// to left), Escape or Alt+Left go back to the course list, a letter or Ctrl+F starts the
// page's search and Escape in the search closes it. The keys of the window (play/pause, the
// rate, the media keys, and Left/Right to seek on a lesson row) are passed on to the window
// from every entry. One filter serves every entry; GUI thread only.
#pragma once
#include <QObject>

class QKeyEvent;
class QWidget;
class WPane;

class ListKeys : public QObject {
public:
    // The one filter; entries install it on themselves.
    static ListKeys* Filter();
    // Makes a widget an entry of its page's list: it takes the focus and gets the keys.
    static void Entry(QWidget* entry);

    // The entries of a page that can have the focus now, top to bottom.
    static QList<QWidget*> Entries(const WPane* page);
    // Gives the focus to an entry and scrolls it into view; centred puts it in the middle of
    // the page's view when the page is long enough.
    static void FocusEntry(QWidget* entry, bool centred = false);
    // Focuses the page's first entry; false when it has none.
    static bool FocusFirst(const WPane* page);
    // The page an entry or a page's search field belongs to, or null.
    static WPane* PageOf(const QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool Key(QWidget* entry, QKeyEvent* e);
    bool SearchKey(QWidget* edit, QKeyEvent* e);
};
