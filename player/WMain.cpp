/*
 * Lays out the player screen. Init builds the overlay panels, Surface rebuilds the video widget
 * when the video settings change, and resizeEvent places everything inside the picture area, which
 * shrinks when the transcript pane is open. Each frame passes through Paint: its time goes to the
 * captions, and the frame itself goes to the surface. Controls hides the bars on the third idle
 * call in a row. SideIcon, resizeEvent and Controls do nothing before Init.
 */
#include "player/WMain.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "player/Captions.h"
#include "player/MCaption.h"
#include "player/MError.h"
#include "player/MImage.h"
#include "player/MLoad.h"
#include "player/MNext.h"
#include "player/MVideoC.h"
#include "player/MVideoG.h"
#include "player/WFoot.h"
#include "player/WTranscript.h"
#include "ui/BButton.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>

WMain::WMain(QWidget* parent)
    : QWidget(parent), sideIcon(QStringLiteral(":/img/side.svg")),
      sideOnIcon(QStringLiteral(":/img/side_on.svg")), sideOnVIcon(QStringLiteral(":/img/side_on_v.svg"))
{
}

WMain::~WMain() = default;

// Creation order sets the stacking, because a later sibling sits above an earlier one: the footer
// and the next panel cover the image, captions and transcript, and logo and head are raised above
// all of them.
void WMain::Init()
{
    image = new MImage(this);
    caption = new MCaption(this);
    load = new MLoad(this);
    // The exam and text screens (`exam`, `text`) are made by the window, which links their
    // library, and are stacked between the loading panel and the sidebar button.
    sideButton = new BButton(QStringLiteral("side_on"), tr("Toggle Sidebar"), 22, 34, 0, 0);
    sideButton->setParent(this);
    // 60% black (was 40%: its white icon read at 2.85:1 over the white exam page, now 5.7:1).
    sideButton->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.6); border-radius: 3px"));
    sideButton->hide();
    transcript = new WTranscript(this);
    transcript->hide();
    error = new MError(this);
    foot = new WFoot(this);
    captions = new Captions(this, caption, transcript, foot->cc);
    connect(captions, &Captions::PaneChanged, this, [this] { resizeEvent(nullptr); });
    next = new MNext(this);
    if (logo)
        logo->raise();
    if (head)
        head->raise();
    // Set before SideIcon and resizeEvent, which return early while it is false. HideAll needs
    // captions, so it also comes after the panels.
    initialised = true;
    HideAll();
    SideIcon();
    resizeEvent(nullptr);
}

void WMain::SideIcon()
{
    if (!initialised)
        return;
    // With the sidebar closed the plain icon is used; with it open, the vertical variant is used
    // when the screen is narrow.
    const QIcon& icon = !sideShown ? sideIcon : narrow ? sideOnVIcon : sideOnIcon;
    sideButton->setIcon(icon);
    foot->side->setIcon(icon);
}

bool WMain::Surface()
{
    // Returns false when the existing surface was made with the current vgpu, vhwd and vquality.
    // Any change rebuilds it; for example, vquality going from 2 to 3 gives the GL surface a new
    // shader precision.
    if (surface && madeGpu == CONFS->vgpu && madeHwd == CONFS->vhwd && madeQuality == CONFS->vquality)
        return false;
    delete surface;
    madeGpu = CONFS->vgpu;
    madeHwd = CONFS->vhwd;
    madeQuality = CONFS->vquality;
    if (madeGpu) {
        auto* s = new MVideoG(this);
        surface = s;
        surfaceWidget = s;
    } else {
        auto* s = new MVideoC(this);
        surface = s;
        surfaceWidget = s;
    }
    // Lowered beneath every panel. Show(0, 0) keeps it hidden until a picture size is shown.
    surfaceWidget->lower();
    surface->Show(0, 0);
    resizeEvent(nullptr);
    return true;
}

// vw and vh must be positive. Example: w=1000, h=500 and 16:9 give hf=lround(562.5)=563, which is
// more than 500. So wf=lround(888.9)=889 and the result is x=(1000-889)/2=55, width 889, full
// height.
QRect WMain::Fit(int w, int h, int vw, int vh)
{
    // Rounded halves away from zero; the halvings truncate.
    const int wf = int(std::lround(double(h) * vw / vh));
    const int hf = int(std::lround(double(w) * vh / vw));
    if (hf <= h)
        return QRect(0, (h - hf) / 2, w, hf);
    return QRect((w - wf) / 2, 0, wf, h);
}

