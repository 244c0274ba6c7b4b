// The course server's answer to the update check, and the support page's address. No
// widgets, no shared state.
#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace UpdateCheck {
enum Verdict {
    Current = 0,     // nothing to show: this build is the newest, or the answer is unusable
    Newer = 1,       // a newer build exists, this one is still supported: error 1 "App UpNew."
    Required = 550,  // this build is no longer supported: error 550 "App UpReq.", sidebar hidden
};
// The answer is "A-B": A the oldest supported build, B the newest. Anything but exactly two
// parts around one "-" is Current; a part that is not a decimal number reads as 0 (spaces
// and a line end around a number are allowed).
Verdict Read(const QByteArray& answer, int build);
// The update check's address: the course-server template with "player/?" for its first "?".
QUrl Url(const QString& api);
// "https://" + host + "/" + lid in lower-case hex + "/" + cid in lower-case hex; with no
// course both parts are empty and it ends in "//".
QString SupportUrl(const QString& host, const QByteArray& lid, const QByteArray& cid);
}
