// The page through which a course enters the library: the user opens the course file the
// publisher issued, checks the storage folder (a new folder in the home folder, named after
// the course) and adds the course. The sidebar shows it instead of the course list while
// the library is empty. GUI thread only.
#pragma once
#include "library/CourseFile.h"
#include "library/WPane.h"

class QPushButton;
class WSide;

class SAdd : public WPane {
    Q_DECLARE_TR_FUNCTIONS(SAdd)

public:
    explicit SAdd(WSide* side);

    WSide* side;
    QLabel* intro;
    QPushButton* open;       // "Open Course File"
    QWidget* details;        // the opened course: shown once a file was read
    QLabel* name;
    QLabel* server;          // "Published by HOST": shown for a course with its own course server
    QLabel* place;           // the storage folder
    QPushButton* choose;     // "Choose Folder"
    QPushButton* confirm;    // "Add Course"

    CourseFile file;         // the course file read last
    QString folder;          // where the course's files will live

    // Reads a course file. A malformed one is reported in a dialog and changes nothing.
    bool Open(const QString& path);
    // Creates the storage folder and adds the opened course; then the course list shows it.
    // A course already in the library, a folder that cannot be made or a failed statement
    // is reported and adds nothing.
    void Add();
    // Back to the start: no file opened.
    void Reset();
};
