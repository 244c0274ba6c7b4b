// The volume control: the icon text rewritten for a volume, the rendered waves, mute and
// unmute, opening the slider on hover; and the icon engine under it.
#include "player/SVGIconEngine.h"
#include "player/WGain.h"
#include "player/WSlider.h"
#include "ui/BButton.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {
QByteArray VolumeSvg()
{
    QFile f(":/img/volume.svg");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The style text of the path with this id in the SVG text.
QString StyleOf(const QByteArray& svg, const QString& id)
{
    const QRegularExpression re(QStringLiteral("<path id=\"%1\" style=\"([^\"]*)\"").arg(id));
    return re.match(QString::fromLatin1(svg)).captured(1);
}

// Opacity of each wave as drawn: the alpha of a pixel inside it, in a 48 by 48 rendering of
// the 24-unit icon. The inner wave crosses the middle row between 13.8 and 15.9 units, the
// outer one between 17.6 and 19.8.
struct Waves {
    int inner;
    int outer;
};
Waves Drawn(const QIcon& icon)
{
    const QImage image = icon.pixmap(48, 48).toImage();
    return {qAlpha(image.pixel(29, 24)), qAlpha(image.pixel(37, 24))};
}

void Enter(QWidget* w)
{
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}
void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}
}

class TestWGain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(orva);
        const QByteArray svg = VolumeSvg();
        QCOMPARE(StyleOf(svg, "v1"), QStringLiteral("opacity: 1;"));
        QCOMPARE(StyleOf(svg, "v2"), QStringLiteral("opacity: 0;"));
    }

    void iconText_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("outer");
        // At 0 the first pass writes "opacity: 0;" for the inner wave, which the second pass
        // then rewrites along with the outer one.
        QTest::newRow("muted") << 0 << "opacity: -1;" << "opacity: -1;";
        QTest::newRow("low") << 25 << "opacity: 0.5;" << "opacity: -0.5;";
        QTest::newRow("one step") << 1 << "opacity: 0.02;" << "opacity: -0.98;";
        QTest::newRow("middle") << 50 << "opacity: 1;" << "opacity: 0;";
        QTest::newRow("high") << 75 << "opacity: 1.5;" << "opacity: 0.5;";
        QTest::newRow("seventy") << 70 << "opacity: 1.4;" << "opacity: 0.4;";
        QTest::newRow("full") << 100 << "opacity: 2;" << "opacity: 1;";
    }
    void iconText()
    {
        QFETCH(int, volume);
        QFETCH(QString, inner);
        QFETCH(QString, outer);
        const QByteArray svg = VolumeSvg();
        const QByteArray text = WGain::IconText(svg, volume);
        QCOMPARE(StyleOf(text, "v1"), inner);
        QCOMPARE(StyleOf(text, "v2"), outer);
        // Nothing but the two opacities changes.
        const QRegularExpression opacity(QStringLiteral("opacity: [^;]*;"));
        QCOMPARE(QString::fromLatin1(text).replace(opacity, "?"), QString::fromLatin1(svg).replace(opacity, "?"));
    }

    void changeRedrawsTheWaves_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("inner");
        QTest::addColumn<bool>("outer");
        QTest::newRow("muted") << 0 << false << false;
        QTest::newRow("middle") << 50 << true << false;
        QTest::newRow("high") << 75 << true << true;
        QTest::newRow("full") << 100 << true << true;
    }
    void changeRedrawsTheWaves()
    {
        QFETCH(int, volume);
        QFETCH(bool, inner);
        QFETCH(bool, outer);
        WGain gain;
        gain.slider->setValue(volume == 50 ? 49 : 50);
        gain.slider->setValue(volume);
        const Waves w = Drawn(gain.mute->icon());
        QCOMPARE(w.inner, inner ? 255 : 0);
        QCOMPARE(w.outer > 0, outer);
        if (volume == 100)
            QCOMPARE(w.outer, 255);
    }
    void partialOpacity()
    {
        WGain gain;
        gain.Change(25);
        const Waves w = Drawn(gain.mute->icon());
        QVERIFY2(w.inner > 100 && w.inner < 160, qPrintable(QString::number(w.inner)));
        QCOMPARE(w.outer, 0);
    }

    void toggle_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("mute from 70") << 70 << 0;
        QTest::newRow("mute from 1") << 1 << 0;
        QTest::newRow("unmute to the middle") << 0 << 50;
    }
    void toggle()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        WGain gain;
        gain.slider->setValue(from);
        QSignalSpy changes(gain.slider, &QSlider::valueChanged);
        QTest::mouseClick(gain.mute, Qt::LeftButton);
        QCOMPARE(gain.slider->value(), to);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(Drawn(gain.mute->icon()).inner, to ? 255 : 0);
    }
    void muteThenUnmuteForgetsTheVolume()
    {
        WGain gain;
        gain.slider->setValue(70);
        gain.Toggle();
        gain.Toggle();
        QCOMPARE(gain.slider->value(), 50);
    }

    void build()
    {
        WGain gain;
        QCOMPARE(gain.size(), QSize(42, 42));
        QCOMPARE(gain.mute->size(), QSize(42, 42));
        QCOMPARE(gain.mute->iconSize(), QSize(24, 24));
        QCOMPARE(gain.mute->toolTip(), QStringLiteral("Mute/Unmute"));
        QCOMPARE(gain.slider->minimum(), 0);
        QCOMPARE(gain.slider->maximum(), 100);
        QCOMPARE(gain.slider->value(), 50);
        QCOMPARE(gain.slider->height(), 28);
        QCOMPARE(gain.slider->orientation(), Qt::Horizontal);
        QCOMPARE(gain.svg, VolumeSvg());
    }

    void hoverOpensTheSlider()
    {
        WGain gain;
        gain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gain));
        QVERIFY(!gain.slider->isVisible());
        Enter(&gain);
        QCOMPARE(gain.width(), 170);
        QVERIFY(gain.slider->isVisible());
        // The slider sits beside the button, at the top of the control.
        QCOMPARE(gain.slider->y(), 0);
        QVERIFY(gain.slider->x() >= gain.mute->geometry().right());
        Leave(&gain);
        QVERIFY(!gain.slider->isVisible());
        QCOMPARE(gain.width(), 42);
    }

    void engineDrawsIntoTransparentPixmaps()
    {
        SVGIconEngine engine(WGain::IconText(VolumeSvg(), 100));
        const QPixmap pixmap = engine.pixmap(QSize(48, 48), QIcon::Normal, QIcon::Off);
        QCOMPARE(pixmap.size(), QSize(48, 48));
        const QImage image = pixmap.toImage();
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(0, 0), 0x00000000u);        // outside the shapes
        QCOMPARE(QColor(image.pixel(37, 24)), QColor(Qt::white));
        // A clone draws the same picture, and paint() fills whatever rectangle it gets.
        QScopedPointer<QIconEngine> clone(engine.clone());
        QCOMPARE(clone->pixmap(QSize(48, 48), QIcon::Normal, QIcon::Off).toImage(), image);
        QImage wide(96, 48, QImage::Format_ARGB32);
        wide.fill(0);
        QPainter painter(&wide);
        clone->paint(&painter, wide.rect(), QIcon::Normal, QIcon::Off);
        painter.end();
        QCOMPARE(qAlpha(wide.pixel(74, 24)), 255);   // the outer wave, stretched twice as wide
    }
};

QTEST_MAIN(TestWGain)
#include "tst_wgain.moc"
