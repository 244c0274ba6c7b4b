// The text lesson screen: a lesson shown with its pictures fitted to the browser at two
// widths and drawn from the course's "data" folder only, links handed to the system browser
// only when http or https, broken markup still shown, and the window opening a text lesson
// from the course page.
#include "Browser.h"
#include "Shown.h"
#include "../app/tst_win.h"
#include "lessons/MText.h"
#include "library/CourseDocument.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "ui/BButton.h"
#include "player/WMain.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

namespace {

// A course folder whose "data" holds a blue picture 2000 pixels wide and a green one 300
// wide; a red picture lies outside "data".
struct Course {
    QTemporaryDir root;
    QString folder = root.path() + "/course";
    QString data = folder + "/data";
    Course()
    {
        QVERIFY(QDir().mkpath(data));
        Save(data + "/wide.png", 2000, Qt::blue);
        Save(data + "/small.png", 300, Qt::green);
        Save(folder + "/outside.png", 300, Qt::red);
    }
    static void Save(const QString& path, int width, Qt::GlobalColor colour)
    {
        QImage image(width, 40, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(path, "PNG"));
    }
};

double Width(MText& text, int i)
{
    QTextCursor c(text.document());
    c.setPosition(text.images.value(i) + 1);
    return c.charFormat().toImageFormat().width();
}

}  // namespace

