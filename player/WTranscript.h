// The transcript pane: every cue of the playing lesson's chosen caption language as a line
// with its time. The line being spoken is lit and kept in view until the learner scrolls the
// list (following resumes a few seconds after the last scroll); a click on a line, or Enter
// on it, asks to play from there. The search field keeps only the lines that hold its text
// and marks the matches. A note says when the captions, or some of their cues, could not be
// read. GUI thread only.
#pragma once

#include "core/WebVtt.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class WTranscript : public QWidget {
    Q_OBJECT

public:
    explicit WTranscript(QWidget* parent = nullptr);

    // The cues to list (a new lesson or language); readable false with a note: the file or
    // some cues were skipped. An empty track with no problem shows an empty list.
    void Set(const WebVtt::Track& track, bool problem);
    // Lights the lines shown at ms (indices into the track's cues).
    void Current(const QVector<int>& active);

    // "m:ss" (or "h:mm:ss" from an hour on) for a cue's start.
    static QString TimeText(qint64 ms);

    QLineEdit* search;
    QListWidget* list;
    QLabel* note;
    int lit = -1;   // the row lit now; -1 none

signals:
    // Play from this cue's start (milliseconds).
    void Seek(qint64 ms);

private:
    void Filter(const QString& text);
    void Follow();

    QVector<qint64> starts;
    QString query;            // the search text, trimmed
    QElapsedTimer scrolled;   // since the learner last scrolled the list
    bool scrolling = false;   // our own scroll is under way
};
