#include "app/Win.h"
#include "ui/Announce.h"
#include "ui/Icon.h"
#include "ui/Spoken.h"
#include "ui/WDialog.h"
#include "app/WHead.h"
#include "library/WSearch.h"
#include "library/SCourse.h"
#include "library/RowAccess.h"
#include "player/SliderAccess.h"
#include "library/WSide.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/SleepGuard.h"
#include "downloads/SDownloads.h"
#include "settings/SSettings.h"
#include "library/WContent.h"
#include "lessons/MText.h"
#include "media/Decoder.h"
#include "ui/BButton.h"
#include "player/Captions.h"
#include "player/MCaption.h"
#include "player/MError.h"
#include "player/MLoad.h"
#include "player/MNext.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QSizeGrip>
#include <QSqlError>
#include <QVBoxLayout>

QFontMetrics* Win::fmetrics = nullptr;

namespace {
QFontMetrics* NameMetrics()
{
    // At 7800 / (average width at 100 points) points an average character is about 78 pixels
    // wide, so 2300 pixels hold about 29 of them whatever the screen's resolution.
    QFont font(QStringLiteral("kvfont"));
    font.setPointSize(100);
    font.setPointSize(7800 / QFontMetrics(font).averageCharWidth());
    return new QFontMetrics(font);
}
}

Win::Win()
{
    hide();
    setWindowModality(Qt::NonModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);
    setWindowTitle(QCoreApplication::applicationName());

    if (!fmetrics)
        fmetrics = NameMetrics();
    WSearch::metrics = fmetrics;   // the sidebar cuts names with the same metrics

    grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);

    // Assistive tools read the rows' and sliders' states from these.
    RowAccess::Install();
    SliderAccess::Install();
    main = new WMain(this);
    main->setObjectName(QStringLiteral("main"));
    // F6, Tab and a click give the player view the focus; keys then reach the window.
    main->setFocusPolicy(Qt::StrongFocus);
    main->setAccessibleName(tr("Player"));
    main->setMinimumSize(250, 197);
    main->setAttribute(Qt::WA_Hover);
    main->logo = Logo();
    head = new WHead(main);
    main->head = head;
    grid->addWidget(main, 0, 0);

    side = new WSide(this);
    side->Home();
    Resized();

    grip = new QSizeGrip(this);
    grip->setFixedSize(16, 16);
    grip->move(width() - 16, height() - 16);

    // On screen early: the rest of the set-up takes a moment, and the user sees it working.
    setCursor(Qt::WaitCursor);
    show();
    QCoreApplication::processEvents();

    Icon::Build();
    downloads = new SDownloads(side);
    side->downloads = downloads;
    // Building the settings page applies the stored download window to the list.
    side->settings = new SSettings(downloads, side);
    side->Init();
    main->Init();
    main->text = new MText(main);
    main->text->stackUnder(main->sideButton);
    main->text->setFixedSize(main->size());

    guard = MakeSleepGuard();
    // The decoder runs its own thread at time-critical priority, registers the types its
    // queued signals carry and silences the media library's log.
    decoder = new Decoder;
    Connect();
    Target(main->size());
    main->installEventFilter(this);

    net = new QNetworkAccessManager(this);
    net->setTransferTimeout(60000);
    net->setAutoDeleteReplies(true);
    ExamScreen();
    Services();

    clock = startTimer(1000, Qt::CoarseTimer);
    controlsSave = new QTimer(this);
    controlsSave->setSingleShot(true);
    controlsSave->setInterval(500);
    connect(controlsSave, &QTimer::timeout, this, [] {
        CONFS->Update(QStringLiteral("prate"), CONFS->prate);
        CONFS->Update(QStringLiteral("pgain"), CONFS->pgain);
    });
    // A restart (language, reset, update) closes the window as the learner would.
    Configs::quit = [this] { Close(); };
    setCursor(Qt::ArrowCursor);
    if (closeWaiting)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

