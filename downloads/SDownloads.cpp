#include "downloads/SDownloads.h"
#include "core/CourseFolder.h"
#include "ui/Announce.h"
#include "downloads/DownloadWindow.h"
#include "downloads/SDownloader.h"
#include "downloads/Transfer.h"
#include "downloads/WDownload.h"
#include "core/Globals.h"
#include "library/CaptionFetch.h"
#include "library/CourseServer.h"
#include "library/CourseStore.h"
#include "core/Markup.h"
#include "library/Shell.h"
#include "media/LessonMedia.h"
#include "ui/BButton.h"

#include <QDir>
#include <QFileDevice>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlError>
#include <QThread>
#include <QVariant>
#include <QVBoxLayout>
#include <QRandomGenerator>

std::function<QDateTime()> SDownloads::now = [] { return QDateTime::currentDateTime(); };

namespace {
QLabel* Notice(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // The application's style sheet gives labels grey text and no padding; on this dark
    // background the notice needs light text, and its 15-pixel margins as padding.
    label->setStyleSheet(QStringLiteral("background: #402; border-top: 1px solid #102; color: white; padding: 15px;"));
    return label;
}
}

SDownloads::SDownloads(QWidget* parent) : WPane(parent)
{
    title->setText(tr("Download List"));
    reset = new BButton(QStringLiteral("refresh"), tr("Reset Errors"), 18, 30);
    rowLayout->addWidget(reset);
    reset->hide();
    pause = new BButton(QStringLiteral("pause_dark"), tr("Pause/Download"), 18, 30);
    rowLayout->addWidget(pause);
    help = new BButton(QStringLiteral("help"), tr("Downloads Help"), 18, 30);
    rowLayout->addWidget(help);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    // The button shows the queue stopped while it is paused or held by playback; a click
    // then runs it.
    connect(pause, &QPushButton::clicked, this, [this] { Pause(!(paused || held), QByteArray()); });
    connect(help, &QPushButton::clicked, this, [] {
        Markup::Open(QStringLiteral("https://") + App::HelpHost() + QStringLiteral("/player/help/downloads"));
    });

    // The header is the light accent: its icons are the dark copies of the player's.
    play = QIcon(QStringLiteral(":/img/play_dark.svg"));
    pauseIcon = QIcon(QStringLiteral(":/img/pause_dark.svg"));
    playOn = QIcon(QStringLiteral(":/img/play_on_dark.svg"));
    pauseOn = QIcon(QStringLiteral(":/img/pause_on_dark.svg"));

    // The notices stand between the header and the scrolling area.
    off = Notice(tr("Downloads Off."), this);
    empty = Notice(tr("Downloads Empty."), this);
    column->insertWidget(1, off);
    column->insertWidget(2, empty);

    QVBoxLayout* outer = NewContent(15, 15, 15, 15, 0);
    items = new QVBoxLayout;
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(15);
    outer->addLayout(items);
    outer->addStretch();

    if (query.exec(QStringLiteral("SELECT id, lid, cid, mid, low, size, name FROM downloads ORDER BY id"))) {
        while (query.next())
            items->addWidget(new WDownload(this, query.value(0).toInt(), query.value(1).toByteArray(),
                                           query.value(2).toByteArray(), query.value(3).toByteArray(),
                                           query.value(4).toInt(), query.value(5).toLongLong(),
                                           query.value(6).toString()));
    } else if (Shell* shell = Shell::Of(this)) {
        shell->DbError(query.lastError());
    }
    empty->setVisible(items->count() == 0);

    captions = new CaptionFetch(this);
    downloader = new SDownloader([this](double progress, int code, int detail) {
        Update(progress, code, detail);
    });
    timer.setSingleShot(true);
    timer.setTimerType(Qt::CoarseTimer);
    connect(&timer, &QTimer::timeout, this, [this] { Schedule(); });
}

SDownloads::~SDownloads()
{
    // The transfer's last report may still name an item: end the thread while they live.
    delete downloader;
}

void SDownloads::Set(int from_, int till_)
{
    // Hours from a damaged settings store: a start outside the day is off, an end that is
    // not after the start (or past midnight) is pulled into the day.
    if (from_ < 0 || from_ > 23)
        from_ = -1;
    else
        till_ = qBound(from_ + 1, till_, 24);
    off->setVisible(from_ == -1);
    pause->setVisible(from_ != -1);
    from = from_;
    till = till_;
    active = false;
    timer.stop();
    if (from == -1) {
        downloader->Stop(false);
        PauseIcon();
        return;
    }
    Schedule();
}

void SDownloads::Schedule()
{
    if (from < 0)
        return;
    const DownloadWindow::Plan plan = DownloadWindow::Compute(now(), from, till);
    active = plan.active;
    // At most a minute: a machine that slept past a boundary finds out within one.
    timer.start(int(plan.wake));
    Go(QByteArray(), QByteArray(), QByteArray());
}

void SDownloads::StopFor(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid)
{
    // Stopping when nothing runs only queues an abort that finds no request.
    downloader->Stop(false);
    WDownload* item = current;
    if (!mid.isEmpty() && item && item->mid == mid && (lid.isEmpty() || (item->lid == lid && item->cid == cid)))
        while (downloader->busy)
            QThread::msleep(10);
}

void SDownloads::Pause(bool paused_, const QByteArray& mid)
{
    paused = paused_;
    if (!paused)
        held = false;   // the learner's resume wins over playback's hold
    Go(QByteArray(), QByteArray(), mid);
}

void SDownloads::Go(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid)
{
    if (paused || held || !active)
        StopFor(lid, cid, mid);
    else
        Next();
    PauseIcon();
}

