// Server markup made safe to show: which image names reach the disk, what rich text a label
// gets (images only from the course's "data" folder, embedded; nothing else to load), which
// links open, and tool tips that show names as written.
#include "Browser.h"
#include "Shown.h"
#include "core/Markup.h"
#include "core/Picture.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A course folder with a "data" folder holding real pictures, and traps around it: a FIFO,
// links to /dev/zero and to a picture outside, a folder, and pictures outside "data".
struct Course {
    QTemporaryDir root;
    QString folder = root.path() + "/course";
    QString data = folder + "/data";

    Course()
    {
        QVERIFY(QDir().mkpath(data + "/sub"));
        QVERIFY(QDir().mkpath(data + "/folder.png"));
        SavePicture(data + "/red.png", Qt::red);
        SavePicture(data + "/sub/green.png", Qt::green);
        SavePicture(folder + "/outside.png", Qt::cyan);        // "../outside.png" from data
        SavePicture(root.path() + "/far.png", Qt::yellow);     // by absolute path
        QCOMPARE(::mkfifo(QFile::encodeName(data + "/fifo.png").constData(), 0600), 0);
        QVERIFY(QFile::link("/dev/zero", data + "/zero.png"));
        QVERIFY(QFile::link(root.path() + "/far.png", data + "/far-link.png"));
        QVERIFY(QFile::link(data + "/red.png", data + "/red-link.png"));
    }
};

// What a label makes of rich text, read back as a document; the way it would load images
// is recorded instead of done.
class Reader : public QTextDocument {
public:
    QStringList asked;
    QStringList images;
    explicit Reader(const QString& html)
    {
        setHtml(html);
        for (QTextBlock b = begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    images << it.fragment().charFormat().toImageFormat().name();
    }

protected:
    QVariant loadResource(int, const QUrl& name) override
    {
        asked << name.toString();
        return {};
    }
};

}  // namespace

