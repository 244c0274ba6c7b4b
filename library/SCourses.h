// The course list page: every course of the library, most recently opened first, with a
// search box and the buttons to the download list, the settings page and the add-course
// page. The sidebar fills it (WSide::Home). GUI thread only.
#pragma once
#include "library/CourseStore.h"
#include "library/WSPane.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

class WCourse;
class WSide;

class SCourses : public WSPane {
    Q_DECLARE_TR_FUNCTIONS(SCourses)

public:
    explicit SCourses(QWidget* parent = nullptr);

    BButton* download;   // to the download list; hidden while there is none
    BButton* setting;    // to the settings page; hidden while there is none
    BButton* add;        // to the add-course page

    // Entries made at once by Fill: more than a screenful however tall the window (an entry
    // is at least about 70 pixels high).
    static constexpr int firstMade = 16;
    // Puts the courses into a new content widget, in their order: the first firstMade
    // entries at once, the others from the event loop in turns of a few milliseconds (each
    // entry reads its course's stored document for its "n of m done" line), so a library of
    // hundreds of courses shows at once and the window answers while the rest are made.
    // Entries made later take the query of the search in force. Making stops while the page
    // is hidden and goes on when it shows again; a new Fill drops what the last one had left.
    void Fill(const QList<CourseStore::Entry>& entries, WSide* side);
    // Courses of the last Fill not made into entries yet.
    int Pending() const { return int(pending.size() - made); }

    // Shows the entries whose lower-cased name or description markup holds the query.
    void Search(const QString& text) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Makes entries until the turn's time is spent (one at least) or none is left.
    void More(qint64 budgetMs);

    QList<CourseStore::Entry> pending;   // what the last Fill was given
    int made = 0;                        // how many of them are entries
    QList<WCourse*> waiting;             // made, not yet in the column (hidden)
    QElapsedTimer revealed;              // since entries last joined the column
    WSide* owner = nullptr;
    QString query;                       // the search in force, lower case
    QTimer next;                         // the next turn of making entries
};
