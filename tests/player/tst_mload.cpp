// The loading panel, its spinner and the still-picture panel.
#include "core/Globals.h"
#include "player/MImage.h"
#include "player/MLoad.h"
#include "ui/WLoad.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Checks the loading widgets' static helpers (the spinner's arc and percent, the wait text and the
// still picture's layout), then their widgets: the states of the loading panel, its help link, and
// which picture files the still panel will show.
class TestMLoad : public QObject {
    Q_OBJECT
private slots:
    void arcFollowsTheAnimation_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("span");
        // Start and span are in sixteenths of a degree, and negative values turn clockwise. The
        // span grows from 720 (45°) to 5040 (315°) at v 1 and shrinks back to 720 by v 2. The
        // start moves back by t/2 plus a part that grows with v.
        QTest::newRow("start") << 0.0 << 0 << 0 << -720;            // 45 degrees
        QTest::newRow("half a second") << 0.5 << 500 << -1800 - 250 << -2880;
        QTest::newRow("one second") << 1.0 << 1000 << -3600 - 500 << -5040;   // 315 degrees
        QTest::newRow("shrinking") << 1.5 << 1500 << -7560 - 750 << -2880;
        QTest::newRow("end") << 2.0 << 1999 << -11520 - 999 << -720;
        // Fractions are dropped, not rounded: t/2 = 1.5 adds only −1.
        QTest::newRow("fraction truncates") << 0.001 << 3 << -3 - 1 << -724;
    }
    void arcFollowsTheAnimation()
    {
        QFETCH(double, v);
        QFETCH(int, t);
        QFETCH(int, start);
        QFETCH(int, span);
        QCOMPARE(WLoad::Arc(v, t), qMakePair(start, span));
    }

    void percentRoundsHalvesUp()
    {
        // 0.125 gives 12.5, which rounds up to 13. 0.004 gives 0.4, which rounds down to 0.
        QCOMPARE(WLoad::Percent(0.5), QStringLiteral("50%"));
        QCOMPARE(WLoad::Percent(0.125), QStringLiteral("13%"));
        QCOMPARE(WLoad::Percent(0.004), QStringLiteral("0%"));
    }

    void panelStates()
    {
        QWidget player;
        player.resize(640, 360);
        auto* load = new MLoad(&player);
        load->resize(640, 360);
        player.show();
        // The panel starts hidden even though its parent is shown.
        QVERIFY(!load->isVisible());
        QCOMPARE(load->spinner->size(), QSize(80 + 9 + 2, 80 + 9 + 2));

        // With an empty message, status and help stay hidden. A message shows both, as the next
        // Show proves.
        load->Show(0.5, QString());
        QVERIFY(load->isVisible() && load->spinner->isVisible());
        QVERIFY(!load->status->isVisible() && !load->help->isVisible());
        QCOMPARE(load->spinner->animation.state(), QAbstractAnimation::Running);

        load->Show(0.3, "Error 2 while downloading from http://dl1");
        QVERIFY(load->status->isVisible() && load->help->isVisible());
        QCOMPARE(load->status->text(), QStringLiteral("Error 2 while downloading from http://dl1"));

        // Stop hides the panel and the spinner and halts the animation, so nothing keeps animating
        // off screen.
        load->Stop();
        QVERIFY(load->hidden);
        QVERIFY(!load->isVisible() && !load->spinner->isVisible());
        QCOMPARE(load->spinner->animation.state(), QAbstractAnimation::Stopped);

        load->Show(0, QString());   // a new wait starts the spinner again
        QVERIFY(!load->hidden && load->spinner->isVisible());
        QCOMPARE(load->spinner->animation.state(), QAbstractAnimation::Running);
        // A progress of 1 means done, so the spinner stops and hides on its own while the panel
        // stays up.
        load->spinner->Show(1);   // complete: the spinner stops and hides itself
        QVERIFY(!load->spinner->isVisible());
        QCOMPARE(load->spinner->animation.state(), QAbstractAnimation::Stopped);
    }

    // The wait under the spinner, in the English catalog's words.
    void waitHint_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("bytesPerSec");
        QTest::addColumn<bool>("resuming");
        QTest::addColumn<QString>("text");
        // Wait seconds are rounded up (3.2 gives 4, 0.2 gives 1, 4.0 stays 4). The rate is shown
        // in thousands of bytes, rounded (45600 gives 46, 999 gives 1). A negative value drops its
        // part; when both are unknown the text is empty.
        QTest::newRow("starting") << 3.2 << 120000.0 << false << QStringLiteral("Starting in 4 s · 120 KB/s");
        QTest::newRow("a stall, under a second") << 0.2 << 45600.0 << true << QStringLiteral("Resuming in 1 s · 46 KB/s");
        QTest::newRow("whole seconds stay") << 4.0 << 999.0 << false << QStringLiteral("Starting in 4 s · 1 KB/s");
        QTest::newRow("wait not known") << -1.0 << 30000.0 << false << QStringLiteral("30 KB/s");
        QTest::newRow("nothing known") << 5.0 << -1.0 << true << QString();
    }
    void waitHint()
    {
        QFETCH(double, seconds);
        QFETCH(double, bytesPerSec);
        QFETCH(bool, resuming);
        QFETCH(QString, text);
        Q_INIT_RESOURCE(orva);
        QTranslator english;
        // The expected strings are English, so the catalog must be installed before WaitText
        // builds them.
        QVERIFY(english.load(QStringLiteral(":/qm/English")));
        QCoreApplication::installTranslator(&english);
        QCOMPARE(MLoad::WaitText(seconds, bytesPerSec, resuming), text);

        // Shown under the spinner while the panel shows; a new wait starts without it.
        QWidget player;
        auto* load = new MLoad(&player);
        player.show();
        // The panel is shown first, so the hint label's visibility reflects Hint and not the
        // panel.
        load->Show(0.2, QString());
        load->Hint(seconds, bytesPerSec, resuming);
        QCOMPARE(load->eta->text(), text);
        QCOMPARE(load->eta->isVisible(), !text.isEmpty());
        load->Stop();
        // The new wait hides the old hint until Hint is called again.
        load->Show(0, QString());
        QVERIFY(!load->eta->isVisible());
        QCoreApplication::removeTranslator(&english);
    }

    void helpOpensTheNetworkPage()
    {
        domain = "help.example.org/en";
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        MLoad load(nullptr);
        load.help->click();
        // The handler is removed before the comparison, so a failing check cannot leave https
        // bound to the local recorder.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl("https://help.example.org/en/player/")});
    }

    void pictureLayout()
    {
        // The picture is a centred square about two thirds of the shorter side: 500 gives 334 at
        // ((1000−334)/2, (500−334)/2) = (333, 83), and 300 gives 200 at (50, 200).
        const MImage::Layout wide = MImage::Place(1000, 500);
        QCOMPARE(wide.backdrop, QRect(-16, -250, 1016, 1032));
        QCOMPARE(wide.picture, QRect(333, 83, 334, 334));
        const MImage::Layout tall = MImage::Place(300, 600);
        QCOMPARE(tall.backdrop, QRect(-160, 0, 610, 620));
        QCOMPARE(tall.picture, QRect(50, 200, 200, 200));
    }

    void pictureShowsOrHides()
    {
        QTemporaryDir dir;
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(dir.filePath("cover.png")));
        QFile junk(dir.filePath("junk.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();

        QWidget player;
        auto* still = new MImage(&player);
        still->resize(200, 100);
        still->folder = QDir(dir.path());
        player.show();
        for (const char* name : {"", "missing.png", "junk.png"}) {
            // The panel is made visible before each try, so a hidden result means Show hid it.
            still->show();
            still->Show(name);
            QVERIFY2(!still->isVisible(), name);
        }
        still->Show("cover.png");
        QVERIFY(still->isVisible());
        // The picture is drawn square in the middle: its centre is red.
        const QImage shot = still->grab().toImage();
        // (100, 50) is the centre of the 200×100 panel.
        QCOMPARE(QColor(shot.pixel(100, 50)), QColor(Qt::red));
    }

    // Only what the image fetch could have written shows: a name it refuses (absolute,
    // "..") or anything but a regular file inside the folder hides the panel without being
    // read, so a FIFO or /dev/zero cannot block it.
    void pictureOnlyFromItsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("in the folder") << "sub/cover.png" << true;
        QTest::newRow("absolute") << "@ROOT/far.png" << false;
        QTest::newRow("parent") << "../outside.png" << false;
        QTest::newRow("FIFO") << "fifo.png" << false;
        QTest::newRow("link to /dev/zero") << "zero.png" << false;
        QTest::newRow("link out of the folder") << "far-link.png" << false;
    }
    void pictureOnlyFromItsFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        QTemporaryDir root;
        const QString data = root.filePath("course/data");
        QVERIFY(QDir().mkpath(data + "/sub"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // One picture lies inside the folder, and two lie outside it, reachable only by an
        // absolute path or "..".
        for (const QString& path : {data + "/sub/cover.png", root.filePath("far.png"), root.filePath("course/outside.png")})
            QVERIFY(image.save(path, "PNG"));
        // mkfifo returns 0 on success. Reading this FIFO would wait forever for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(data + "/fifo.png").constData(), 0600), 0);
        QVERIFY(QFile::link("/dev/zero", data + "/zero.png"));
        QVERIFY(QFile::link(root.filePath("far.png"), data + "/far-link.png"));

        QWidget player;
        auto* still = new MImage(&player);
        still->folder = QDir(data);
        player.show();
        // A valid picture first makes the panel visible, so a hidden result below comes from the
        // name under test.
        still->Show("sub/cover.png");
        QVERIFY(still->isVisible());
        QElapsedTimer clock;
        clock.start();
        // replace changes the name in place, turning "@ROOT" into the temporary root, an absolute
        // path to far.png.
        still->Show(name.replace("@ROOT", root.path()));
        // Reading the FIFO or /dev/zero would block or run on; 5 s bounds the call.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(still->isVisible(), shown);
    }
};

QTEST_MAIN(TestMLoad)
#include "tst_mload.moc"
