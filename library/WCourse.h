// One entry of the course list: the course's name and description. A left click opens the
// course through the window; a right click or a long press opens the course menu (support
// and download pages, the storage folder, deleting the files or the course). GUI thread only.
#pragma once
#include "library/CourseStore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class WSide;

class WCourse : public QWidget {
    Q_OBJECT   // the sidebar's pages find their entries by class

public:
    WCourse(const CourseStore::Entry& entry, WSide* side, QWidget* parent = nullptr);

    WSide* side;          // rebuilds the list after the course is deleted
    QLabel* name;
    QLabel* desc;
    // "7 of 12 done" for a course with items, and "Continue: 12. Variables · 4:31" for the
    // lesson started last (a click continues it); hidden while they have nothing to say.
    QLabel* tally;
    QPushButton* resume;
    QString searchName;   // the course's "name" in lower case
    QString searchText;   // its "desc" markup in lower case
    QString path;         // storage folder
    QByteArray lid, cid;  // 12 bytes each
    QString cpath;        // course path value, 40 hex digits

    // The course menu's six entries, added to menu and returned in order.
    QList<QAction*> MenuActions(QMenu* menu);
    // Runs the course menu modally at the global position.
    void Menu(const QPoint& global);

    // The web pages the first two entries open.
    QUrl SupportPage() const;
    QUrl DownloadPage() const;

protected:
    bool event(QEvent* e) override;
};
