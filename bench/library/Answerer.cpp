#include "Answerer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

Answerer::~Answerer()
{
    // quit ends run's exec loop and wait joins the thread, so the server and sockets are gone
    // before the members they use.
    quit();
    wait();
}

quint16 Answerer::Begin()
{
    start();
    // ready is stored after port, so once it reads true the port load below sees run's final
    // value.
    while (!ready.load())
        QThread::msleep(1);
    return port.load();
}

void Answerer::SetRefresh(const QByteArray& body)
{
    QMutexLocker hold(&lock);
    refresh = body;
}

void Answerer::run()
{
    QTcpServer server;
    if (server.listen(QHostAddress::LocalHost, 0))
        port = server.serverPort();
    ready = true;
    // The server lives on run's stack with this thread's affinity, so every handler below runs on
    // the answerer's thread.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qint64 length = 0;
                for (const QByteArray& line : buffer->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                // With end 100 and length 42, the request is complete only once 146 bytes are
                // buffered.
                if (buffer->size() < end + 4 + length)
                    return;
                const QByteArray body = buffer->mid(end + 4, int(length));
                buffer->remove(0, end + 4 + int(length));
                // A first body byte of 11 marks a refresh; anything else, including an empty body,
                // gets an empty 200.
                const bool isRefresh = !body.isEmpty() && body[0] == char(11);
                QByteArray answer;
                if (isRefresh) {
                    QMutexLocker hold(&lock);
                    answer = refresh;
                }
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                              + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n");
                socket->write(answer);
                socket->flush();
                // Blocks until the answer is drained or a 5 s wait fails, so the stamp below
                // follows the last byte.
                while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
                }
                if (isRefresh)
                    answered = clock.nsecsElapsed();
                socket->disconnectFromHost();
            });
        }
    });
    exec();
}
