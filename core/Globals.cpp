#include "core/Globals.h"
#include "BuildConfig.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

Configs* CONFS = nullptr;
QString domain;
QString API = App::Api(App::CourseHost());

namespace App {
const char* const Version = ORVA_VERSION;
const int Build = ORVA_BUILD;

QString CourseHost()
{
    const QByteArray env = qgetenv("ORVA_COURSE_HOST");
    return env.isEmpty() ? QStringLiteral(ORVA_COURSE_HOST) : QString::fromUtf8(env);
}
QString Api(const QString& host)
{
    return Api(host, QString());
}
QString Api(const QString& host, const QString& publisher)
{
    // Both parts come checked (ServerName); .arg of each on its own keeps a "%" in one from
    // being read as a place marker of the next.
    return QStringLiteral("https://%1/?p=%2&v=%3&u=%4")
        .arg(host.isEmpty() ? CourseHost() : host)
        .arg(2)
        .arg(ORVA_BUILD)
        .arg(publisher.isEmpty() ? QStringLiteral(ORVA_PUBLISHER) : publisher.toLower());
}

QString CourseApi(const QString& builtIn, const QString& server, const QString& publisher)
{
    if (server.isEmpty() && publisher.isEmpty())
        return builtIn;
    return Api(server.isEmpty() ? QUrl(builtIn).authority() : server, publisher);
}

namespace {
QMutex courseHostsLock;
QSet<QString> courseHosts;   // lower-case host names, without port
}

void AddCourseHost(const QString& hostPort)
{
    const QString host = QUrl(QStringLiteral("https://") + hostPort).host().toLower();
    if (host.isEmpty())
        return;
    QMutexLocker lock(&courseHostsLock);
    courseHosts.insert(host);
}

static bool IsCourseHost(const QString& host)
{
    if (host.compare(QUrl(API).host(), Qt::CaseInsensitive) == 0)
        return true;
    QMutexLocker lock(&courseHostsLock);
    return courseHosts.contains(host.toLower());
}

namespace {
// The content servers go through the proxy: plain HTTP as proxy requests, HTTPS (the
// download list's odd retries) through a CONNECT tunnel, still verified end to end. The
// course server (HTTPS to the course host) and everything else goes direct.
class HttpOnlyProxy : public QNetworkProxyFactory {
public:
    explicit HttpOnlyProxy(const QNetworkProxy& proxy) : proxy(proxy) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString scheme = query.protocolTag().toLower();
        if (scheme == QLatin1String("http"))
            return {proxy};
        if (scheme == QLatin1String("https") && query.url().isValid()) {
            // The course servers: whatever the URL template names at the moment, and those
            // that courses name for themselves.
            if (!IsCourseHost(query.url().host()))
                return {proxy};
        }
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    const QNetworkProxy proxy;
};
}

bool UseHttpProxy(QString* error)
{
    const QString value = QString::fromLocal8Bit(qgetenv("ORVA_HTTP_PROXY")).trimmed();
    if (value.isEmpty())
        return true;
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? value.midRef(colon + 1).toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535) {
        *error = QStringLiteral("ORVA_HTTP_PROXY: expected HOST:PORT, got %1").arg(value);
        return false;
    }
    QNetworkProxyFactory::setApplicationProxyFactory(
        new HttpOnlyProxy(QNetworkProxy(QNetworkProxy::HttpProxy, value.left(colon), quint16(port))));
    return true;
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