class TestMText : public QObject {
    Q_OBJECT
private slots:
    // The pictures follow the browser's width on every resize: 2000 pixels show 758 wide in
    // an 800-pixel browser and 358 in a 400-pixel one; 300 pixels stay 300 at 800. They are
    // drawn; the picture outside "data" is not, even when asked for by its file URL.
    void picturesFollowTheWidth()
    {
        Course c;
        MText text;
        text.resize(800, 600);
        text.Show("Pictures", "<p>Intro<br/> <img src='" + c.data + "/wide.png'> then <img src='/img/small.png'>"
                  "<img src='" + c.folder + "/outside.png'></p>", c.data);
        QVERIFY(text.isVisible());
        QCOMPARE(text.images.size(), 2);
        QCOMPARE(Width(text, 0), 758.0);
        QCOMPARE(Width(text, 1), 300.0);
        const QImage shown = text.grab().toImage();
        QVERIFY(HasColour(shown, Qt::blue));
        QVERIFY(HasColour(shown, Qt::green));
        QVERIFY(!HasColour(shown, Qt::red));
        QVERIFY(!text.document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(c.folder + "/outside.png")).isValid());
        QVERIFY(!text.document()->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(c.data + "/wide.png")).isValid());

        text.resize(400, 600);
        QCOMPARE(Width(text, 0), 358.0);
        QCOMPARE(Width(text, 1), 300.0);
        QVERIFY(text.toPlainText().startsWith("Pictures"));
        QCOMPARE(text.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(text.layoutDirection(), Qt::RightToLeft);
    }

    // Each picture is read and checked once per lesson, not at every paint: a picture
    // replaced on disk while the lesson is open keeps showing as it was read, through
    // repaints and resizes; the next lesson reads it anew.
    void picturesReadOncePerLesson()
    {
        Course c;
        MText text;
        text.resize(800, 600);
        const QString body = "<p><img src='/img/wide.png'></p>";
        text.Show("Cached", body, c.data);
        QVERIFY(HasColour(text.grab().toImage(), Qt::blue));
        Course::Save(c.data + "/wide.png", 2000, Qt::yellow);
        for (int i = 0; i < 5; ++i) {
            text.resize(800 - 50 * i, 600);
            const QImage shown = text.grab().toImage();
            QVERIFY(HasColour(shown, Qt::blue));
            QVERIFY(!HasColour(shown, Qt::yellow));
        }
        text.Show("Cached", body, c.data);
        const QImage next = text.grab().toImage();
        QVERIFY(HasColour(next, Qt::yellow));
        QVERIFY(!HasColour(next, Qt::blue));
    }

    // A second lesson replaces the first and its pictures.
    void nextLessonReplaces()
    {
        Course c;
        MText text;
        text.resize(500, 400);
        text.Show("One", "<p><img src='/img/wide.png'> <img src='/img/small.png'></p>", c.data);
        text.Show("Two", "<p>Just text</p>", c.data);
        QVERIFY(text.images.isEmpty());
        QVERIFY(text.toPlainText().startsWith("Two"));
        QVERIFY(!text.toPlainText().contains("One"));
    }

    // A picture that is not in "data" yet is left out; once it has arrived, Refresh shows it
    // where the reader is, and with nothing new it rebuilds nothing. Files that appear outside
    // "data" (by path or by a name that climbs out) stay out.
    void refreshShowsPicturesThatArrived()
    {
        Course c;
        MText text;
        text.resize(500, 300);
        text.Show("Late", "<p>" + QString("Line<br/>").repeated(80) + "<img src='/img/late.png'><img src='"
                  + c.folder + "/late-outside.png'><img src='/img/../late-escape.png'></p>", c.data);
        QVERIFY(text.images.isEmpty());
        QVERIFY(!text.Refresh());
        text.verticalScrollBar()->setValue(200);

        Course::Save(c.data + "/late.png", 300, Qt::green);
        Course::Save(c.folder + "/late-outside.png", 300, Qt::red);
        Course::Save(c.folder + "/late-escape.png", 300, Qt::red);
        QVERIFY(text.Refresh());
        QCOMPARE(text.images.size(), 1);
        QCOMPARE(Width(text, 0), 300.0);
        QCOMPARE(text.verticalScrollBar()->value(), 200);
        QVERIFY(text.toPlainText().startsWith("Late"));
        QVERIFY(!text.Refresh());

        text.verticalScrollBar()->setValue(text.verticalScrollBar()->maximum());
        const QImage shown = text.grab().toImage();
        QVERIFY(HasColour(shown, Qt::green));
        QVERIFY(!HasColour(shown, Qt::red));
    }

    // Only http and https links reach the system browser; a relative or file link neither
    // opens nor replaces the lesson.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/more" << true;
        QTest::newRow("http") << "http://example.com/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "notes.html" << false;
        QTest::newRow("custom") << "orva://x" << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        Browser browser;
        for (const char* scheme : {"http", "https", "file", "orva"})
            QDesktopServices::setUrlHandler(scheme, &browser, "Open");
        Course c;
        MText text;
        text.Show("Links", "<p><a href='" + link + "'>go</a></p>", c.data);
        emit text.anchorClicked(QUrl(link));
        QCOMPARE(browser.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(browser.opened.first(), QUrl(link));
        QVERIFY(text.toPlainText().contains("go"));
        QVERIFY(text.source().isEmpty());
        for (const char* scheme : {"http", "https", "file", "orva"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // A click on a link (the browser scrolls by mouse drag) reaches the system browser.
    void clickOnLink()
    {
        Browser browser;
        QDesktopServices::setUrlHandler("https", &browser, "Open");
        Course c;
        MText text;
        text.resize(500, 300);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        text.Show("Links", "<p>Read <a href='https://example.com/more'>more here</a> please</p>", c.data);
        QTextCursor at = text.document()->find("more here");
        QVERIFY(!at.isNull());
        at.setPosition(at.selectionStart() + 2);
        const QPoint point = text.cursorRect(at).center();
        QTest::mousePress(text.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(text.viewport(), Qt::LeftButton, {}, point);
        QTRY_COMPARE(browser.opened.size(), 1);
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(browser.opened.first(), QUrl("https://example.com/more"));
    }

    // Markup that never closes still opens, with its text.
    void brokenMarkup()
    {
        Course c;
        MText text;
        text.Show("Broken", "<p><b>never closed <i>nor this <img src='/img/wide.png' <table><tr><td>cell", c.data);
        QVERIFY(text.isVisible());
        QVERIFY2(text.toPlainText().contains("never closed"), qPrintable(text.toPlainText()));
    }

    // The window opens a text lesson of the course page in the text screen, over the whole
    // player area, with the sidebar button; leaving it hides the screen again.
    void windowOpensTextLesson()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        Course c;
        win->folder = QDir(c.folder);
        const QJsonArray content{QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "0d3e0c0a5e0d3e0c0a5e1005"},
                                             {"name", "Reading"}, {"text", "<p>Body<img src='/img/wide.png'></p>"}}};
        const CourseDocument doc =
            CourseDocument::Read(QByteArray("{}"), QJsonDocument(content).toJson(), QByteArray("{}"));
        QCOMPARE(doc.items.size(), 1);
        WContent* row = WContent::Make(doc.items[0], win->side, nullptr, c.folder);
        win->Start(row);
        auto* text = static_cast<MText*>(win->main->text);
        QVERIFY(text->isVisible());
        QVERIFY(win->main->sideButton->isVisible());
        QCOMPARE(text->size(), win->main->size());
        QVERIFY(text->toPlainText().startsWith("Reading"));
        QCOMPARE(text->images.size(), 1);
        QCOMPARE(Width(*text, 0), double(std::min(2000, text->width() - 42)));
        QCOMPARE(win->current, row);
        win->Stop(false, false);
        QVERIFY(!text->isVisible());
        QCOMPARE(win->current, nullptr);
    }
};

QTEST_MAIN(TestMText)
#include "tst_mtext.moc"
