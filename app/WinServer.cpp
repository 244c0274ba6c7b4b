// The window's small services towards the course server: the upload queue with its
// delivery at start, the update check once per start, and the support page.
#include "app/Win.h"

#include "core/Globals.h"
#include "core/UpdateCheck.h"
#include "core/Uploads.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "player/MError.h"
#include "player/WMain.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

void Win::Services()
{
    uploads = new UploadQueue(net, QUrl(API), this);
    main->error->SetSupport([this] { Support(); });
    // Reports left from earlier runs go first, all at once.
    uploads->Deliver();
    CheckUpdate();
}

void Win::Upload(int id, const QByteArray& body, bool deferOnly)
{
    if (!uploads)
        return;
    uploads->url = QUrl(API);
    uploads->Upload(id, body, deferOnly, tag, lid, cid, courseServer, coursePublisher);
}

QString Win::CourseApi() const
{
    return App::CourseApi(API, courseServer, coursePublisher);
}

void Win::Support()
{
    // A browser that cannot be started is not reported.
    QDesktopServices::openUrl(QUrl(UpdateCheck::SupportUrl(App::SupportHost(), lid, cid)));
}

void Win::CheckUpdate()
{
    QNetworkReply* reply = net->get(QNetworkRequest(UpdateCheck::Url(API)));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() != QNetworkReply::NoError)
            return;
        const UpdateCheck::Verdict verdict = UpdateCheck::Read(reply->readAll(), App::Build);
        if (verdict == UpdateCheck::Current)
            return;
        // The notice takes the whole player area: during an exam attempt it would hide the
        // exam (and, without a time limit, leave no way out), so it waits for the attempt's end.
        if (examRunning()) {
            updateWaiting = int(verdict);
            return;
        }
        UpdateNotice(int(verdict));
    });
}

void Win::UpdateNotice(int verdict)
{
    // The notice covers the player: a lesson playing under it would go on sounding and
    // keeping the display awake. It ends as the learner's stop would, its position kept.
    if (current && current->kind == WContent::MEDIA)
        Stop(true, false);
    main->HideAll();
    main->error->Show(verdict, 0, QString());
    if (verdict == UpdateCheck::Required) {
        side->hide();
        main->sideShown = false;
        main->SideIcon();
    }
}
