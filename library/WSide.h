// The sidebar beside (or, in a narrow window, below) the player view. It holds one page at a
// time: the course list, the open course's page, the download list, the settings page or
// the page through which courses enter the library, and switches between them.
//
// The window builds it (which builds the course list and the add-course page), lets it show
// the course list (Home), and later creates the other pages (Init). GUI thread only.
#pragma once
#include <QFrame>

class QDir;
class QJsonArray;
class QJsonObject;
class QVBoxLayout;
class SAdd;
class SCourse;
class SCourses;
class WPane;

class WSide : public QFrame {
    Q_OBJECT   // the style sheet selects the sidebar by its class name

public:
    explicit WSide(QWidget* parent);

    QVBoxLayout* column;            // the pages, one shown at a time
    SCourses* courses;              // the course list
    SCourse* course = nullptr;      // the open course's page, made by Init
    WPane* settings = nullptr;      // the settings page, made by the window before Init
    WPane* downloads = nullptr;     // the download list, made by the window before Init
    SAdd* add;                      // how courses enter the library

    // Rebuilds the course list from the store and shows it, or the add-course page when the
    // library is empty. A failed query goes to the window's database-error report.
    void Home();
    // Makes the pages that come after the window is on screen (the course page) and wires
    // their buttons.
    void Init();
    // Show the download list or the settings page; nothing while the page does not exist.
    void Download();
    void Setting();
    // Shows the add-course page.
    void Adding();
    // Leaves the course page for the course list, stopping the lesson in progress. Nothing
    // while no course is open or while an exam attempt runs.
    void Leave();
    // The course page for an opened course: the list is disabled and the other pages hidden
    // while the page is built.
    void ShowCourse(const QDir& folder, const QJsonObject& summary, const QJsonArray& content,
                    const QJsonObject& user);
};