Win::~Win()
{
    Configs::quit = nullptr;
    // Ends the engine's threads before the views its queued reports would reach go away.
    delete decoder;
    // Pictures the Player sent before it stopped are still on their way to the view, which
    // owns them from then on: let them arrive, so they are freed with the surface.
    QCoreApplication::sendPostedEvents(main, QEvent::MetaCall);
}

QWidget* Win::Logo()
{
    auto* logo = new QFrame(main);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setStyleSheet(QStringLiteral("#logo {background: black}"));
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(QStringLiteral(":/skin/logo")));
    picture->setScaledContents(true);
    picture->setFixedSize(110, 110);
    auto* name = new QLabel(QLatin1String(App::Name));
    name->setStyleSheet(QStringLiteral("font-size: 32px; font-weight: bold"));
    name->setFixedHeight(32);
    name->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QStringLiteral("Version ") + QLatin1String(App::Version));
    version->setStyleSheet(QStringLiteral("font-size: 15px"));
    version->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(logo);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(name);
    column->addWidget(version);
    column->addStretch();
    return logo;
}

void Win::Connect()
{
    // Only the playback started last and not stopped reaches the views: a report of an
    // earlier one is late, and its row may be gone.
    connect(decoder, &Decoder::Paint, main, &WMain::Paint);
    connect(decoder, &Decoder::Loading, this, [this](double fraction, const QString& text, int id) {
        if (id == playback)
            main->Loading(fraction, text);
    });
    connect(decoder, &Decoder::Started, this, [this](WMedia* item, int width, int height, int id) {
        if (id == playback) {
            Started(item, width, height);
            if (item)
                Announce::Say(this, Spoken::Starting(item->name));
            main->foot->low->setVisible(decoder->GetStats().variant == 1);
        }
    });
    connect(decoder, &Decoder::Waiting, this, [this](double seconds, double bytesPerSec, bool resuming, int id) {
        if (id == playback)
            main->load->Hint(seconds, bytesPerSec, resuming);
    });
    connect(decoder, &Decoder::Downloading, this, [this](int seconds, int id) {
        if (id == playback)
            Downloading(seconds);
    });
    connect(decoder, &Decoder::Playing, this, [this](int position, bool jumped, int id) {
        if (id == playback)
            Playing(position, jumped);
    });
    connect(decoder, &Decoder::Error, this, [this](int kind, int code, const QString& text, int id) {
        if (id == playback)
            Error(kind, code, text);
    });

    // The sliders then take the stored volume and speed, which reaches the decoder through
    // the same slots (also when the slider already stands there).
    WFoot* foot = main->foot;
    connect(foot->line, &QSlider::valueChanged, this, &Win::Jump);
    // A transcript line plays from its cue; a new caption size shows at once.
    connect(main->captions, &Captions::Seek, this, &Win::Jump);
    connect(static_cast<SSettings*>(side->settings)->captionSize, qOverload<int>(&QComboBox::currentIndexChanged),
            main->caption, &MCaption::Refresh);
    connect(foot->gain->slider, &QSlider::valueChanged, this, &Win::Gain);
    if (foot->gain->slider->value() == CONFS->pgain)
        Gain(CONFS->pgain);
    else
        foot->gain->slider->setValue(CONFS->pgain);
    connect(foot->rate->slider, &QSlider::valueChanged, this, &Win::Rate);
    if (foot->rate->slider->value() == CONFS->prate)
        Rate(CONFS->prate);
    else
        foot->rate->slider->setValue(CONFS->prate);

    connect(main->error, &MError::RetryLesson, this, [this] {
        if (lastMedia)
            Start(lastMedia);
    });
    connect(main->error, &MError::Redownload, this, [this] {
        if (WMedia* media = lastMedia) {
            Remove(media);
            Start(media);
        }
    });
    connect(main->error, &MError::RetryCourse, this, [this] {
        // The offline notice leaves the course open, and an open course refuses a new load:
        // retrying closes it first (not in the middle of an exam attempt).
        if (courseOpen) {
            if (ExamActive())
                return;
            Stop(false, false);
            CloseCourse();
        }
        if (!lid.isEmpty())
            Course(lid, cid, false);
    });
    connect(main->next, &MNext::Go, this, [this] {
        // The row is looked up now: the page may have been built anew meanwhile.
        WContent* row = side->course ? side->course->Row(chainTo) : nullptr;
        chainTo = -1;
        if (!row)
            return;
        chained = row->kind == WContent::MEDIA;
        Start(row);
        if (current != row)
            chained = false;
    });
    connect(main->error, &MError::GoExam, this, [this] {
        // Start stops first, which forgets the exam item.
        if (WContent* item = examItem)
            Start(item);
    });

    connect(head->pin, &QPushButton::clicked, this, [this] { Pin(); });
    connect(head->min, &QPushButton::clicked, this, [this] { Minimize(); });
    connect(head->max, &QPushButton::clicked, this, [this] { showMaximized(); });
    connect(head->norm, &QPushButton::clicked, this, [this] { showNormal(); });
    connect(head->full, &QPushButton::clicked, this, [this] { showFullScreen(); });
    connect(head->close, &QPushButton::clicked, this, [this] { close(); });

    connect(main->foot->play, &QPushButton::clicked, this, [this] { PlayPause(); });
    connect(main->foot->side, &QPushButton::clicked, this, [this] { SideTog(); });
    connect(main->sideButton, &QPushButton::clicked, this, [this] { SideTog(); });
}

