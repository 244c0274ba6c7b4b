// Caption files for publishing: SRT or WebVTT in, normalised WebVTT out (UTF-8, LF line ends,
// cues sorted by time, SRT numbering and <font> tags dropped, commas in times turned into
// dots, formatting reduced to <b> <i> <u>), checked against the lesson's length. What the
// player reads is exactly what is checked: the result is read back with its caption reader.
#pragma once

#include <QByteArray>
#include <QString>

namespace orva {

struct CaptionResult {
    QByteArray vtt;      // the normalised file; empty when refused
    QString problem;     // "line N: reason" (or a reason for the whole file); empty when fine
    int cues = 0;
};

// maxMs: the lesson's length; a cue ending more than a second after it is refused.
// Below 0: not checked.
CaptionResult NormaliseCaptions(const QByteArray& input, qint64 maxMs);

}  // namespace orva
