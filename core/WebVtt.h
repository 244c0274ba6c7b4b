// Caption files (WebVTT, UTF-8) read into cues: what the picture draws, the transcript lists
// and the spoken-word search reads. Plain values, no widgets, no files, no network; every
// function is reentrant and may run on any thread.
//
// Reading follows the W3C parsing rules as real files come: an optional BOM, CRLF, CR or LF
// line ends, text after "WEBVTT" on the first line and a header block below it, NOTE, STYLE
// and REGION blocks (skipped), cue identifiers, timestamps with or without hours, cue
// settings ("line" and "align" kept, others ignored), cue text with b/i/u/c/v/lang/ruby/rt
// and timestamp tags, and entities (named and numeric). A cue with a broken timing line or
// an end before its start is left out and noted in Track::problems; the rest of the file
// still reads. Input of any size and content is taken without a crash; time is linear in
// its length.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace WebVtt {

// One cue. Times in milliseconds from the lesson's start.
struct Cue {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString id;    // cue identifier, may be empty
    // Plain text: tags removed, entities decoded, a voice name as a "Name: " prefix, ruby as
    // "base(annotation)", lines joined by '\n'. What transcripts and the spoken-word search read.
    QString text;
    // Safe rich text for drawing: only <b> <i> <u> and <br> are markup, everything else is
    // escaped text (voice names included); never refers to anything outside itself.
    QString html;
    bool rightToLeft = false;  // from the first strong character of the spoken text (voice name aside)
    enum class Align { Start, Center, End, Left, Right };
    Align align = Align::Center;
    // "line": unset means automatic placement (at the bottom). Set: a percentage of the
    // picture's height from the top (linePercent, 0..100), or a line number (negative counts
    // up from the bottom, -1 being the last line).
    bool lineSet = false;
    bool linePercent = false;
    double line = 0;
};

struct Track {
    QVector<Cue> cues;     // sorted by start, then end; broken cues left out
    QStringList problems;  // one line per skipped cue or block ("line 12: bad timestamp"), English
    bool valid = false;    // false: the input is not WebVTT at all (no cues kept)
};

// Never throws, never hangs; any input.
Track Parse(const QByteArray& utf8);

// Indices into track.cues of the cues shown at ms (start <= ms < end), earliest start first.
QVector<int> ActiveAt(const Track& track, qint64 ms);

// A BCP 47 language tag as caption files may carry: ASCII letters and digits in subtags of
// 1..8 joined by '-', the first subtag 2..3 letters (so private "x-" and grandfathered "i-"
// tags are refused), at most 35 characters in all.
bool ValidLanguage(const QString& tag);

// "<id>.<lang>.vtt" for a lesson's file id (the hex base name of its .kivo file) and a valid
// tag; empty when either is not valid. The id is 1..64 hex digits.
QString FileName(const QString& fileId, const QString& lang);

}  // namespace WebVtt
