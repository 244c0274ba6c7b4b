// The reference server (refserver) as the content servers of a test: a child process on a
// free port over a content folder, reached through the application's HTTP proxy setting (so
// every request arrives in absolute form and is logged), steered and read through its control
// commands. Tests that use it define REFSERVER.
#pragma once
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

class RefServer {
public:
    // One logged content request.
    struct Request {
        int status = 0;
        int host = -1;      // N of "dl<N>..."
        QString scheme;     // "http" or "https" (through the server's CONNECT tunnel)
        QString path;
        QString rawQuery;   // as sent, in its own order
        QUrlQuery query;
        QString note;       // what a fault rule did, if anything
        QString Param(const QString& key) const { return query.queryItemValue(key); }
        qint64 Bytes() const { return Param(QStringLiteral("bytes")).toLongLong(); }
        int Attempt() const { return Param(QStringLiteral("r")).toInt(); }
    };

    // The course folder the engine tests serve, and its content path.
    static constexpr const char* kCourse = "course1";
    static QString ContentPath() { return QStringLiteral(".cdn.orva.test/%1/").arg(QLatin1String(kCourse)); }

    ~RefServer() { Stop(); }

    // extra: more options, e.g. the content certificate for HTTPS content.
    bool Start(const QString& contentRoot, const QStringList& extra = {})
    {
        process.start(QStringLiteral(REFSERVER), QStringList{QStringLiteral("--content"), contentRoot,
                                                             QStringLiteral("--port"), QStringLiteral("0"),
                                                             QStringLiteral("--exit-on-eof")} + extra);
        const QRegularExpression ready(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$"));
        while (port == 0 && process.waitForReadyRead(5000))
            while (process.canReadLine()) {
                const auto m = ready.match(QString::fromUtf8(process.readLine()).trimmed());
                if (m.hasMatch())
                    port = quint16(m.captured(1).toUInt());
            }
        if (port == 0)
            return false;
        direct.setProxy(QNetworkProxy::NoProxy);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
        return true;
    }

    void Stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }

    // A control command: the body on status 200, a null array otherwise.
    QByteArray Ctl(const QString& command) { return Control(direct, port, command); }

    // The same for any server of ours whose control listener is on port, through a manager
    // that goes direct.
    static QByteArray Control(QNetworkAccessManager& direct, quint16 port, const QString& command)
    {
        QNetworkReply* reply =
            direct.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/_ctl/%2").arg(port).arg(command))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return status == 200 ? (body.isNull() ? QByteArray("") : body) : QByteArray();
    }

    bool Reset() { return !Ctl(QStringLiteral("faults/clear")).isNull() && !Ctl(QStringLiteral("log/clear")).isNull(); }
    bool Fault(const QString& rule) { return !Ctl(QStringLiteral("fault?") + rule).isNull(); }

    QList<Request> Log()
    {
        QList<Request> out;
        const QRegularExpression line(QStringLiteral("^\\d+ (\\d+) (\\S+)(?: (.*))?$"));
        for (const QString& text : QString::fromUtf8(Ctl(QStringLiteral("log"))).split('\n', Qt::SkipEmptyParts)) {
            const auto m = line.match(text);
            if (!m.hasMatch())
                continue;
            const QUrl url(m.captured(2));
            Request r;
            r.status = m.captured(1).toInt();
            const auto host = QRegularExpression(QStringLiteral("^dl(\\d+)\\.")).match(url.host());
            r.host = host.hasMatch() ? host.captured(1).toInt() : -1;
            r.scheme = url.scheme();
            r.path = url.path();
            r.rawQuery = url.query();
            r.query = QUrlQuery(url);
            r.note = m.captured(3);
            out << r;
        }
        return out;
    }

    quint16 port = 0;

private:
    QProcess process;
    QNetworkAccessManager direct;
};
