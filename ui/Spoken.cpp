/*
 * Builds spoken texts from translation keys in the "Spoken" context, looked up at each call, so
 * the translator installed at that moment picks the language. Duration splits seconds into hours,
 * minutes and seconds and nests the units with a translated joining pattern. TimeOf, ExamLeft and
 * Starting fill patterns through Fill, which never rescans what it inserts. Row, Head and Course
 * collect parts and join them with the catalog's list separator.
 */
#include "ui/Spoken.h"

#include <QCoreApplication>

#include <cmath>

namespace {
// The keys are identifiers, not English; with no catalog installed, translate returns the key
// itself, such as "Seconds %1".
QString T(const char* key)
{
    return QCoreApplication::translate("Spoken", key);
}

// One unit with its count: the singular key for 1, the plural key otherwise.
QString Unit(int count, const char* one, const char* many)
{
    // Only the plural key carries a marker; the singular key already holds its "1".
    return count == 1 ? T(one) : T(many).arg(count);
}
}

namespace Spoken {

QString Duration(int seconds)
{
    seconds = std::max(seconds, 0);
    // Example: 3723 gives h = 1, m = 62 % 60 = 2, s = 3.
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    QStringList parts;
    if (h > 0)
        parts << Unit(h, QT_TRANSLATE_NOOP("Spoken", "One Hour"), QT_TRANSLATE_NOOP("Spoken", "Hours %1"));
    if (m > 0)
        parts << Unit(m, QT_TRANSLATE_NOOP("Spoken", "One Minute"), QT_TRANSLATE_NOOP("Spoken", "Minutes %1"));
    // The seconds are also said when nothing came before, so 0 gives "0 seconds" rather than an
    // empty text.
    if (s > 0 || parts.isEmpty())
        parts << Unit(s, QT_TRANSLATE_NOOP("Spoken", "One Second"), QT_TRANSLATE_NOOP("Spoken", "Seconds %1"));
    // Units are joined one by one ("1 hour 2 minutes 3 seconds"; other languages put "and"
    // between them), each text placed whole: a name may hold "%".
    QString out = parts.takeFirst();
    for (const QString& part : parts) {
        QString joined = T(QT_TRANSLATE_NOOP("Spoken", "Units %1 %2"));
        const int first = joined.indexOf(QLatin1String("%1"));
        const int second = joined.indexOf(QLatin1String("%2"));
        // A pattern that lacks a marker, or has them in reverse order, falls back to joining with
        // a space.
        if (first < 0 || second < 0 || second < first) {
            out += QLatin1Char(' ') + part;
            continue;
        }
        // Example: out "1 minute", part "5 seconds" and an English pattern "%1 %2" give "1 minute
        // 5 seconds". A third unit wraps the whole result so far as its %1.
        out = joined.left(first) + out + joined.mid(first + 2, second - first - 2) + part + joined.mid(second + 2);
    }
    return out;
}

namespace {
// Puts each argument in place of %1, %2, ... once, without reading markers inside them.
QString Fill(QString pattern, const QStringList& args)
{
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        // Only single-digit markers count; a "%" with no digit after it is copied as it stands.
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int n = pattern[i + 1].digitValue();
            // A marker with no matching argument, such as %0 or %3 with two arguments, is copied
            // unchanged.
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                // Skips the digit just used; the inserted argument is never read again, so "%1"
                // inside a name survives.
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}
}

QString TimeOf(int position, int total)
{
    return Fill(T(QT_TRANSLATE_NOOP("Spoken", "Time %1 Of %2")), {Duration(position), Duration(total)});
}

QString Percent(int percent)
{
    return T(QT_TRANSLATE_NOOP("Spoken", "Percent %1")).arg(percent);
}

QString Row(int number, const QString& name, Kind kind, int length, const RowState& state)
{
    QStringList parts;
    // The name is added as it stands and never passes through arg, so markers in it are not
    // filled.
    parts << QString::number(number) + QStringLiteral(". ") + name;
    switch (kind) {
    case Kind::Video: parts << T(QT_TRANSLATE_NOOP("Spoken", "Video")); break;
    case Kind::Audio: parts << T(QT_TRANSLATE_NOOP("Spoken", "Audio")); break;
    case Kind::Text: parts << T(QT_TRANSLATE_NOOP("Spoken", "Text Lesson")); break;
    case Kind::Exam: parts << T(QT_TRANSLATE_NOOP("Spoken", "Exam")); break;
    }
    if (length > 0)
        parts << Duration(kind == Kind::Exam ? length * 60 : length);
    if (state.playing)
        parts << T(QT_TRANSLATE_NOOP("Spoken", "Playing"));
    // Only one status is said, in priority order: locked, then done, then watched, then not
    // started.
    if (state.locked)
        parts << T(QT_TRANSLATE_NOOP("Spoken", "Locked By Exam"));
    else if (state.done)
        parts << T(QT_TRANSLATE_NOOP("Spoken", "Done"));
    else if (state.watched > 0)
        parts << T(QT_TRANSLATE_NOOP("Spoken", "Watched %1")).arg(std::max(1, int(std::lround(state.watched * 100))));
    else
        parts << T(QT_TRANSLATE_NOOP("Spoken", "Not Started"));
    if (state.last)
        parts << T(QT_TRANSLATE_NOOP("Spoken", "Continue Here"));
    // The separator comes from the catalog: ", " in English and "، " in Farsi.
    return parts.join(T(QT_TRANSLATE_NOOP("Spoken", "List Comma")));
}

QString Head(const QString& name, const QString& tally, bool expanded)
{
    QStringList parts{name};
    // A tally of only spaces counts as empty and is left out.
    if (!tally.trimmed().isEmpty())
        parts << tally.trimmed();
    parts << (expanded ? T(QT_TRANSLATE_NOOP("Spoken", "Expanded")) : T(QT_TRANSLATE_NOOP("Spoken", "Collapsed")));
    return parts.join(T(QT_TRANSLATE_NOOP("Spoken", "List Comma")));
}

QString ExamLeft(int minutes)
{
    // Minutes become seconds so that Duration says them, for example 1 gives "1 minute".
    return Fill(T(QT_TRANSLATE_NOOP("Spoken", "Left %1")), {Duration(minutes * 60)});
}

QString Starting(const QString& name)
{
    return Fill(T(QT_TRANSLATE_NOOP("Spoken", "Playing %1")), {name});
}

QString Course(const QString& name, const QString& tally, const QString& continueLine)
{
    QStringList parts{name};
    if (!tally.trimmed().isEmpty())
        parts << tally.trimmed();
    if (!continueLine.trimmed().isEmpty())
        parts << continueLine.trimmed();
    return parts.join(T(QT_TRANSLATE_NOOP("Spoken", "List Comma")));
}

}  // namespace Spoken
