// A text lesson's document without its browser: the markup it is built from, the centred
// paragraphs of its pictures and the pictures' widths for a browser width. MText drives it;
// tests drive it on a plain document. GUI thread only (the toolkit's text documents).
//
// Pictures come and go only as Markup::Lesson and Markup::LessonFile allow: files of the
// course's "data" folder, nothing else.
#pragma once
#include <QList>
#include <QRegularExpression>
#include <QString>

class QTextDocument;

namespace TextLesson {

// The lesson document's default style sheet: preformatted blocks wrap like other text.
extern const char* const StyleSheet;

// "<br/?>\s*<(pre|img)": a line break, with any white space after it, right before a
// preformatted block or a picture. Built once.
const QRegularExpression& Br();

// The lesson's markup as the browser gets it: the name as a centred heading (plain text,
// escaped), then the body with every Br match replaced by "<\1" (the break goes: the block
// or picture starts its own paragraph anyway), made safe by Markup::Lesson (read with
// StyleSheet). data: the course's "data" folder.
QString Html(const QString& name, const QString& body, const QString& data);

// Positions of the picture characters, in document order.
QList<int> Images(const QTextDocument& doc);

// Lays out a freshly loaded lesson: every paragraph at 125 % line height; each picture, or
// run of pictures directly next to each other, in a paragraph of its own, centred, with a
// top margin of 5 and a bottom margin of 10; the text after it continues in a paragraph of
// 125 % line height. A picture that already starts (or ends) its paragraph gets no empty
// paragraph before (or after) it. Returns the pictures' positions afterwards.
QList<int> Shape(QTextDocument& doc);

// Room a picture may take in a browser this wide: the width less 42 pixels (margins and
// the scroll bar), at least 1.
int Room(int browserWidth);
// The width a picture of this natural width is shown at: never wider than it is, never
// wider than the room. A natural width under 1 (unreadable) gives 0: leave it unset.
int DisplayWidth(int natural, int browserWidth);

// Sets the width of every picture at the given positions for a browser this wide, at
// quality 100, its height unset so it keeps its proportions. A picture's natural width is
// read once from its file's header (through Markup::LessonFile with data) and cached in
// the picture's format (QTextFormat::UserProperty), so later calls read no file.
void Fit(QTextDocument& doc, const QList<int>& images, int browserWidth, const QString& data);

}  // namespace TextLesson
