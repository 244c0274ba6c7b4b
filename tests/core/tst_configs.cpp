// Settings: defaults, load-time clamps, storage format and the setters.
#include "TestStore.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"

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

    // Loading: each value as stored, unless the program would never have written it; then
    // the nearest value it writes, and that is stored in its place, so the settings page
    // shows and can change what every other part uses.
    void loading_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("val");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("stored");   // the row after loading
        const QString d = ",0,1,5,0,50,2,-1,0,0,0,0,1,Default Output Device,0,Auto,0,0";
        auto with = [&](int field, const QString& value) {
            QStringList f = d.split(',');
            f[field] = value;
            return f.join(',');
        };
        const QByteArray first = App::Languages().value(0).toLocal8Bit();
        QTest::newRow("pcache 0 clamps to 1") << QByteArray("pcache") << QByteArray("0") << with(6, "1") << QByteArray("1");
        QTest::newRow("pcache 500 clamps to 100") << QByteArray("pcache") << QByteArray("500") << with(6, "100")
                                                  << QByteArray("100");
        QTest::newRow("pcache not a number") << QByteArray("pcache") << QByteArray("lots") << with(6, "1") << QByteArray("1");
        QTest::newRow("vquality 7 clamps to 3") << QByteArray("vquality") << QByteArray("7") << with(12, "3") << QByteArray("3");
        QTest::newRow("vquality 0 clamps to 1") << QByteArray("vquality") << QByteArray("0") << with(12, "1") << QByteArray("1");
        QTest::newRow("prate in range") << QByteArray("prate") << QByteArray("12") << with(3, "12") << QByteArray("12");
        QTest::newRow("prate -3 clamps to 0") << QByteArray("prate") << QByteArray("-3") << with(3, "0") << QByteArray("0");
        QTest::newRow("prate 99 clamps to 35") << QByteArray("prate") << QByteArray("99") << with(3, "35") << QByteArray("35");
        QTest::newRow("pgain 250 clamps to 100") << QByteArray("pgain") << QByteArray("250") << with(5, "100")
                                                 << QByteArray("100");
        QTest::newRow("pgain -5 clamps to 0") << QByteArray("pgain") << QByteArray("-5") << with(5, "0") << QByteArray("0");
        QTest::newRow("language of the build") << QByteArray("plang") << first << with(0, first) << first;
        QTest::newRow("language not in the build") << QByteArray("plang") << QByteArray("Farsi-XX") << with(0, first) << first;
        QTest::newRow("arate -1 is Auto") << QByteArray("arate") << QByteArray("-1") << with(14, "0") << QByteArray("0");
        QTest::newRow("arate offered") << QByteArray("arate") << QByteArray("22050") << with(14, "22050") << QByteArray("22050");
        QTest::newRow("arate not offered") << QByteArray("arate") << QByteArray("12345") << with(14, "0") << QByteArray("0");
        QTest::newRow("asample not offered") << QByteArray("asample") << QByteArray("Double") << with(15, "Auto")
                                             << QByteArray("Auto");
        QTest::newRow("aamp 9 is on") << QByteArray("aamp") << QByteArray("9") << with(17, "1") << QByteArray("1");
        QTest::newRow("amono 2 is on") << QByteArray("amono") << QByteArray("2") << with(16, "1") << QByteArray("1");
        QTest::newRow("amono -1 is off") << QByteArray("amono") << QByteArray("-1") << with(16, "0") << QByteArray("0");
        QTest::newRow("dlfrom 30 is off") << QByteArray("dlfrom") << QByteArray("30") << with(7, "-1") << QByteArray("-1");
        QTest::newRow("dlfrom 23") << QByteArray("dlfrom") << QByteArray("23") << with(7, "23") << QByteArray("23");
        QTest::newRow("dltill 99 clamps to 24") << QByteArray("dltill") << QByteArray("99") << with(8, "24") << QByteArray("24");
        QTest::newRow("bool from digits") << QByteArray("vgpu") << QByteArray("2") << with(11, "1") << QByteArray("2");
        QTest::newRow("bool not a number") << QByteArray("pcont") << QByteArray("yes") << with(2, "0") << QByteArray("yes");
        QTest::newRow("text kept as is") << QByteArray("asample") << QByteArray("Int32") << with(15, "Int32")
                                         << QByteArray("Int32");
        QTest::newRow("local 8-bit text") << QByteArray("adevice") << QStringLiteral("Bürolautsprecher").toLocal8Bit()
                                          << with(13, QStringLiteral("Bürolautsprecher"))
                                          << QStringLiteral("Bürolautsprecher").toLocal8Bit();
        QTest::newRow("key match is case-sensitive") << QByteArray("PRATE") << QByteArray("99") << d << QByteArray("99");
        QTest::newRow("unknown key ignored") << QByteArray("colour") << QByteArray("9") << d << QByteArray("9");
    }
    void loading()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, val);
        QFETCH(QString, expected);
        QFETCH(QByteArray, stored);
        Store(QString::fromLatin1(key), val);
        {
            Configs c;
            QCOMPARE(Dump(c), expected);
            QCOMPARE(Stored(QString::fromLatin1(key)), stored);
        }
        // A default is never written as a row of its own, and the corrected row reads back
        // as it was corrected.
        QCOMPARE(Stored("prate"), key == "prate" ? stored : QByteArray("<none>"));
        Configs again;
        QCOMPARE(Dump(again), expected);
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
