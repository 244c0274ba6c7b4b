#include "app/core/Globals.h"
#include "BuildConfig.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

Configs* CONFS = nullptr;
QString domain;
const QString API = QStringLiteral("https://%1/?p=%2&v=%3&u=%4")
                        .arg(App::CourseHost()).arg(2).arg(ORVA_BUILD).arg(QStringLiteral(ORVA_PUBLISHER));

namespace App {
const char* const Version = ORVA_VERSION;
const int Build = ORVA_BUILD;

QString CourseHost()
{
    const QByteArray env = qgetenv("ORVA_COURSE_HOST");
    return env.isEmpty() ? QStringLiteral(ORVA_COURSE_HOST) : QString::fromUtf8(env);
}
QString HelpHost() { return QStringLiteral(ORVA_HELP_HOST); }
QString SupportHost() { return QStringLiteral(ORVA_SUPPORT_HOST); }
QString ContentDomain() { return QStringLiteral(ORVA_CONTENT_DOMAIN); }
QString Publisher() { return QStringLiteral(ORVA_PUBLISHER); }
QStringList Languages() { return QStringLiteral(ORVA_LANGUAGES).split('&', Qt::SkipEmptyParts); }

bool TrustExtraCa(QString* error)
{
    const QString path = QString::fromLocal8Bit(qgetenv("ORVA_CA_FILE"));
    if (path.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("ORVA_CA_FILE: cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certs.isEmpty()) {
        *error = QStringLiteral("ORVA_CA_FILE: %1 holds no PEM certificate").arg(path);
        return false;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(conf);
    return true;
}
}
