// The course page: rows built from the course document (numbers, lengths, descriptions and
// the lesson fields other screens read), marking the lesson in progress, opening and closing
// segments, the page's search, and the media rows' menu with its download queue and delete
// question.
#include "Browser.h"
#include "Shown.h"
#include "TestShell.h"

#include "core/Globals.h"
#include "library/SCourse.h"
#include "library/WSaid.h"
#include "library/WSegment.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QMenu>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <QWidgetAction>

#include <sys/stat.h>

namespace {

QJsonArray Array(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// A window with the course page showing this content list from a course folder.
struct Page {
    LibraryFixture f;
    QTemporaryDir folder;
    SCourse* page = nullptr;

    explicit Page(const QJsonArray& content, const QJsonObject& user = {},
                  const QJsonObject& summary = QJsonObject{{"name", "Course"}})
    {
        QVERIFY(folder.isValid());
        f.win->side->Init();
        f.win->side->ShowCourse(QDir(folder.path()), summary, content, user);
        page = f.win->side->course;
    }

    // The row of item i, made as the page makes it when asked (its segment stays as it is).
    WContent* Row(int i) const { return page->Row(i); }
    void Write(const QString& name, int bytes) const
    {
        QFile file(QDir(folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(bytes, 'x')), qint64(bytes));
    }
};

const char* const Searchable = R"([
  {"type":"txt","stat":1,"_id":"000000000000000000000001","name":"Welcome","time":2},
  {"type":"seg","stat":1,"name":"Basics","desc":"first <b>steps</b>"},
  {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"Installing Tools",
   "time":60000,"desc":"see <a href='https://example.com/secret-page'>the notes</a>"},
  {"type":"aud","stat":1,"cdn":[1],"_id":"000000000000000000000003","name":"Talk","time":60000},
  {"type":"seg","stat":1,"name":"Advanced"},
  {"type":"exm","stat":1,"_id":"000000000000000000000004","name":"Final Quiz","exam":{"time":10}}
])";

}  // namespace

