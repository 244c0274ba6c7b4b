// The player screen: panel stacking, the aspect fit, idle hiding, loading and frames.
#include "core/Configs.h"
#include "core/Globals.h"
#include "player/MError.h"
#include "player/MImage.h"
#include "player/MLoad.h"
#include "player/MVideo.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "ui/BButton.h"
#include "ui/WLoad.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// A player screen as the main window sets it up: logo and header first, then Init.
struct Screen {
    QWidget window;
    WMain* main;
    Screen(QSize size = QSize(1000, 500))
    {
        main = new WMain(&window);
        main->logo = new QWidget(main);
        main->head = new QWidget(main);
        main->head->setFixedHeight(70);
        window.resize(size);
        main->resize(size);
        main->Init();
        window.show();
    }
};

int freed = 0;
void CountFree(void*, uint8_t* data)
{
    ++freed;
    av_free(data);
}

AVFrame* RgbFrame(int w, int h)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_RGB32;
    f->width = w;
    f->height = h;
    const int size = w * h * 4;
    f->buf[0] = av_buffer_create(static_cast<uint8_t*>(av_mallocz(size)), size, CountFree, nullptr, 0);
    f->data[0] = f->buf[0]->data;
    f->linesize[0] = w * 4;
    return f;
}
}

class TestWMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(orva);
        CONFS = new Configs;
    }

    void fit_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide screen: full height") << QSize(1000, 500) << QRect(55, 0, 889, 500);
        QTest::newRow("tall screen: full width") << QSize(800, 600) << QRect(0, 75, 800, 450);
        QTest::newRow("exact") << QSize(1280, 720) << QRect(0, 0, 1280, 720);
    }
    void fit()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, expected);
        QCOMPARE(WMain::Fit(screen.width(), screen.height(), 1280, 720), expected);
        Screen s(screen);
        QVERIFY(s.main->Surface());
        QCOMPARE(s.main->surfaceWidget->geometry(), expected);
        QCOMPARE(s.main->load->size(), screen);
        QCOMPARE(s.main->error->size(), screen);
        QCOMPARE(s.main->foot->geometry(), QRect(0, screen.height() - 125, screen.width(), 125));
        QCOMPARE(s.main->sideButton->pos(), QPoint(screen.width() - 48, screen.height() - 48));
    }

    void stackingAndSurfaceReuse()
    {
        Screen s;
        QVERIFY(s.main->Surface());
        QVERIFY(!s.main->Surface());   // same settings: the surface stays
        const QObjectList kids = s.main->children();
        auto at = [&](QObject* o) { return kids.indexOf(o); };
        QCOMPARE(at(s.main->surfaceWidget), 0);   // lowest
        QVERIFY(at(s.main->image) < at(s.main->load));
        QVERIFY(at(s.main->load) < at(s.main->sideButton));
        QVERIFY(at(s.main->sideButton) < at(s.main->error));
        QVERIFY(at(s.main->error) < at(s.main->foot));
        QVERIFY(at(s.main->foot) < at(s.main->logo));
        QCOMPARE(at(s.main->head), kids.size() - 1);   // topmost
        CONFS->vquality = 2;
        QVERIFY(s.main->Surface());   // a changed setting makes a new one
        CONFS->vquality = 1;
    }

    void resizeBeforeInitSizesOnlyLogoAndHeader()
    {
        QWidget window;
        auto* main = new WMain(&window);
        main->logo = new QWidget(main);
        main->head = new QWidget(main);
        window.show();
        main->resize(640, 360);
        QCOMPARE(main->logo->size(), QSize(640, 360));
        QCOMPARE(main->head->width(), 640);
        QVERIFY(!main->load);
    }

    void controlsHideOnTheThirdIdleTick()
    {
        Screen s;
        s.main->hasMedia = true;
        s.main->Controls(true);
        QVERIFY(s.main->head->isVisible() && s.main->foot->isVisible());
        s.main->Controls(false);
        s.main->Controls(false);
        QVERIFY(s.main->head->isVisible());
        s.main->Controls(false);
        QVERIFY(!s.main->head->isVisible() && !s.main->foot->isVisible());
        QCOMPARE(s.main->cursor().shape(), Qt::ArrowCursor);   // not full screen
        s.main->Controls(false);   // a fourth tick changes nothing
        QVERIFY(!s.main->head->isVisible());
        s.main->Controls(true);
        QVERIFY(s.main->head->isVisible() && s.main->foot->isVisible());
        QCOMPARE(s.main->idleTicks, 0);

        s.main->hasMedia = false;   // without a lesson only the header comes back
        s.main->Controls(true);
        QVERIFY(s.main->head->isVisible() && !s.main->foot->isVisible());
    }

    void pointerHiddenOnlyInFullScreen()
    {
        Screen s;
        s.window.showFullScreen();
        QTRY_VERIFY(s.window.isFullScreen());
        s.main->setCursor(Qt::PointingHandCursor);
        s.main->Controls(true);   // the header is visible already: the pointer stays
        QCOMPARE(s.main->cursor().shape(), Qt::PointingHandCursor);
        for (int i = 0; i < 3; ++i)
            s.main->Controls(false);
        QCOMPARE(s.main->cursor().shape(), Qt::BlankCursor);
        s.main->Controls(true);
        QCOMPARE(s.main->cursor().shape(), Qt::ArrowCursor);
    }

    void loadingStates()
    {
        Screen s;
        MLoad* load = s.main->load;
        s.main->error->show();
        s.main->Loading(0.5, QString());
        QVERIFY(load->isVisible() && load->spinner->isVisible());
        QVERIFY(!load->status->isVisible() && !load->help->isVisible());
        QVERIFY(!s.main->logo->isVisible() && !s.main->error->isVisible());
        s.main->Loading(0.3, "Error 5 while downloading from http://dl2");
        QVERIFY(load->status->isVisible() && load->help->isVisible());
        s.main->Loading(1.0, QString());
        QVERIFY(!load->isVisible() && load->hidden);
        s.main->error->show();
        s.main->Loading(1.0, QString());   // also hides the error panel when already done
        QVERIFY(!s.main->error->isVisible());
    }

    void framesEndTheWaitAndBelongToTheSurface()
    {
        Screen s;
        freed = 0;
        s.main->Loading(0, QString());
        s.main->Paint(RgbFrame(16, 16));   // no surface yet: freed at once
        QCOMPARE(freed, 1);
        QVERIFY(!s.main->load->isVisible());

        QVERIFY(s.main->Surface());
        s.main->surface->Show(16, 16);
        s.main->Loading(0.2, QString());
        s.main->Paint(RgbFrame(16, 16));
        QVERIFY(!s.main->load->isVisible());
        QCOMPARE(freed, 1);   // held by the surface
        s.main->Paint(RgbFrame(16, 16));
        QCOMPARE(freed, 2);   // the previous one is freed when the next arrives
    }

    void hideAllHidesPanelsNotLogoOrHeader()
    {
        Screen s;
        QVERIFY(s.main->Surface());
        s.main->surface->Show(1280, 720);
        s.main->hasMedia = true;
        for (QWidget* w : std::initializer_list<QWidget*>{s.main->error, s.main->image, s.main->foot, s.main->sideButton})
            w->show();
        s.main->Loading(0.5, QString());
        s.main->logo->show();
        s.main->HideAll();
        QVERIFY(!s.main->hasMedia);
        for (QWidget* w : std::initializer_list<QWidget*>{s.main->error, s.main->image, s.main->foot,
                                                          s.main->sideButton, s.main->load, s.main->surfaceWidget})
            QVERIFY(!w->isVisible());
        QVERIFY(s.main->logo->isVisible() && s.main->head->isVisible());
    }

    void sidebarIcons()
    {
        Screen s;
        auto same = [](const QIcon& a, const QIcon& b) {
            return a.pixmap(16).toImage() == b.pixmap(16).toImage();
        };
        s.main->narrow = true;
        s.main->SideIcon();
        QVERIFY(same(s.main->sideButton->icon(), s.main->sideOnVIcon));
        QVERIFY(same(s.main->foot->side->icon(), s.main->sideOnVIcon));
        s.main->narrow = false;
        s.main->SideIcon();
        QVERIFY(same(s.main->sideButton->icon(), s.main->sideOnIcon));
        s.main->sideShown = false;
        s.main->SideIcon();
        QVERIFY(same(s.main->foot->side->icon(), s.main->sideIcon));
    }
};

QTEST_MAIN(TestWMain)
#include "tst_wmain.moc"