void SDownloads::Hold(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid)
{
    playingLid = lid;
    playingCid = cid;
    playingMid = mid;
    held = !mid.isEmpty();
    Go(lid, cid, mid);
}

bool SDownloads::Playing(const WDownload* item) const
{
    return !playingMid.isEmpty() && item->mid == playingMid && item->lid == playingLid && item->cid == playingCid;
}

void SDownloads::PauseIcon()
{
    const bool stopped = paused || held;
    pause->setIcon(stopped ? (active ? playOn : play) : (active ? pauseOn : pauseIcon));
}

QList<WDownload*> SDownloads::Items() const
{
    QList<WDownload*> list;
    for (int i = 0; i < items->count(); ++i)
        if (auto* item = dynamic_cast<WDownload*>(items->itemAt(i)->widget()))
            list << item;
    return list;
}

void SDownloads::Next()
{
    if (paused || held || !active || downloader->busy || items->count() == 0)
        return;
    WDownload* chosen = nullptr;
    for (WDownload* item : Items()) {
        current = item;
        // Never the playing lesson's files: the decoder fetches and writes them itself.
        if (item->state <= 0 && !Playing(item)) {
            chosen = item;
            break;
        }
    }
    if (!chosen)
        return;

    CourseStore::Record course;
    QSqlError error;
    if (!CourseStore::Read(chosen->lid, chosen->cid, &course, &error) || !CourseFolder::Usable(course.path)) {
        // The course left the library (or the statement failed, or its stored folder is one
        // no course may use): nothing can be written for it. The item fails as a file that
        // cannot be opened, and the queue goes on.
        if (Shell* shell = Shell::Of(this))
            shell->DbError(error);
        Apply(chosen, 0, 2, int(QFileDevice::OpenError), false);
        return;
    }
    const QString file = LessonFileName(chosen->mid, chosen->low == 1);
    const QString path = QDir(course.path).filePath(file);
    const QString cdomain = course.cdomain.isEmpty() ? App::ContentDomain() : course.cdomain;
    const QString url = Transfer::Template(cdomain, chosen->lid, course.cpath, chosen->cid, file);

    downloader->busy = true;
    downloader->run = true;
    ++starts;
    // The first host is the one a playing lesson would ask for the same server mask.
    const int mask = Transfer::LessonMask(course.data, chosen->mid, chosen->low == 1);
    downloader->Start(url, path, chosen->size, Transfer::FirstHost(mask, *QRandomGenerator::global()));
    // The lesson's captions come with it, from the same servers; kept ones are not fetched
    // again within a day.
    captions->Add({chosen->lid, chosen->cid, course.path,
                   CourseServer::ContentPath(cdomain, chosen->lid, course.cpath, chosen->cid)},
                  CaptionQueue::Jobs(course.data, chosen->mid));
    chosen->Pause(false);
}

void SDownloads::Delete(WDownload* item)
{
    if (!item)
        return;
    query.prepare(QStringLiteral("DELETE FROM downloads WHERE id=?"));
    query.addBindValue(item->id);
    if (!query.exec())
        if (Shell* shell = Shell::Of(this))
            shell->DbError(query.lastError());
    // The widget stays alive (hidden) as long as the list: a late report may still name it.
    item->hide();
    items->removeWidget(item);
    if (items->count() == 0)
        empty->show();
    if (item == current && downloader->busy) {
        downloader->Stop(false);   // its final report goes on with the queue
        return;
    }
    Next();
}

void SDownloads::Reset()
{
    for (WDownload* item : Items()) {
        item->state = 0;
        item->HideError();
    }
    reset->hide();
    Next();
}

void SDownloads::Release(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid)
{
    // `current` is the item being fetched while `busy` is set (Next sets it first).
    WDownload* item = current;
    if (!downloader->busy || !item || item->lid != lid || item->cid != cid || (!mid.isEmpty() && item->mid != mid))
        return;
    downloader->Stop(true);
}

void SDownloads::Update(double progress, int code, int detail)
{
    WDownload* item = current;
    // A block arrives many times a second; the row shows whole percents, so a progress
    // report that would not change them is not carried over.
    if (code == 0 && progress < 1) {
        const int percent = int(progress * 100);
        if (item == reported && percent == reportedPercent)
            return;
        reported = item;
        reportedPercent = percent;
    } else {
        reported = nullptr;
    }
    QMetaObject::invokeMethod(this, [this, item, progress, code, detail] {
        Apply(item, progress, code, detail, code != 0 || progress >= 1);
    }, Qt::QueuedConnection);
}

WDownload* SDownloads::Append(int id, const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
                              int low, qint64 size, const QString& name)
{
    auto* item = new WDownload(this, id, lid, cid, mid, low, size, name);
    items->addWidget(item);
    empty->hide();
    Next();
    return item;
}

void SDownloads::Apply(WDownload* item, double progress, int code, int detail, bool ended)
{
    // The transfer clears `busy` right after its final report, and the queue may only go on
    // once it has; unless Next has already started another transfer since.
    if (ended && ++ends == starts)
        while (downloader->busy)
            QThread::msleep(1);
    if (!item)
        return;
    if (progress < 1) {
        item->percent->setText(QString::number(int(progress * 100)) + QLatin1Char('%'));
        if (code != 0) {
            item->Pause(true);
            item->state = code;
            if (code > 0)
                item->ShowError(code, detail);
        }
    }
    if (progress >= 1) {
        Announce::Say(this, tr("Download Finished %1").arg(item->name));
        Delete(item);
    }
    else if (code != 0)
        Next();
    if (code > 0)
        reset->show();
}
