// The exam screen's rules without widgets: the header's property line, the option positions,
// the attempt and waiting countdowns with their texts, scoring and the result body, and the
// records an exam keeps (the time of the last failed attempt, the passed list of the course's
// user state). The screen (MExam) only shows what these give.
//
// The texts are translation keys of the context "MExam", in the interface language (the
// Farsi catalog holds the screen's original Persian texts); only the markup around them and
// the "› " that opens the messages are fixed. Functions are pure unless they say they touch
// the store (or the installed catalog, through the texts); store functions run on the GUI
// thread on the default connection, like every statement.
//
// Cases the course format leaves open, and what is done with them:
// - An exam without questions scores 0 of 0, which is 0 percent: it passes only with a pass
//   mark of 0, and the result text says "0 of 0".
// - Options beyond the fourth are all shown: they follow the shuffled two-by-two block in
//   their own order, two to a row (option j in row j / 2, column j % 2).
// - A question whose "opts" is not an array has no options: it is shown, and can only count
//   as wrong.
// - The result body's correct count is one signed byte: above 127 it is written as 127. Every
//   answered question is still listed, so the server can count them itself.
// - A negative time limit counts as none; a negative wait, or a negative wait from the
//   server, lets the exam start again at once. Minutes beyond what seconds in an int hold are
//   cut to that, and so is a server's wait beyond an int (ServerWait).
// - An attempt that never ended (the program was killed or the machine went off while it
//   ran) counts as a failed attempt made when it began: its retake wait runs from then. Its
//   answers are unknown, so no result is uploaded for it.
// - A selected option index above 127 cannot be written either; such options only exist with
//   more than 128 options, and the index is then written as 127.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QSqlError;

#include <array>
#include <functional>

