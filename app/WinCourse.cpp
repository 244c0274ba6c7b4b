// Course synchronisation: opening a course refreshes its document from the course server,
// stores a newer one, builds the course page and fetches the images the document names.
// Without the network the stored document opens after a notice. GUI thread only.
#include "app/Win.h"

#include "core/CourseFolder.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "core/ImageName.h"
#include "downloads/SDownloads.h"
#include "library/CaptionFetch.h"
#include "library/CourseDocument.h"
#include "library/CourseServer.h"
#include "library/CourseStore.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "lessons/MExam.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "player/MError.h"
#include "player/MImage.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QTimer>

void Win::Course(const QByteArray& lid, const QByteArray& cid, bool)
{
    if (courseOpen)
        return;
    courseOpen = true;
    const int asked = ++courseLoad;
    setCursor(Qt::WaitCursor);
    side->setEnabled(false);
    main->Loading(0, QString());
    QCoreApplication::processEvents();

    this->lid = lid;
    this->cid = cid;
    CourseStore::Record record;
    QSqlError error;
    const bool found = CourseStore::Read(lid, cid, &record, &error);
    DbError(error);
    tag = record.tag;
    courseServer = record.server;
    coursePublisher = record.publisher;
    if (!courseServer.isEmpty())
        App::AddCourseHost(courseServer);
    if (!found) {
        // The list showed a course that is gone (deleted meanwhile, or the store failed):
        // show the list as the store has it and say so.
        side->Home();
        CourseLoad(2, 0, tr("Course Missing."));
        return;
    }

    // A stored folder is outside input too: one that cannot hold a course's files (an empty
    // text would name the working folder) is never written into; the learner picks another
    // with "Change Storage Location".
    if (!CourseFolder::Usable(record.path)) {
        side->Home();
        CourseLoad(2, 0,
                   QStringLiteral("<span>%1</span>")
                       .arg(QCoreApplication::translate("QObject", "Folder Refused %1.")
                                .arg(QDir::toNativeSeparators(record.path).toHtmlEscaped())));
        return;
    }

    QNetworkRequest request{QUrl(CourseApi())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    QNetworkReply* reply =
        net->post(request, CourseServer::RefreshBody(record.tag, lid, cid, record.sync, record.state));
    connect(reply, &QNetworkReply::finished, this, [this, reply, record, lid, cid, asked] {
        // The course was left (and maybe another opened) while the answer was on its way.
        if (asked != courseLoad)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300) {
            CourseLoad(status, 0, QString());
            return;
        }

        // The stored document is parsed only when the answer carries no newer one.
        QJsonObject summary;
        QJsonArray content;
        bool answered = false;
        const QJsonObject user = CourseDocument::ParseObject(record.user);
        folder = QDir(record.path);
        folder.mkpath(QStringLiteral("data"));
        // The stamp of the document stored now: the course list's summary is made from it.
        docSync = record.sync;

        if (reply->error() != QNetworkReply::NoError) {
            // The course still opens from what is stored; the notice says it may be dated.
            main->HideAll();
            main->error->Show(18, int(reply->error()), QString());
        } else {
            const CourseServer::Answer answer = CourseServer::ReadAnswer(reply->readAll());
            if (answer.hasCourse) {
                summary = answer.info;
                content = answer.data;
                answered = true;
                if (!DbError(CourseStore::StoreDocument(
                        lid, cid, QJsonDocument(summary).toJson(QJsonDocument::Compact),
                        QJsonDocument(content).toJson(QJsonDocument::Compact), answer.sync)))
                    docSync = answer.sync;
            }
            if (answer.hasState)
                DbError(CourseStore::StoreState(lid, cid, answer.state));
        }
        if (!answered) {
            summary = CourseDocument::ParseObject(record.info);
            content = CourseDocument::ParseArray(record.data);
        }

        decoder->courseDir = folder.absolutePath();
        exam->dir = QDir(folder.filePath(QStringLiteral("data")));
        decoder->contentPath =
            CourseServer::ContentPath(record.cdomain.isEmpty() ? App::ContentDomain() : record.cdomain,
                                      lid, record.cpath, cid);

        ForgetRows();
        side->ShowCourse(folder, summary, content, user);
        CourseLoad(0, 0, QString());
        FetchCaptions();

        // The learner's own state of the course: progress by lesson id (lessons no longer in
        // the document are simply not shown), the lesson to continue with, the speed.
        QSqlError progressError;
        progress = CourseStore::ReadProgress(lid, cid, &progressError);
        DbError(progressError);
        ShowMarks();
        const CourseStore::Learner learner = CourseStore::ReadLearner(lid, cid);
        side->course->MarkLast(learner.last);
        // The page opens at the learner's place, its row focused: Return plays it.
        side->course->GoToPlace();
        // A course without a speed of its own plays at the general one.
        CourseRate(learner.rate >= 0 ? learner.rate : CONFS->prate);

        const QString cover = CourseDocument::Text(summary.value(QStringLiteral("img")));
        Image(cover, [this, cover, asked, last = learner.last] {
            // The cover of a course that is no longer open shows nowhere, and starts nothing.
            if (asked != courseLoad)
                return;
            if (main->load->isVisible())
                main->load->Stop();
            const QDir data(folder.filePath(QStringLiteral("data")));
            main->image->folder = data;
            main->image->Show(cover);
            main->defaultPicture = cover;
            main->Surface();
            // Continuing starts once the cover is up, so the cover does not cover the lesson.
            if (!continuing || !side->course)
                return;
            continuing = false;
            SCourse* page = side->course;
            if (WContent* row = page->Row(ContentIndex::Lesson(page->document, last))) {
                resuming = true;
                Start(row);
                resuming = false;
            }
        });
        // The names as the page's document gathered them, so the content is not walked again.
        if (side->course)
            Images(side->course->document.images);

        DbError(CourseStore::Opened(lid, cid, QDateTime::currentMSecsSinceEpoch()));
    });
}

