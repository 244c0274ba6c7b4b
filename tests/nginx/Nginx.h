// nginx as the content servers of a test: an instance of the shipped configuration
// (dist/nginx/orva-content.conf) started as an ordinary process in a folder of its own, on
// free loopback ports, with its access log read back; and a small front that stands in for
// name resolution, so that the player reaches dl<N> hosts through its proxy setting the way
// it reaches them in the field: plain requests are passed to the HTTP listener of the
// instance routed for N, CONNECT tunnels to its TLS listener (nginx itself has no tunnels).
#pragma once
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>

class Nginx {
public:
    // One line of the access log.
    struct Request {
        QString scheme, host, method, target;
        int status = 0;
        qint64 bodyBytes = 0;
        qint64 Bytes() const { return Param(QStringLiteral("bytes")).toLongLong(); }
        QString Param(const QString& key) const
        {
            return QUrlQuery(QUrl(target).query()).queryItemValue(key);
        }
    };

    static QString Binary()
    {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nginx")) : found;
    }

    ~Nginx() { Stop(); }

    // Serves `root` for the content domain "cdn.orva.test" with the certificate pair in
    // certDir (content.pem/content.key of refserver/make_ca.sh). `run` is the instance's own
    // folder. Empty on success, the complaint otherwise.
    QString Start(const QString& root, const QString& certDir, const QString& runDir)
    {
        run = runDir;
        QDir().mkpath(run);
        // The workers run as an ordinary user: the folders must let them through.
        for (QString d = run; d.length() > 1 && d != QDir::tempPath(); d = QFileInfo(d).path())
            QFile::setPermissions(d, QFile::permissions(d) | QFile::ExeOther | QFile::ReadOther | QFile::ExeGroup | QFile::ReadGroup);
        QFile shipped(QStringLiteral(NGINX_CONF));
        if (!shipped.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + shipped.fileName();
        QString conf = QString::fromUtf8(shipped.readAll());
        for (int tries = 0; tries < 5; tries++) {
            http = FreePort();
            https = FreePort();
            QString text = conf;
            text.replace(QStringLiteral("@ROOT@"), root)
                .replace(QStringLiteral("@DOMAIN@"), QStringLiteral("cdn.orva.test"))
                .replace(QStringLiteral("@HTTPS@"), QStringLiteral("127.0.0.1:%1").arg(https))
                .replace(QStringLiteral("@HTTP@"), QStringLiteral("127.0.0.1:%1").arg(http))
                .replace(QStringLiteral("@CERT@"), certDir + QStringLiteral("/content.pem"))
                .replace(QStringLiteral("@KEY@"), certDir + QStringLiteral("/content.key"))
                .replace(QStringLiteral("@RUN@"), run);
            if (text.contains(QRegularExpression(QStringLiteral("@[A-Z]+@"))))
                return QStringLiteral("a placeholder is left in the configuration");
            QFile out(run + QStringLiteral("/nginx.conf"));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0)
                return QStringLiteral("cannot write the configuration");
            out.close();
            QFile::remove(run + QStringLiteral("/access.log"));
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(Binary(), {QStringLiteral("-p"), run, QStringLiteral("-c"), run + QStringLiteral("/nginx.conf"),
                                     QStringLiteral("-g"), QStringLiteral("daemon off;")});
            if (!process.waitForStarted(5000))
                return QStringLiteral("nginx does not start (scripts/deps.sh installs nginx-light)");
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && process.state() == QProcess::Running) {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.1"), http);
                if (probe.waitForConnected(200))
                    return QString();
                QTest::qWait(50);
            }
            const QString said = QString::fromUtf8(process.readAll());
            Stop();
            if (!said.contains(QStringLiteral("Address already in use")))
                return QStringLiteral("nginx did not come up: ") + said;
        }
        return QStringLiteral("no free ports");
    }

    // Stops the instance as a service stop would (SIGTERM: open connections are cut).
    void Stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }

    QList<Request> Log() const
    {
        QList<Request> out;
        QFile f(run + QStringLiteral("/access.log"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        static const QRegularExpression line(
            QStringLiteral("^\\S+ \\[[^\\]]+\\] (\\w+)://(\\S+) \"(\\S+) (\\S+)[^\"]*\" (\\d+) (\\d+)$"));
        for (const QString& text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = line.match(text);
            if (!m.hasMatch())
                continue;
            Request r;
            r.scheme = m.captured(1);
            r.host = m.captured(2);
            r.method = m.captured(3);
            r.target = m.captured(4);
            r.status = m.captured(5).toInt();
            r.bodyBytes = m.captured(6).toLongLong();
            out << r;
        }
        return out;
    }

    quint16 http = 0, https = 0;
    QString run;
    QProcess process;

private:
    static quint16 FreePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }
};

