// Runs one fuzz target's seed corpus through the target's entry points, as libFuzzer starts
// from it: every seed must run through LLVMFuzzerTestOneInput without a failed check (a
// failed check aborts the test), and the target must take each valid_* seed and refuse each
// invalid_* one, so the corpus really reaches the parser's accepting and refusing paths.
// Which target: the fuzz source linked into this executable; FUZZ_SEEDS names its folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
int OrvaFuzzOne(const uint8_t* data, size_t size);

class TstFuzzReplay : public QObject {
    Q_OBJECT

private slots:
    void corpus()
    {
        const QStringList names = QDir(QStringLiteral(FUZZ_SEEDS)).entryList(QDir::Files);
        QVERIFY2(!names.filter(QRegularExpression(QStringLiteral("^valid_"))).isEmpty(),
                 "no valid seed in " FUZZ_SEEDS);
        QVERIFY2(!names.filter(QRegularExpression(QStringLiteral("^invalid_"))).isEmpty(),
                 "no invalid seed in " FUZZ_SEEDS);
    }

    void seeds_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(FUZZ_SEEDS));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    void seeds()
    {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
        const size_t size = size_t(data.size());
        QCOMPARE(LLVMFuzzerTestOneInput(bytes, size), 0);
        const bool valid = QFileInfo(path).fileName().startsWith(QLatin1String("valid_"));
        QCOMPARE(OrvaFuzzOne(bytes, size), valid ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TstFuzzReplay)
#include "tst_fuzzreplay.moc"