class TestSCourse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LoadResources(); }

    // Each row shows "N. name" after the direction mark, its length as a clock time without
    // leading zero hours and minutes (none for 0), and its kind's icon.
    void rowLine_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("length");   // "-": no length label
        QTest::addColumn<QString>("icon");
        QTest::newRow("330000 ms") << QByteArray(R"({"type":"vid","time":330000})") << "5:30" << "vid";
        QTest::newRow("59999 ms") << QByteArray(R"({"type":"vid","time":59999})") << "0:59" << "vid";
        QTest::newRow("0 ms") << QByteArray(R"({"type":"vid","time":0})") << "-" << "vid";
        QTest::newRow("900 s") << QByteArray(R"({"type":"aud","time":900000})") << "15:00" << "aud";
        QTest::newRow("3723 s") << QByteArray(R"({"type":"aud","time":3723000})") << "1:02:03" << "aud";
        QTest::newRow("24 h") << QByteArray(R"({"type":"vid","time":86400000})") << "" << "vid";
        QTest::newRow("text, 5 min") << QByteArray(R"({"type":"txt","time":5})") << "5:00" << "txt";
        QTest::newRow("attachments") << QByteArray(R"({"type":"dls","time":0})") << "-" << "dls";
        QTest::newRow("exam, 90 min") << QByteArray(R"({"type":"exm","exam":{"time":90}})") << "1:30:00" << "exm";
    }
    void rowLine()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, length);
        QFETCH(QString, icon);
        QJsonObject o = QJsonDocument::fromJson(entry).object();
        o.insert("stat", 1);
        o.insert("cdn", QJsonArray{1});
        o.insert("_id", "0123456789abcdef01234567");
        o.insert("name", "Getting Started");
        // Two unnumbered entries first: a hidden one and one of an unknown kind takes number 1.
        const QJsonArray content{QJsonObject{{"type", "vid"}, {"stat", 0}}, QJsonObject{{"type", "zip"}, {"stat", 1}}, o};
        Page p(content);
        WContent* row = p.Row(0);
        QVERIFY(row);
        QCOMPARE(row->nameLabel->text(), QStringLiteral("\u200E2. Getting Started"));
        QCOMPARE(row->nameLabel->toolTip(), QStringLiteral("Getting Started"));
        QCOMPARE(row->nameLabel->objectName(), QStringLiteral("name"));
        if (length == "-") {
            QVERIFY(!row->timeLabel);
        } else {
            QVERIFY(row->timeLabel);
            QCOMPARE(row->timeLabel->text(), length);
            QCOMPARE(row->timeLabel->objectName(), QStringLiteral("time"));
        }
        QCOMPARE(row->searchName, QStringLiteral("getting started"));
        // The kind's picture is the last thing on the line.
        QList<QLabel*> labels = row->findChildren<QLabel*>();
        const auto iconLabel = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return !l->pixmap(Qt::ReturnByValue).isNull(); });
        QVERIFY(iconLabel != labels.end());
        QCOMPARE((*iconLabel)->pixmap(Qt::ReturnByValue).cacheKey(), Icon::Icons.value(icon).cacheKey());
    }

    // A right-to-left interface puts the right-to-left mark before names, and a long name
    // is cut with an ellipsis.
    void rightToLeftAndElided()
    {
        const QString longName = QString(200, QLatin1Char('w'));
        Page p(QJsonArray{QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", longName}}}, {},
               QJsonObject{{"name", longName}});
        CONFS->ltr = false;
        WContent* row = WContent::Make(p.Row(0)->item, p.page);
        const QString shown = row->nameLabel->text();
        QVERIFY(shown.startsWith(QStringLiteral("\u200F1. w")));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() < longName.size());
        QVERIFY(p.page->title->text().endsWith(QChar(0x2026)));
    }

    // A description that is only markup and white space gets no label; one letter is enough
    // for a label, which shows only while the row is the lesson in progress.
    void descriptionLabel_data()
    {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<bool>("label");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("markup and space") << "<p> <b>\t</b></p>\n<br/>" << false;
        QTest::newRow("one letter") << "<p> <b>x</b></p>" << true;
        QTest::newRow("a link") << "<a href='https://example.com'>here</a>" << true;
    }
    void descriptionLabel()
    {
        QFETCH(QString, desc);
        QFETCH(bool, label);
        Page p(QJsonArray{QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", "T"}, {"desc", desc}}});
        WContent* row = p.Row(0);
        QCOMPARE(row->desc != nullptr, label);
        if (!label)
            return;
        QCOMPARE(row->desc->objectName(), QStringLiteral("desc"));
        // The text as the markup has it, white space aside.
        const QRegularExpression space("\\s");
        QCOMPARE(ShownText(row->desc).remove(space), "\u200E" + QTextDocumentFragment::fromHtml(desc).toPlainText().remove(space));
        QVERIFY(row->desc->isHidden());
        row->Mark(true);
        QVERIFY(!row->desc->isHidden());
        row->Mark(false);
        QVERIFY(row->desc->isHidden());
    }

    // Descriptions of rows and segments take pictures only from the course's "data" folder:
    // FIFOs, /dev/zero and pictures outside it, as images or backgrounds, are not read, so
    // the page builds and paints at once. Their links open only when they are http or https.
    void hostileDescriptions()
    {
        QTemporaryDir outside;
        const QString fifo = outside.path() + "/fifo";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        SavePicture(outside.path() + "/far.png", Qt::yellow);
        const QString traps = "<img src='" + fifo + "'><img src='fifo.png'><img src='/dev/zero'><img src='"
                              + outside.path() + "/far.png'><img src='../outside.png'><table background='" + fifo
                              + "'><tr><td background='/dev/zero'>cell</td></tr></table>";
        const QJsonArray content{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "S"},
                        {"desc", "Part " + traps + "<img src='green.png'> <a href='orva://x'>go</a>"}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", "T"},
                        {"desc", "Read " + traps + "<img src='/img/red.png'> <a href='file:///etc/passwd'>this</a>"}}};

        QTemporaryDir folder;
        const QString data = folder.path() + "/data";
        QVERIFY(QDir().mkpath(data));
        QCOMPARE(::mkfifo(QFile::encodeName(data + "/fifo.png").constData(), 0600), 0);
        SavePicture(data + "/red.png", Qt::red);
        SavePicture(data + "/green.png", Qt::green);
        SavePicture(folder.path() + "/outside.png", Qt::cyan);

        LibraryFixture f;
        f.win->side->Init();
        QElapsedTimer clock;
        clock.start();
        f.win->side->ShowCourse(QDir(folder.path()), QJsonObject{{"name", "Course"}}, content, {});
        SCourse* page = f.win->side->course;
        WContent* row = page->Row(0);
        QVERIFY(row && row->desc);
        row->Mark(true);
        const QImage shown = f.win->grab().toImage();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        WSegment* segment = page->segments.value(0);
        QVERIFY(segment && segment->desc);
        QVERIFY(ShownText(segment->desc).contains("Part"));
        QVERIFY(ShownText(row->desc).contains("Read"));
        QVERIFY(HasColour(shown, Qt::red));
        QVERIFY(HasColour(shown, Qt::green));
        QVERIFY(!HasColour(shown, Qt::cyan));
        QVERIFY(!HasColour(shown, Qt::yellow));

        Browser browser;
        const QStringList schemes{"https", "http", "file", "orva"};
        for (const QString& s : schemes)
            QDesktopServices::setUrlHandler(s, &browser, "Open");
        for (QLabel* label : {row->desc, segment->desc}) {
            QVERIFY(!label->openExternalLinks());
            for (const char* link : {"file:///etc/passwd", "orva://x", "http://example.com/a"})
                emit label->linkActivated(link);
        }
        for (const QString& s : schemes)
            QDesktopServices::unsetUrlHandler(s);
        QCOMPARE(browser.opened, QList<QUrl>({QUrl("http://example.com/a"), QUrl("http://example.com/a")}));
    }

    // Names are text: rows, segment heads, the page title, their tool tips and the delete
    // question show tags and entities as written.
    void namesAreText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tag") << "The <div> tag";
        QTest::newRow("image") << "<img src=/dev/zero> Zero";
        QTest::newRow("entity") << "Salt &amp; Pepper";
    }
    void namesAreText()
    {
        QFETCH(QString, name);
        const QJsonArray content{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", name}},
                                 QJsonObject{{"type", "vid"}, {"stat", 1}, {"cdn", QJsonArray{1}},
                                             {"_id", "0123456789abcdef01234567"}, {"name", name},
                                             {"size", QJsonArray{1000, 0}}}};
        Page p(content, {}, QJsonObject{{"name", name}});
        p.Write("0123456789abcdef01234567.kivo", 1000);
        auto* media = static_cast<WMedia*>(p.Row(0));
        WSegment* segment = p.page->segments.value(0);
        QVERIFY(media && segment);
        segment->Expand(true);
        QVERIFY(p.f.win->grab().width() > 0);

        QCOMPARE(ShownText(media->nameLabel), "\u200E1. " + name);
        QCOMPARE(ShownTip(media->nameLabel->toolTip()), name);
        QLabel* head = segment->head->findChild<QLabel*>("name");
        QVERIFY(head);
        QCOMPARE(ShownText(head), name);
        QCOMPARE(ShownTip(head->toolTip()), name);
        QCOMPARE(ShownText(p.page->title), name);

        QMenu menu;
        ActionOf(media->MenuActions(&menu), "Delete File")->trigger();
        QTRY_COMPARE(Dialogs(p.f.win.get()).size(), 1);
        WDialog* d = Dialogs(p.f.win.get())[0];
        QLabel* message = nullptr;
        for (QLabel* label : d->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                message = label;
        QVERIFY(message);
        QCOMPARE(ShownText(message), "Delete " + name + " File?");
        QVERIFY(Press(d, "Cancel"));
    }

    // Marking a row of a closed segment opens the segment and locks it: the arrow fades and
    // a click on the header does nothing. Unmarking unlocks it without closing it; then
    // clicks close and open it again.
    void markLocksSegment()
    {
        Page p(Array(Searchable));
        WContent* video = p.Row(1);
        WSegment* basics = p.page->segments.value(0);
        QVERIFY(basics);
        QCOMPARE(video->segment, basics);
        QVERIFY(!p.Row(0)->segment);
        QVERIFY(!basics->expanded);
        QVERIFY(basics->body->isHidden());
        QCOMPARE(basics->head->arrow->pixmap(Qt::ReturnByValue).cacheKey(), Icon::Icons.value("ub").cacheKey());

        video->Mark(true);
        QVERIFY(video->marked);
        QVERIFY(video->styleSheet().contains("#d7cfb6"));
        QVERIFY(basics->expanded);
        QVERIFY(!basics->body->isHidden());
        QCOMPARE(basics->head->arrow->pixmap(Qt::ReturnByValue).cacheKey(), Icon::Icons.value("db").cacheKey());
        QVERIFY(!basics->head->collapsible);
        QCOMPARE(basics->head->effect->opacity(), 0.3);
        QTest::mouseClick(basics->head, Qt::LeftButton);
        QVERIFY(basics->expanded);
        QVERIFY(!basics->body->isHidden());

        video->Mark(false);
        QVERIFY(video->styleSheet().isEmpty());
        QVERIFY(basics->expanded);
        QVERIFY(basics->head->collapsible);
        QCOMPARE(basics->head->effect->opacity(), 0.999);
        QTest::mouseClick(basics->head, Qt::RightButton);
        QVERIFY(basics->expanded);
        QTest::mouseClick(basics->head, Qt::LeftButton);
        QVERIFY(!basics->expanded);
        QVERIFY(basics->body->isHidden());
        QCOMPARE(basics->head->arrow->pixmap(Qt::ReturnByValue).cacheKey(), Icon::Icons.value("ub").cacheKey());
        QTest::mouseClick(basics->head, Qt::LeftButton);
        QVERIFY(basics->expanded);
        QVERIFY(!basics->body->isHidden());
    }

    // The page's search: rows match their lower-cased name or the plain text of their
    // description, segments also their own name and description, case ignored. Searching
    // never opens a segment and makes no row: a matching row of a closed segment is made when
    // the segment opens, and shows then, while the rows the query leaves out stay hidden.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");   // rows and segments not hidden
        const QStringList all{"Welcome", "Basics", "Installing Tools", "Talk", "Advanced", "Final Quiz"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("row name") << "install" << QStringList{"Basics", "Installing Tools"};
        QTest::newRow("segment name, any case") << "basics" << QStringList{"Basics"};
        QTest::newRow("segment description text") << "first steps" << QStringList{"Basics"};
        QTest::newRow("link text of a row") << "the notes" << QStringList{"Basics", "Installing Tools"};
        QTest::newRow("link target of a row") << "secret-page" << QStringList{};
        QTest::newRow("tag") << "<b>" << QStringList{};
        QTest::newRow("row outside segments") << "welcome" << QStringList{"Welcome"};
        QTest::newRow("exam") << "quiz" << QStringList{"Advanced", "Final Quiz"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        Page p(Array(Searchable));
        p.page->Search("zzz");   // a search before must not leave anything behind
        p.page->Search(query);
        // Only the row before the first segment is made: the segments were never opened.
        QCOMPARE(p.page->Rows(), QList<WContent*>{p.page->Made(0)});
        QStringList visible;
        for (WSegment* segment : p.page->segments)
            if (!segment->isHidden())
                visible << segment->searchName;
        // Opening every segment makes the rest; each follows the query as it is made.
        for (WSegment* segment : p.page->segments) {
            QVERIFY(!segment->expanded);
            segment->Expand(true);
        }
        for (int i = 0; i < p.page->document.items.size(); ++i)
            if (!p.page->Made(i)->isHidden())
                visible << p.page->Made(i)->item.name;
        std::sort(visible.begin(), visible.end());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(visible, shown);
        if (shown.contains("Installing Tools"))
            QVERIFY(p.Row(1)->isVisible());
        // Searching again reaches the rows made since.
        p.page->Search("talk");
        QVERIFY(p.Row(1)->isHidden());
        QVERIFY(!p.Row(2)->isHidden());
    }

    // What is said: a lesson whose kept captions (any language) hold the query shows, also
    // when nothing else of it matches, with its first such line and time under the row; the
    // line plays the lesson from that cue, by mouse and by keyboard. Captions kept after the
    // page opened are found once read.
    void spokenSearch()
    {
        const char* content = R"([
          {"type":"txt","stat":1,"_id":"000000000000000000000001","name":"Welcome","time":2},
          {"type":"seg","stat":1,"name":"Basics"},
          {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"Installing Tools",
           "time":600000,"subs":["en"]},
          {"type":"aud","stat":1,"cdn":[1],"_id":"000000000000000000000003","name":"Talk","time":600000,
           "subs":["en","fa"]}
        ])";
        Page p(Array(content));
        const QDir dir(p.folder.path());
        const auto write = [&dir](const QString& name, const QByteArray& text) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        QVERIFY(write(QStringLiteral("000000000000000000000003.en.vtt"),
                      "WEBVTT\n\n00:00.000 --> 00:03.000\nHello there\n\n"
                      "01:05.500 --> 01:08.000\nand now the <i>Zanzibar</i> lesson\n\n"
                      "02:00.000 --> 02:03.000\nzanzibar once more\n"));
        QVERIFY(write(QStringLiteral("000000000000000000000003.fa.vtt"),
                      "WEBVTT\n\n00:10.000 --> 00:12.000\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xaf\xd9\x86\xdb\x8c\xd8\xa7\n"));
        QVERIFY(write(QStringLiteral("000000000000000000000002.en.vtt"),
                      "WEBVTT\n\n00:30.000 --> 00:32.000\nopen the tools folder\n"));
        p.page->Captions();   // the files came after the page was built
        p.f.win->show();
        p.page->segments[0]->Expand(true);
        WContent* talk = p.Row(2);
        WContent* tools = p.Row(1);
        const auto said = [](WContent* row) { return row->findChild<WSaid*>(); };
        QTRY_VERIFY_WITH_TIMEOUT((p.page->Search("zanzibar"), said(talk) && said(talk)->isVisible()), 10000);
        QVERIFY(!talk->isHidden());
        QVERIFY(tools->isHidden());
        QVERIFY(!p.page->segments[0]->isHidden());
        QVERIFY(p.Row(0)->isHidden());
        // The first cue that says it, as plain text after its time, cut to the width it has.
        WSaid* line = said(talk);
        QVERIFY(line->width() <= talk->width());
        line->resize(600, line->height());
        QVERIFY2(line->text().contains(QStringLiteral("\u2026and now the Zanzibar lesson\u2026")), qPrintable(line->text()));
        QVERIFY(line->text().startsWith(QStringLiteral("1:05 ")));
        line->resize(180, line->height());
        QVERIFY2(line->text().contains(QStringLiteral("\u2026and")) && !line->text().contains(QStringLiteral("lesson")),
                 qPrintable(line->text()));
        QVERIFY(line->text().startsWith(QStringLiteral("1:05 ")));   // the time is kept
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
        talk->updateGeometry();
        QVERIFY(!said(talk)->accessibleName().isEmpty());

        QTest::mouseClick(said(talk), Qt::LeftButton);
        QCOMPARE(p.f.win->startedAt.size(), 1);
        QCOMPARE(p.f.win->startedAt[0].first, talk);
        QCOMPARE(p.f.win->startedAt[0].second, qint64(65500));
        said(talk)->setFocus();
        QTest::keyClick(said(talk), Qt::Key_Space);
        QCOMPARE(p.f.win->startedAt.size(), 2);
        QVERIFY(p.f.win->started.isEmpty());   // the row itself was not clicked

        // Every language: the Farsi file of the same lesson.
        p.page->Search(QStringLiteral("\u0633\u0644\u0627\u0645"));
        QVERIFY(!talk->isHidden());
        QVERIFY(said(talk)->isVisible());
        QVERIFY(said(talk)->text().startsWith(QStringLiteral("0:10 ")));
        // A row matching by name only shows no line; the line of the query before is gone.
        p.page->Search("talk");
        QVERIFY(!talk->isHidden());
        QVERIFY(!said(talk)->isVisible());
        // Words across two cues are not one line said.
        p.page->Search("there and now");
        QVERIFY(talk->isHidden());
        p.page->Search("");
        QVERIFY(!talk->isHidden() && !tools->isHidden());
        QVERIFY(!said(talk)->isVisible());
    }

    // The rows carry the document's values for the player, the exam screen and the text
    // view: media sizes, servers, title, picture, chapters and folder; the exam's settings
    // with its limit in minutes; the text with its images pointed at the "data" folder; the
    // gating exam and the segment.
    void lessonFields()
    {
        const QJsonArray content = Array(R"([
          {"type":"exm","stat":1,"_id":"eeeeeeeeeeeeeeeeeeeeee01","name":"Entry Test",
           "exam":{"time":15,"mark":70,"wait":30,"preq":1,"online":1},
           "items":[{"_id":"qqqqqqqqqqqqqqqqqqqqqq01","desc":"Q","opts":["a","b"]},{"_id":"x","opts":[]}]},
          {"type":"seg","stat":1,"name":"S"},
          {"type":"aud","stat":1,"cdn":[5,2],"_id":"aaaaaaaaaaaaaaaaaaaaaa01","name":"Audio One",
           "time":125500,"size":[1000,400],"img":"a.png","items":[{"name":"Intro","time":0},{"name":"Main","time":42}]},
          {"type":"txt","stat":1,"_id":"bbbbbbbbbbbbbbbbbbbbbb02","name":"Reading",
           "text":"<img src='/img/x.png'/> and /img/y.png /IMG/z"}
        ])");
        Page p(content, QJsonObject{{"exams", QJsonArray{"eeeeeeeeeeeeeeeeeeeeee01"}}});
        QCOMPARE(p.page->document.items.size(), 3);
        auto* exam = dynamic_cast<WExam*>(p.Row(0));
        auto* audio = dynamic_cast<WMedia*>(p.Row(1));
        auto* text = dynamic_cast<WText*>(p.Row(2));
        QVERIFY(exam && audio && text);

        QCOMPARE(exam->kind, WContent::EXAM);
        QVERIFY(exam->passed);
        QVERIFY(exam->prerequisite);
        QVERIFY(exam->online);
        QVERIFY(!exam->running);
        QCOMPARE(exam->mark, 70);
        QCOMPARE(exam->wait, 30);
        QCOMPARE(exam->count, 2);
        QCOMPARE(exam->items.value(0).opts, QStringList({"a", "b"}));
        QCOMPARE(exam->Time(), 15);
        QCOMPARE(exam->length, 15);
        QCOMPARE(exam->timeLabel->text(), QStringLiteral("15:00"));
        QVERIFY(!exam->exam);
        QVERIFY(!exam->segment);

        QCOMPARE(audio->kind, WContent::MEDIA);
        QVERIFY(audio->audioOnly);
        QCOMPARE(audio->mid, QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaa01"));
        QCOMPARE(audio->duration, 125);
        QCOMPARE(audio->length, 125);
        QCOMPARE(audio->sizes[0], 1000);
        QCOMPARE(audio->sizes[1], 400);
        QCOMPARE(audio->servers[0], 5);
        QCOMPARE(audio->servers[1], 2);
        QCOMPARE(audio->name, QStringLiteral("Audio One"));
        QCOMPARE(audio->searchName, QStringLiteral("audio one"));
        QCOMPARE(audio->picture, QStringLiteral("a.png"));
        QCOMPARE(audio->folder, QDir(p.folder.path()));
        QCOMPARE(audio->chapters.size(), 2);
        QCOMPARE(audio->chapters[1].name, QStringLiteral("Main"));
        QCOMPARE(audio->chapters[1].start, 42);
        QCOMPARE(audio->exam, exam);
        QCOMPARE(audio->segment, p.page->segments.value(0));
        QCOMPARE(audio->Lesson().size[1], qint64(400));

        const QString data = QDir(p.folder.path()).absoluteFilePath("data");
        QCOMPARE(text->text, "<img src='" + data + "/x.png'/> and " + data + "/y.png /IMG/z");
        QCOMPARE(text->exam, exam);
        QCOMPARE(text->length, 0);
    }

    // A row made without a page (as the window's own tests make them) has no segment and
    // leaves the text's image sources alone.
    void rowWithoutPage()
    {
        LibraryFixture f;
        const CourseDocument doc = CourseDocument::Read(
            QByteArray("{}"), QByteArray(R"([{"type":"txt","stat":1,"name":"T","text":"/img/a.png"},
                                           {"type":"vid","stat":1,"cdn":[1],"name":"V","time":1000}])"),
            QByteArray("{}"));
        std::unique_ptr<WContent> text(WContent::Make(doc.items[0], nullptr));
        std::unique_ptr<WContent> video(WContent::Make(doc.items[1], nullptr));
        QCOMPARE(static_cast<WText*>(text.get())->text, QStringLiteral("/img/a.png"));
        QVERIFY(!video->segment);
        video->Mark(true);
        QVERIFY(video->marked);
        video->Mark(false);
        QVERIFY(!video->marked);
    }

    // A left click starts the lesson through the window, for every kind; other buttons on
    // text and exam rows do nothing.
    void clickStarts()
    {
        Page p(Array(Searchable));
        p.page->segments[0]->Expand(true);
        p.page->segments[1]->Expand(true);
        QTRY_VERIFY(p.Row(1)->isVisible());
        const QList<WContent*> rows = p.page->Rows();
        QCOMPARE(rows.size(), 4);
        for (WContent* row : rows)
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(p.f.win->started, rows);
        QTest::mouseClick(p.Row(0), Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseClick(p.Row(3), Qt::MiddleButton, {}, QPoint(5, 5));
        QCOMPARE(p.f.win->started.size(), rows.size());
    }

    // The media menu offers "Add to Download List" while the variant's file is smaller than
    // its size and "Delete File" while it exists; the variant is the low-complexity one only
    // when preferred and present.
    void mediaMenu_data()
    {
        QTest::addColumn<bool>("vlow");
        QTest::addColumn<int>("lowSize");
        QTest::addColumn<QString>("file");   // written into the folder; empty: none
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QStringList>("entries");
        const QString normal = "0123456789abcdef01234567.kivo";
        const QString low = "0123456789abcdef01234567L.kivo";
        const QStringList both{"Add to Download List", "Delete File"};
        QTest::newRow("never downloaded") << false << 400 << "" << 0 << QStringList{"Add to Download List"};
        QTest::newRow("complete") << false << 400 << normal << 1000 << QStringList{"Delete File"};
        QTest::newRow("partly") << false << 400 << normal << 10 << both;
        QTest::newRow("empty file") << false << 400 << normal << 0 << both;
        QTest::newRow("low file ignored") << false << 400 << low << 400 << QStringList{"Add to Download List"};
        QTest::newRow("vlow, low complete") << true << 400 << low << 400 << QStringList{"Delete File"};
        QTest::newRow("vlow, normal complete") << true << 400 << normal << 1000 << QStringList{"Add to Download List"};
        QTest::newRow("vlow, no low variant") << true << 0 << normal << 1000 << QStringList{"Delete File"};
        QTest::newRow("vlow, no low variant, partly") << true << 0 << normal << 999 << both;
    }
    void mediaMenu()
    {
        QFETCH(bool, vlow);
        QFETCH(int, lowSize);
        QFETCH(QString, file);
        QFETCH(int, bytes);
        QFETCH(QStringList, entries);
        QJsonObject o{{"type", "vid"}, {"stat", 1}, {"cdn", QJsonArray{1, 1}}, {"_id", "0123456789ABCDEF01234567"},
                      {"name", "Lesson"}, {"size", QJsonArray{1000, lowSize}}};
        Page p(QJsonArray{o});
        CONFS->vlow = vlow;
        if (!file.isEmpty())
            p.Write(file, bytes);
        auto* media = static_cast<WMedia*>(p.Row(0));
        QMenu menu;
        const QList<QAction*> actions = media->MenuActions(&menu);
        QCOMPARE(Texts(actions), entries);
        QCOMPARE(menu.actions(), actions);
        for (QAction* a : actions)
            QVERIFY(qobject_cast<QWidgetAction*>(a));
    }

    // A right click on a media row opens its menu where the pointer is.
    void rightClickMenu()
    {
        Page p(QJsonArray{QJsonObject{{"type", "vid"}, {"stat", 1}, {"cdn", QJsonArray{1}},
                                      {"_id", "0123456789abcdef01234567"}, {"name", "Lesson"},
                                      {"size", QJsonArray{1000, 0}}}});
        WContent* row = p.Row(0);
        const QStringList entries = MenuFrom([&] { QTest::mouseClick(row, Qt::RightButton, {}, QPoint(5, 5)); });
        QCOMPARE(entries, QStringList{"Add to Download List"});
        QVERIFY(p.f.win->started.isEmpty());
    }

    // "Add to Download List" queues the open course's lesson with the variant, its size and
    // the title; choosing it again for the same file adds nothing.
    void addToDownloadList()
    {
        Page p(QJsonArray{QJsonObject{{"type", "vid"}, {"stat", 1}, {"cdn", QJsonArray{1, 1}},
                                      {"_id", "0123456789abcdef01234567"}, {"name", "Lesson One"},
                                      {"size", QJsonArray{1000, 400}}}});
        CONFS->vlow = true;
        auto* media = static_cast<WMedia*>(p.Row(0));
        for (int i = 0; i < 2; ++i) {
            QMenu menu;
            QAction* add = ActionOf(media->MenuActions(&menu), "Add to Download List");
            QVERIFY(add);
            add->trigger();
        }
        QCOMPARE(Rows("SELECT hex(lid), hex(cid), hex(mid), low, size, name FROM downloads"),
                 QStringList{"111111111111111111111111|222222222222222222222222|0123456789ABCDEF01234567|1|400|Lesson One"});
        // The download list is told of the new row once, with its id.
        QCOMPARE(p.f.win->queued.size(), 1);
        QCOMPARE(p.f.win->queued[0],
                 (QVariantList{Rows("SELECT id FROM downloads").value(0).toInt(),
                               QByteArray::fromHex("0123456789abcdef01234567"), 1, qint64(400), "Lesson One"}));
    }

    // "Delete File" asks first; only "Delete File" in the question has the window remove the
    // lesson's files.
    void deleteFile()
    {
        Page p(QJsonArray{QJsonObject{{"type", "vid"}, {"stat", 1}, {"cdn", QJsonArray{1}},
                                      {"_id", "0123456789abcdef01234567"}, {"name", "Lesson One"},
                                      {"size", QJsonArray{1000, 0}}}});
        p.Write("0123456789abcdef01234567.kivo", 1000);
        auto* media = static_cast<WMedia*>(p.Row(0));
        for (const QString& answer : {QStringLiteral("Cancel"), QStringLiteral("Delete File")}) {
            QMenu menu;
            QAction* remove = ActionOf(media->MenuActions(&menu), "Delete File");
            QVERIFY(remove);
            remove->trigger();
            QTRY_COMPARE(Dialogs(p.f.win.get()).size(), 1);
            WDialog* d = Dialogs(p.f.win.get())[0];
            QVERIFY(MessageOf(d).contains("Delete Lesson One File?"));
            QCOMPARE(ButtonsOf(d), QStringList({"Cancel", "Delete File"}));
            QVERIFY(p.f.win->removed.isEmpty());
            QVERIFY(Press(d, answer));
            QTRY_VERIFY(Dialogs(p.f.win.get()).isEmpty());
        }
        QCOMPARE(p.f.win->removed, QList<WMedia*>{media});
    }

    // Rows are made when they are needed: the page starts with the rows before the first
    // segment and the segment headers; opening a segment makes its description and rows,
    // once; asking for a row of a closed segment makes that segment's rows and leaves it
    // closed. Numbers, lengths and names are the document's whatever the order of making.
    void rowsWhenNeeded()
    {
        QJsonArray content{QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", "Intro"}}};
        for (int s = 0; s < 3; ++s) {
            content.append(QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", QString("S%1").arg(s)},
                                       {"desc", QString("About chapter %1").arg(s)}});
            for (int k = 0; k < 4; ++k)
                content.append(QJsonObject{{"type", "vid"}, {"stat", 1}, {"cdn", QJsonArray{1}},
                                           {"name", QString("L%1.%2").arg(s).arg(k)}, {"time", 60000 * (k + 1)}});
        }
        Page p(content);
        SCourse* page = p.page;
        QCOMPARE(page->document.items.size(), 13);
        QCOMPARE(page->segments.size(), 3);
        QCOMPARE(page->content->findChildren<WContent*>().size(), 1);
        QCOMPARE(page->content->findChildren<QLabel*>("desc").size(), 0);
        for (int i = 1; i < 13; ++i)
            QVERIFY(!page->Made(i));

        // Opening the middle segment makes its four rows, in order, and nothing else.
        WSegment* middle = page->segments[1];
        QTest::mouseClick(middle->head, Qt::LeftButton);
        QVERIFY(middle->expanded);
        QVERIFY(middle->desc && ShownText(middle->desc).contains("About chapter 1"));
        QCOMPARE(page->content->findChildren<WContent*>().size(), 5);
        for (int k = 0; k < 4; ++k) {
            WContent* row = page->Made(5 + k);
            QVERIFY(row);
            QCOMPARE(row->segment, middle);
            QCOMPARE(middle->layout->indexOf(row), k + 1);   // after the description
            QCOMPARE(ShownText(row->nameLabel), QString("\u200E%1. L1.%2").arg(6 + k).arg(k));
            QCOMPARE(row->timeLabel->text(), QString("%1:00").arg(k + 1));
            QVERIFY(row->isVisible());
        }
        // Closing and opening again makes nothing more.
        QTest::mouseClick(middle->head, Qt::LeftButton);
        QTest::mouseClick(middle->head, Qt::LeftButton);
        QCOMPARE(page->content->findChildren<WContent*>().size(), 5);

        // A row asked for by index: its segment's rows are made, the segment stays closed.
        WSegment* last = page->segments[2];
        WContent* row = page->Row(12);
        QVERIFY(row);
        QCOMPARE(row->item.name, QStringLiteral("L2.3"));
        QCOMPARE(page->content->findChildren<WContent*>().size(), 9);
        QVERIFY(!last->expanded);
        QVERIFY(last->body->isHidden());
        QVERIFY(!row->isVisible());
        QCOMPARE(page->IndexOf(row), 12);
        QCOMPARE(page->Row(12), row);
        QVERIFY(!page->Made(1));
        QVERIFY(!page->Row(13));
        QVERIFY(!page->Row(-1));
        QCOMPARE(page->IndexOf(nullptr), -1);
        last->Expand(true);
        QVERIFY(row->isVisible());
        QCOMPARE(page->content->findChildren<WContent*>().size(), 9);
    }

    // The exam that gates a lesson is found from the document, even when its segment was
    // never opened: asking makes the exam's row (its segment stays closed), a passed exam
    // keeps nothing closed, and a pass on the made row opens what it gates.
    void gateInSegmentNeverOpened()
    {
        const QJsonArray content = Array(R"([
          {"type":"seg","stat":1,"name":"First"},
          {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000001","name":"V1"},
          {"type":"exm","stat":1,"_id":"eeeeeeeeeeeeeeeeeeeeee01","name":"Gate","exam":{"preq":1}},
          {"type":"seg","stat":1,"name":"Second"},
          {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"V2"},
          {"type":"txt","stat":1,"_id":"000000000000000000000003","name":"T3"}
        ])");
        {
            Page p(content);
            WSegment* first = p.page->segments[0];
            p.page->segments[1]->Expand(true);
            WContent* later = p.page->Made(2);
            QVERIFY(later);
            QVERIFY(!later->exam);   // the exam's row is not made yet
            QVERIFY(!p.page->Made(1));
            QVERIFY(!p.page->Passed(1));

            WContent* gate = p.page->Gate(later);
            QVERIFY(gate);
            QCOMPARE(gate, p.page->Made(1));
            QCOMPARE(gate->item.name, QStringLiteral("Gate"));
            QVERIFY(!first->expanded);
            // Made now, the exam is linked to the rows it gates that were made before it.
            QCOMPARE(later->exam, gate);
            QCOMPARE(p.page->Made(3)->exam, gate);
            QVERIFY(!p.page->Gate(gate));
            QVERIFY(!p.page->Gate(p.page->Made(0)));

            static_cast<WExam*>(gate)->passed = true;
            QVERIFY(p.page->Passed(1));
            QVERIFY(!p.page->Gate(later));

            // A row that is not the page's has no gate from it.
            std::unique_ptr<WContent> stray(WContent::Make(later->item, nullptr));
            QVERIFY(!p.page->Gate(stray.get()));
        }
        {
            // Passed in the user state: nothing is closed and nothing more is made.
            Page p(content, QJsonObject{{"exams", QJsonArray{"eeeeeeeeeeeeeeeeeeeeee01"}}});
            WContent* later = p.page->Row(3);
            QVERIFY(p.page->Passed(1));
            QVERIFY(!p.page->Gate(later));
            QVERIFY(!p.page->Made(1));
        }
    }

    // Progress, tallies and the lesson to continue with reach rows made after they were
    // shown; the tallies count every segment's items from the document.
    void marksReachLaterRows()
    {
        const QJsonArray content = Array(R"([
          {"type":"seg","stat":1,"name":"A"},
          {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000001","name":"V1","time":100000},
          {"type":"vid","stat":1,"cdn":[1],"_id":"000000000000000000000002","name":"V2","time":100000},
          {"type":"exm","stat":1,"_id":"000000000000000000000003","name":"E"},
          {"type":"seg","stat":1,"name":"B"},
          {"type":"txt","stat":1,"_id":"000000000000000000000004","name":"T"}
        ])");
        Page p(content);
        Progress::Lessons lessons;
        lessons[QByteArray::fromHex("000000000000000000000001")].watched = {{0, 95}};
        lessons[QByteArray::fromHex("000000000000000000000002")].watched = {{0, 30}};
        p.page->Marks(lessons, [](int i) { return i == 2; });
        p.page->MarkLast(QByteArray::fromHex("000000000000000000000002"));
        QCOMPARE(p.page->segments[0]->head->tally->text(), WSegment::TallyText(2, 3));
        QCOMPARE(p.page->segments[1]->head->tally->text(), WSegment::TallyText(0, 1));
        QVERIFY(p.page->Rows().isEmpty());

        p.page->segments[0]->Expand(true);
        QVERIFY(p.Row(0)->done);
        QVERIFY(p.Row(0)->tick->isVisible());
        QVERIFY(!p.Row(1)->done);
        QCOMPARE(p.Row(1)->watched, 0.3);
        QVERIFY(p.Row(1)->bar->isVisible());
        QVERIFY(p.Row(1)->last);
        QVERIFY(!p.Row(0)->last);
        QVERIFY(p.Row(2)->done);
        QVERIFY(!p.Row(3)->done);
        QVERIFY(!p.Row(3)->last);
    }

    // A new course replaces the rows; the old ones go once control is back in the event loop.
    void rebuild()
    {
        Page p(Array(Searchable));
        QPointer<WContent> old = p.Row(0);
        p.page->Search("welcome");   // the search texts of the first course are made
        p.f.win->side->ShowCourse(QDir(p.folder.path()), QJsonObject{{"name", "Other"}},
                                  Array(R"([{"type":"txt","stat":1,"name":"Only"}])"), {});
        QVERIFY(old);
        QCOMPARE(p.page->Rows().size(), 1);
        QCOMPARE(p.page->Rows()[0]->item.name, QStringLiteral("Only"));
        QCOMPARE(p.page->title->text(), QStringLiteral("Other"));
        QTRY_VERIFY(!old);
        QVERIFY(!p.page->isHidden());
        // A search of the new course matches the new course's texts.
        QVERIFY(!p.page->Rows()[0]->isHidden());
        p.page->Search("welcome");
        QVERIFY(p.page->Rows()[0]->isHidden());
        p.page->Search("only");
        QVERIFY(!p.page->Rows()[0]->isHidden());
    }

    // Replacing the page, or closing it, never waits for the old page's search texts: the
    // job made for the first course is held up until the second course is shown (and the
    // page deleted), and it lets go by itself only after a long while, which the test sees.
    void oldSearchJobIsNotWaitedFor()
    {
        struct Gate {
            QSemaphore open;
            std::atomic<bool> waitedOut{false};
        };
        auto gate = std::make_shared<Gate>();
        Page p(Array(Searchable));
        auto held = [gate](const CourseDocument& doc) {
            if (!gate->open.tryAcquire(1, 20000))
                gate->waitedOut = true;
            return ContentIndex(doc);
        };
        p.page->makeIndex = held;
        p.f.win->side->ShowCourse(QDir(p.folder.path()), QJsonObject{{"name", "First"}}, Array(Searchable), {});
        p.page->makeIndex = [](const CourseDocument& doc) { return ContentIndex(doc); };
        p.f.win->side->ShowCourse(QDir(p.folder.path()), QJsonObject{{"name", "Other"}},
                                  Array(R"([{"type":"txt","stat":1,"name":"Only"}])"), {});
        QVERIFY(!gate->waitedOut);
        p.page->Search("only");
        QVERIFY(!p.page->Rows()[0]->isHidden());

        // Closing: the page goes while its job is still held up.
        p.page->makeIndex = held;
        p.f.win->side->ShowCourse(QDir(p.folder.path()), QJsonObject{{"name", "Third"}}, Array(Searchable), {});
        delete p.f.win->side->course;
        p.f.win->side->course = nullptr;
        QVERIFY(!gate->waitedOut);
        gate->open.release(2);
    }
};

QTEST_MAIN(TestSCourse)
#include "tst_scourse.moc"
