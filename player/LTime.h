// The control bar's time label: "played/duration" or "-left/duration". A click flips between
// the two.
#pragma once
#include <QFontMetrics>
#include <QLabel>

class LTime : public QLabel {
public:
    explicit LTime(QWidget* parent = nullptr);

    // The display format for a lesson of this many seconds: "ss", "m:ss", "mm:ss" or
    // "h:mm:ss", the shortest that holds the whole duration.
    static QString Format(int duration);
    // The label text for second s. Times are clock times s seconds after midnight, so the
    // format's fields carry their usual meaning.
    static QString Text(int s, int duration, const QString& format, bool remaining);

    // A new lesson: keeps its duration, picks the format for it and widens the label to hold
    // every text of it. The text changes with the next position.
    void Duration(int seconds);
    // The pixels the longest text of a lesson this long needs in this font.
    static int Widest(int duration, const QString& format, const QFontMetrics& metrics);
    static constexpr int baseWidth = 110;   // never narrower
    void Playing(int s);

    int duration = 0;
    int last = 0;
    bool remaining = false;
    QString format = Format(0);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};
