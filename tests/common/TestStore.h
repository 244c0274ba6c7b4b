// Points the per-user data folder at a fresh temporary folder and tears the store down
// again, so every test case starts from an empty machine.
#pragma once
#include "core/Configs.h"
#include "core/Globals.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestStore {
public:
    TestStore()
    {
        QVERIFY(home.isValid());
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        QCoreApplication::setApplicationName(QStringLiteral("Orvaplayer"));
    }
    ~TestStore() { Close(); }

    // The folder the store lives in (XDG_DATA_HOME/Orvaplayer).
    QString Folder() const { return home.path() + QStringLiteral("/Orvaplayer"); }
    QString Home() const { return home.path(); }

    // Frees CONFS (which holds a statement) and removes the default connection.
    static void Close()
    {
        delete CONFS;
        CONFS = nullptr;
        if (QSqlDatabase::contains()) {
            QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
            QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
        }
    }

private:
    QTemporaryDir home;
};
