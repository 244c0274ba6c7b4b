// Settings: defaults, load-time clamps, storage format and the setters.
#include "TestStore.h"
#include "core/Configs.h"
#include "core/Database.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
void Store(const QString& key, const QByteArray& val)
{
    QSqlQuery q;
    q.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
    q.addBindValue(key);
    q.addBindValue(val);
    QVERIFY(q.exec());
}

QByteArray Stored(const QString& key)
{
    QSqlQuery q;
    q.prepare("SELECT val FROM configs WHERE key = ?");
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return "<none>";
    return q.value(0).toByteArray();
}

// Every field as one text, so a table of cases can name the expected values.
QString Dump(const Configs& c)
{
    return QStringList{c.plang, QString::number(c.ppause), QString::number(c.pcont), QString::number(c.prate),
                       QString::number(c.pratea), QString::number(c.pgain), QString::number(c.pcache),
                       QString::number(c.dlfrom), QString::number(c.dltill), QString::number(c.vlow),
                       QString::number(c.vhwd), QString::number(c.vgpu), QString::number(c.vquality),
                       c.adevice, QString::number(c.arate), c.asample, QString::number(c.amono),
                       QString::number(c.aamp)}
        .join(',');
}
}

class TestConfigs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestStore> store;
private slots:
    void init()
    {
        store = std::make_unique<TestStore>();
        QVERIFY(Database::Open());
    }
    void cleanup() { store.reset(); }

    void emptyTableGivesDefaults()
    {
        Configs c;
        QCOMPARE(Dump(c), QStringLiteral(",0,1,5,0,50,2,-1,0,0,0,0,1,Default Output Device,0,Auto,0,0"));
        QCOMPARE(c.ltr, false);
    }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("val");
        QTest::addColumn<QString>("expected");
        const QString d = ",0,1,5,0,50,2,-1,0,0,0,0,1,Default Output Device,0,Auto,0,0";
        auto with = [&](int field, const QString& value) {
            QStringList f = d.split(',');
            f[field] = value;
            return f.join(',');
        };
        QTest::newRow("pcache 0 clamps to 1") << QByteArray("pcache") << QByteArray("0") << with(6, "1");
        QTest::newRow("pcache 500 clamps to 100") << QByteArray("pcache") << QByteArray("500") << with(6, "100");
        QTest::newRow("pcache not a number") << QByteArray("pcache") << QByteArray("lots") << with(6, "1");
        QTest::newRow("vquality 7 clamps to 3") << QByteArray("vquality") << QByteArray("7") << with(12, "3");
        QTest::newRow("vquality 0 clamps to 1") << QByteArray("vquality") << QByteArray("0") << with(12, "1");
        QTest::newRow("prate -3 unclamped") << QByteArray("prate") << QByteArray("-3") << with(3, "-3");
        QTest::newRow("prate 99 unclamped") << QByteArray("prate") << QByteArray("99") << with(3, "99");
        QTest::newRow("pgain 250 unclamped") << QByteArray("pgain") << QByteArray("250") << with(5, "250");
        QTest::newRow("bool from digits") << QByteArray("vgpu") << QByteArray("2") << with(11, "1");
        QTest::newRow("bool not a number") << QByteArray("pcont") << QByteArray("yes") << with(2, "0");
        QTest::newRow("text kept as is") << QByteArray("asample") << QByteArray("Int32") << with(15, "Int32");
        QTest::newRow("local 8-bit text") << QByteArray("adevice") << QStringLiteral("Bürolautsprecher").toLocal8Bit()
                                          << with(13, QStringLiteral("Bürolautsprecher"));
        QTest::newRow("key match is case-sensitive") << QByteArray("PRATE") << QByteArray("9") << d;
        QTest::newRow("unknown key ignored") << QByteArray("colour") << QByteArray("9") << d;
    }
    void loading()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, val);
        QFETCH(QString, expected);
        Store(QString::fromLatin1(key), val);
        Configs c;
        QCOMPARE(Dump(c), expected);
        QCOMPARE(Stored(QString::fromLatin1(key)), val);   // loading never rewrites a row
    }

    // Quality: Auto has its own key; a store from before it keeps an explicit Low.
    void quality_data()
    {
        QTest::addColumn<QByteArray>("vlow");    // stored value; empty: no row
        QTest::addColumn<QByteArray>("vauto");
        QTest::addColumn<bool>("lowField");
        QTest::addColumn<bool>("autoField");
        QTest::newRow("nothing stored: Auto") << QByteArray() << QByteArray() << false << true;
        QTest::newRow("older store, Low kept") << QByteArray("1") << QByteArray() << true << false;
        QTest::newRow("older store, Normal becomes Auto") << QByteArray("0") << QByteArray() << false << true;
        QTest::newRow("Auto over a remembered Low") << QByteArray("1") << QByteArray("1") << true << true;
        QTest::newRow("Normal") << QByteArray("0") << QByteArray("0") << false << false;
        QTest::newRow("Auto switched off alone") << QByteArray() << QByteArray("0") << false << false;
    }
    void quality()
    {
        QFETCH(QByteArray, vlow);
        QFETCH(QByteArray, vauto);
        if (!vlow.isEmpty())
            Store("vlow", vlow);
        if (!vauto.isEmpty())
            Store("vauto", vauto);
        Configs c;
        QTEST(c.vlow, "lowField");
        QTEST(c.vauto, "autoField");
        QCOMPARE(Stored("vauto"), vauto.isEmpty() ? QByteArray("<none>") : vauto);
    }

    void updateStoresWithoutTouchingFields()
    {
        Configs c;
        QVERIFY(c.Update("prate", 7));
        QCOMPARE(Stored("prate"), QByteArray("7"));
        QCOMPARE(c.prate, 5);
        QVERIFY(c.Update("adevice", QStringLiteral("Ünit")));
        QCOMPARE(Stored("adevice"), QStringLiteral("Ünit").toLocal8Bit());
        QVERIFY(c.Update("pratea", QByteArray("1")));
        QCOMPARE(Stored("pratea"), QByteArray("1"));
        QCOMPARE(c.pratea, false);
        QCOMPARE(Configs().pratea, true);   // and the next start reads it
    }

    void settersChangeFieldAndRow()
    {
        Configs c;
        c.Lang("Farsi");
        c.Quality(3);
        c.DlTill(6);
        QCOMPARE(c.plang, QStringLiteral("Farsi"));
        QCOMPARE(c.vquality, 3);
        QCOMPARE(c.dltill, 6);
        QCOMPARE(Stored("plang"), QByteArray("Farsi"));
        QCOMPARE(Stored("vquality"), QByteArray("3"));
        QCOMPARE(Stored("dltill"), QByteArray("6"));
        QCOMPARE(Stored("ver"), QByteArray("1"));
    }

    void failedWriteIsReported()
    {
        Configs c;
        QVERIFY(QSqlQuery().exec("DROP TABLE configs"));
        QVERIFY(!c.Update("pgain", 10));
        c.Quality(2);   // the field still changes in memory
        QCOMPARE(c.vquality, 2);
    }
};

QTEST_GUILESS_MAIN(TestConfigs)
#include "tst_configs.moc"
