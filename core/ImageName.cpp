#include "core/ImageName.h"

#include <QStringList>

namespace ImageName {

bool Safe(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        // A colon would make "C:x" a drive path elsewhere; no image name needs one.
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    // Every folder part and the file name itself must be a real name: no empty part
    // ("a//b", "a/"), no "." or "..".
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

}  // namespace ImageName
