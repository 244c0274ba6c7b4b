// The OpenGL video surface on a real X server and OpenGL implementation: planar pictures
// read back from the framebuffer in the colours of the conversion, blanking, pictures in
// other layouts, a new context after moving windows, the shader texts, and frame ownership.
#include "player/MVideoG.h"

#include "core/Configs.h"
#include "core/Globals.h"

#include "TestFrames.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {
using Frames = TestFrames;

struct Yuv {
    int y, u, v;
};
// Samples chosen to come out as clear red, green, blue and grey.
const Yuv yRed{81, 90, 240}, yGreen{145, 54, 34}, yBlue{41, 240, 110}, yGrey{128, 128, 128};

// The surface's conversion on samples in 0..1, rounded to 8 bits.
QRgb Converted(Yuv c)
{
    const double y = c.y / 255.0 - 0.07, u = c.u / 255.0 - 0.5, v = c.v / 255.0 - 0.5;
    const auto byte = [](double x) { return int(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
    return qRgb(byte(1.2 * y + 1.6 * v), byte(1.2 * y - 0.40 * u - 0.80 * v),
                byte(1.2 * y + 2.00 * u));
}

bool Near(QRgb got, QRgb want, int tolerance)
{
    const bool ok = std::abs(qRed(got) - qRed(want)) <= tolerance &&
                    std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
                    std::abs(qBlue(got) - qBlue(want)) <= tolerance && qAlpha(got) == 255;
    if (!ok)
        qWarning("got %08x, expected %08x (±%d)", got, want, tolerance);
    return ok;
}

// 321×241: odd in both directions, so the planes' last chroma column and row lie beyond the
// halves the surface uploads. Lines are padded, and the padding as well as that last chroma
// column and row hold 0xff, which would show as a pink or white seam, or as a skew, if the
// line sizes or the chroma sizes were not honoured.
const int W = 321, H = 241, LumaLine = 384, ChromaLine = 192;

Yuv QuadrantOf(bool right, bool bottom)
{
    return bottom ? (right ? yGrey : yBlue) : (right ? yGreen : yRed);
}

AVFrame* Quadrants(Frames& frames, AVPixelFormat format)
{
    const bool nv12 = format == AV_PIX_FMT_NV12;
    QVector<QPair<int, int>> planes{{LumaLine, H}, {nv12 ? LumaLine : ChromaLine, (H + 1) / 2}};
    if (!nv12)
        planes.append({ChromaLine, (H + 1) / 2});
    AVFrame* f = frames.Make(format, W, H, planes, 0xff);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            f->data[0][y * LumaLine + x] = uint8_t(QuadrantOf(x >= 160, y >= 120).y);
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x) {
            const Yuv c = QuadrantOf(x >= 80, y >= 60);
            if (nv12) {
                f->data[1][y * f->linesize[1] + 2 * x] = uint8_t(c.u);
                f->data[1][y * f->linesize[1] + 2 * x + 1] = uint8_t(c.v);
            } else {
                f->data[1][y * ChromaLine + x] = uint8_t(c.u);
                f->data[2][y * ChromaLine + x] = uint8_t(c.v);
            }
        }
    return f;
}

// Whether every pixel is the cleared colour: transparent black.
bool Cleared(const QImage& image)
{
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) || qGreen(p) || qBlue(p) || (image.hasAlphaChannel() && qAlpha(p))) {
                qWarning("pixel (%d, %d) is %08x", x, y, p);
                return false;
            }
        }
    return true;
}

// A top-level window holding the surface, as the player screen does.
struct Screen {
    QWidget host;
    Screen() { host.resize(640, 480); }
    bool Up()
    {
        host.show();
        return QTest::qWaitForWindowExposed(&host);
    }
};

// Counts the redraws of the surface.
class Probe : public MVideoG {
public:
    using MVideoG::MVideoG;
    int paints = 0;

protected:
    void paintGL() override
    {
        ++paints;
        MVideoG::paintGL();
    }
};
}

