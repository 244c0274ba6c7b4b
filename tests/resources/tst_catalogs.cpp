// Every translation key the program's sources use (extracted by lupdate from the sources
// themselves, not from a list kept here) has a finished, non-empty text in every catalog of
// resources/i18n, once only, with the key's %N markers; the catalogs give the interface
// direction; and the compiled catalogs embedded in the program say the same as the sources.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message {
    QString context, source, translation, type;
};

// The messages of a catalog in file order; false with a reason when it is not readable.
bool Read(const QString& path, QList<Message>* out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("context")) {
            context.clear();
        } else if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            m = Message{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            m.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            m.translation = xml.readElementText();
            *out << m;
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
        return false;
    }
    return true;
}

QSet<QString> Markers(const QString& text)
{
    QSet<QString> markers;
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        markers << it.next().captured();
    return markers;
}

QString Key(const Message& m)
{
    return m.context + QStringLiteral(" / ") + m.source;
}

}  // namespace

class TestCatalogs : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QList<Message> used;   // the keys of the sources

private slots:
    // The program's source folders: every top-level folder with a build file, except the
    // tests' and benchmarks' own.
    void initTestCase()
    {
        Q_INIT_RESOURCE(orva);
        const QDir root(QStringLiteral(SOURCE_DIR));
        QStringList folders;
        for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (name == QLatin1String("tests") || name == QLatin1String("fuzz") || name == QLatin1String("bench"))
                continue;
            if (QFile::exists(root.filePath(name + "/CMakeLists.txt")) && !QFile::exists(root.filePath(name + "/CMakeCache.txt")))
                folders << root.filePath(name);
        }
        QVERIFY(folders.size() >= 5);
        const QString keys = scratch.filePath(QStringLiteral("keys.ts"));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(LUPDATE), QStringList{"-silent", "-locations", "none", "-no-obsolete", "-I", root.path()}
                                                   + folders + QStringList{"-ts", keys});
        QVERIFY(lupdate.waitForFinished(100000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
        QString error;
        QVERIFY2(Read(keys, &used, &error), qPrintable(error));
        // The extraction found the program's keys (the start-up's direction among them).
        QVERIFY(used.size() > 50);
        QVERIFY(std::any_of(used.begin(), used.end(), [](const Message& m) {
            return m.context == QLatin1String("QObject") && m.source == QLatin1String("direction");
        }));
    }

    void catalog_data()
    {
        QTest::addColumn<QString>("language");
        const QStringList names = QDir(QStringLiteral(SOURCE_DIR "/resources/i18n")).entryList({"*.ts"}, QDir::Files);
        QVERIFY(names.contains("English.ts") && names.size() >= 4);
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name.chopped(3);
    }
    // Each key: present once, finished, not empty, with the key's %N markers. The direction
    // is "ltr" in English and "rtl" in the others (Farsi, Kurdi, Arabic run right to left).
    void catalog()
    {
        QFETCH(QString, language);
        QList<Message> messages;
        QString error;
        QVERIFY2(Read(QStringLiteral(SOURCE_DIR "/resources/i18n/") + language + ".ts", &messages, &error), qPrintable(error));
        QHash<QString, Message> byKey;
        QStringList faults;
        for (const Message& m : messages) {
            if (byKey.contains(Key(m)))
                faults << "twice: " + Key(m);
            byKey.insert(Key(m), m);
        }
        for (const Message& key : used) {
            const auto it = byKey.constFind(Key(key));
            if (it == byKey.constEnd()) {
                faults << "missing: " + Key(key);
                continue;
            }
            if (it->translation.trimmed().isEmpty() || !it->type.isEmpty())
                faults << "unfinished: " + Key(key);
            else if (!Markers(it->translation).contains(Markers(key.source)))
                faults << "markers lost: " + Key(key);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(language + ":\n  " + faults.join("\n  ")));
        QCOMPARE(byKey.value("QObject / direction").translation,
                 language == "English" ? QStringLiteral("ltr") : QStringLiteral("rtl"));

        // The catalog compiled into the program gives the same texts.
        QTranslator compiled;
        QVERIFY(compiled.load(":/qm/" + language));
        for (const Message& key : used) {
            const QString text = compiled.translate(key.context.toUtf8().constData(), key.source.toUtf8().constData());
            if (text != byKey.value(Key(key)).translation)
                faults << "compiled differs: " + Key(key);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(language + ":\n  " + faults.join("\n  ")));
    }
};

QTEST_GUILESS_MAIN(TestCatalogs)
#include "tst_catalogs.moc"
