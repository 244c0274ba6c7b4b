// Markup and names from the course server, made safe to show. Descriptions are rich text,
// and a rich-text label reads every image its markup names straight from the disk, whole and
// on the GUI thread: a FIFO would block it for good and "/dev/zero" would read until memory
// runs out. So a label never gets the server's markup itself, only the text Html makes of it:
// images that name a regular file inside the course's "data" folder are embedded, everything
// else that could be loaded (other images, background images, style sheets) is gone. Links
// stay in the text but only http and https ones are ever opened. Names are plain text.
//
// No widgets: the label side is WSearch::MarkupLabel, the text lessons' side MText. Runs on the GUI thread (the toolkit's
// text documents and the browser call).
#pragma once
#include <QDir>
#include <QImage>
#include <QString>

namespace Markup {

// What the toolkit's rich-text reader is ever given. Its layout time doubles with each level
// of tables inside tables, deep nesting of any kind overflows the stack when the document is
// written back out, and a body of megabytes costs seconds and hundreds of megabytes on the
// GUI thread at every refresh. Markup beyond these bounds (characters; levels of elements
// open at once; tables open at once) is shown as its plain text, read by Stripped.
constexpr int maxMarkupChars = 256 * 1024;        // descriptions, exam questions
constexpr int maxLessonMarkupChars = 1024 * 1024; // a text lesson's body
constexpr int maxNesting = 64;
constexpr int maxTableNesting = 6;

// Whether markup of at most maxChars characters stays within the nesting bounds above. One
// pass over the text, nothing parsed by the toolkit.
bool Bounded(const QString& markup, int maxChars = maxMarkupChars);

// The markup's text without its tags (line breaks where blocks end, the common character
// entities read), in one pass and without the toolkit's reader; at most maxChars characters
// of it, an ellipsis marking the cut.
QString Stripped(const QString& markup, int maxChars = maxMarkupChars);

// What one description embeds at most: picture file bytes, all its pictures together (a
// picture that would pass the sum is left out), and pixels of one picture, by its header.
constexpr qint64 maxImageBytes = 4 * 1024 * 1024;
constexpr qint64 maxImagePixels = 4096 * 4096;

// The file that an image name from the server stands for inside the course's "data" folder:
// the name passes the image fetch's own check (ImageName::Safe: no absolute path, no "." or
// "..", no colon), and it names a regular file whose real path, links resolved, stays below
// data. Empty otherwise; nothing is opened to decide.
QString DataFile(const QDir& data, const QString& name);

// Rich text for a label (show it as Qt::RichText) from server markup. data is the course's
// "data" folder; empty means no images at all. An image source is looked up with DataFile,
// after a leading "/img/" (the course's own way to say "the data folder", as in text
// lessons) is taken off; a found image within the limits above that the toolkit can read
// is embedded in the text, every other image is dropped. Background images are dropped. Should
// the result still name anything to load, or the markup not be Bounded, the markup's plain
// text is returned instead.
QString Html(const QString& markup, const QString& data);

// Text lessons are shown in a text browser, with bigger pictures and more of them than a
// label's description; embedding them would hold every picture twice. So a lesson keeps its
// pictures as files of the course's "data" folder and the browser loads them itself, through
// LessonImage only. Limits per picture (file bytes; pixels as for labels, by the header) and
// for all pictures of one lesson together (pixels, by their headers).
constexpr qint64 maxLessonImageBytes = 16 * 1024 * 1024;
constexpr qint64 maxLessonPixels = 4 * maxImagePixels;

// The file an image source of a text lesson stands for: "/img/NAME" or a relative NAME
// (looked up with DataFile), or the absolute path or "file:" URL of a file below data (the
// course page writes lesson sources that way), whose part below data must pass DataFile
// too. Empty for anything else: other paths, other schemes, names DataFile refuses.
QString LessonFile(const QString& source, const QString& data);

// Rich text for a text lesson's browser from server markup; data is the course's "data"
// folder. Like Html, except that an image LessonFile finds, that the toolkit can read and that
// keeps within the limits above (in document order) is not embedded: its source becomes the
// file's "file:" URL. Every other image and all background images are dropped. Should the
// result still name anything else to load, or the markup not be Bounded by
// maxLessonMarkupChars, the markup's plain text is returned instead.
// styleSheet: the default style sheet the markup is read with (the browser's own), since
// what it decides (white space, for one) is fixed in the result.
QString Lesson(const QString& markup, const QString& data, const QString& styleSheet = QString());

// The picture a lesson browser may show for an image source of Lesson's result: a null
// image unless LessonFile still finds the file now and it is within the per-picture limits.
// Reads at most maxLessonImageBytes of it.
QImage LessonImage(const QString& source, const QString& data);

// The markup's text, read without loading anything. (The toolkit's own reading of markup,
// even into a fragment, loads background images and style sheets from the disk.) Markup
// that is not Bounded is Stripped instead of read.
QString PlainText(const QString& markup);

// Opens a link of a description in the system browser when it is http or https; any other
// scheme (file:, custom ones, none) is refused. True when the link was handed over.
bool Open(const QString& link);

// A tool tip that shows text exactly as written. The toolkit reads a tip that looks like
// markup as rich text; such a text is escaped into rich text of its own, any other is
// returned unchanged.
QString Tip(const QString& text);

}  // namespace Markup