class TestMVideoG : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { CONFS = new Configs; }
    void cleanupTestCase()
    {
        delete CONFS;
        CONFS = nullptr;
    }

    void shaderTexts_data()
    {
        QTest::addColumn<bool>("es");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("precision");
        QTest::newRow("ES, low") << true << 3 << "precision lowp float;";
        QTest::newRow("ES, medium") << true << 2 << "precision mediump float;";
        QTest::newRow("ES, high") << true << 1 << "precision highp float;";
        QTest::newRow("desktop, low") << false << 3 << "";
        QTest::newRow("desktop, medium") << false << 2 << "";
        QTest::newRow("desktop, high") << false << 1 << "";
    }
    void shaderTexts()
    {
        QFETCH(bool, es);
        QFETCH(int, quality);
        QFETCH(QString, precision);
        const QString conversion = QStringLiteral(
            "varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;"
            "void main(void) {vec3 yuv; vec3 rgb;yuv.x = texture2D(tY, tOut).r - 0.07;"
            "yuv.y = texture2D(tU, tOut).r - 0.5;yuv.z = texture2D(tV, tOut).r - 0.5;"
            "rgb = mat3(1.2,\t1.2,\t1.2,\t0,\t-0.40,\t2.00,\t1.6,\t-0.80,\t0) * yuv;"
            "gl_FragColor = vec4(rgb, 1);}");
        const QString text = MVideoG::FragmentShader(es, quality);
        QCOMPARE(text, precision + conversion);
        QCOMPARE(text.contains(QLatin1String("precision")), es);
        QCOMPARE(MVideoG::VertexShader(),
                 QStringLiteral("attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;"
                                "void main(void) {gl_Position = vIn;tOut = tIn;}"));
    }

    // 4:2:0 pictures drawn 1:1, shrunk and enlarged (the widget's framebuffer is re-created
    // on each size): each quadrant in the conversion's colour, first row at the top.
    void drawsPlanes_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("yuv420p") << int(AV_PIX_FMT_YUV420P);
        QTest::newRow("yuvj420p, drawn as is") << int(AV_PIX_FMT_YUVJ420P);
        QTest::newRow("nv12, converted") << int(AV_PIX_FMT_NV12);
    }
    void drawsPlanes()
    {
        QFETCH(int, format);
        Frames frames;
        Screen screen;
        MVideoG video(&screen.host);
        video.Size(QPoint(0, 0), QSize(W, H));
        video.Show(W, H);
        QVERIFY(screen.Up());
        video.Paint(Quadrants(frames, AVPixelFormat(format)));

        for (const QSize size : {QSize(W, H), QSize(160, 120), QSize(500, 380)}) {
            video.Size(QPoint(5, 5), size);
            const QImage shot = video.grabFramebuffer();
            QCOMPARE(shot.size(), size);
            const int w = size.width(), h = size.height();
            QVERIFY(Near(shot.pixel(w / 4, h / 4), Converted(yRed), 3));
            QVERIFY(Near(shot.pixel(3 * w / 4, h / 4), Converted(yGreen), 3));
            QVERIFY(Near(shot.pixel(w / 4, 3 * h / 4), Converted(yBlue), 3));
            QVERIFY(Near(shot.pixel(3 * w / 4, 3 * h / 4), Converted(yGrey), 3));
            if (size == QSize(W, H)) {
                // The last chroma column and row (0xff) stay off screen: the chroma
                // textures are width / 2 by height / 2, rounded down.
                QVERIFY(Near(shot.pixel(W - 1, 3 * H / 4), Converted(yGrey), 3));
                QVERIFY(Near(shot.pixel(W / 4, H - 1), Converted(yBlue), 3));
                QVERIFY(Near(shot.pixel(W - 1, H - 1), Converted(yGrey), 3));
            }
        }
        QCOMPARE(frames.freed, format == AV_PIX_FMT_NV12 ? 1 : 0);   // the converted original
    }

    // An rgb32 picture (what the pipeline gives with "vgpu" off) still shows its colours.
    void convertsRgb()
    {
        Frames frames;
        Screen screen;
        MVideoG video(&screen.host);
        video.Size(QPoint(0, 0), QSize(200, 120));
        video.Show(200, 120);
        QVERIFY(screen.Up());
        const int w = 101, h = 60, line = w * 4 + 12;
        AVFrame* f = frames.Make(AV_PIX_FMT_RGB32, w, h, {{line, h}}, 0x80);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(f->data[0] + y * line);
            for (int x = 0; x < w; ++x)
                row[x] = x < w / 2 ? 0xffff0000 : 0xff0000ff;
        }
        video.Paint(f);
        QCOMPARE(frames.freed, 1);
        const QImage shot = video.grabFramebuffer();
        QVERIFY(Near(shot.pixel(40, 60), qRgb(255, 0, 0), 8));
        QVERIFY(Near(shot.pixel(160, 60), qRgb(0, 0, 255), 8));
    }

    // Pictures that cannot be read are freed at once and leave the surface cleared.
    void dropsUnreadable_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("line");
        QTest::newRow("4:2:0 with lines shorter than the width") << int(AV_PIX_FMT_YUV420P) << 100;
        QTest::newRow("hardware surface") << int(AV_PIX_FMT_VAAPI) << LumaLine;
        QTest::newRow("no format") << int(AV_PIX_FMT_NONE) << LumaLine;
    }
    void dropsUnreadable()
    {
        QFETCH(int, format);
        QFETCH(int, line);
        Frames frames;
        Screen screen;
        MVideoG video(&screen.host);
        video.Size(QPoint(0, 0), QSize(W, H));
        video.Show(W, H);
        QVERIFY(screen.Up());
        video.Paint(frames.Make(AVPixelFormat(format), W, H, {{line, 8}, {8, 8}, {8, 8}}, 0xee));
        QCOMPARE(frames.freed, 1);
        QVERIFY(Cleared(video.grabFramebuffer()));
    }

    void blanking()
    {
        Frames frames;
        Screen screen;
        MVideoG video(&screen.host);
        QVERIFY(!video.autoFillBackground());
        QVERIFY(video.testAttribute(Qt::WA_OpaquePaintEvent));
        video.Size(QPoint(0, 0), QSize(W, H));
        video.Show(W, H);
        QVERIFY(screen.Up());
        QVERIFY(Cleared(video.grabFramebuffer()));

        video.Paint(Quadrants(frames, AV_PIX_FMT_YUV420P));
        QVERIFY(Near(video.grabFramebuffer().pixel(10, 10), Converted(yRed), 3));
        video.Paint(nullptr);
        QCOMPARE(frames.freed, 1);
        QVERIFY(Cleared(video.grabFramebuffer()));

        // Hiding keeps the picture; showing again drops it.
        video.Paint(Quadrants(frames, AV_PIX_FMT_YUV420P));
        video.Show(0, 0);
        QVERIFY(video.isHidden());
        QCOMPARE(frames.freed, 1);
        video.Show(W, H);
        QVERIFY(video.isVisible());
        QCOMPARE(frames.freed, 2);
        QVERIFY(Cleared(video.grabFramebuffer()));
    }

    // Paint leaves the drawing to the event loop instead of drawing in the caller's call.
    void paintSchedulesRedraw()
    {
        Frames frames;
        Screen screen;
        Probe video(&screen.host);
        video.Size(QPoint(0, 0), QSize(64, 48));
        video.Show(64, 48);
        QVERIFY(screen.Up());
        QTRY_VERIFY(video.paints > 0);
        QTest::qWait(50);
        const int before = video.paints;
        video.Paint(Quadrants(frames, AV_PIX_FMT_YUV420P));
        QCOMPARE(video.paints, before);
        QTRY_VERIFY(video.paints > before);
    }

    // Moving the surface to another window gives it a new context; it sets itself up again.
    void newContext()
    {
        Frames frames;
        Screen first, second;
        auto* video = new MVideoG(&first.host);
        video->Size(QPoint(0, 0), QSize(W, H));
        video->Show(W, H);
        QVERIFY(first.Up());
        video->Paint(Quadrants(frames, AV_PIX_FMT_YUV420P));
        QVERIFY(Near(video->grabFramebuffer().pixel(W / 4, H / 4), Converted(yRed), 3));
        QVERIFY(second.Up());
        video->setParent(&second.host);
        video->show();
        const QImage shot = video->grabFramebuffer();
        QVERIFY(Near(shot.pixel(W / 4, H / 4), Converted(yRed), 3));
        QVERIFY(Near(shot.pixel(3 * W / 4, 3 * H / 4), Converted(yGrey), 3));
        delete static_cast<QObject*>(video);
        QCOMPARE(frames.freed, 1);
    }

    void ownsFrames()
    {
        Frames frames;
        // Never shown, so it never had a context.
        MVideo* surface = new MVideoG;
        surface->Paint(Quadrants(frames, AV_PIX_FMT_YUV420P));
        surface->Paint(Quadrants(frames, AV_PIX_FMT_YUV420P));
        QCOMPARE(frames.freed, 1);
        delete surface;
        QCOMPARE(frames.freed, 2);
    }
};

QTEST_MAIN(TestMVideoG)
#include "tst_mvideog.moc"
