// The player screen: the area of the main window where lessons are shown. It stacks its
// panels over the video surface and places each one itself (no layout manager), fits the
// video to its aspect ratio, shows the loading indicator and hides the controls when idle.
//
// Stacking, bottom to top: video surface, still picture, captions, loading panel, sidebar
// button, transcript pane, error panel, control bar, next-lesson countdown, logo panel, header bar (the last two are the main window's).
// GUI thread only; frames and loading reports arrive by queued signals from the engine.
#pragma once
#include <QCoreApplication>
#include <QIcon>
#include <QWidget>

extern "C" {
struct AVFrame;
}

class BButton;
class Captions;
class MCaption;
class MError;
class MImage;
class MLoad;
class MNext;
class MVideo;
class WFoot;
class WTranscript;

class WMain : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(WMain)

public:
    explicit WMain(QWidget* parent);
    ~WMain() override;

    // Builds the panels; called once after the main window put the logo and header in.
    void Init();
    // Hides every panel and the control bar (not the logo or the header).
    void HideAll();
    // true on user activity; false once a second from the window's timer while playing.
    // The third idle tick in a row hides the controls.
    void Controls(bool show);
    // Takes ownership of an engine frame and hands it to the surface.
    void Paint(AVFrame* frame);
    // Progress of a wait for bytes (< 1 shows the loading panel, >= 1 ends it).
    void Loading(double fraction, const QString& text = QString());
    // Makes the video surface for the current "vgpu", "vhwd" and "vquality", replacing one
    // made with other values. Returns true when a new surface was made.
    bool Surface();
    // Applies the sidebar icon for the current sidebar and width state to both buttons.
    void SideIcon();

    // The rectangle that fits a video of vw by vh into w by h, centred, keeping its aspect.
    static QRect Fit(int w, int h, int vw, int vh);
    // The part of the screen the picture may use: all of it, less the transcript pane when
    // that shows (at the right, at the left in a right-to-left interface).
    QRect PictureArea() const;
    // Puts the captions over the picture and above the control bar when it shows.
    void PlaceCaptions();

    bool initialised = false;
    bool narrow = false;
    bool sideShown = true;
    bool madeGpu = false;
    bool hasMedia = false;
    bool madeHwd = false;
    int videoWidth = 1280, videoHeight = 720;
    int madeQuality = 0;
    int idleTicks = 0;
    QString defaultPicture;   // the course cover's file name in its "data" folder

    MVideo* surface = nullptr;
    QWidget* surfaceWidget = nullptr;   // the surface as a widget (for stacking and tests)
    MLoad* load = nullptr;
    MImage* image = nullptr;
    QWidget* head = nullptr;   // header bar, put in by the main window
    WFoot* foot = nullptr;
    MError* error = nullptr;
    MNext* next = nullptr;   // the countdown to the next lesson, centred over the player
    QWidget* logo = nullptr;   // idle logo panel, put in by the main window
    // The text lesson screen, put in by the main window (the screens of lessons build on the
    // player view, not the other way round), stacked between the loading panel and the
    // sidebar button. Sized and hidden with the other full-area panels.
    QWidget* text = nullptr;
    BButton* sideButton = nullptr;
    MCaption* caption = nullptr;         // captions over the picture
    WTranscript* transcript = nullptr;   // the transcript pane, beside the picture
    Captions* captions = nullptr;        // the caption control (CC button, key C, choice)
    QWidget* exam = nullptr;   // the exam screen, put in by the main window
    QIcon sideIcon, sideOnIcon, sideOnVIcon;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
