/*
 * Turns a failure's kind, code and optional text into a Message that the error panel shows.
 * Describe picks, by kind, the translation key and its values, whether the panel is amber or
 * hidden, the buttons and the help link. Fill later puts those values into the translated pattern.
 * Link always sets the help label and its anchor together, so a message carries either both or
 * neither.
 */
#include "player/ErrorText.h"

#include <QtGlobal>

namespace ErrorText {

namespace {
// Help-button labels shared by several kinds. QT_TRANSLATE_NOOP lets the translation tools collect
// them in the MError context, while the untranslated key itself is what gets stored.
const char* const ErrHelp = QT_TRANSLATE_NOOP("MError", "Err Help");
const char* const AppDl = QT_TRANSLATE_NOOP("MError", "App DL");

void Link(Message& m, const char* linkKey, const QString& anchor)
{
    m.linkKey = linkKey;
    m.anchor = anchor;
}
}

// Gives "../#p2": one level up from the help folder, then section 2 of that page.
QString UpdateAnchor() { return QStringLiteral("../#p%1").arg(2); }

Message Describe(int kind, int code, const QString& text)
{
    Message m;
    // Set before the switch, because only kinds 1 and 18 are amber, whatever branch follows.
    m.amber = kind == 1 || kind == 18;
    // Most kinds fill %1 with the code; kind 14 puts it in %2, after the volume text.
    const QString number = QString::number(code);
    switch (kind) {
    case 0:
        m.hidden = true;
        break;
    case 1:
        m.key = QT_TRANSLATE_NOOP("MError", "App UpNew.");
        Link(m, AppDl, UpdateAnchor());
        break;
    case 4:
        m.key = QT_TRANSLATE_NOOP("MError", "App Aduio %1.");
        m.values = QStringList{number};
        Link(m, ErrHelp, QStringLiteral("settings#aud-err"));
        break;
    case 5:
        m.key = QT_TRANSLATE_NOOP("MError", "App Exam.");
        m.buttons = Exam;
        break;
    case 11:
        m.key = QT_TRANSLATE_NOOP("MError", "File Open %1.");
        m.values = QStringList{number};
        m.buttons = RetryLesson;
        Link(m, ErrHelp, QStringLiteral("errors#fopen"));
        break;
    case 12:
        m.key = QT_TRANSLATE_NOOP("MError", "File Read %1.");
        m.values = QStringList{number};
        m.buttons = RetryLesson;
        Link(m, ErrHelp, QStringLiteral("errors#fread"));
        break;
    case 13:
        m.key = QT_TRANSLATE_NOOP("MError", "File Write %1.");
        m.values = QStringList{number};
        m.buttons = RetryLesson;
        Link(m, ErrHelp, QStringLiteral("errors#fwrite"));
        break;
    case 14:
        // The engine reports the volume's name as the text and the missing MiB as the code.
        m.key = QT_TRANSLATE_NOOP("MError", "File Space %1 < %2.");
        m.values = QStringList{text, number};
        m.buttons = RetryLesson;
        Link(m, ErrHelp, QStringLiteral("errors#fspace"));
        break;
    case 18:
        // The course refresh failed but the stored course opens anyway, hence amber.
        m.key = QT_TRANSLATE_NOOP("MError", "Net Offline %1.");
        m.values = QStringList{number};
        m.buttons = RetryCourse;
        // The help anchor carries the code, so code 7 leads to "errors#net7".
        Link(m, QT_TRANSLATE_NOOP("MError", "Net Help"), QStringLiteral("errors#net%1").arg(code));
        break;
    case 550:
        m.key = QT_TRANSLATE_NOOP("MError", "App UpReq.");
        Link(m, AppDl, UpdateAnchor());
        break;
    case 580:
        m.key = QT_TRANSLATE_NOOP("MError", "DL Unknown.");
        break;
    case 581:
        m.key = QT_TRANSLATE_NOOP("MError", "DL UpReq.");
        Link(m, AppDl, UpdateAnchor());
        break;
    case 582:
        m.key = QT_TRANSLATE_NOOP("MError", "DL Incomplete.");
        break;
    case 583:
        m.key = QT_TRANSLATE_NOOP("MError", "DL Expired.");
        m.buttons = Support;
        break;
    case 584:
        m.key = QT_TRANSLATE_NOOP("MError", "DL Limited.");
        m.buttons = Support;
        break;
    default:
        // Every kind from 600 up is shown as "kind-code" with the sign flipped, so kind 603 with
        // code -5 shows "603-5".
        if (kind >= 600) {
            // Container, decoder and filter failures. Their codes are the media framework's
            // negative error numbers, shown as positive ones; qint64 keeps INT_MIN intact.
            m.key = QT_TRANSLATE_NOOP("MError", "App Play %1.");
            m.values = QStringList{QStringLiteral("%1-%2").arg(kind).arg(-qint64(code))};
            m.buttons = RetryLesson | Redownload;
        } else if (!text.isEmpty()) {
            m.literal = text;
        } else {
            // Never drop a failure nobody anticipated: at least its numbers reach the user.
            m.key = QT_TRANSLATE_NOOP("MError", "Unknown Error %1-%2.");
            m.values = QStringList{QString::number(kind), number};
        }
        break;
    }
    return m;
}

QString Fill(const QString& pattern, const QStringList& values)
{
    // A third or later value is ignored; with none, the pattern is returned untouched, so a stray
    // "%1" in it stays as it is.
    switch (values.size()) {
    case 0:
        return pattern;
    case 1:
        return pattern.arg(values[0]);
    default:
        return pattern.arg(values[0], values[1]);
    }
}

}
