#include "core/CourseFolder.h"

#include "core/Database.h"
#include "core/ImageName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The path with every symbolic link resolved. A path that does not exist is resolved up to its
// nearest existing folder and the rest appended, so a new folder below a link is judged where
// it would really be made.
QString Resolve(const QString& path)
{
    QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    QStringList rest;
    while (true) {
        const QFileInfo info(clean);
        if (info.exists()) {
            QString real = info.canonicalFilePath();
            if (real.isEmpty())
                real = clean;
            for (const QString& part : rest)
                real = real == QLatin1String("/") ? real + part : real + QLatin1Char('/') + part;
            return real;
        }
        const int slash = clean.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || clean == QLatin1String("/"))
            break;
        rest.prepend(clean.mid(slash + 1));
        clean = slash == 0 ? QStringLiteral("/") : clean.left(slash);
    }
    return QDir::cleanPath(path);
}

// Whether path is `folder` itself or lies below it.
bool Within(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Removes one file (or a link, never what it points to); folders are never removed here.
void RemoveFile(const QString& path, CourseFolder::Removal& result)
{
    const QFileInfo info(path);
    if (!info.isSymLink() && !info.exists())
        return;
    if (info.isDir() && !info.isSymLink())
        return;
    if (QFile::remove(path))
        ++result.removed;
    else
        ++result.failed;
}

}  // namespace

namespace CourseFolder {

Verdict Check(const QString& folder)
{
    if (folder.isEmpty())
        return Verdict::Empty;
    if (!QDir::isAbsolutePath(folder))
        return Verdict::Relative;
    const QString real = Resolve(folder);
    if (real == QLatin1String("/"))
        return Verdict::Root;
    // The folder is the home folder or above it when the home folder lies within it.
    if (Within(Resolve(QDir::homePath()), real))
        return Verdict::Home;
    const QString library = Resolve(Database::Folder());
    if (!library.isEmpty() && (Within(real, library) || Within(library, real)))
        return Verdict::Library;
    const QFileInfo info(real);
    if (info.exists() && !info.isDir())
        return Verdict::NotFolder;
    return Verdict::Fine;
}

Removal Remove(const QString& folder, const Owned& owned, bool removeFolder)
{
    Removal result;
    if (Check(folder) != Verdict::Fine || !QFileInfo(folder).isDir())
        return result;
    result.allowed = true;
    const QString base = Resolve(folder);
    const QDir dir(base);

    for (const QByteArray& id : owned.lessons) {
        if (id.size() != 12)
            continue;
        const QString hex = QString::fromLatin1(id.toHex());
        for (const QString& name : {hex + QStringLiteral(".kivo"), hex + QStringLiteral("L.kivo")})
            RemoveFile(dir.filePath(name), result);
        // Captions beside either variant: "<file id>.<language tag>.vtt".
        const QRegularExpression caption(QRegularExpression::anchoredPattern(
            hex + QStringLiteral("L?\\.[A-Za-z0-9]+(?:-[A-Za-z0-9]+)*\\.vtt")));
        const QStringList candidates = dir.entryList({hex + QStringLiteral("*.vtt")},
                                                     QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& name : candidates)
            if (caption.match(name).hasMatch())
                RemoveFile(dir.filePath(name), result);
    }

    // Images only inside the course's own "data" folder: a "data" that is a link to somewhere
    // else is not the course's, and a name whose folders lead out of it is not either.
    const QString data = base + QStringLiteral("/data");
    const QFileInfo dataInfo(data);
    const bool ownData = dataInfo.isDir() && !dataInfo.isSymLink() && dataInfo.canonicalFilePath() == data;
    QStringList subfolders;
    if (ownData) {
        for (const QString& name : owned.images) {
            if (!ImageName::Safe(name))
                continue;
            const QString path = data + QLatin1Char('/') + name;
            const QString parent = QFileInfo(path).absolutePath();
            const QString realParent = QFileInfo(parent).canonicalFilePath();
            if (realParent.isEmpty() || !Within(realParent, data) || realParent != parent)
                continue;
            RemoveFile(path, result);
            for (QString p = parent; p != data && Within(p, data); p = QFileInfo(p).absolutePath())
                subfolders << p;
        }
    }
    if (!removeFolder)
        return result;
    // Deepest first; rmdir leaves every folder that still holds anything.
    std::sort(subfolders.begin(), subfolders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    subfolders.removeDuplicates();
    for (const QString& sub : subfolders)
        QDir().rmdir(sub);
    if (ownData)
        QDir().rmdir(data);
    // A course folder that is a link is left as it is: removing the link would not be
    // removing an empty folder.
    if (!QFileInfo(folder).isSymLink())
        result.folderRemoved = QDir().rmdir(base);
    return result;
}

}  // namespace CourseFolder