void Win::Target(const QSize& viewSize)
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    decoder->targetWidth = qRound(viewSize.width() * ratio);
    decoder->targetHeight = qRound(viewSize.height() * ratio);
    decoder->scalePending.store(true, std::memory_order_release);
}

void Win::Queued(int id, const QByteArray& mid, int low, qint64 size, const QString& name)
{
    downloads->Append(id, lid, cid, mid, low, size, name);
}

void Win::SideTog()
{
    const bool show = side->isHidden();
    side->setVisible(show);
    main->sideShown = show;
    main->SideIcon();
}

void Win::Pin()
{
    pinned = !pinned;
    setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    // Changing a flag hides the window.
    show();
    head->Pinned(pinned);
}

void Win::Minimize()
{
    // A frameless window cannot be minimised by the window manager: give it a frame for the
    // moment it takes, then take the frame away again (it stays minimised).
    setWindowFlag(Qt::FramelessWindowHint, false);
    show();
    showMinimized();
    setWindowFlag(Qt::FramelessWindowHint, true);
    show();
}

bool Win::DbError(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    (new WDialog(this))
        ->Button(tr("Reset APP"), [this] { RecoverStore(); })
        ->Message(tr("DB %1 Error.").arg(int(error.type())) + QStringLiteral("<br>") + error.driverText(),
                  true);
    return true;
}

void Win::RecoverStore()
{
    const Database::Recovery recovery = Database::Recover();
    if (recovery.restored) {
        // Nothing could be read back: the store stays as it was, and the dialog says so.
        (new WDialog(this))
            ->Button(QCoreApplication::translate("QObject", "Close APP"), &QCoreApplication::quit)
            ->Message(tr("Nothing Recovered."), true);
        return;
    }
    if (recovery.kept.isEmpty() || !recovery.opened) {
        // The file could not be moved (or no new store made): nothing was lost or changed.
        (new WDialog(this))
            ->Button(QCoreApplication::translate("QObject", "Close APP"), &QCoreApplication::quit)
            ->Message(QCoreApplication::translate("QObject", "DbErr."), true);
        return;
    }
    // The count is what the new store holds, not what the copy read.
    (new WDialog(this))
        ->Button(tr("Restart APP"), &Configs::Restart)
        ->Message(tr("Courses Recovered.")
                      .arg(recovery.courses)
                      .arg(QFileInfo(recovery.kept).fileName().toHtmlEscaped()),
                  true);
}
