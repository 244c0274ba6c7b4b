// The sidebar page base: a header with a back button and a title, and a kinetic scroll area
// whose content widget the page puts in. Built hidden; the sidebar shows one page at a time.
// GUI thread only.
#pragma once
#include <QCoreApplication>
#include <QWidget>

#include <functional>

class BButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class WPane : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(WPane)

public:
    explicit WPane(QWidget* parent = nullptr);

    QWidget* row;                   // the header row: back button, title, stretch, page buttons
    QWidget* content = nullptr;     // the scroll area's widget, put in by the page
    QVBoxLayout* column;            // the pane's column: header, scroll area (and a spinner)
    QVBoxLayout* headColumn;        // the header's column: the row (and a search bar)
    QVBoxLayout* layout = nullptr;  // the content widget's column
    QHBoxLayout* rowLayout;         // header buttons are appended here
    QLabel* title;
    BButton* back;
    QScrollArea* scroll;
    QFrame* head;                   // "SHead", coloured by the style sheet

    // Puts a new empty content widget with a column of these margins and spacing into the
    // scroll area; the old one is deleted once control returns to the event loop, so a
    // widget of it whose handler is still running (a menu, a click) outlives the switch.
    QVBoxLayout* NewContent(int left, int top, int right, int bottom, int spacing);

    // The system's file and folder choosers. Tests put their own in; an empty answer means
    // the user cancelled.
    static std::function<QString(QWidget* parent, const QString& title, const QString& start)> chooseFolder;
    // Tells the learner that a folder cannot hold a course's files (see core/CourseFolder.h)
    // and that nothing was written to it or deleted from it. Not blocking.
    static void RefuseFolder(QWidget* parent, const QString& folder);
    static std::function<QString(QWidget* parent, const QString& title, const QString& start,
                                 const QString& filter)>
        chooseFile;
};
