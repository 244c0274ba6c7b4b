// A generated lesson started through the window plays to its end on both video surfaces of
// a real window, and a screenshot taken while it plays shows the picture in the fitted
// rectangle with the control bar over the player.
#include "tst_win.h"
#include "library/WContent.h"
#include "media/Decoder.h"
#include "player/WFoot.h"
#include "library/WSide.h"
#include "player/MVideoG.h"
#include "player/WMain.h"

#include <QProcess>
#include <QScreen>
#include <QSignalSpy>

namespace {
const char* const Mid = "5f2b0c9e8d7a6b5c4d3e2f10";

bool Dark(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; }
}

class TestWinPlay : public QObject {
    Q_OBJECT
    QTemporaryDir media;
    QString lesson;

private slots:
    void initTestCase()
    {
        Startup::PrepareApplication();   // resources and the style sheet, as at start-up
        lesson = media.filePath("lesson.kivo");
        QProcess tool;
        tool.start(KIVOTOOL, {"gen", "--duration", "4", "--size", "320x180", "--fps", "25", "--gop", "25", lesson});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
    }

    void playsToTheEnd_data()
    {
        QTest::addColumn<bool>("gpu");
        QTest::newRow("raster") << false;
        QTest::newRow("opengl") << true;
    }
    void playsToTheEnd()
    {
        QFETCH(bool, gpu);
        WinFixture<> f;
        Win* win = f.win.get();
        CONFS->vgpu = gpu;
        QTemporaryDir course;
        QVERIFY(QFile::copy(lesson, course.filePath(QStringLiteral("%1.kivo").arg(Mid))));
        const QByteArray content = QStringLiteral(R"([{"type":"seg","stat":1,"name":"One"},
            {"type":"vid","stat":1,"cdn":[1],"_id":"%1","name":"Lesson","time":4000,"size":[%2,0]}])")
                                       .arg(Mid)
                                       .arg(QFileInfo(lesson).size())
                                       .toUtf8();
        const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), content, QByteArray("{}"));
        QCOMPARE(doc.items.size(), 1);
        auto* item = static_cast<WMedia*>(WContent::Make(doc.items.first(), win->side));
        win->decoder->courseDir = course.path();
        QVERIFY(win->main->Surface());   // as opening a course does
        QSignalSpy playing(win->decoder, &Decoder::Playing);
        QSignalSpy errors(win->decoder, &Decoder::Error);

        win->Start(item);
        QTRY_VERIFY_WITH_TIMEOUT(win->lastPos >= 1, 10000);
        QVERIFY(win->main->hasMedia);
        QVERIFY(win->main->foot->isVisible());
        QVERIFY(win->main->surfaceWidget->isVisible());
        const QRect fit = WMain::Fit(win->main->width(), win->main->height(), 320, 180);
        QCOMPARE(win->main->surfaceWidget->geometry(), fit);

        // A real screenshot of the window on the X server. The X server shows what was drawn
        // a moment ago, later under load (the sanitizer build): shots are taken until the
        // picture is up, for a few seconds at most.
        QImage shot;
        const QPoint origin = win->main->mapTo(win, QPoint(0, 0));
        auto at = [&](QPoint p) {
            const qreal ratio = shot.width() / qreal(win->width());
            return shot.pixel(int((origin.x() + p.x()) * ratio), int((origin.y() + p.y()) * ratio));
        };
        // The picture fills its rectangle: its upper part shows the colour bars, not black;
        // outside the fitted rectangle (between header and picture) the player stays black.
        const QPoint inside(fit.center().x(), fit.top() + fit.height() / 4);
        const QPoint outside(fit.center().x(), fit.top() - 10);
        auto shown = [&] {
            shot = win->screen()->grabWindow(win->winId()).toImage();
            return !Dark(at(inside)) && (fit.top() <= 90 || Dark(at(outside)));
        };
        QTest::qWait(200);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
        const QString saved = QDir::temp().filePath(QStringLiteral("orva-playing-%1.png").arg(gpu ? "opengl" : "raster"));
        shot.save(saved);
        qInfo("screenshot: %s", qPrintable(saved));
        // The control bar sits at the bottom edge over the player.
        QCOMPARE(win->main->foot->geometry().bottom(), win->main->height() - 1);

        // Played to its end: the end of the lesson is reported.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(playing.begin(), playing.end(),
                                             [](const QList<QVariant>& a) { return a.at(0).toInt() == -2; }),
                                 15000);
        QCOMPARE(errors.size(), 0);
        win->Stop(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(win->decoder->pendingStarts.load(), 0, 5000);
    }

    // A spoken-word hit plays its lesson from the cue, also when the start position alone
    // would be passed over (here: in the lesson's last seconds), and the playing lesson jumps
    // to another cue of its own.
    void playsFromCue()
    {
        WinFixture<> f;
        Win* win = f.win.get();
        QTemporaryDir course;
        QVERIFY(QFile::copy(lesson, course.filePath(QStringLiteral("%1.kivo").arg(Mid))));
        const QByteArray content = QStringLiteral(R"([{"type":"vid","stat":1,"cdn":[1],"_id":"%1","name":"Lesson",
            "time":4000,"size":[%2,0],"subs":["en"]}])")
                                       .arg(Mid)
                                       .arg(QFileInfo(lesson).size())
                                       .toUtf8();
        const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), content, QByteArray("{}"));
        auto* item = static_cast<WMedia*>(WContent::Make(doc.items.first(), win->side));
        win->decoder->courseDir = course.path();
        QVERIFY(win->main->Surface());
        QSignalSpy playing(win->decoder, &Decoder::Playing);
        const auto jumpedTo = [&playing](int second) {
            return std::any_of(playing.begin(), playing.end(), [second](const QList<QVariant>& a) {
                return a.at(1).toBool() && a.at(0).toInt() == second;
            });
        };

        win->StartAt(item, 2500);
        QTRY_VERIFY_WITH_TIMEOUT(jumpedTo(2), 10000);
        QCOMPARE(win->current, static_cast<WContent*>(item));
        playing.clear();
        win->StartAt(item, 1200);   // the lesson that plays: a jump, no new start
        QTRY_VERIFY_WITH_TIMEOUT(jumpedTo(1), 10000);
        QVERIFY(std::none_of(playing.begin(), playing.end(), [](const QList<QVariant>& a) { return a.at(0).toInt() == -1; }));
        win->Stop(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(win->decoder->pendingStarts.load(), 0, 5000);
    }

    // The renderer setting changed during a lesson: the lesson plays on with the surface it
    // began with (a resize too), and the next lesson starts on the surface the setting asks
    // for, showing its picture.
    void rendererChangedDuringLesson_data()
    {
        QTest::addColumn<bool>("gpu");   // at the first lesson; the second gets the other
        QTest::newRow("raster, then OpenGL") << false;
        QTest::newRow("OpenGL, then raster") << true;
    }
    void rendererChangedDuringLesson()
    {
        QFETCH(bool, gpu);
        WinFixture<> f;
        Win* win = f.win.get();
        CONFS->vgpu = gpu;
        QTemporaryDir course;
        QVERIFY(QFile::copy(lesson, course.filePath(QStringLiteral("%1.kivo").arg(Mid))));
        const QByteArray content = QStringLiteral(R"([{"type":"seg","stat":1,"name":"One"},
            {"type":"vid","stat":1,"cdn":[1],"_id":"%1","name":"Lesson","time":4000,"size":[%2,0]}])")
                                       .arg(Mid)
                                       .arg(QFileInfo(lesson).size())
                                       .toUtf8();
        const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), content, QByteArray("{}"));
        auto* item = static_cast<WMedia*>(WContent::Make(doc.items.first(), win->side));
        win->decoder->courseDir = course.path();
        QVERIFY(win->main->Surface());
        QSignalSpy errors(win->decoder, &Decoder::Error);

        win->Start(item);
        QTRY_VERIFY_WITH_TIMEOUT(win->lastPos >= 1, 10000);
        CONFS->vgpu = !gpu;
        win->resize(win->width() - 60, win->height() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(win->lastPos >= 2, 10000);
        QCOMPARE(errors.size(), 0);
        QCOMPARE(dynamic_cast<MVideoG*>(win->main->surface) != nullptr, gpu);
        win->Stop(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(win->decoder->pendingStarts.load(), 0, 5000);

        win->Start(item);
        QCOMPARE(dynamic_cast<MVideoG*>(win->main->surface) != nullptr, !gpu);
        QTRY_VERIFY_WITH_TIMEOUT(win->lastPos >= 1, 10000);
        const QRect fit = WMain::Fit(win->main->width(), win->main->height(), 320, 180);
        const QPoint inside = win->main->mapTo(win, QPoint(fit.center().x(), fit.top() + fit.height() / 4));
        auto shown = [&] {
            const QImage shot = win->screen()->grabWindow(win->winId()).toImage();
            const qreal ratio = shot.width() / qreal(win->width());
            return !Dark(shot.pixel(int(inside.x() * ratio), int(inside.y() * ratio)));
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
        QCOMPARE(errors.size(), 0);
        win->Stop(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(win->decoder->pendingStarts.load(), 0, 5000);
    }
};

QTEST_MAIN(TestWinPlay)
#include "tst_winplay.moc"
