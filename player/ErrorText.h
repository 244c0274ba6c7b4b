// What the error panel says about a failure. Every failure that reaches the user as a panel
// arrives as a kind, a code and an optional text; this decides the message key and its
// values, the picture, the buttons and the help link. Kept apart from the widget so the
// whole mapping can be checked without one.
#pragma once
#include <QString>
#include <QStringList>

namespace ErrorText {

// The panel's buttons, one bit each. Bit 1 has no button.
enum Button {
    Support = 2,
    RetryLesson = 4,
    Redownload = 8,
    Exam = 16,
    RetryCourse = 32,
};

// The help pages live below ".../player/help/"; this leads from there to the download
// page's section for this platform (section 2).
QString UpdateAnchor();

struct Message {
    bool hidden = false;            // kind 0: the playback was stopped, nothing to say
    bool amber = false;             // a notice the user can live with, not a failure
    const char* key = nullptr;      // translation key in the MError context; null: show literal
    QStringList values;             // for %1 and %2 of the key, in that order
    QString literal;                // the reporter's own text, shown as it is
    int buttons = 0;                // Button flags
    const char* linkKey = nullptr;  // help button label in the MError context; null: no link
    QString anchor;                 // help page and section below ".../player/help/"
};

Message Describe(int kind, int code, const QString& text);

// Fills %1 and %2 of a translated pattern in one pass, so a value that itself contains "%2"
// (a volume name, say) is never filled again.
QString Fill(const QString& pattern, const QStringList& values);

}
