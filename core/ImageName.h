// Image names from the course server: which ones may be fetched and written below a course's
// "data" folder at all. The course page's image fetch and the markup reader's data-folder
// look-ups (Markup::DataFile) both ask this one check, so a name one of them refuses is never
// touched by the other either. No files, no network, no widgets.
#pragma once
#include <QString>

namespace ImageName {

// Not empty, not absolute ("/x", "\x", "C:x", "//host"), no "." or ".." segment, no
// backslash, no control character, no colon, no empty part ("a//b", "a/"). Names with folder
// parts ("a/b.png") are allowed.
bool Safe(const QString& name);

}  // namespace ImageName
