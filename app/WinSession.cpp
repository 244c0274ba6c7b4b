// The lesson controller: opening and closing course items, the engine's reports, seeking,
// speed and volume, resume positions, watched-interval reports and deleting a lesson's files.
#include "app/Win.h"
#include "core/CourseFolder.h"
#include "library/WContent.h"
#include "player/Captions.h"

#include "ui/WDialog.h"
#include "library/CaptionFetch.h"
#include "library/CourseStore.h"
#include "library/SCourse.h"
#include "library/WSide.h"
#include "lessons/MExam.h"
#include "lessons/MText.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "downloads/SDownloads.h"
#include "media/Decoder.h"
#include "media/Player.h"
#include "ui/BButton.h"
#include "player/MError.h"
#include "player/MImage.h"
#include "player/MLoad.h"
#include "player/MVideo.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QResizeEvent>
#include <QSqlQuery>
#include <QTimer>
#include <QtEndian>

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <utility>

qint16 VView::Unit(int seconds)
{
    return qint16(std::lround(seconds * 0.2));
}

QByteArray Win::ViewReport(const QByteArray& mid, const QVector<VView>& views)
{
    QByteArray body = mid.left(12);
    for (const VView& v : views) {
        char pair[4];
        qToBigEndian<qint16>(v.start, pair);
        qToBigEndian<qint16>(v.end, pair + 2);
        body.append(pair, 4);
    }
    return body;
}

void Win::PictureArrived()
{
    if (current && current->kind == WContent::TEXT)
        static_cast<MText*>(main->text)->Refresh();
}

void Win::Start(WContent* item)
{
    // Opening the open text lesson again shows the pictures that have come since.
    if (item && item == current && item->kind == WContent::TEXT) {
        PictureArrived();
        return;
    }
    if (!item || item == current || !decoder || decoder->pendingStarts > 1 || ExamActive())
        return;
    // The learner chose something before the course's continue came: the continue is dropped.
    continuing = false;
    Stop(false, false);
    main->Loading(0, QString());

    // A row of the page asks the page, which knows the gate even when the exam's row is not
    // made yet; a row made on its own carries its gate.
    SCourse* page = side->course;
    examItem = page && page->IndexOf(item) >= 0 ? page->Gate(item) : item->exam;
    if (examItem && examItem->kind == WContent::EXAM && !static_cast<WExam*>(examItem)->passed) {
        main->HideAll();
        main->error->Show(5, 0, QString());   // its "Go to Exam" button starts `examItem`
        return;
    }
    current = item;
    item->Mark(true);

    switch (item->kind) {
    case WContent::MEDIA: {
        auto* media = static_cast<WMedia*>(item);
        // The scheduled download of this very file must have let go of it before the
        // decoder opens it.
        if (downloads)
            downloads->Hold(lid, cid, media->mid);
        lastMedia = media;
        CourseStore::StoreLast(lid, cid, media->mid);
        if (side->course)
            side->course->MarkLast(media->mid);
        KeepSummary();
        // The surface the renderer setting asks for now: a lesson started before the course's
        // cover arrived would find none, and one started after "vgpu" changed gets pictures
        // of the other kind.
        main->Surface();
        // Its captions come before the rest of the course's.
        if (captions)
            captions->Prefer(media->mid);
        playback = decoder->Start(media, media->Lesson(), cueItem == item ? cueSecond : ResumePosition(media));
        break;
    }
    case WContent::TEXT:
        // Opening a text lesson is what finishes it.
        progress[item->mid].opened = true;
        CourseStore::StoreProgress(lid, cid, item->mid, progress[item->mid]);
        CourseStore::StoreLast(lid, cid, item->mid);
        if (side->course)
            side->course->MarkLast(item->mid);
        ShowMarks();
        main->HideAll();
        main->sideButton->show();
        static_cast<MText*>(main->text)->Show(item->item.name, static_cast<WText*>(item)->text,
                                              folder.absoluteFilePath(QStringLiteral("data")));
        main->Controls(true);
        break;
    case WContent::EXAM:
        examItem = item;
        main->HideAll();
        main->sideButton->show();
        exam->Show(static_cast<WExam*>(item));
        main->Controls(true);
        break;
    }
}

