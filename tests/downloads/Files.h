// Files of the download tests: seeded random contents, and whole-file reads and writes.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

inline QByteArray Random(int size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char& c : data)
        c = char(rng.bounded(256));
    return data;
}

// The file's bytes, or "(missing)" so a comparison names the absent file.
inline QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

inline bool Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
