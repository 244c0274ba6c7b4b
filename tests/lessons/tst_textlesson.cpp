// A text lesson's document without a browser: the line-break rule, the heading, the
// pictures' own centred paragraphs and their widths for a browser width, read once per
// picture from the file.
#include "lessons/TextLesson.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// A course "data" folder with pictures of the given widths (10 pixels high).
struct Data {
    QTemporaryDir root;
    QString path = root.path() + "/data";
    Data() { QVERIFY(QDir().mkpath(path)); }
    void Picture(const QString& name, int width)
    {
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path + "/" + name, "PNG"));
    }
};

// One block of the shaped document: its text (a picture as "#"), whether it is a centred
// picture paragraph, and its proportional line height (0 when none).
QString Describe(const QTextDocument& doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        QString text = b.text();
        text.replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
        text.replace(QChar::LineSeparator, QLatin1String("<br>"));
        QString kind;
        if (f.alignment() == (Qt::AlignHCenter | Qt::AlignVCenter) && f.topMargin() == 5 && f.bottomMargin() == 10)
            kind = QStringLiteral("centred");
        else if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() == 125)
            kind = QStringLiteral("125");
        else
            kind = QStringLiteral("other");
        blocks << text.trimmed() + QLatin1Char(':') + kind;
    }
    return blocks.join(QLatin1String(" | "));
}

}  // namespace

