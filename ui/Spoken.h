// The texts assistive tools read out: lengths and positions in words ("1 minute 5 seconds of
// 3 minutes"), the spoken names of the course page's rows, segment headers and course
// entries, and the values of the control bar's sliders. Plain texts in the interface
// language, made without a window, so every page names its parts the same way. Any thread
// (the catalogs are only read).
#pragma once
#include <QString>

namespace Spoken {

// A length in words: "1 hour 2 minutes 3 seconds", "3 minutes", "0 seconds". Negative counts
// as 0.
QString Duration(int seconds);
// A position within a length: "1 minute 5 seconds of 3 minutes".
QString TimeOf(int position, int total);
// Percent for the volume slider: "40 percent".
QString Percent(int percent);

// The kinds of lesson rows, as CourseItem numbers them.
enum class Kind { Video, Audio, Text, Exam };

// The state a row's name ends with; every row says one.
struct RowState {
    bool done = false;
    double watched = 0;     // 0..1, for media lessons not done
    bool locked = false;    // an exam not passed keeps it closed
    bool playing = false;   // the lesson in progress
    bool last = false;      // the lesson to continue with
};

// "3. Controls and chapters, video, 1 minute 15 seconds, done". length in seconds (exams: their
// limit in minutes, said as minutes); 0 leaves the length out.
QString Row(int number, const QString& name, Kind kind, int length, const RowState& state);
// "Using the player, 1 of 3 done, collapsed": the tally as the header shows it, left out
// when empty.
QString Head(const QString& name, const QString& tally, bool expanded);
// The time an exam attempt has left, said each minute: "3 minutes left".
QString ExamLeft(int minutes);
// A lesson starting: "Playing: Controls and chapters".
QString Starting(const QString& name);
// A course entry: its name, then its tally and continue line when it shows them.
QString Course(const QString& name, const QString& tally, const QString& continueLine);

}  // namespace Spoken
