// Course storage folders: which folders may hold a course at all, and the one way files of a
// course are ever deleted.
//
// A course folder comes from the learner (the add page, "Change Storage Location"), from a
// stored row or from a salvaged store, so it is checked like outside input before anything is
// written into it or deleted from it. A folder is refused when it is empty, relative, the root,
// the home folder or one of its ancestors, or overlaps the program's own data folder (the
// folder itself, anything inside it, or one of its ancestors): no course lives there, and the
// store must never be touched by a course's delete. Symbolic links are resolved first, so a
// link to the home folder is the home folder. A folder that does not exist (yet) is judged by
// the nearest existing folder above it with the rest of the path appended.
//
// Deleting never walks a folder: only the files a course owns by name are removed — its
// lessons' files (normal and low variant; a partly fetched lesson is the same file), the
// caption files beside them ("<file id>.<language>.vtt") and the images of its "data"
// folder named by its document — and then the folders that held them, each only when it is
// empty. A stranger's file in the course folder stays, and so does the folder holding it.
//
// No widgets; any thread (file system calls only).
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace CourseFolder {

enum class Verdict {
    Fine,
    Empty,      // no folder at all (an empty text would name the working folder)
    Relative,   // not absolute
    Root,       // the file system's root
    Home,       // the home folder or one of its ancestors
    Library,    // the program's data folder, inside it, or one of its ancestors
    NotFolder,  // exists but is not a folder
};

// Judges a folder before it is stored or written into. The home folder and the data folder
// are the process's (HOME and the per-user data location); both are read at each call.
Verdict Check(const QString& folder);
inline bool Usable(const QString& folder) { return Check(folder) == Verdict::Fine; }

// What a course owns in its folder, by name.
struct Owned {
    QList<QByteArray> lessons;   // lesson ids (12 bytes each)
    QStringList images;          // image names below "data" (the cover among them)
};

struct Removal {
    bool allowed = false;      // the folder passed Check and exists
    int removed = 0;           // files removed
    int failed = 0;            // owned files that exist but could not be removed
    bool folderRemoved = false;
};

// Removes the owned files from folder. With removeFolder, the "data" folder and the course
// folder go too, each only when nothing else is left in it. Nothing happens when folder fails
// Check or does not exist.
Removal Remove(const QString& folder, const Owned& owned, bool removeFolder);

}  // namespace CourseFolder