void WMain::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    if (logo)
        logo->setFixedSize(w, h);
    if (head)
        head->setFixedWidth(w);
    if (!initialised)
        return;
    const QRect area = PictureArea();
    // An audio lesson has no picture size: the surface stays hidden and is not fitted.
    if (surface && videoWidth > 0 && videoHeight > 0) {
        const QRect fit = Fit(area.width(), area.height(), videoWidth, videoHeight).translated(area.topLeft());
        surface->Size(fit.topLeft(), fit.size());
    }
    // These panels cover the whole widget, not only the picture area.
    for (QWidget* panel : std::initializer_list<QWidget*>{load, text, exam, error})
        if (panel)
            panel->setFixedSize(w, h);
    image->move(area.topLeft());
    image->setFixedSize(area.size());
    if (transcript->isVisible()) {
        const int top = head ? head->height() : 0;
        // The pane takes the side the picture leaves free. It starts at x=0 when the picture was
        // pushed right (right-to-left), otherwise right after the picture. Its height stops above
        // the footer and below the head.
        transcript->setGeometry(area.left() > 0 ? 0 : area.width(), top, w - area.width(),
                                std::max(0, h - foot->height() - top));
    }
    // The floating sidebar button sits 48 pixels in from the bottom-right corner.
    sideButton->move(w - 48, h - 48);
    foot->move(0, h - foot->height());
    foot->setFixedWidth(w);
    next->move((w - next->width()) / 2, (h - next->height()) / 2);
    PlaceCaptions();
}

QRect WMain::PictureArea() const
{
    const int w = width(), h = height();
    if (!transcript || !transcript->isVisible())
        return QRect(0, 0, w, h);
    // Examples: w=900 gives a 300 pane; w=600 clamps to 240 and leaves 360; w=1500 clamps to 420.
    // Below 240 the picture gets no width.
    const int pane = std::clamp(w / 3, 240, 420);
    const int rest = std::max(0, w - pane);
    return layoutDirection() == Qt::RightToLeft ? QRect(w - rest, 0, rest, h) : QRect(0, 0, rest, h);
}

void WMain::PlaceCaptions()
{
    if (!caption)
        return;
    const QRect area = PictureArea();
    QRect picture = area;
    // Audio-only captions use the whole area, since there is no fitted picture.
    if (captions && !captions->audioOnly && surface && videoWidth > 0 && videoHeight > 0)
        picture = Fit(area.width(), area.height(), videoWidth, videoHeight).translated(area.topLeft());
    // Captions stay above the footer while it shows, otherwise they reach the bottom.
    caption->Place(picture, foot->isVisible() ? foot->y() : height());
}

void WMain::Controls(bool show)
{
    if (!initialised)
        return;
    // A show call resets the count. A hide call acts only on the third in a row; the fourth and
    // later do nothing until a show resets it.
    if (show) {
        idleTicks = 0;
    } else if (++idleTicks != 3) {
        return;
    }
    // The footer is shown only while media is loaded.
    foot->setVisible(show && hasMedia);
    PlaceCaptions();
    if (!head || head->isVisible() == show)
        return;
    head->setVisible(show);
    const bool fullScreen = window()->isFullScreen();
    // The pointer is blanked only when hiding in full screen.
    setCursor(!show && fullScreen ? Qt::BlankCursor : Qt::ArrowCursor);
}

void WMain::Paint(AVFrame* frame)
{
    // The lesson's pictures carry their time in microseconds: the cues of that time go on
    // screen with the picture.
    if (frame && frame->pts != AV_NOPTS_VALUE && captions && hasMedia)
        captions->Frame(frame->pts / 1000);
    // The surface takes the frame; without one it is freed here, so it is freed or kept in exactly
    // one place.
    if (surface)
        surface->Paint(frame);
    else
        av_frame_free(&frame);   // no surface yet (no course opened): nothing can show it
    // Any picture ends the loading panel.
    load->Stop();
}

void WMain::Loading(double fraction, const QString& text)
{
    if (logo)
        logo->hide();
    error->hide();
    // A fraction of 1 or more stops the panel instead of showing it.
    if (fraction < 1)
        load->Show(fraction, text);
    else
        load->Stop();
}

void WMain::HideAll()
{
    // Calls load, error, image and the other panels unconditionally, so it needs Init to have run.
    hasMedia = false;
    load->Stop();
    error->hide();
    if (text)
        text->hide();
    if (exam)
        exam->hide();
    image->hide();
    foot->hide();
    captions->Close();
    next->Cancel();
    sideButton->hide();
    if (surface)
        surface->Show(0, 0);
}
