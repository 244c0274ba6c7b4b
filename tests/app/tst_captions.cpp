// Captions in a real window: a generated lesson with caption files beside it plays on both
// video surfaces; every picture goes on screen with the cue of its own time (also at twice
// the speed and after a jump back); the box is drawn above the control bar, moves when the
// bar hides, and its white text stands out from the dark box on a screenshot. The "CC" menu
// and the key C turn captions on and off, the choice is kept per course, and a transcript
// line plays the lesson from its cue.
#include "tst_win.h"
#include "core/CaptionChoice.h"
#include "library/WContent.h"
#include "media/Decoder.h"
#include "player/Captions.h"
#include "player/MCaption.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "player/WTranscript.h"
#include "library/WSide.h"
#include "ui/BButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
const char* const Mid = "5f2b0c9e8d7a6b5c4d3e2f10";

// The lesson's cues: start, end (ms), English and Farsi text.
struct Line {
    int start, end;
    const char* en;
    const char* fa;
};
const Line kLines[] = {
    {0, 2000, "Hello learners", "سلام به همه"},
    {2000, 4000, "Second line", "خط دوم درس"},
    {4000, 6000, "Last words", "آخرین کلمات"},
};

QByteArray File(bool farsi)
{
    QByteArray f = "WEBVTT\n\n";
    for (const Line& l : kLines) {
        f += QStringLiteral("%1 --> %2\n").arg(QTime(0, 0).addMSecs(l.start).toString("hh:mm:ss.zzz"),
                                                QTime(0, 0).addMSecs(l.end).toString("hh:mm:ss.zzz")).toUtf8();
        f += QByteArray(farsi ? l.fa : l.en) + "\n\n";
    }
    return f;
}

QString Expected(qint64 ms, bool farsi)
{
    for (const Line& l : kLines)
        if (l.start <= ms && ms < l.end)
            return QString::fromUtf8(farsi ? l.fa : l.en);
    return QString();
}

int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

double Contrast(QRgb a, QRgb b)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    auto lum = [&](QRgb c) { return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c)); };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
}  // namespace

class TestCaptions : public QObject {
    Q_OBJECT
    QTemporaryDir media;
    QString lesson, audioLesson;

