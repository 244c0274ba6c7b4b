#include "core/Configs.h"
#include "core/Database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace {
// Stored values are bytes; older rows (such as 'ver') may be text.
QString Text(const QVariant& v)
{
    return v.type() == QVariant::ByteArray ? QString::fromLocal8Bit(v.toByteArray()) : v.toString();
}
}

Configs::Configs()
{
    struct Key {
        const char* name;
        QString* text;
        bool* flag;
        int* number;
    };
    const Key keys[] = {
        {"plang", &plang, nullptr, nullptr},     {"ppause", nullptr, &ppause, nullptr},
        {"pcont", nullptr, &pcont, nullptr},     {"prate", nullptr, nullptr, &prate},
        {"pratea", nullptr, &pratea, nullptr},   {"pgain", nullptr, nullptr, &pgain},
        {"pcache", nullptr, nullptr, &pcache},   {"dlfrom", nullptr, nullptr, &dlfrom},
        {"dltill", nullptr, nullptr, &dltill},   {"vlow", nullptr, &vlow, nullptr},
        {"vhwd", nullptr, &vhwd, nullptr},       {"vgpu", nullptr, &vgpu, nullptr},
        {"vquality", nullptr, nullptr, &vquality}, {"adevice", &adevice, nullptr, nullptr},
        {"arate", nullptr, nullptr, &arate},     {"asample", &asample, nullptr, nullptr},
        {"amono", nullptr, nullptr, &amono},     {"aamp", nullptr, nullptr, &aamp},
        {"vauto", nullptr, &vauto, nullptr},
        {"pnext", nullptr, &pnext, nullptr},
        {"vcaption", nullptr, nullptr, &vcaption},
    };
    bool autoStored = false;
    if (!query.exec(QStringLiteral("SELECT * FROM configs")))
        return;
    const int keyCol = query.record().indexOf(QStringLiteral("key"));
    const int valCol = query.record().indexOf(QStringLiteral("val"));
    if (keyCol < 0 || valCol < 0)
        return;
    while (query.next()) {
        const QString key = query.value(keyCol).toString();
        const auto it = std::find_if(std::begin(keys), std::end(keys),
                                     [&](const Key& k) { return key == QLatin1String(k.name); });
        if (it == std::end(keys))
            continue;
        const QString val = Text(query.value(valCol));
        if (it->flag == &vauto)
            autoStored = true;
        if (it->text)
            *it->text = val;
        else if (it->flag)
            *it->flag = val.toInt() != 0;
        else
            *it->number = val.toInt();
    }
    query.finish();
    if (!autoStored)
        vauto = !vlow;
    pcache = std::clamp(pcache, 1, 100);
    vquality = std::clamp(vquality, 1, 3);
    vcaption = std::clamp(vcaption, 0, 2);
}

bool Configs::Update(const QString& key, const QByteArray& val)
{
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(val);
    const bool ok = query.exec();
    query.finish();
    return ok;
}

bool Configs::Update(const QString& key, const QString& val) { return Update(key, val.toLocal8Bit()); }

bool Configs::Update(const QString& key, int val) { return Update(key, QByteArray::number(val)); }

void Configs::Lang(QString lang)
{
    plang = std::move(lang);
    Update(QStringLiteral("plang"), plang);
}

void Configs::Quality(int q)
{
    vquality = q;
    Update(QStringLiteral("vquality"), q);
}

void Configs::DlTill(int h)
{
    dltill = h;
    Update(QStringLiteral("dltill"), h);
}

QString Configs::relaunchProgram;

void Configs::Reset()
{
    Database::Remove();
    Restart();
}

void Configs::Restart()
{
    QProcess::startDetached(relaunchProgram.isEmpty() ? QCoreApplication::applicationFilePath()
                                                      : relaunchProgram, {});
    QCoreApplication::quit();
}