namespace ExamRules {

// The header's property line (rich text), or the empty text when no property applies.
// Each property starts with its icon glyph of the application font: passed U+E004,
// prerequisite U+E001, pass mark U+E002, duration U+E000, retake wait U+E003. The line ends
// with the mark of the interface direction (Mark), so its last property's punctuation
// stays in the interface's reading order.
QString PropertyLine(bool passed, bool prerequisite, int mark, int minutes, int wait, Qt::LayoutDirection direction);
// The invisible mark of a direction: U+200E left to right, U+200F right to left.
QChar Mark(Qt::LayoutDirection direction);
// The direction a text reads in: that of its first strong character (a letter of a
// left-to-right or a right-to-left script, or an explicit embedding); fallback when it has
// none (digits, punctuation and icon glyphs only, or empty). Questions, options and the
// exam's name take their direction from this, each on its own.
Qt::LayoutDirection TextDirection(const QString& text, Qt::LayoutDirection fallback);
// The retake wait as the property line says it: minutes up to 60, hours (rounded to the
// nearest, halves up) up to 1440, days (likewise) above.
QString RetakeText(int wait);

// Grid positions of options 0..3: (0,1,2,3) shuffled from the top down, for m = 3, 2, 1
// swapping p[m] with p[k], k = floor((m + 1) * r / 2^32) for a fresh 32-bit r each step.
std::array<int, 4> Positions(const std::function<quint32()>& random);
// Grid row and column of option j for those positions (options beyond the fourth: see above).
QPair<int, int> Cell(const std::array<int, 4>& positions, int option);

// Seconds as "hh:mm:ss" (the attempt countdown).
QString Clock(int seconds);

// The attempt countdown: the attempt ends seconds + 1 seconds after it began, so, ticking
// once a second, the first tick shows the full duration again and the tick that shows
// "00:00:00" ends it. Time passed is the larger of what the wall clock and a monotonic timer
// say: time the machine spends suspended counts (the wall clock sees it), and a wall clock
// set back refills nothing (the monotonic timer still runs).
struct Countdown {
    int seconds = 0;      // the duration
    qint64 began = 0;     // wall clock at the beginning, epoch seconds
    qint64 beganMs = 0;   // monotonic timer at the beginning, milliseconds
    Countdown(qint64 now, qint64 monotonicMs, int seconds);
    // Whole seconds passed since the beginning at these readings of the two clocks.
    qint64 Elapsed(qint64 now, qint64 monotonicMs) const;
    // The text to show; *ended is set once the time is up.
    QString Tick(qint64 now, qint64 monotonicMs, bool* ended);
};

// "%1d/" days (from 86400 s), "%1:" hours (from 3600 s), "%1:" minutes (from 60 s), then the
// seconds; decimal without leading zeros: 90061 -> "1d/1:1:1", 59 -> "59", 60 -> "1:0",
// 86400 -> "1d/0:0:0". (Counting only from above a whole unit would show 60 s as "0" and a
// whole day as "0:0:0".)
QString WaitSpan(int seconds);
// The waiting label: "› شرکت مجدد در آزمون پس از: " + WaitSpan.
QString WaitText(int seconds);
// The waiting countdown: shows r at once, then r - 1, ... one a second; the tick after the
// one that showed 1 ends the wait, so "Start Exam" returns exactly r seconds later.
struct Waiting {
    int remaining = 0;
    explicit Waiting(int seconds) : remaining(seconds) {}
    QString Text() const { return WaitText(remaining); }
    // Lowers the count; true when the wait is over (nothing more to show).
    bool Tick() { return --remaining <= 0; }
};

// Minutes as seconds, within what a countdown can hold (0 .. INT_MAX).
int Seconds(int minutes);
// Seconds left of a wait: last failed attempt (epoch seconds, 0 for none) + wait minutes
// * 60 - now. Above 0 means the exam must wait.
qint64 Remaining(qint64 failedAt, int wait, qint64 now);
// The server's wait from the exam check's "x-wait" header, in seconds: a decimal number
// (spaces around it and a sign allowed) read as 64 bits and clamped to what an int holds, so
// a wait too large for an int is the longest wait, never none; a number too large even for 64
// bits counts as the largest of its sign. Anything else (absent, empty, not a number) is 0.
int ServerWait(const QByteArray& header);
// The time stamp that makes Remaining give the server's wait w from now.
qint64 ServerWaitStamp(qint64 now, int w, int wait);
// The longest a retake wait can still last from now: the exam's own wait or the server's last
// wait (seconds, 0 for none), whichever is longer. A stamp written while the clock ran ahead
// would otherwise make the learner wait for as long as the clock was wrong.
qint64 LongestWait(int wait, int serverWait);

// Percent of correct answers, rounded to the nearest whole number, halves up; 0 for no
// questions.
int Percent(int correct, int count);
// Number of questions answered with option 0; selected[i] is question i's option index, -1
// for none.
int Correct(const QList<int>& selected);
// The result body: the exam's 12 id bytes, the correct count (one signed byte), then for each
// answered question in order its 12 id bytes and the selected option's index (one signed byte).
QByteArray ResultBody(const QByteArray& exam, int correct, const QList<QByteArray>& questions,
                      const QList<int>& selected);
// The result label's rich text.
QString ResultText(bool passed, int correct, int count);

// The fixed error texts.
QString ConnectionText();   // could not connect to the server
QString TimeOverText();     // the exam time is over

// The user state (JSON object text) with the exam's id (24 lower-case hex digits) added to
// its "exams" list, as compact JSON. An id already listed is not added twice; an "exams"
// member that is not a list is replaced by one.
QByteArray AddPassed(const QByteArray& userState, const QString& examId);

// Store: the time of the last failed attempt of an exam (metas key 0), 0 when none or when the
// statement fails; writing it replaces the row.
qint64 FailedAt(const QByteArray& exam);
bool SetFailedAt(const QByteArray& exam, qint64 seconds);
// Store: the failed attempt's time written and the attempt's start forgotten in one
// transaction. False (the error in *error) when either fails: then nothing changed, and the
// kept start still makes the attempt count as failed at the next showing.
bool RecordFailure(const QByteArray& exam, qint64 seconds, QSqlError* error);
// Store: the server's last wait for the exam (seconds, "examwaits" table, created by the
// first write), 0 when none or when the statement fails.
int ServerWaitOf(const QByteArray& exam);
bool SetServerWait(const QByteArray& exam, int seconds);
// Store: the start of the exam's running attempt (epoch seconds), kept from its beginning to
// its end so an attempt cut short by a crash still counts as failed; 0 when none or when the
// statement fails. Kept in the table "examstarts" (id BLOB PRIMARY KEY, started INTEGER),
// created by the first write, so older stores open unchanged.
qint64 StartedAt(const QByteArray& exam);
bool SetStartedAt(const QByteArray& exam, qint64 seconds);
void ClearStartedAt(const QByteArray& exam);
// Store: an attempt left unfinished by an earlier run becomes the failed attempt it was: the
// time of the last failed attempt becomes its start (unless a later failure is kept), and
// the start is forgotten. Returns the time of the last failed attempt afterwards.
qint64 SettleInterrupted(const QByteArray& exam);
// Store: records the exam as passed in the user state of the licence lid (read, added to,
// written back in compact JSON). A licence without a row gets one holding just the state.
bool StorePassed(const QByteArray& lid, const QString& examId);

}  // namespace ExamRules