    struct Course {
        QTemporaryDir dir;
        WMedia* item = nullptr;
    };
    // A course folder with the lesson and its caption files (langs: "en", "fa").
    void Make(Win* win, Course& c, const QStringList& langs, bool audio = false)
    {
        const QString& file = audio ? audioLesson : lesson;
        QVERIFY(QFile::copy(file, c.dir.filePath(QStringLiteral("%1.kivo").arg(Mid))));
        for (const QString& lang : langs) {
            QFile f(c.dir.filePath(QStringLiteral("%1.%2.vtt").arg(Mid, lang)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(File(lang == QLatin1String("fa")));
        }
        const QByteArray content = QStringLiteral(R"([{"type":"seg","stat":1,"name":"One"},
            {"type":"%3","stat":1,"cdn":[1],"_id":"%1","name":"Lesson","time":6000,"size":[%2,0]}])")
                                       .arg(Mid)
                                       .arg(QFileInfo(file).size())
                                       .arg(audio ? "aud" : "vid")
                                       .toUtf8();
        const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), content, QByteArray("{}"));
        QCOMPARE(doc.items.size(), 1);
        c.item = static_cast<WMedia*>(WContent::Make(doc.items.first(), win->side));
        win->decoder->courseDir = c.dir.path();
        win->folder = QDir(c.dir.path());
    }

    static QStringList ShownTexts(const MCaption* caption)
    {
        QStringList out;
        for (const WebVtt::Cue& c : caption->Shown())
            out << c.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        Startup::PrepareApplication();
        lesson = media.filePath("lesson.kivo");
        QProcess tool;
        tool.start(KIVOTOOL, {"gen", "--duration", "6", "--size", "640x360", "--fps", "25", "--gop", "25", lesson});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        audioLesson = media.filePath("audio.kivo");
        tool.start(KIVOTOOL, {"gen", "--duration", "6", "--audio-only", audioLesson});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
    }

    // Every picture shows the cue of its own time, in English and in Farsi, on both
    // surfaces; at 2x and after a jump back as well. The box sits above the control bar and
    // its text reads against it on the screen.
    void cueWithItsPicture_data()
    {
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<bool>("farsi");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("ltr");   // the interface's direction
        QTest::newRow("raster, English") << false << false << false << true;
        QTest::newRow("raster, Farsi in an English interface") << false << true << false << true;
        QTest::newRow("opengl, Farsi in an English interface") << true << true << false << true;
        QTest::newRow("opengl, English in a Farsi interface") << true << false << false << false;
        QTest::newRow("audio lesson, English") << false << false << true << true;
    }
    void cueWithItsPicture()
    {
        QFETCH(bool, gpu);
        QFETCH(bool, farsi);
        QFETCH(bool, audio);
        QFETCH(bool, ltr);
        WinFixture<> f(ltr);
        Win* win = f.win.get();
        // Wide enough that the picture reaches under the control bar.
        win->resize(1400, 620);
        QTRY_VERIFY(win->main->width() > 1000);
        CONFS->vgpu = gpu;
        win->lid = QByteArray(12, 'a');
        win->cid = QByteArray(12, 'b');
        Course c;
        Make(win, c, {"en", "fa"}, audio);
        QVERIFY(win->main->Surface());
        // The learner turned captions on in this language before.
        QVERIFY(CaptionChoice::Write(win->lid, win->cid, {true, true, farsi ? "fa" : "en"}));

        // Each picture as it reaches the screen: its time and the cues shown with it.
        QStringList wrong;
        int pictures = 0;
        MCaption* caption = win->main->caption;
        connect(win->decoder, &Decoder::Paint, this, [&](AVFrame* frame) {
            if (!frame || frame->pts == AV_NOPTS_VALUE)
                return;
            // The surface holds the frame until the next one, which comes after this call.
            const qint64 ms = frame->pts / 1000;
            ++pictures;
            const QString want = Expected(ms, farsi);
            const QString got = ShownTexts(caption).join('|');
            if (got != want || caption->isVisible() == want.isEmpty())
                wrong << QStringLiteral("%1 ms: shown \"%2\", expected \"%3\"").arg(ms).arg(got, want);
        });

        // An audio lesson's time comes in whole seconds: each one shows its cue.
        connect(win->decoder, &Decoder::Playing, this, [&](int second) {
            if (!audio || second < 0 || second >= 6)
                return;
            ++pictures;
            const QString want = Expected(second * 1000, farsi);
            const QString got = ShownTexts(caption).join('|');
            if (got != want)
                wrong << QStringLiteral("second %1: shown \"%2\", expected \"%3\"").arg(second).arg(got, want);
        });

        win->Start(c.item);
        QTRY_VERIFY_WITH_TIMEOUT(win->main->captions->now >= 500, 10000);
        QCOMPARE(win->main->captions->audioOnly, audio);
        QCOMPARE(win->main->captions->shown, true);
        QVERIFY(win->main->foot->cc->isVisible());

        // The box: above the control bar while it shows, centred on the picture, at most
        // two-thirds of its width.
        const QRect box = caption->geometry();
        const QRect picture = audio ? win->main->rect() : win->main->surfaceWidget->geometry();
        QVERIFY(win->main->foot->isVisible());
        QVERIFY2(box.bottom() < win->main->foot->y(), qPrintable(QStringLiteral("box %1,%2 %3x%4 foot at %5")
                 .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).arg(win->main->foot->y())));
        QVERIFY(box.width() <= picture.width() * 2 / 3 + 1);
        QVERIFY(qAbs(box.center().x() - picture.center().x()) <= 1);
        QVERIFY(caption->Shown().first().rightToLeft == farsi);

        // On the screen: the box is dark, its text white, and the two far apart.
        QImage shot;
        const QPoint origin = win->main->mapTo(win, box.topLeft());
        int ink = 0, dark = 0, total = 0;
        QRgb inkColour = qRgb(255, 255, 255), boxColour = qRgb(0, 0, 0);
        auto measure = [&] {
            shot = win->screen()->grabWindow(win->winId()).toImage();
            const qreal ratio = shot.width() / qreal(win->width());
            ink = dark = total = 0;
            QVector<int> darkLumas;
            for (int y = 2; y < box.height() - 2; ++y) {
                for (int x = 2; x < box.width() - 2; ++x) {
                    const QRgb p = shot.pixel(int((origin.x() + x) * ratio), int((origin.y() + y) * ratio));
                    ++total;
                    if (Luma(p) >= 235) {
                        ++ink;
                        inkColour = p;
                    } else if (Luma(p) <= 80) {
                        ++dark;
                        darkLumas << Luma(p);
                    }
                }
            }
            if (!darkLumas.isEmpty()) {
                std::sort(darkLumas.begin(), darkLumas.end());
                const int m = darkLumas[darkLumas.size() / 2];
                boxColour = qRgb(m, m, m);
            }
            return total > 0 && ink * 50 > total && dark * 2 > total;
        };
        QTest::qWait(200);
        QTRY_VERIFY_WITH_TIMEOUT(measure(), 5000);
        QVERIFY2(Contrast(inkColour, boxColour) >= 4.5, qPrintable(QString::number(Contrast(inkColour, boxColour))));
        const QString saved = QDir::temp().filePath(QStringLiteral("orva-captions-%1-%2%3.png")
                                                        .arg(audio ? "audio" : gpu ? "opengl" : "raster",
                                                             farsi ? "fa" : "en", ltr ? "" : "-rtl-ui"));
        shot.save(saved);
        qInfo("screenshot: %s (ink %d, box %d of %d pixels)", qPrintable(saved), ink, dark, total);

        // The bar hides: the box moves down, still above the picture's bottom.
        QVERIFY(win->main->foot->y() < picture.bottom());
        for (int k = 0; k < 3; ++k)
            win->main->Controls(false);
        QVERIFY(!win->main->foot->isVisible());
        QVERIFY(caption->geometry().bottom() > box.bottom());
        QVERIFY(caption->geometry().bottom() <= picture.bottom());
        win->main->Controls(true);

        if (audio) {
            // Through the lesson: every second reported showed its cue.
            QTRY_VERIFY_WITH_TIMEOUT(pictures >= 5, 15000);
            win->Stop(false, false);
            QTRY_COMPARE_WITH_TIMEOUT(win->decoder->pendingStarts.load(), 0, 5000);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join('\n')));
            return;
        }

        // Twice the speed, to the last cue; then back to the start.
        win->main->foot->rate->slider->setValue(15);
        QTRY_VERIFY2_WITH_TIMEOUT(win->main->captions->now >= 4200,
                                  qPrintable(QStringLiteral("at %1 ms, second %2, playing %3")
                                                 .arg(win->main->captions->now).arg(win->lastPos).arg(win->playing)),
                                  10000);
        const int before = pictures;
        win->Jump(0);
        QTRY_VERIFY_WITH_TIMEOUT(pictures > before + 5 && win->main->captions->now < 2000, 10000);
        QCOMPARE(ShownTexts(caption), QStringList{Expected(win->main->captions->now, farsi)});
        win->Stop(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(win->decoder->pendingStarts.load(), 0, 5000);
        QVERIFY2(pictures > 20, qPrintable(QString::number(pictures)));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join('\n')));
    }

    // A cue's own direction: a right-to-left cue aligned to its start puts a short last line
    // at the right of its box, a left-to-right one at the left, whatever the interface.
    void direction_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("right");
        QTest::newRow("Farsi") << QByteArray("سلام به همه شما که اینجا هستید\nسلام") << true;
        QTest::newRow("English") << QByteArray("Hello to all of you who are here\nHi") << false;
    }
    void direction()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, right);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        const WebVtt::Track t = WebVtt::Parse("WEBVTT\n\n00:01.000 --> 00:02.000 align:start\n" + text + "\n");
        QCOMPARE(t.cues.size(), 1);
        const MCaption::Drawn d = MCaption::Draw(t.cues, QRect(0, 0, 1280, 720), 720, 1, 1.0);
        QCOMPARE(d.boxes.size(), 1);
        // The last line's ink: the bottom quarter of the box.
        const QImage& img = d.image;
        int left = img.width(), rightmost = -1;
        for (int y = img.height() * 3 / 4; y < img.height() - 2; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qRed(img.pixel(x, y)) > 200) {
                    left = std::min(left, x);
                    rightmost = std::max(rightmost, x);
                }
        QVERIFY(rightmost > left);
        const int middle = img.width() / 2;
        QVERIFY2(right ? left > middle : rightmost < middle,
                 qPrintable(QStringLiteral("ink %1..%2 of %3").arg(left).arg(rightmost).arg(img.width())));
        // Larger settings draw larger boxes.
        QVERIFY(MCaption::FontPixels(720, 0) < MCaption::FontPixels(720, 1));
        QVERIFY(MCaption::FontPixels(720, 1) < MCaption::FontPixels(720, 2));
        QVERIFY(MCaption::Draw(t.cues, QRect(0, 0, 1280, 720), 720, 2, 1.0).bounds.height() > d.bounds.height());
    }

    // The menu and the key C; the choice kept per course, and a new course starting with
    // the learner's latest choice when its lesson has that language.
    void menuKeyAndChoice()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        Captions* cc = win->main->captions;
        Course c;
        Make(win, c, {"en", "fa"});
        const auto files = Captions::Find(QDir(c.dir.path()), Mid, {"fa", "en"});
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].first, QStringLiteral("fa"));   // the document's order
        const QByteArray a(12, 'a'), b(12, 'b'), z(12, 'z');

        // Off until the learner turns them on.
        cc->Lesson(a, a, files, false);
        QVERIFY(!cc->shown);
        QVERIFY(win->main->foot->cc->isVisibleTo(win->main->foot));
        // The menu: "Off", then each language by its own name, then the transcript.
        QMetaObject::invokeMethod(win->main->foot->cc, "click", Qt::QueuedConnection);
        QTRY_VERIFY(cc->menu->isVisible());
        QStringList names;
        for (QAction* act : cc->menu->actions())
            if (!act->isSeparator())
                names << act->text();
        QCOMPARE(names, (QStringList{QCoreApplication::translate("Captions", "Captions Off"), "فارسی", "English",
                                     QCoreApplication::translate("Captions", "Transcript")}));
        cc->menu->actions().at(1)->trigger();
        cc->menu->hide();
        QVERIFY(cc->shown);
        QCOMPARE(cc->lang, QStringLiteral("fa"));

        // C anywhere in the window: off, then on again in the language chosen last.
        win->activateWindow();
        QTRY_VERIFY(win->isActiveWindow());
        QTest::keyClick(win, Qt::Key_C);
        QVERIFY(!cc->shown);
        QTest::keyClick(win, Qt::Key_C);
        QVERIFY(cc->shown);
        QCOMPARE(cc->lang, QStringLiteral("fa"));
        // Not while typing: the transcript's search field keeps the letter.
        cc->ShowTranscript(true);
        win->main->transcript->search->setFocus();
        QTRY_VERIFY(win->main->transcript->search->hasFocus());
        QTest::keyClick(win->main->transcript->search, Qt::Key_C);
        QVERIFY(cc->shown);
        QCOMPARE(win->main->transcript->search->text(), QStringLiteral("c"));
        win->main->transcript->search->clear();
        cc->ShowTranscript(false);

        // A new course starts with the latest choice (Farsi on); turned off there.
        cc->Lesson(b, b, files, false);
        QVERIFY(cc->shown);
        QCOMPARE(cc->lang, QStringLiteral("fa"));
        cc->Choose(QString());
        // Course a kept its own choice; b kept off.
        cc->Lesson(a, a, files, false);
        QVERIFY(cc->shown);
        QCOMPARE(cc->lang, QStringLiteral("fa"));
        cc->Lesson(b, b, files, false);
        QVERIFY(!cc->shown);
        // A new course whose lesson lacks the latest language starts off; with it, on.
        cc->Lesson(a, a, files, false);   // a is now the latest: Farsi on
        cc->Choose(QStringLiteral("fa"));
        const auto english = Captions::Find(QDir(c.dir.path()), Mid, {}).mid(0, 1);
        QCOMPARE(english.first().first, QStringLiteral("en"));
        cc->Lesson(z, z, english, false);
        QVERIFY(!cc->shown);
        // No caption files: no button, C does nothing.
        cc->Lesson(z, z, {}, false);
        QVERIFY(!win->main->foot->cc->isVisibleTo(win->main->foot));
        QTest::keyClick(win, Qt::Key_C);
        QVERIFY(!cc->shown);
    }

    // The transcript lists every cue with its time; a click on a line plays from there; the
    // search keeps the matching lines; a broken file is said to be unreadable.
    void transcript()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        win->lid = QByteArray(12, 'a');
        win->cid = QByteArray(12, 'c');
        Course c;
        Make(win, c, {"en"});
        QVERIFY(win->main->Surface());
        Captions* cc = win->main->captions;
        QSignalSpy playing(win->decoder, &Decoder::Playing);
        win->Start(c.item);
        QTRY_VERIFY_WITH_TIMEOUT(win->lastPos >= 1, 10000);
        QVERIFY(!cc->shown);   // the transcript works with captions off on the picture
        cc->ShowTranscript(true);
        WTranscript* pane = win->main->transcript;
        QVERIFY(pane->isVisible());
        // The picture makes room for the pane.
        QVERIFY(win->main->surfaceWidget->geometry().right() < pane->geometry().left());
        QCOMPARE(pane->list->count(), 3);
        QCOMPARE(pane->list->item(1)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("0:02 Second line"));
        QVERIFY(!pane->note->isVisible());
        QTRY_VERIFY(pane->lit == 0);

        QTest::qWait(100);
        const QString saved = QDir::temp().filePath(QStringLiteral("orva-transcript.png"));
        win->screen()->grabWindow(win->winId()).save(saved);
        qInfo("screenshot: %s", qPrintable(saved));

        // A click on the last line plays from its cue.
        playing.clear();
        const QRect row = pane->list->visualItemRect(pane->list->item(2));
        QTest::mouseClick(pane->list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(playing.begin(), playing.end(),
                                             [](const QList<QVariant>& a) {
                                                 return a.at(0).toInt() == 4 && a.at(1).toBool();
                                             }),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pane->lit, 2, 5000);

        // The search keeps the lines that hold the text.
        QTest::keyClicks(pane->search, "LINE");
        QVERIFY(pane->list->item(0)->isHidden());
        QVERIFY(!pane->list->item(1)->isHidden());
        QVERIFY(pane->list->item(2)->isHidden());
        pane->search->clear();
        QVERIFY(!pane->list->item(0)->isHidden());

        win->Stop(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(win->decoder->pendingStarts.load(), 0, 5000);

        // A broken cue: the rest listed, the note shown.
        QFile broken(c.dir.filePath(QStringLiteral("%1.en.vtt").arg(Mid)));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("WEBVTT\n\n00:01.000 --> 00:02.000\nkept\n\n00:0x.000 --> 00:03.000\nbroken\n");
        broken.close();
        cc->Lesson(win->lid, win->cid, Captions::Find(QDir(c.dir.path()), Mid), false);
        QCOMPARE(pane->list->count(), 1);
        QVERIFY(pane->note->isVisible());
        QCOMPARE(pane->note->text(), QStringLiteral("Captions could not be read"));
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
