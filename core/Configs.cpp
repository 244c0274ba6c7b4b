/*
 * Loads settings from the configs table into fields that are read directly, and writes them back
 * as bytes through one shared QSqlQuery. The constructor maps each row to a field through a key
 * table, derives vauto when it was never stored, then Correct brings out-of-range values back and
 * stores the fixes. The setters change a field and store it. Reset and Restart start a new
 * instance and quit this one.
 */
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace {
// Stored values are bytes; older rows (such as 'ver') may be text.
QString Text(const QVariant& v)
{
    // Byte values are decoded from the local 8-bit encoding, matching how Update encodes texts.
    return v.type() == QVariant::ByteArray ? QString::fromLocal8Bit(v.toByteArray()) : v.toString();
}
}

Configs::Configs()
{
    // In each entry exactly one of text, flag and number is set, and that choice decides how the
    // value is parsed.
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
    QHash<QString, QString> stored;
    // If the query fails or the key or val column is missing, every field keeps its default and
    // Correct never runs.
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
        stored.insert(key, val);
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
    // Example: a stored vlow = 1 with no vauto row gives vauto = false, so Low is kept; with no
    // vlow row, vauto becomes true.
    if (!autoStored)
        vauto = !vlow;
    // stored lists only the keys that had rows, so Correct writes back only those; corrected
    // defaults stay unstored.
    Correct(stored);
}

void Configs::Correct(const QHash<QString, QString>& stored)
{
    // A value the program never writes (an older build's, a hand-edited or damaged row) is
    // brought to the nearest one it does write, so every part and the settings page read the
    // same thing; the corrected value is stored, so the page shows and can change it.
    const auto fix = [&](const char* key, auto& field, auto corrected) {
        if (field == corrected)
            return;
        field = corrected;
        // The type of corrected picks the Update overload: int or QString.
        if (stored.contains(QLatin1String(key)))
            Update(QLatin1String(key), corrected);
    };
    const QStringList languages = App::Languages();
    // An empty plang stays as "not chosen". An unknown one becomes the first language, or empty if
    // the list is empty.
    if (!plang.isEmpty() && !languages.contains(plang))
        fix("plang", plang, languages.value(0));
    fix("prate", prate, std::clamp(prate, minRate, maxRate));
    fix("pgain", pgain, std::clamp(pgain, 0, 100));
    fix("pcache", pcache, std::clamp(pcache, 1, 100));
    // Hours outside 0..23 switch the window off instead of clamping: 30 becomes -1, not 23.
    fix("dlfrom", dlfrom, dlfrom >= 0 && dlfrom <= 23 ? dlfrom : -1);
    // dltill is only clamped to 0..24 here; it is not compared with dlfrom.
    fix("dltill", dltill, std::clamp(dltill, 0, 24));
    fix("vquality", vquality, std::clamp(vquality, 1, 3));
    fix("vcaption", vcaption, std::clamp(vcaption, 0, 2));
    // A rate not offered becomes 0 (automatic): 96000 becomes 0.
    fix("arate", arate, SampleRates().contains(arate) ? arate : 0);
    if (!SampleTypes().contains(asample))
        fix("asample", asample, QStringLiteral("Auto"));
    fix("amono", amono, std::clamp(amono, 0, 1));
    fix("aamp", aamp, std::clamp(aamp, 0, 1));
}

QStringList Configs::SampleTypes()
{
    return {QStringLiteral("Auto"), QStringLiteral("Float"), QStringLiteral("Int16"), QStringLiteral("Int32"),
            QStringLiteral("UInt8")};
}

QList<int> Configs::SampleRates()
{
    return {0, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
}

bool Configs::Update(const QString& key, const QByteArray& val)
{
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(val);
    const bool ok = query.exec();
    // finish releases the shared statement, so the next write can prepare it again.
    query.finish();
    return ok;
}

// Texts go out in the local 8-bit encoding, which Text decodes on load.
bool Configs::Update(const QString& key, const QString& val) { return Update(key, val.toLocal8Bit()); }

// Stored as decimal digits: 35 is stored as "35".
bool Configs::Update(const QString& key, int val) { return Update(key, QByteArray::number(val)); }

void Configs::Lang(QString lang)
{
    // The field changes even when storing fails, because Update's result is ignored.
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
std::function<void()> Configs::quit;

void Configs::Reset()
{
    // The database file is removed before the new instance starts, so that instance begins from
    // defaults.
    Database::Remove();
    Restart();
}

void Configs::Restart()
{
    QProcess::startDetached(relaunchProgram.isEmpty() ? QCoreApplication::applicationFilePath()
                                                      : relaunchProgram, {});
    // When set, quit closes the window the normal way, which stores what playback holds in memory.
    if (quit)
        quit();
    else
        QCoreApplication::quit();
}