class TestMarkup : public QObject {
    Q_OBJECT
private slots:
    // Only names the image fetch accepts, and only regular files whose real path stays
    // inside "data"; nothing else is opened.
    void dataFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");   // below data; empty: refused
        QTest::newRow("picture") << "red.png" << "red.png";
        QTest::newRow("in a folder") << "sub/green.png" << "sub/green.png";
        QTest::newRow("link inside data") << "red-link.png" << "red.png";
        QTest::newRow("missing") << "none.png" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("FIFO") << "fifo.png" << "";
        QTest::newRow("link to /dev/zero") << "zero.png" << "";
        QTest::newRow("link out of data") << "far-link.png" << "";
        QTest::newRow("folder") << "folder.png" << "";
        QTest::newRow("parent") << "../outside.png" << "";
        QTest::newRow("dot segment") << "sub/../red.png" << "";
        QTest::newRow("absolute") << "@ROOT/far.png" << "";
        QTest::newRow("device") << "/dev/zero" << "";
        QTest::newRow("file URL") << "file:///dev/zero" << "";
    }
    void dataFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        Course c;
        name.replace("@ROOT", c.root.path());
        const QString real = QFileInfo(c.data).canonicalFilePath();
        QCOMPARE(Markup::DataFile(QDir(c.data), name), found.isEmpty() ? QString() : real + "/" + found);
    }

    // The label's text holds the description with the data folder's pictures embedded; the
    // FIFO, /dev/zero, files outside "data" and background images are gone, so reading the
    // text asks for nothing. Built and painted at once.
    void html()
    {
        Course c;
        const QString markup =
            "<html><head><link rel='stylesheet' href='/dev/zero'><style>@import url(/dev/zero);</style></head>"
            "<body background='" + c.data + "/fifo.png'>"
            "<p style='background-image: url(" + c.data + "/fifo.png)'>Intro <b>bold</b> "
            "<img src='fifo.png'><img src='/dev/zero'><img src='" + c.root.path() + "/far.png'>"
            "<img src='../outside.png'><img src='zero.png'><img src='file://" + c.data + "/red.png'>"
            "<img src='red.png' width=20 height=20> and <img src='/img/sub/green.png'></p>"
            "<table background='" + c.data + "/fifo.png'><tr><td background='/dev/zero'>cell</td></tr></table>"
            "<a href='https://example.com/x'>link</a></body></html>";
        QElapsedTimer clock;
        clock.start();
        const QString html = Markup::Html(markup, c.data);
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setText(html);
        label.resize(400, 300);
        const QImage shown = label.grab().toImage();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        const Reader read(html);
        QVERIFY2(read.asked.isEmpty(), qPrintable(read.asked.join(", ")));
        QCOMPARE(read.images.size(), 2);
        for (const QString& image : read.images)
            QVERIFY(image.startsWith("data:image/png;base64,"));
        QVERIFY(!html.contains("fifo") && !html.contains("/dev/zero") && !html.contains("far.png")
                && !html.contains("outside"));
        const QString text = read.toPlainText();
        QVERIFY2(text.contains("Intro bold") && text.contains("and") && text.contains("cell") && text.contains("link"),
                 qPrintable(text));
        QVERIFY(html.contains("href=\"https://example.com/x\""));

        // The two pictures of "data" are on screen; none of the others.
        QVERIFY(HasColour(shown, Qt::red));
        QVERIFY(HasColour(shown, Qt::green));
        QVERIFY(!HasColour(shown, Qt::cyan));
        QVERIFY(!HasColour(shown, Qt::yellow));
    }

    // The text of markup is read without loading its backgrounds or style sheets.
    void plainText()
    {
        Course c;
        const QString fifo = c.data + "/fifo.png";
        QCOMPARE(Markup::PlainText("<html><head><link rel='stylesheet' href='" + fifo + "'></head><body background='"
                                   + fifo + "'><table background='" + fifo + "'><tr><td background='" + fifo
                                   + "'>cell</td></tr></table><p style='background-image: url(" + fifo
                                   + ")'>text</p></body></html>")
                     .split('\n', Qt::SkipEmptyParts),
                 QStringList({"cell", "text"}));
    }

    // Markup without anything to load looks exactly as the server wrote it.
    void formattingKept_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::newRow("link, bold, line height")
            << "<style>a {color: #00F}</style><div style='line-height: 1.1;'>\u200ECook <a href='https://x/y'>well</a>"
               " and <b>bold</b> text, long enough to wrap around the label's width, twice or more.</div>";
        QTest::newRow("paragraphs and a list")
            << "<div style='line-height: 1.1;'>\u200F<p>One</p><p>Two <i>more</i></p><ul><li>a</li><li>b</li></ul></div>";
        QTest::newRow("line break and entity") << "<div style='line-height: 1.1;'>Salt &amp; pepper<br>next</div>";
        QTest::newRow("table and heading") << "<div>Text<table><tr><td>c1</td><td>c2</td></tr></table><h3>Head</h3>end</div>";
    }
    void formattingKept()
    {
        QFETCH(QString, markup);
        QLabel server, safe;
        for (QLabel* label : {&server, &safe}) {
            label->setTextFormat(Qt::RichText);
            label->setWordWrap(true);
            label->setStyleSheet("font-size: 13px; color: #444");
            label->setFixedWidth(320);
        }
        server.setText(markup);
        safe.setText(Markup::Html(markup, QString()));
        server.adjustSize();
        safe.adjustSize();
        QCOMPARE(safe.grab().toImage(), server.grab().toImage());
    }

    // The limits: no data folder, no pictures; one description embeds at most maxImageBytes
    // of picture files, in document order, and no picture whose header promises more than
    // maxImagePixels. The text stays either way.
    void limits_data()
    {
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<int>("side");        // the picture is side by side pixels
        QTest::addColumn<int>("padding");     // bytes after the picture's end
        QTest::addColumn<int>("references");
        QTest::addColumn<int>("embedded");
        const int max = int(Markup::maxImageBytes);
        QTest::newRow("no data folder") << false << 8 << 0 << 1 << 0;
        QTest::newRow("small, three times") << true << 8 << 0 << 3 << 3;
        QTest::newRow("file too large") << true << 8 << max << 1 << 0;
        QTest::newRow("two fit, the third not") << true << 8 << max / 3 << 3 << 2;
        QTest::newRow("adjacent copies") << true << 8 << max / 3 << 50 << 2;
        QTest::newRow("too many pixels") << true << 4097 << 0 << 1 << 0;
        QTest::newRow("most pixels") << true << 4096 << 0 << 1 << 1;
    }
    void limits()
    {
        QFETCH(bool, withFolder);
        QFETCH(int, side);
        QFETCH(int, padding);
        QFETCH(int, references);
        QFETCH(int, embedded);
        Course c;
        QImage picture(side, side, QImage::Format_Mono);
        picture.fill(0);
        QVERIFY(picture.save(c.data + "/pic.png", "PNG"));
        QFile file(c.data + "/pic.png");
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(QByteArray(padding, '\0')), qint64(padding));
        file.close();
        const QString html = Markup::Html("Text " + QString("<img src='pic.png'>").repeated(references) + " end",
                                          withFolder ? c.data : QString());
        const Reader read(html);
        QCOMPARE(read.images.size(), embedded);
        QVERIFY(read.toPlainText().contains("Text"));
        QVERIFY(read.toPlainText().contains("end"));
    }

    // A text lesson's image sources: "/img/NAME", relative names, and absolute paths or
    // file: URLs below "data" (as the course page writes them) name files of "data"; the
    // part below "data" must pass DataFile. Nothing else names a file.
    void lessonFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("found");   // below data's real path; empty: refused
        QTest::newRow("/img/ name") << "/img/red.png" << "red.png";
        QTest::newRow("/img/ in a folder") << "/img/sub/green.png" << "sub/green.png";
        QTest::newRow("relative") << "sub/green.png" << "sub/green.png";
        QTest::newRow("absolute below data") << "@DATA/red.png" << "red.png";
        QTest::newRow("file URL below data") << "file://@DATA/sub/green.png" << "sub/green.png";
        QTest::newRow("link inside data") << "@DATA/red-link.png" << "red.png";
        QTest::newRow("absolute, parent") << "@DATA/../outside.png" << "";
        QTest::newRow("absolute, outside") << "@ROOT/far.png" << "";
        QTest::newRow("link out of data") << "@DATA/far-link.png" << "";
        QTest::newRow("FIFO") << "@DATA/fifo.png" << "";
        QTest::newRow("link to /dev/zero") << "/img/zero.png" << "";
        QTest::newRow("device") << "/dev/zero" << "";
        QTest::newRow("file URL outside") << "file:///dev/zero" << "";
        QTest::newRow("file URL with a host") << "file://host@DATA/red.png" << "";
        QTest::newRow("remote") << "https://example.com/red.png" << "";
        QTest::newRow("data folder itself") << "@DATA" << "";
        QTest::newRow("missing") << "/img/none.png" << "";
    }
    void lessonFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, found);
        Course c;
        source.replace("@DATA", c.data).replace("@ROOT", c.root.path());
        const QString real = QFileInfo(c.data).canonicalFilePath();
        QCOMPARE(Markup::LessonFile(source, c.data), found.isEmpty() ? QString() : real + "/" + found);
        QCOMPARE(Markup::LessonFile(source, QString()), QString());
    }

    // A lesson keeps the pictures of "data" as file: URLs (not embedded) and drops every
    // other image, background and style sheet: reading the result asks for nothing, and only
    // the two pictures of "data" are named. Formatting and links stay.
    void lesson()
    {
        Course c;
        const QString markup =
            "<html><head><link rel='stylesheet' href='/dev/zero'><style>@import url(/dev/zero);</style></head>"
            "<body background='" + c.data + "/fifo.png'>"
            "<p style='background-image: url(" + c.data + "/fifo.png)'>Intro <b>bold</b> "
            "<img src='/img/fifo.png'><img src='/dev/zero'><img src='" + c.root.path() + "/far.png'>"
            "<img src='../outside.png'><img src='/img/zero.png'><img src='https://example.com/x.png'>"
            "<img src='" + c.data + "/red.png' width=20 height=20> and <img src='/img/sub/green.png'></p>"
            "<a href='https://example.com/x'>link</a></body></html>";
        const QString html = Markup::Lesson(markup, c.data);
        const Reader read(html);
        QVERIFY2(read.asked.isEmpty(), qPrintable(read.asked.join(", ")));
        const QString real = QFileInfo(c.data).canonicalFilePath();
        QCOMPARE(read.images, (QStringList{QUrl::fromLocalFile(real + "/red.png").toString(QUrl::FullyEncoded),
                                           QUrl::fromLocalFile(real + "/sub/green.png").toString(QUrl::FullyEncoded)}));
        QVERIFY(!html.contains("fifo") && !html.contains("/dev/zero") && !html.contains("far.png")
                && !html.contains("outside") && !html.contains("example.com/x.png") && !html.contains("base64"));
        QVERIFY2(read.toPlainText().contains("Intro bold") && read.toPlainText().contains("link"),
                 qPrintable(read.toPlainText()));
        QVERIFY(html.contains("href=\"https://example.com/x\""));
        // No data folder: no pictures at all; broken markup still gives its text.
        QVERIFY(Reader(Markup::Lesson(markup, QString())).images.isEmpty());
        QVERIFY(Reader(Markup::Lesson("<p><b>open <i>never <img src='/img/red.png' closed", c.data))
                    .toPlainText().contains("open never"));
    }

    // A lesson takes pictures in document order while their header pixels fit into
    // maxLessonPixels together; a file above maxLessonImageBytes or a picture above
    // maxImagePixels is dropped. What the browser then loads goes through LessonImage, which
    // checks the file again as it is now.
    void lessonLimits()
    {
        Course c;
        QImage big(4096, 4096, QImage::Format_Mono);
        big.fill(0);
        QVERIFY(big.save(c.data + "/big.png", "PNG"));
        QImage huge(4097, 4096, QImage::Format_Mono);
        huge.fill(0);
        QVERIFY(huge.save(c.data + "/huge.png", "PNG"));
        const int fit = int(Markup::maxLessonPixels / Markup::maxImagePixels);
        Reader read(Markup::Lesson("T " + QString("<img src='/img/big.png'> ").repeated(fit + 2)
                                   + "<img src='/img/huge.png'> <img src='/img/red.png'>", c.data));
        QCOMPARE(read.images.size(), fit);

        QFile padded(c.data + "/padded.png");
        QVERIFY(QFile::copy(c.data + "/red.png", padded.fileName()));
        QVERIFY(padded.open(QIODevice::Append));
        QVERIFY(padded.write(QByteArray(int(Markup::maxLessonImageBytes), '\0')) > 0);
        padded.close();
        QVERIFY(Reader(Markup::Lesson("<img src='/img/padded.png'>", c.data)).images.isEmpty());

        const QString red = QUrl::fromLocalFile(c.data + "/red.png").toString();
        QCOMPARE(Markup::LessonImage(red, c.data).pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(Markup::LessonImage(QUrl::fromLocalFile(padded.fileName()).toString(), c.data).isNull());
        QVERIFY(Markup::LessonImage(QUrl::fromLocalFile(c.data + "/huge.png").toString(), c.data).isNull());
        QVERIFY(Markup::LessonImage(QUrl::fromLocalFile(c.data + "/fifo.png").toString(), c.data).isNull());
        QVERIFY(Markup::LessonImage(QUrl::fromLocalFile(c.folder + "/outside.png").toString(), c.data).isNull());
        QVERIFY(Markup::LessonImage(c.data + "/red.png", c.data).isNull());   // only file: URLs
    }

    // Only http and https links reach the browser.
    void open_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/page?a=1" << true;
        QTest::newRow("http") << "http://example.com/" << true;
        QTest::newRow("upper case scheme") << "HTTPS://example.com/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "orva://open?x=1" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "notes.html" << false;
        QTest::newRow("no host") << "https:///etc/passwd" << false;
    }
    void open()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        Browser browser;
        const QStringList schemes{"https", "http", "file", "orva", "javascript", ""};
        for (const QString& s : schemes)
            QDesktopServices::setUrlHandler(s, &browser, "Open");
        const bool handed = Markup::Open(link);
        for (const QString& s : schemes)
            QDesktopServices::unsetUrlHandler(s);
        QCOMPARE(handed, opened);
        QCOMPARE(browser.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(browser.opened[0], QUrl(link));
    }

    // A tool tip shows the text as written: the toolkit reads it as rich text exactly when
    // it looks like markup, and then it renders to the same text.
    void tip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Getting Started";
        QTest::newRow("a tag") << "1. The <div> tag";
        QTest::newRow("an image") << "<img src=/dev/zero>";
        QTest::newRow("an entity") << "a &lt; b";
        QTest::newRow("ampersand") << "Tom & Jerry";
        QTest::newRow("bold") << "<b>loud</b>";
    }
    void tip()
    {
        QFETCH(QString, text);
        const QString tip = Markup::Tip(text);
        QCOMPARE(ShownTip(tip), text);
        QVERIFY(!tip.contains("<img"));
    }

    // Markup past the bounds never reaches the toolkit's reader: tables in tables (whose
    // layout time doubles per level), thousands of levels (which overflow the stack when
    // written back out) and bodies of megabytes are shown as their plain text, on every road
    // (descriptions and questions, lessons, the search texts). Within the bounds the
    // formatting stays.
    void bounds_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("formatted");
        const auto tables = [](int levels) {
            return QString("<table><tr><td>").repeated(levels) + "deep" + QString("</td></tr></table>").repeated(levels);
        };
        QTest::newRow("tables at the bound") << tables(Markup::maxTableNesting) << true;
        QTest::newRow("tables one past") << tables(Markup::maxTableNesting + 1) << false;
        QTest::newRow("40 levels of tables") << tables(40) << false;
        QTest::newRow("unclosed tables") << QString("<table><tr><td>").repeated(40) + "deep" << false;
        QTest::newRow("5000 levels of divs") << QString("<div>").repeated(5000) + "deep" + QString("</div>").repeated(5000)
                                             << false;
        QTest::newRow("lists in lists") << QString("<ul><li>").repeated(Markup::maxNesting) + "deep" << false;
        QTest::newRow("many unclosed items, one level") << "<ul>" + QString("<li>item").repeated(2000) + "<li>deep</ul>"
                                                        << true;
        QTest::newRow("many closed paragraphs") << QString("<p><b>x</b></p>").repeated(3000) + "<p>deep</p>" << true;
        QTest::newRow("quoted '>' in attributes") << "<div title='a>b' class=\"<table>\">deep</div>" << true;
        QTest::newRow("megabytes") << "<p>deep " + QString("word ").repeated(Markup::maxLessonMarkupChars / 5) + "</p>"
                                   << false;
    }
    void bounds()
    {
        QFETCH(QString, markup);
        QFETCH(bool, formatted);
        Course c;
        QCOMPARE(Markup::Bounded(markup, Markup::maxLessonMarkupChars), formatted);
        const QString plain = Qt::convertFromPlainText(Markup::Stripped(markup));
        for (const QString& html : {Markup::Html(markup, c.data), Markup::Lesson(markup, c.data)}) {
            QCOMPARE(html != plain, formatted);
            QVERIFY(Reader(html).toPlainText().contains("deep"));
        }
        QVERIFY(Markup::PlainText(markup).contains("deep"));
    }

    // The plain text of markup past the bounds: tags gone, blocks on lines of their own,
    // entities read, style and script contents left out, cut at the limit with an ellipsis.
    void stripped_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("text");
        QTest::newRow("blocks") << "<p>One</p><p>Two <b>bold</b></p><div>Three<br>Four</div>" << 100
                                << "One\nTwo bold\nThree\nFour";
        QTest::newRow("entities") << "Salt &amp; pepper &lt;b&gt; &#1587;&#x627; &bogus; & alone" << 100
                                  << QString("Salt & pepper <b> \u0633\u0627 &bogus; & alone");
        QTest::newRow("hidden parts") << "<head><title>T</title><style>p {x: '</p>'}</style></head>"
                                         "<script>alert(1)</script><!-- <p>comment</p> -->text" << 100 << "text";
        QTest::newRow("quoted '>'") << "<a title='x>y'>link</a>" << 100 << "link";
        QTest::newRow("white space") << "  a \n\t b  " << 100 << "a b";
        QTest::newRow("cut") << "<p>" + QString("x").repeated(50) + "</p>" << 10 << QString("x").repeated(10) + QChar(0x2026);
        QTest::newRow("unclosed tag at the end") << "text <table" << 100 << "text";
    }
    void stripped()
    {
        QFETCH(QString, markup);
        QFETCH(int, limit);
        QFETCH(QString, text);
        QCOMPARE(Markup::Stripped(markup, limit), text);
    }

    // Pictures are read only in a few raster formats, told from their first bytes, whatever
    // the file's name says: an SVG picture (which would load the files it names), and other
    // formats the toolkit reads, are refused on every road: embedded in a description, shown
    // in a lesson, and their sizes read.
    void pictureFormats_data()
    {
        QTest::addColumn<QByteArray>("format");   // what the file holds; written as "pic.png"
        QTest::addColumn<bool>("allowed");
        QTest::newRow("png") << QByteArray("png") << true;
        QTest::newRow("jpeg") << QByteArray("jpeg") << true;
        QTest::newRow("gif") << QByteArray("gif") << true;
        QTest::newRow("bmp") << QByteArray("bmp") << true;
        QTest::newRow("svg naming a file outside") << QByteArray("svg") << false;
        QTest::newRow("svg behind an xml declaration") << QByteArray("svg-xml") << false;
        QTest::newRow("compressed svg") << QByteArray("svgz") << false;
        QTest::newRow("xpm") << QByteArray("xpm") << false;
        QTest::newRow("ico") << QByteArray("ico") << false;
        QTest::newRow("jpeg magic, then svg") << QByteArray("jpeg-svg") << false;
    }
    void pictureFormats()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, allowed);
        Course c;
        const QString path = c.data + "/pic.png";
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                               "width='8' height='8'><image x='0' y='0' width='8' height='8' xlink:href='"
                               + QFile::encodeName(c.root.path()) + "/far.png'/></svg>";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (format == "gif") {
            // One red pixel (the toolkit writes no GIF).
            file.write(QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00"
                                  "\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 35));
        } else if (format == "svg") {
            file.write(svg);
        } else if (format == "svg-xml") {
            file.write("<?xml version='1.0'?>\n" + svg);
        } else if (format == "svgz") {
            file.close();
            QFile::remove(path);
            QFile plain(c.data + "/pic");
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write(svg);
            plain.close();
            QCOMPARE(QProcess::execute("gzip", {"-n", c.data + "/pic"}), 0);
            QVERIFY(QFile::rename(c.data + "/pic.gz", path));
        } else if (format == "jpeg-svg") {
            file.write("\xff\xd8\xff<svg" + svg.mid(4));
        } else {
            file.close();
            QVERIFY(red.save(path, format.constData()));
        }
        file.close();
        // The toolkit itself would read each of them.
        const QImage toolkit(path);
        QVERIFY2(!toolkit.isNull() || format == "jpeg-svg" || format == "svgz", format.constData());

        const Reader described(Markup::Html("<img src='pic.png'>", c.data));
        QCOMPARE(described.images.size(), allowed ? 1 : 0);
        const Reader lesson(Markup::Lesson("<img src='/img/pic.png'>", c.data));
        QCOMPARE(lesson.images.size(), allowed ? 1 : 0);
        QCOMPARE(Markup::LessonImage(QUrl::fromLocalFile(path).toString(), c.data).isNull(), !allowed);
        QCOMPARE(Picture::Size(path), allowed ? toolkit.size() : QSize());
        const QImage read = Picture::Read(path, 1 << 20, 1 << 20);
        QCOMPARE(read.isNull(), !allowed);
        if (allowed) {
            QCOMPARE(read, toolkit);
            // An embedded picture is one the label reads back as the same picture.
            QLabel label;
            label.setTextFormat(Qt::RichText);
            label.setText(Markup::Html("<img src='pic.png'>", c.data));
            label.adjustSize();
            const QImage shown = label.grab().toImage();
            const QColor colour = read.pixelColor(0, 0);
            QVERIFY(colour != label.palette().color(QPalette::Window));
            bool found = false;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor p = shown.pixelColor(x, y);
                    found = found || (qAbs(p.red() - colour.red()) < 40 && qAbs(p.green() - colour.green()) < 40
                                      && qAbs(p.blue() - colour.blue()) < 40);
                }
            QVERIFY(found);
        }
    }

    // Bytes that begin like an allowed picture but also like an SVG document to the toolkit's
    // own format guess are embedded as the picture they decode to, never as they are.
    void embeddedNotGuessedAsSvg()
    {
        Course c;
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray bmp;
        QBuffer out(&bmp);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(red.save(&out, "bmp"));
        out.close();
        // A bitmap's size field ("<!--") is not read by its reader: the picture stays valid.
        bmp.replace(2, 4, "<!--");
        QFile file(c.data + "/pic.bmp");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bmp);
        file.close();
        QVERIFY(!Picture::Read(bmp, 1 << 20).isNull());
        const Reader read(Markup::Html("<img src='pic.bmp'>", c.data));
        QCOMPARE(read.images.size(), 1);
        QVERIFY2(read.images[0].startsWith("data:image/png;base64,"), qPrintable(read.images[0].left(40)));
    }
};

QTEST_MAIN(TestMarkup)
#include "tst_markup.moc"
