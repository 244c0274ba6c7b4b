// The reference server's course half (HTTPS with a locally made CA, verification on) and its
// plain-HTTP control listener, with course trees written by the test. Tests that use it define
// REFSERVER and MAKE_CA and call TrustLocalCa once.
#pragma once
#include "RefServer.h"
#include "core/Globals.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Makes the CA and server certificate into dir and has every TLS connection trust the CA.
inline bool TrustLocalCa(const QTemporaryDir& dir)
{
    QProcess ca;
    ca.start("bash", {MAKE_CA, dir.path()});
    if (!ca.waitForFinished(60000) || ca.exitCode() != 0)
        return false;
    qputenv("ORVA_CA_FILE", dir.filePath("ca.pem").toLocal8Bit());
    QString error;
    return App::TrustExtraCa(&error);
}

class RefCourseServer {
public:
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0, coursePort = 0;
    QNetworkAccessManager direct;

    QString Courses() const { return dir.filePath("courses"); }

    void WriteCourse(const QByteArray& lidHex, const QByteArray& cidHex, const QByteArray& tag,
                     const QJsonObject& info, const QJsonArray& data, const QString& folder = "c1") const
    {
        QDir().mkpath(Courses() + "/" + folder);
        const QJsonObject course{{"lid", QString(lidHex)}, {"cid", QString(cidHex)}, {"tag", QString(tag)},
                                 {"cpath", "0123456789abcdef0123456789abcdef01234567"},
                                 {"info", info}, {"data", data}};
        QFile file(Courses() + "/" + folder + "/course.json");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(course).toJson());
    }

    void WriteImage(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(Courses() + "/img");
        QFile file(Courses() + "/img/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Starts the server on the certificate in tls; extra: further options.
    bool Start(const QString& tls, const QStringList& extra = {})
    {
        QDir().mkpath(dir.filePath("content"));
        QDir().mkpath(dir.filePath("files"));
        QDir().mkpath(Courses());
        process.start(REFSERVER, QStringList{"--content", dir.filePath("content"), "--courses", Courses(),
                                             "--tls-cert", tls + "/server.pem", "--tls-key", tls + "/server.key",
                                             "--course-files", dir.filePath("files"), "--exit-on-eof"} + extra);
        const QRegularExpression listening("^listening 127\\.0\\.0\\.1:(\\d+)$");
        const QRegularExpression course("^course https://127\\.0\\.0\\.1:(\\d+)$");
        while ((port == 0 || coursePort == 0) && process.waitForReadyRead(5000)) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (auto m = listening.match(line); m.hasMatch())
                    port = quint16(m.captured(1).toUInt());
                if (auto m = course.match(line); m.hasMatch())
                    coursePort = quint16(m.captured(1).toUInt());
            }
        }
        direct.setProxy(QNetworkProxy::NoProxy);
        return port && coursePort;
    }

    QString Api() const { return App::Api(QStringLiteral("127.0.0.1:%1").arg(coursePort)); }

    ~RefCourseServer()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }

    // A control command; the empty text unless it answered 200.
    QByteArray Ctl(const QString& command) { return RefServer::Control(direct, port, command); }

    // The stored upload records, one "<n> kind=<k> lid=.. cid=.. payload=<hex>" line each.
    QStringList Uploads() { return QString::fromUtf8(Ctl("uploads")).split('\n', Qt::SkipEmptyParts); }
    // The log lines that hold the text.
    QStringList Log(const QString& containing)
    {
        QStringList out;
        for (const QString& line : QString::fromUtf8(Ctl("log")).split('\n', Qt::SkipEmptyParts))
            if (line.contains(containing))
                out << line;
        return out;
    }
};
