// Adds the course of a course file to the library of the current user, as the add-course
// page does, without a window: the demo run uses it to give its own library the demo course.
// Usage: orva-addcourse COURSE_FILE STORAGE_FOLDER
// Exit status: 0 added or already there, 1 the file or the store failed, 2 usage.
#include "core/Database.h"
#include "core/Globals.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The store lives in the player's per-user folder, found by the application's name.
    QCoreApplication::setApplicationName(QString::fromLatin1(App::Name));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: orva-addcourse COURSE_FILE STORAGE_FOLDER\n");
        return 2;
    }
    CourseFile file;
    QString error;
    if (!CourseFile::Load(args[1], App::ContentDomain(), &file, &error)) {
        std::fprintf(stderr, "orva-addcourse: %s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    const QString folder = QDir(args[2]).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "orva-addcourse: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    if (!Database::Open()) {
        std::fprintf(stderr, "orva-addcourse: cannot open %s\n", qPrintable(Database::FilePath()));
        return 1;
    }
    QSqlError sqlError;
    switch (CourseStore::Add(file, folder, &sqlError)) {
    case CourseStore::AddResult::Added:
        std::printf("added\n");
        return 0;
    case CourseStore::AddResult::Duplicate:
        std::printf("already in the library\n");
        return 0;
    case CourseStore::AddResult::Failed:
        break;
    }
    std::fprintf(stderr, "orva-addcourse: %s\n", qPrintable(sqlError.text()));
    return 1;
}
