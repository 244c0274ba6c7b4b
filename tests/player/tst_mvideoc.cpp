// The raster video surface: 1:1 copies of rgb32 frames, blanking, showing and hiding,
// placement, and the ownership of the frames it is given.
#include "player/MVideoC.h"

#include "TestFrames.h"

#include <QtTest>

#include <cstring>
#include <functional>

namespace {
const QRgb red = 0xffff0000, blue = 0xff0000ff, green = 0xff00ff00, white = 0xffffffff;
const QRgb black = 0xff000000, pad = 0xffff00ff;

struct Frames : TestFrames {

    // An rgb32 picture painted by `colour`, with `extra` bytes of padding colour per line.
    AVFrame* Rgb(int width, int height, int extra, const std::function<QRgb(int, int)>& colour)
    {
        const int line = width * 4 + extra;
        AVFrame* f = Make(AV_PIX_FMT_RGB32, width, height, {{line, height}}, 0);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(f->data[0] + y * line);
            for (int x = 0; x < line / 4; ++x)
                row[x] = x < width ? colour(x, y) : pad;
        }
        return f;
    }
};

// Four quadrants, so both a mirrored and an upside-down copy are caught.
QRgb Quadrants(int x, int y, int width, int height)
{
    const bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? white : green) : (right ? blue : red);
}

QImage Grab(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every pixel of `image` against `expected`; reports the first that differs.
bool Matches(const QImage& image, const std::function<QRgb(int, int)>& expected)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != expected(x, y)) {
                qWarning("pixel (%d, %d) is %08x, expected %08x", x, y, image.pixel(x, y),
                         expected(x, y));
                return false;
            }
    return true;
}

bool AllBlack(const QImage& image)
{
    return Matches(image, [](int, int) { return black; });
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
}

