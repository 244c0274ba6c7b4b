// The publisher's reference (docs/publishing.md) names every field the player's readers use:
// each key the course document reader and the course file reader look up in their source
// must appear in the reference as `key`. A field added to a reader without a line in the
// reference fails here.
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

QString Read(const QString& relative)
{
    QFile f(QStringLiteral(SOURCE_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The keys a reader's source looks up: string literals passed to value(), contains() and
// friends, as QLatin1String, QStringLiteral or a plain literal in a key list.
QSet<QString> Keys(const QString& source, const QString& pattern)
{
    QSet<QString> keys;
    for (auto it = QRegularExpression(pattern).globalMatch(source); it.hasNext();)
        keys.insert(it.next().captured(1));
    return keys;
}

}  // namespace

class TstPublishingDoc : public QObject {
    Q_OBJECT

private slots:
    void everyFieldIsDocumented_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("atLeast");  // guards the pattern: it must still find the reader's keys
        QTest::newRow("course document") << "library/CourseDocument.cpp"
                                         << R"re(QLatin1String\("([A-Za-z_]+)"\))re" << 20;
        QTest::newRow("course file") << "library/CourseFile.cpp"
                                     << R"re((?:QStringLiteral|QLatin1String)\("([a-z]+)"\)|\{"([a-z]+)",)re" << 6;
    }
    void everyFieldIsDocumented()
    {
        QFETCH(QString, source);
        QFETCH(QString, pattern);
        QFETCH(int, atLeast);
        const QString reference = Read(QStringLiteral("docs/publishing.md"));
        QVERIFY2(!reference.isEmpty(), "docs/publishing.md is missing");
        const QString code = Read(source);
        QVERIFY(!code.isEmpty());
        QSet<QString> keys = Keys(code, pattern);
        // The required-key list of the course file is written as plain literals.
        for (auto it = QRegularExpression(QStringLiteral(R"re(\{("[a-z]+"(?:, "[a-z]+")*)\})re")).globalMatch(code);
             it.hasNext();)
            for (QString k : it.next().captured(1).split(QStringLiteral(", ")))
                keys.insert(k.remove(QLatin1Char('"')));
        keys.remove(QString());
        QVERIFY2(keys.size() >= atLeast, qPrintable(QStringLiteral("only %1 keys found in %2").arg(keys.size()).arg(source)));
        QStringList missing;
        for (const QString& key : keys)
            if (!reference.contains(QLatin1Char('`') + key + QLatin1Char('`')))
                missing << key;
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in docs/publishing.md: ") + missing.join(QStringLiteral(", "))));
    }

    // The README leads publishers to the guide.
    void readmeLinksTheGuide()
    {
        QVERIFY(Read(QStringLiteral("README.md")).contains(QStringLiteral("(docs/publishing.md)")));
    }
};

QTEST_MAIN(TstPublishingDoc)
#include "tst_publishingdoc.moc"
