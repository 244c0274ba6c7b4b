// The exam session's side in the window: the exam screen's hooks (online check, result
// upload, recording a pass) and the exam check request.
#include "app/Win.h"
#include "app/WHead.h"

#include "core/Globals.h"
#include "core/Uploads.h"
#include "lessons/ExamRules.h"
#include "lessons/MExam.h"
#include "library/WContent.h"
#include "player/WMain.h"
#include "ui/BButton.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>

void Win::ExamScreen()
{
    exam = new MExam(main);
    main->exam = exam;
    // Above the loading panel, below the sidebar button, the error panel and the bars.
    exam->stackUnder(main->sideButton);
    exam->setFixedSize(main->size());
    exam->hide();
    // The header bar lies over the player area's top; the exam's name starts below it.
    exam->topInset = head->height();
    // An update notice that came during the attempt is shown once it is over.
    exam->ended = [this] {
        const int waiting = updateWaiting;
        updateWaiting = 0;
        if (waiting)
            UpdateNotice(waiting);
    };
    exam->check = [this](const QByteArray& id, std::function<void(int, int)> done) { ExamCheck(id, done); };
    exam->storeError = [this](const QSqlError& error) { DbError(error); };
    exam->upload = [this](const QByteArray& body) { Upload(-2, body, false); };
    exam->passed = [this](WExam* item) {
        // The item's own flag already opens what it gates on this page; the user state keeps
        // it for the next time the course opens.
        ExamRules::StorePassed(lid, QString::fromLatin1(item->mid.toHex()));
    };
}

void Win::ExamCheck(const QByteArray& examId, const std::function<void(int, int)>& done)
{
    QByteArray body;
    body.append(char(50));
    body.append(char(2));
    body.append(lid);
    body.append(examId);
    QNetworkRequest request{QUrl(CourseApi())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    // A redirection is a failed check, never a way to another server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = net->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        int error = int(reply->error());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The same reading as the upload queue's: only a 2xx answer lets the attempt begin.
        // The toolkit ends an unfollowed 3xx without an error, so its status stands in.
        if (!Uploads::Taken(error, status) && error == 0)
            error = status > 0 ? status : -1;
        done(error, ExamRules::ServerWait(reply->rawHeader("x-wait")));
    });
}