class TestMVideoC : public QObject {
    Q_OBJECT
private slots:
    void copiesPictureOneToOne_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("extra");
        QTest::newRow("tight lines") << 64 << 32 << 0;
        QTest::newRow("padded lines") << 64 << 32 << 40;
        QTest::newRow("odd size, padded") << 33 << 17 << 12;
    }
    void copiesPictureOneToOne()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, extra);
        Frames frames;
        QWidget host;
        host.resize(200, 150);
        MVideoC video(&host);
        video.Size(QPoint(10, 20), QSize(width, height));
        video.Show(width, height);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const auto picture = [=](int x, int y) { return Quadrants(x, y, width, height); };
        video.Paint(frames.Rgb(width, height, extra, picture));
        const QImage shot = Grab(video);
        QCOMPARE(shot.size(), QSize(width, height));
        QVERIFY(Matches(shot, picture));
        // The picture lands where Size put the widget inside its parent.
        const QImage hostShot = Grab(host);
        QCOMPARE(hostShot.pixel(10, 20), red);
        QCOMPARE(hostShot.pixel(10 + width - 1, 20 + height - 1), white);
        QCOMPARE(frames.freed, 0);
    }

    // The picture is on screen when Paint returns: the paint event runs inside the call.
    void paintRepaintsAtOnce()
    {
        Frames frames;
        MVideoC video;
        video.Size(QPoint(0, 0), QSize(20, 10));
        video.Show(20, 10);
        QVERIFY(QTest::qWaitForWindowExposed(&video));
        PaintCounter counter;
        video.installEventFilter(&counter);
        video.Paint(frames.Rgb(20, 10, 0, [](int, int) { return blue; }));
        QCOMPARE(counter.paints, 1);
        video.Paint(nullptr);
        QCOMPARE(counter.paints, 2);
    }

    void blanking()
    {
        Frames frames;
        QWidget host;
        host.resize(100, 100);
        MVideoC video(&host);
        video.Size(QPoint(0, 0), QSize(30, 20));
        video.Show(30, 20);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const auto picture = [](int x, int y) { return Quadrants(x, y, 30, 20); };

        // Before any frame, and after Paint(null), the surface is black.
        QVERIFY(AllBlack(Grab(video)));
        video.Paint(frames.Rgb(30, 20, 8, picture));
        QVERIFY(Matches(Grab(video), picture));
        video.Paint(nullptr);
        QCOMPARE(frames.freed, 1);
        QVERIFY(AllBlack(Grab(video)));

        // Hiding keeps the frame: nothing is freed and it is still what the widget paints.
        video.Paint(frames.Rgb(30, 20, 8, picture));
        video.Show(0, 0);
        QVERIFY(video.isHidden());
        QCOMPARE(frames.freed, 1);
        QVERIFY(Matches(Grab(video), picture));

        // Showing again drops it, so the next lesson does not start on the last picture.
        video.Show(30, 20);
        QVERIFY(video.isVisible());
        QCOMPARE(frames.freed, 2);
        QVERIFY(AllBlack(Grab(video)));
    }

    void sizeMovesAndFixes()
    {
        Frames frames;
        QWidget host;
        host.resize(120, 100);
        MVideoC video(&host);
        video.Size(QPoint(7, 9), QSize(40, 30));
        QCOMPARE(video.geometry(), QRect(7, 9, 40, 30));
        QCOMPARE(video.minimumSize(), QSize(40, 30));
        QCOMPARE(video.maximumSize(), QSize(40, 30));
        video.Show(40, 30);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The black fill covers the whole new rectangle.
        video.Size(QPoint(3, 4), QSize(60, 50));
        QCOMPARE(video.geometry(), QRect(3, 4, 60, 50));
        QCOMPARE(video.minimumSize(), video.maximumSize());
        QVERIFY(AllBlack(Grab(video)));
        // A picture that does not match the new size yet is stretched over all of it
        // (the pipeline delivers the new size with the next pictures).
        video.Paint(frames.Rgb(40, 30, 0, [](int x, int y) { return Quadrants(x, y, 40, 30); }));
        const QImage shot = Grab(video);
        QCOMPARE(shot.size(), QSize(60, 50));
        QCOMPARE(shot.pixel(0, 0), red);
        QCOMPARE(shot.pixel(59, 0), blue);
        QCOMPARE(shot.pixel(0, 49), green);
        QCOMPARE(shot.pixel(59, 49), white);
        // Copied without filtering: no blended colours where the quadrants meet.
        QVERIFY(Matches(shot, [&](int x, int y) {
            const QRgb p = shot.pixel(x, y);
            return p == red || p == blue || p == green || p == white ? p : black;
        }));
    }

    // Frames that cannot be read as rgb32 lines are kept but painted black, never read.
    void unreadableFramesAreBlack_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("line");
        QTest::newRow("planar yuv, lines long enough for rgb32") << int(AV_PIX_FMT_YUV420P) << 96;
        QTest::newRow("rgb32, line shorter than the width") << int(AV_PIX_FMT_RGB32) << 24;
    }
    void unreadableFramesAreBlack()
    {
        QFETCH(int, format);
        QFETCH(int, line);
        Frames frames;
        MVideoC video;
        video.Size(QPoint(0, 0), QSize(24, 16));
        video.Show(24, 16);
        // Bright bytes: a frame wrongly read as rgb32 would not come out black.
        AVFrame* f = frames.Make(AVPixelFormat(format), 24, 16,
                                 {{line, 16}, {12, 8}, {12, 8}}, 0xee);
        video.Paint(f);
        QVERIFY(AllBlack(Grab(video)));
        QCOMPARE(frames.freed, 0);
        video.Paint(nullptr);
        QCOMPARE(frames.freed, 1);
    }

    void ownsFrames()
    {
        Frames frames;
        auto* video = new MVideoC;
        video->Size(QPoint(0, 0), QSize(8, 8));
        const auto fill = [](int, int) { return green; };
        video->Paint(frames.Rgb(8, 8, 0, fill));
        video->Paint(frames.Rgb(8, 8, 0, fill));
        QCOMPARE(frames.freed, 1);   // the first, when the second arrived
        video->Show(0, 0);
        QCOMPARE(frames.freed, 1);
        delete static_cast<QObject*>(video);   // as the parent would
        QCOMPARE(frames.freed, 2);

        MVideo* surface = new MVideoC;   // and through the interface
        surface->Paint(frames.Rgb(8, 8, 0, fill));
        delete surface;
        QCOMPARE(frames.freed, 3);
    }
};

QTEST_MAIN(TestMVideoC)
#include "tst_mvideoc.moc"
