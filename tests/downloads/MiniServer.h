// A small content server of the download tests' own, on 127.0.0.1: plain HTTP and HTTPS on
// one port (a connection that opens with a TLS handshake is served encrypted, with a
// certificate for 127.0.0.1 from a CA the test trusts), so a URL template can switch
// scheme alone. It serves one file from the offset its "bytes" parameter names, records
// every request, and follows a script of misbehaviours, one per request in order.
// Runs on the thread that made it (the test's); the answers need its event loop turning.
#pragma once
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

#include <sys/socket.h>

class MiniServer : public QTcpServer {
public:
    struct Request {
        bool tls = false;
        QString path;     // e.g. "/2/lesson.kivo": the second segment is the server number
        QString query;    // raw, without "?"
        QString Param(const QString& key) const { return QUrlQuery(query).queryItemValue(key); }
    };
    struct Action {
        // Drop: headers, then the connection closes; Untrusted (a TLS connection only): the
        // handshake offers a certificate of a CA nobody trusts, and no request arrives;
        // Trickle: the whole body, in pieces 50 ms apart; Range: a 206 whose Content-Range
        // (and body) starts `bytes` away from the offset asked for; Whole: a 200 with the whole
        // file whatever the offset (a cache that ignores the query); Part: a 206 from the
        // offset with `bytes` of the file, its Content-Range stating `total` (0: the file's size).
        enum Kind { Serve, Status, Drop, Close, Stall, Extra, Hold, Untrusted, Trickle, Range, Whole, Part } kind = Serve;
        int status = 200;   // Status: the status (body "refused", Location for 3xx)
        qint64 bytes = 0;   // Close, Hold: body bytes before closing or going silent; Extra: bytes
                            // beyond the file; Trickle: the size of a piece; Range: the shift
        qint64 total = 0;
    };

    QByteArray file;            // what is served
    QList<Action> script;       // taken one per request; an empty script serves
    QList<Request> requests;

    // Makes the CA and the server certificate (refserver's make_ca.sh) and trusts the CA
    // for every TLS connection of the process.
    bool Init()
    {
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA), dir.path()});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return false;
        QFile cert(dir.filePath(QStringLiteral("server.pem"))), key(dir.filePath(QStringLiteral("server.key")));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(cert.readAll()));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        // A second CA, never trusted, for the refused handshakes.
        QProcess other;
        other.start(QStringLiteral("bash"), {QStringLiteral(MAKE_CA), dir.filePath(QStringLiteral("other"))});
        QFile otherCert(dir.filePath(QStringLiteral("other/server.pem"))), otherKey(dir.filePath(QStringLiteral("other/server.key")));
        if (!other.waitForFinished(60000) || other.exitCode() != 0 || !otherCert.open(QIODevice::ReadOnly)
            || !otherKey.open(QIODevice::ReadOnly))
            return false;
        untrusted = tls;
        untrusted.setLocalCertificate(QSslCertificate(otherCert.readAll()));
        untrusted.setPrivateKey(QSslKey(otherKey.readAll(), QSsl::Ec));
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificates(dir.filePath(QStringLiteral("ca.pem")));
        QSslConfiguration::setDefaultConfiguration(client);
        return listen(QHostAddress::LocalHost);
    }

    // "http%1://127.0.0.1:PORT/%2/lesson.kivo"
    QString Template() const
    {
        return QStringLiteral("http%1://127.0.0.1:") + QString::number(serverPort()) + QStringLiteral("/%2/lesson.kivo");
    }

protected:
    void incomingConnection(qintptr fd) override
    {
        // The first byte tells a TLS handshake (0x16) from a plain request.
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
            char first = 0;
            const ssize_t got = ::recv(int(fd), &first, 1, MSG_PEEK);
            notifier->setEnabled(false);
            notifier->deleteLater();
            auto* socket = new QSslSocket(this);
            socket->setSocketDescriptor(fd);
            if (got <= 0) {
                socket->deleteLater();
                return;
            }
            const bool encrypted = first == 0x16;
            connect(socket, &QSslSocket::readyRead, this, [this, socket, encrypted] { Read(socket, encrypted); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            if (encrypted && !script.isEmpty() && script.first().kind == Action::Untrusted) {
                script.removeFirst();
                Request refused;
                refused.tls = true;
                refused.path = QStringLiteral("(handshake refused)");
                requests << refused;
                socket->setSslConfiguration(untrusted);
                socket->startServerEncryption();
            } else if (encrypted) {
                socket->setSslConfiguration(tls);
                socket->startServerEncryption();
            } else {
                Read(socket, false);
            }
        });
    }

private:
    void Read(QSslSocket* socket, bool encrypted)
    {
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        pending.remove(socket);
        Request request;
        request.tls = encrypted;
        const QString target = QString::fromLatin1(line.value(1));
        request.path = target.section(QLatin1Char('?'), 0, 0);
        request.query = target.section(QLatin1Char('?'), 1);
        requests << request;
        Answer(socket, request, script.isEmpty() ? Action() : script.takeFirst());
    }

    void Answer(QSslSocket* socket, const Request& request, Action action)
    {
        const qint64 from = qBound<qint64>(0, request.Param(QStringLiteral("bytes")).toLongLong(), file.size());
        QByteArray body = file.mid(int(from));
        QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
        switch (action.kind) {
        case Action::Stall:
            return;   // no answer at all; the client gives up or is stopped
        case Action::Drop:
            // The connection goes right after the headers. (One closed before a whole
            // header has arrived would be sent again by the client itself.)
            action.kind = Action::Close;
            break;
        case Action::Status:
            body = "refused " + QByteArray::number(action.status) + QByteArray(500, 'x');
            head = "HTTP/1.1 " + QByteArray::number(action.status) + " Status\r\nConnection: close\r\n";
            if (action.status >= 300 && action.status <= 399)
                head += "Location: http://127.0.0.1:1/elsewhere\r\n";
            break;
        case Action::Extra:
            body += QByteArray(int(action.bytes), 'E');
            break;
        case Action::Range: {
            const qint64 start = qBound<qint64>(0, from + action.bytes, file.size() - 1);
            body = file.mid(int(start));
            head = "HTTP/1.1 206 Partial Content\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n"
                   "Content-Range: bytes " + QByteArray::number(start) + "-" + QByteArray::number(file.size() - 1) + "/"
                   + QByteArray::number(file.size()) + "\r\n";
            break;
        }
        case Action::Whole:
            body = file;
            break;
        case Action::Part: {
            body = file.mid(int(from), int(action.bytes));
            const qint64 total = action.total ? action.total : file.size();
            head = "HTTP/1.1 206 Partial Content\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n"
                   "Content-Range: bytes " + QByteArray::number(from) + "-" + QByteArray::number(from + body.size() - 1)
                   + "/" + QByteArray::number(total) + "\r\n";
            break;
        }
        default:
            break;
        }
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        socket->write(head);
        if (action.kind == Action::Hold) {
            socket->write(body.left(int(action.bytes)));
            return;
        }
        if (action.kind == Action::Trickle) {
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<qint64>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent, piece = action.bytes] {
                socket->write(body.mid(int(*sent), int(piece)));
                *sent += piece;
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(50);
            return;
        }
        if (action.kind == Action::Close) {
            socket->write(body.left(int(action.bytes)));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body);
        socket->disconnectFromHost();   // after the written bytes have gone out
    }

    QTemporaryDir dir;
    QSslConfiguration tls, untrusted;
    QHash<QSslSocket*, QByteArray> pending;
};