class TestTextLesson : public QObject {
    Q_OBJECT
private slots:
    // The break before a picture or a preformatted block goes with the white space after
    // it; any other break stays. Case-sensitive, as the markup is written.
    void br_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("break, picture") << "a<br/><img src=x>" << "a<img src=x>";
        QTest::newRow("break, spaces, picture") << "a<br>  \n\t <img src=x>" << "a<img src=x>";
        QTest::newRow("break, preformatted") << "a<br/>\n<pre>p</pre>" << "a<pre>p</pre>";
        QTest::newRow("break, text") << "a<br/> b<img>" << "a<br/> b<img>";
        QTest::newRow("break, other tag") << "a<br/><b>x</b>" << "a<br/><b>x</b>";
        QTest::newRow("upper case") << "a<BR/><IMG>" << "a<BR/><IMG>";
        QTest::newRow("two") << "<br><img><br/> <pre>" << "<img><pre>";
    }
    void br()
    {
        QFETCH(QString, body);
        QFETCH(QString, replaced);
        QCOMPARE(QString(body).replace(TextLesson::Br(), QStringLiteral("<\\1")), replaced);
    }

    // The markup shaped as the browser shows it: heading, 125 % paragraphs, each picture
    // or run of adjacent pictures in its own centred paragraph, no empty paragraph around a
    // picture, the text after it in a new 125 % paragraph.
    void shape_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("blocks");
        QTest::newRow("break, spaces, picture, text")
            << "<p>Before<br/>   <img src='/img/a.png'>after</p>"
            << "Name:125 | Before:125 | #:centred | after:125";
        QTest::newRow("two adjacent pictures, then text")
            << "<p>x<img src='/img/a.png'><img src='/img/b.png'>y</p>" << "Name:125 | x:125 | ##:centred | y:125";
        QTest::newRow("picture alone in its paragraph")
            << "<p>one</p><p><img src='/img/a.png'></p><p>two</p>" << "Name:125 | one:125 | #:centred | two:125";
        QTest::newRow("pictures apart") << "<p><img src='/img/a.png'> and <img src='/img/b.png'></p>"
                                        << "Name:125 | #:centred | and:125 | #:centred";
        QTest::newRow("break before preformatted") << "<p>a<br/> <pre>code</pre></p>" << "Name:125 | a:125 | code:125";
        QTest::newRow("preformatted wraps like text") << "<pre>one   two\nthree</pre>" << "Name:125 | one two three:125";
        QTest::newRow("picture that cannot be shown") << "<p>a<img src='/img/none.png'>b</p>" << "Name:125 | ab:125";
    }
    void shape()
    {
        QFETCH(QString, body);
        QFETCH(QString, blocks);
        Data d;
        d.Picture("a.png", 40);
        d.Picture("b.png", 50);
        QTextDocument doc;
        doc.setHtml(TextLesson::Html("Name", body, d.path));
        const QList<int> images = TextLesson::Shape(doc);
        QCOMPARE(Describe(doc), blocks);
        QCOMPARE(images, TextLesson::Images(doc));
        QCOMPARE(images.size(), blocks.count('#'));
        // The heading is centred by its markup.
        QCOMPARE(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }

    // The name is plain text: markup in it is shown as written and loads nothing.
    void nameIsPlain()
    {
        Data d;
        QTextDocument doc;
        doc.setHtml(TextLesson::Html("<img src='/img/a.png'> & <b>x</b>", "<p>t</p>", d.path));
        QCOMPARE(doc.begin().text(), QStringLiteral("<img src='/img/a.png'> & <b>x</b>"));
        QVERIFY(TextLesson::Images(doc).isEmpty());
    }

    // Never wider than the picture, never wider than the room (the browser's width less 42).
    void displayWidth_data()
    {
        QTest::addColumn<int>("natural");
        QTest::addColumn<int>("browser");
        QTest::addColumn<int>("shown");
        QTest::newRow("2000 in 800") << 2000 << 800 << 758;
        QTest::newRow("300 in 800") << 300 << 800 << 300;
        QTest::newRow("300 in 343") << 300 << 343 << 300;
        QTest::newRow("300 in 342") << 300 << 342 << 300;
        QTest::newRow("300 in 341") << 300 << 341 << 299;
        QTest::newRow("tiny browser") << 300 << 20 << 1;
        QTest::newRow("unreadable") << -1 << 800 << 0;
    }
    void displayWidth()
    {
        QFETCH(int, natural);
        QFETCH(int, browser);
        QFETCH(int, shown);
        QCOMPARE(TextLesson::DisplayWidth(natural, browser), shown);
    }

    // Fit sets the widths at quality 100 with no height; the natural width is read from the
    // file once and cached in the format, so replacing the file later changes nothing.
    void fit()
    {
        Data d;
        d.Picture("wide.png", 2000);
        d.Picture("small.png", 300);
        QTextDocument doc;
        doc.setHtml(TextLesson::Html("N", "<p>a<img src='/img/wide.png' height=900>b<img src='/img/small.png'></p>", d.path));
        const QList<int> images = TextLesson::Shape(doc);
        QCOMPARE(images.size(), 2);
        const auto format = [&](int i) {
            QTextCursor c(&doc);
            c.setPosition(images[i] + 1);
            return c.charFormat().toImageFormat();
        };
        TextLesson::Fit(doc, images, 800, d.path);
        QCOMPARE(format(0).width(), 758.0);
        QCOMPARE(format(1).width(), 300.0);
        QCOMPARE(format(0).quality(), 100);
        QVERIFY(!format(0).hasProperty(QTextFormat::ImageHeight));
        QCOMPARE(format(0).property(QTextFormat::UserProperty).toInt(), 2000);

        QVERIFY(QFile::remove(d.path + "/wide.png"));
        d.Picture("wide.png", 100);
        TextLesson::Fit(doc, images, 500, d.path);
        QCOMPARE(format(0).width(), 458.0);
        QCOMPARE(format(1).width(), 300.0);
        TextLesson::Fit(doc, images, 1200, d.path);
        QCOMPARE(format(0).width(), 1158.0);
    }

    // A picture whose size cannot be read (its file went away after the lesson opened) is
    // left without a width; the rest of the lesson is fitted.
    void fitUnreadable()
    {
        Data d;
        d.Picture("gone.png", 900);
        d.Picture("kept.png", 900);
        QTextDocument doc;
        doc.setHtml(TextLesson::Html("N", "<p><img src='/img/gone.png'> <img src='/img/kept.png'></p>", d.path));
        const QList<int> images = TextLesson::Shape(doc);
        QVERIFY(QFile::remove(d.path + "/gone.png"));
        TextLesson::Fit(doc, images, 500, d.path);
        QTextCursor c(&doc);
        c.setPosition(images[0] + 1);
        QVERIFY(!c.charFormat().hasProperty(QTextFormat::ImageWidth));
        c.setPosition(images[1] + 1);
        QCOMPARE(c.charFormat().toImageFormat().width(), 458.0);
    }
};

QTEST_MAIN(TestTextLesson)
#include "tst_textlesson.moc"