// The front: an HTTP proxy on 127.0.0.1 that sends each request to the nginx instance
// routed for its host number. Runs on the thread that made it; needs that event loop.
class Front : public QTcpServer {
public:
    struct Route {
        const Nginx* server = nullptr;
        qint64 holdAfter = -1;   // >= 0: pass only this many answer bytes, then hold the rest
    };
    QHash<int, Route> routes;    // host number N of dl<N> -> instance
    bool cutPlain = false;       // plain requests are cut off without an answer
    qint64 held = 0;             // answer bytes passed on routes that hold
    bool holding = false;        // a holding route has passed all it may

    bool Start() { return listen(QHostAddress::LocalHost); }

protected:
    void incomingConnection(qintptr fd) override
    {
        auto* client = new QTcpSocket(this);
        client->setSocketDescriptor(fd);
        auto* head = new QByteArray;
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QObject::destroyed, client, [head] { delete head; });
        connect(client, &QTcpSocket::readyRead, this, [this, client, head] {
            if (client->property("piped").toBool())
                return;
            *head += client->readAll();
            const int end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            client->setProperty("piped", true);
            Open(client, *head, end + 4);
        });
    }

private:
    void Open(QTcpSocket* client, const QByteArray& head, int headLength)
    {
        const QByteArray first = head.left(head.indexOf("\r\n"));
        const bool tunnel = first.startsWith("CONNECT ");
        static const QRegularExpression hostForm(QStringLiteral("^\\S+ (?:http://)?dl(\\d+)\\."));
        const auto m = hostForm.match(QString::fromLatin1(first));
        const Route route = m.hasMatch() ? routes.value(m.captured(1).toInt()) : Route{};
        if (!route.server || (!tunnel && cutPlain)) {
            client->abort();
            return;
        }
        auto* upstream = new QTcpSocket(client);
        QPointer<QTcpSocket> c(client);
        const qint64 limit = route.holdAfter;
        connect(upstream, &QTcpSocket::connected, client, [=] {
            if (tunnel) {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                upstream->write(head.mid(headLength));
            } else {
                upstream->write(head);
            }
            connect(client, &QTcpSocket::readyRead, upstream, [=] { upstream->write(client->readAll()); });
            if (client->bytesAvailable() > 0)
                upstream->write(client->readAll());
        });
        connect(upstream, &QTcpSocket::readyRead, client, [=] {
            qint64 take = upstream->bytesAvailable();
            if (limit >= 0) {
                take = std::min(take, limit - held);
                if (take <= 0) {
                    holding = true;
                    return;
                }
                held += take;
            }
            client->write(upstream->read(take));
        });
        connect(upstream, &QTcpSocket::disconnected, client, [c] {
            if (c)
                c->disconnectFromHost();
        });
        connect(upstream, &QAbstractSocket::errorOccurred, client, [c](QAbstractSocket::SocketError e) {
            if (c && e != QAbstractSocket::RemoteHostClosedError)
                c->abort();
        });
        connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
        upstream->connectToHost(QStringLiteral("127.0.0.1"), tunnel ? route.server->https : route.server->http);
    }
};