void Win::FetchCaptions()
{
    if (!side->course)
        return;
    if (!captions) {
        captions = new CaptionFetch(this);
        captionsArrived = new QTimer(this);
        captionsArrived->setSingleShot(true);
        captionsArrived->setInterval(1000);
        connect(captionsArrived, &QTimer::timeout, this, [this] {
            if (side->course)
                side->course->Captions();
        });
        // The search reads what is said again, once for the files that come in a row, also
        // when the download list brought them.
        const auto kept = [this](const QString& path) {
            if (QFileInfo(path).absolutePath() == folder.absolutePath() && !captionsArrived->isActive())
                captionsArrived->start();
        };
        connect(captions, &CaptionFetch::Kept, this, kept);
        if (downloads)
            connect(downloads->captions, &CaptionFetch::Kept, this, kept);
    }
    captions->Open({lid, cid, folder.absolutePath(), decoder->contentPath},
                   CaptionQueue::Jobs(side->course->document));
}

void Win::CloseCourse()
{
    courseOpen = false;
    continuing = false;
    // A load still on its way ends here: its answer will find another number.
    ++courseLoad;
    setCursor(Qt::ArrowCursor);
    side->setEnabled(true);
    // The course's own speed stays with it: outside it the general speed plays.
    CourseRate(CONFS->prate);
}

void Win::CourseLoad(int code, int detail, const QString& text)
{
    QCoreApplication::processEvents();
    if (code != 0) {
        main->HideAll();
        main->error->Show(code, detail, text);
        courseOpen = false;
        continuing = false;
    }
    setCursor(Qt::ArrowCursor);
    side->setEnabled(true);
    QCoreApplication::processEvents();
}

void Win::Image(const QString& name, const std::function<void()>& done)
{
    QCoreApplication::processEvents();
    // A name that would leave the "data" folder is never fetched nor written.
    if (name.isEmpty() || !ImageName::Safe(name)) {
        done();
        return;
    }
    const QString path = folder.filePath(QStringLiteral("data/") + name);
    if (QFile::exists(path)) {
        done();
        return;
    }
    QNetworkReply* reply = net->get(QNetworkRequest(CourseServer::ImageUrl(CourseApi(), name)));
    connect(reply, &QNetworkReply::finished, this, [reply, path, done] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status < 300) {
            // Written into the folder of the course that was open when it was asked for.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(reply->readAll());
        }
        done();
    });
}

void Win::Images(const QStringList& names)
{
    for (const QString& name : names)
        Image(name, [this] { PictureArrived(); });
}

void Win::Idle()
{
    main->HideAll();
    if (main->logo)
        main->logo->show();
}

void Win::ForgetRows()
{
    // The panels stay: the course's own (the offline notice, the cover) come right after.
    Stop(true, false);
    lastMedia = nullptr;
    examItem = nullptr;
    cueItem = nullptr;
    cueSecond = -1;
    exam->Forget();
    main->foot->Prepare(0, QString(), nullptr);
}

Q_LOGGING_CATEGORY(lcCourseFile, "orva.coursefile", QtWarningMsg)

void Win::OpenCourseFile(const QString& path)
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (path.isEmpty() || ExamActive())
        return;
    if (CourseOpen())
        side->Leave();
    ShowSide();
    side->Adding();
    if (side->add->Open(path))
        qCInfo(lcCourseFile, "add-course page: %s", qPrintable(side->add->name->text()));
}
