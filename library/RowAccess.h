// What assistive tools read of the library's lists: a lesson row reads as "3. Controls and
// chapters, video, 1 minute 15 seconds, done", a segment header as "Using the player, 1 of 3
// done, collapsed", a course entry as its name, tally and continue line. The names are made
// when a tool asks, so they always tell the row's state as it is. GUI thread only.
#pragma once
#include <QString>

class WContent;
class WSegHead;
class WCourse;

namespace RowAccess {

// Makes the toolkit ask here for the interfaces of rows, headers and entries. Once per
// process; later calls do nothing.
void Install();

// The spoken names, also for tests.
QString RowName(const WContent* row);
QString HeadName(const WSegHead* head);
QString CourseName(const WCourse* course);

}  // namespace RowAccess