int Win::ResumePosition(const WMedia* item) const
{
    // Continuing a course from the course list starts where it says, whatever "pcont" says.
    if (!CONFS->pcont && !resuming)
        return 0;
    // A failing statement reads as no stored position.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(item->mid);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

void Win::Stop(bool keepView, bool quitting)
{
    CancelNext();
    focusPaused = false;
    if (decoder) {
        main->Controls(true);
        if (MediaOpen() && decoder->player()->running)
            decoder->Pause();
        playing = false;
        PlayIcon();
        SleepRule();
    }
    if (!keepView) {
        main->HideAll();
        main->image->Show(main->defaultPicture);
    }
    // Whatever is open, a playback still queued or running is ended too: one left running
    // would play with no item open and hold up every later start.
    const bool media = current && current->kind == WContent::MEDIA;
    if (decoder && (media || decoder->pendingStarts > 0)) {
        decoder->Stop();
        if (quitting)
            decoder->Shutdown();
    }
    playback = 0;
    const bool wasSeeking = std::exchange(seeking, false);
    if (!current)
        return;
    current->Mark(false);

    if (media) {
        auto* item = static_cast<WMedia*>(current);
        // Stored whether or not lessons resume: turning "pcont" on later finds it. A lesson
        // that never reported a position (it failed to open, or was left before its first
        // second) keeps the one stored before. A failed write only loses the position.
        if (posReported)
            StorePosition(item->mid, lastPos);
        storedPos = -1;

        // Stopped before a seek's first report: its stretch was closed when it was asked.
        CloseStretch(wasSeeking ? viewStart : lastPos, 0);
        KeepProgress(item);
        viewStart = 0;
        lastPos = 0;
        posReported = false;
        main->foot->Playing(0);
        if (!views.isEmpty()) {
            Upload(-1, ViewReport(item->mid, views), quitting);
            views.clear();
        }
        if (downloads)
            downloads->Hold(QByteArray(), QByteArray(), QByteArray());
    }
    current = nullptr;
    examItem = nullptr;
    spans.clear();
    // An exam may have been passed meanwhile.
    ShowMarks();
}

void Win::StartAt(WContent* item, qint64 startMs)
{
    if (!item || item->kind != WContent::MEDIA) {
        Start(item);
        return;
    }
    const int second = int(std::max<qint64>(0, startMs) / 1000);
    if (item == current) {
        Jump(second);
        return;
    }
    cueItem = item;
    cueSecond = second;
    Start(item);
    if (current != item) {   // not opened (a gate, an exam, a start already waiting)
        cueItem = nullptr;
        cueSecond = -1;
    }
}

void Win::Started(WMedia* item, int width, int height)
{
    // A start from a cue: the playback may have begun elsewhere (the cue lies beyond what is
    // present of the file, or in its last seconds), so it jumps there now.
    if (item == cueItem && cueSecond >= 0) {
        const int second = cueSecond;
        cueItem = nullptr;
        cueSecond = -1;
        Jump(second);
    }
    main->hasMedia = true;
    // An audio lesson reports 0 by 0; the surface keeps the last video's proportions, which
    // nothing uses while the picture covers it.
    if (width > 0 && height > 0) {
        main->videoWidth = width;
        main->videoHeight = height;
    }
    main->foot->Prepare(item->duration, item->name, &item->chapters);
    // The caption files kept beside the lesson's file in the course folder.
    main->captions->Lesson(lid, cid, Captions::Find(folder, QString::fromLatin1(item->mid.toHex())), item->audioOnly);
    if (main->load->isVisible())
        main->load->Stop();
    main->image->hide();
    if (item->audioOnly)
        main->image->Show(item->picture.isEmpty() ? main->defaultPicture : item->picture);
    else if (main->surface)
        main->surface->Show(width, height);
    main->Controls(true);
    // The view places its panels itself when it is resized; a resize to its own size lays
    // them out again around the new surface or picture.
    QResizeEvent relayout(main->size(), main->size());
    QCoreApplication::sendEvent(main, &relayout);
}

void Win::Downloading(int seconds)
{
    main->foot->line->Fetched(seconds);
}

void Win::Playing(int position, bool jumped)
{
    if (position >= 0) {
        if (seeking && !jumped)
            return;
        // A jump ends the running stretch; one the seek's request already ended only begins
        // anew. Only stretches of 6 seconds or more are reported.
        if (jumped) {
            if (seeking)
                viewStart = position;
            else
                CloseStretch(lastPos, position);
        }
        seeking = false;
        lastPos = position;
        posReported = true;
        main->foot->Playing(position);
        main->captions->Second(position, jumped);
        if (current && current->kind == WContent::MEDIA && std::abs(position - storedPos) >= positionEvery)
            StorePosition(current->mid, position);
        return;
    }
    seeking = false;
    // The end of a media lesson: the stretch running then reached its very end.
    WContent* ended = position == -2 && current && current->kind == WContent::MEDIA ? current : nullptr;
    if (ended) {
        CloseStretch(std::max(lastPos, static_cast<WMedia*>(ended)->duration), 0);
        KeepProgress(ended);
        ShowMarks();
    }
    if (decoder) {
        main->Controls(true);
        if (MediaOpen()) {
            if (position == -1) {
                decoder->Resume();
                playing = true;
            } else {
                if (decoder->player()->running)
                    decoder->Pause();
                playing = false;
            }
        } else {
            playing = false;
        }
        PlayIcon();
        SleepRule();
    }
    // A lesson the countdown started, and one counting down to the next, leave the sidebar
    // as the learner has it.
    if (position == -1 && chained) {
        chained = false;
        return;
    }
    if (ended && PlayOnAfter(ended))
        return;
    ShowSide();
}

void Win::Error(int kind, int code, const QString& text)
{
    Stop(false, false);
    ShowSide();
    main->HideAll();
    main->error->Show(kind, code, text);
}

void Win::Jump(int seconds)
{
    CancelNext();
    SeekTo(seconds, 0);
}

void Win::SeekTo(int second, int mode)
{
    if (!decoder || !decoder->Seek(second, mode))
        return;
    // The stretch watched so far ends here; the next begins at the target (the first report
    // after the seek says where exactly), so an end reached before that report counts from
    // the target only. The steps still count from the last second reported.
    CloseStretch(lastPos, std::max(0, second));
    seeking = true;
}

void Win::CloseStretch(int end, int next)
{
    int from = viewStart;
    const int length = current && current->kind == WContent::MEDIA ? static_cast<WMedia*>(current)->duration : 0;
    if (length > 0) {
        from = std::clamp(from, 0, length);
        end = std::clamp(end, 0, length);
    }
    if (end - from >= 6)
        views.append({VView::Unit(from), VView::Unit(end)});
    if (end > from)
        spans.append({from, end});
    viewStart = next;
}

void Win::StorePosition(const QByteArray& mid, int position)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(mid);
    q.addBindValue(position);
    if (q.exec())
        storedPos = position;
}

void Win::Gain(int step)
{
    CONFS->pgain = step;
    if (controlsSave)
        controlsSave->start();
    if (!decoder)
        return;
    decoder->gain = step * 0.01;
    decoder->volumePending.store(true, std::memory_order_release);
}

namespace {
// The speed reaches the decoder and the label; the general speed ("prate") is the caller's.
void SetRate(Win* win, int step)
{
    const double rate = step * 0.1 + 0.5;
    if (win->decoder) {
        win->decoder->rate = rate;
        win->decoder->tempoPending.store(true, std::memory_order_release);
    }
    win->main->foot->rate->label->setText(WRate::Text(rate));
    win->main->captions->Rate(rate);
}
}

void Win::CourseRate(int step)
{
    QSlider* slider = main->foot->rate->slider;
    step = std::clamp(step, slider->minimum(), slider->maximum());
    {
        const QSignalBlocker quiet(slider);
        slider->setValue(step);
    }
    SetRate(this, step);
}

void Win::Rate(int step)
{
    SetRate(this, step);
    // In a course the choice is that course's speed, for its next lessons and the next start;
    // outside one it is the general speed (stored soon after it changes).
    if (courseOpen && !lid.isEmpty()) {
        CourseStore::StoreRate(lid, cid, step);
    } else {
        CONFS->prate = step;
        if (controlsSave)
            controlsSave->start();
    }
    if (step >= 6 && !CONFS->pratea) {
        // Not blocking: the new speed already plays while the user reads.
        (new WDialog(this))
            ->Button(tr("Understand"),
                     [] {
                         CONFS->pratea = true;
                         CONFS->Update(QStringLiteral("pratea"), 1);
                     })
            ->Message(tr("Rate Computation."), true);
    }
}

void Win::Remove(WMedia* item)
{
    if (!item)
        return;
    // The decoder holds the file open while the lesson plays.
    if (item == lastMedia)
        Stop(false, false);
    // A scheduled download of the file lets go of it first, or it would go on writing into
    // (and then report complete) a file that is gone.
    ReleaseFiles(lid, cid, item->mid);
    // The course folder is the one the decoder plays from. Both variants and the lesson's
    // captions go, through the one removal that refuses folders no course may use.
    CourseFolder::Owned lesson;
    lesson.lessons << item->mid;
    CourseFolder::Remove(decoder ? decoder->courseDir : QString(), lesson, false);
}

void Win::ReleaseFiles(const QByteArray& lid_, const QByteArray& cid_, const QByteArray& mid)
{
    if (downloads)
        downloads->Release(lid_, cid_, mid);
}

bool Win::examRunning()
{
    return examItem && examItem->kind == WContent::EXAM && static_cast<WExam*>(examItem)->running;
}

bool Win::ExamActive()
{
    if (!examRunning())
        return false;
    (new WDialog(this))
        ->Button(QCoreApplication::translate("WDialog", "Close"), {})
        ->Message(tr("Exam Active."), true);
    return true;
}
