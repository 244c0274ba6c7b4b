// The exam rules without a window: the property line and retake wording (with the Farsi
// catalog, which keeps the screen's original texts, and in English), the direction of a
// text, the server's wait, the option positions, the countdowns and their texts, scoring,
// the result body and text, and the records an exam keeps in the store.
#include "TestStore.h"
#include "core/Database.h"
#include "lessons/ExamRules.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTranslator>
#include <QtTest>

#include <climits>
#include <memory>

using namespace ExamRules;

namespace {
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Installs the program's catalog of a language for as long as it lives.
struct Language {
    QTranslator translator;
    explicit Language(const QString& name)
    {
        QVERIFY(translator.load(QStringLiteral(":/qm/") + name));
        QCoreApplication::installTranslator(&translator);
    }
    ~Language() { QCoreApplication::removeTranslator(&translator); }
};
}

class TestExamRules : public QObject {
    Q_OBJECT
    std::unique_ptr<Language> farsi;

private slots:
    // The Persian texts below are the Farsi catalog's.
    void initTestCase()
    {
        Q_INIT_RESOURCE(orva);
        farsi = std::make_unique<Language>(QStringLiteral("Farsi"));
    }

    void retakeWording_data()
    {
        QTest::addColumn<int>("wait");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 minute") << 1 << U("1 دقیقه");
        QTest::newRow("60 minutes stay minutes") << 60 << U("60 دقیقه");
        QTest::newRow("61 minutes are 1 hour") << 61 << U("1 ساعت");
        QTest::newRow("89 minutes round down") << 89 << U("1 ساعت");
        QTest::newRow("90 minutes round half up") << 90 << U("2 ساعت");
        QTest::newRow("1440 minutes are 24 hours") << 1440 << U("24 ساعت");
        QTest::newRow("1441 minutes are 1 day") << 1441 << U("1 روز");
        QTest::newRow("2159 minutes round down") << 2159 << U("1 روز");
        QTest::newRow("2160 minutes round half up") << 2160 << U("2 روز");
    }
    void retakeWording()
    {
        QFETCH(int, wait);
        QFETCH(QString, text);
        QCOMPARE(RetakeText(wait), text);
    }

    // The properties in their order, each with its icon, joined by five spaces, closed by
    // the right-to-left mark; none at all gives no line.
    void propertyLine()
    {
        QCOMPARE(PropertyLine(false, false, 0, 0, 0, Qt::RightToLeft), QString());
        const QString all = PropertyLine(true, true, 60, 5, 90, Qt::RightToLeft);
        const QString expected =
            U("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>"
              "<span style='white-space: nowrap; color: #00776a;'>\uE004 گذرانده شده</span>     "
              "<span style='white-space: nowrap; color: #B05;'>\uE001 پیش نیاز مطالب بعدی</span>     "
              "<span style='white-space: nowrap'>\uE002 حداقل درصد صحیح: 60</span>     "
              "<span style='white-space: nowrap'>\uE000 مدت آزمون: 5 دقیقه</span>     "
              "<span style='white-space: nowrap'>\uE003 شرکت مجدد: 2 ساعت</span>\u200F</div>");
        QCOMPARE(all, expected);
        QCOMPARE(PropertyLine(false, false, 0, 0, 30, Qt::RightToLeft),
                 U("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>"
                   "<span style='white-space: nowrap'>\uE003 شرکت مجدد: 30 دقیقه</span>\u200F</div>"));
    }

    // In English every fixed text is English and the line closes left to right.
    void englishTexts()
    {
        Language english(QStringLiteral("English"));
        QCOMPARE(PropertyLine(true, true, 60, 5, 90, Qt::LeftToRight),
                 U("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>"
                   "<span style='white-space: nowrap; color: #00776a;'>\uE004 Passed</span>     "
                   "<span style='white-space: nowrap; color: #B05;'>\uE001 Prerequisite for the following items</span>     "
                   "<span style='white-space: nowrap'>\uE002 Minimum correct: 60%</span>     "
                   "<span style='white-space: nowrap'>\uE000 Duration: 5 min</span>     "
                   "<span style='white-space: nowrap'>\uE003 Retake: 2 h</span>\u200E</div>"));
        QCOMPARE(RetakeText(3000), QStringLiteral("2 d"));
        QCOMPARE(WaitText(90061), QStringLiteral("› Retake the exam after: 1d/1:1:1"));
        QCOMPARE(ResultText(false, 3, 7),
                 QStringLiteral("<div style='color:#B05'>› Correct answers: 3 of 7. The minimum score was not reached.</div>"));
        QCOMPARE(ResultText(true, 5, 5),
                 QStringLiteral("<div style='color:#00776a'>› Correct answers: 5 of 5. The minimum score was reached.</div>"));
        QCOMPARE(ConnectionText(), QStringLiteral("› Could not connect to the server."));
        QCOMPARE(TimeOverText(), QStringLiteral("› The exam time is over."));
    }

    // The first strong character decides; a text without one reads in the fallback.
    void textDirection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("direction");
        const int ltr = Qt::LeftToRight, rtl = Qt::RightToLeft;
        QTest::newRow("English on a Persian screen") << "Which files does Orvaplayer play?" << rtl << ltr;
        QTest::newRow("Persian on an English screen") << U("کدام فایل‌ها؟") << ltr << rtl;
        QTest::newRow("Arabic letters") << U("ما هو؟") << ltr << rtl;
        QTest::newRow("Hebrew letters") << U("מה") << ltr << rtl;
        QTest::newRow("punctuation first") << ".kivo lessons" << rtl << ltr;
        QTest::newRow("digits, then Persian") << U("12 درس") << ltr << rtl;
        QTest::newRow("digits only, Persian screen") << "3.14" << rtl << rtl;
        QTest::newRow("digits only, English screen") << "3.14" << ltr << ltr;
        QTest::newRow("empty") << QString() << rtl << rtl;
        QTest::newRow("right-to-left mark leads") << U("\u200FAbc") << ltr << rtl;
        QTest::newRow("letter beyond 16 bits") << U("\U0001D400 bold A") << rtl << ltr;
    }
    void textDirection()
    {
        QFETCH(QString, text);
        QFETCH(int, fallback);
        QFETCH(int, direction);
        QCOMPARE(int(TextDirection(text, Qt::LayoutDirection(fallback))), direction);
    }

    // The server's wait is read as 64 bits and clamped: a wait too large for an int is the
    // longest wait, never none.
    void serverWait_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("wait");
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("plain") << QByteArray("90") << 90;
        QTest::newRow("spaces around") << QByteArray(" 90 ") << 90;
        QTest::newRow("largest int") << QByteArray("2147483647") << INT_MAX;
        QTest::newRow("one past an int") << QByteArray("2147483648") << INT_MAX;
        QTest::newRow("2^32 (reads 0 as 32 bits)") << QByteArray("4294967296") << INT_MAX;
        QTest::newRow("largest 64 bits") << QByteArray("9223372036854775807") << INT_MAX;
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999") << INT_MAX;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("negative beyond an int") << QByteArray("-4294967296") << INT_MIN;
        QTest::newRow("negative beyond 64 bits") << QByteArray("-99999999999999999999999") << INT_MIN;
        QTest::newRow("not a number") << QByteArray("soon") << 0;
        QTest::newRow("digits then text") << QByteArray("12ab") << 0;
        QTest::newRow("a sign alone") << QByteArray("-") << 0;
    }
    void serverWait()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, wait);
        QCOMPARE(ServerWait(header), wait);
    }

    // Fisher-Yates from the top down with k = floor((m + 1) * r / 2^32), three draws.
    void positions_data()
    {
        QTest::addColumn<QList<quint32>>("draws");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("all lowest") << QList<quint32>{0, 0, 0} << QList<int>{1, 2, 3, 0};
        QTest::newRow("all highest keep the order") << QList<quint32>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}
                                                    << QList<int>{0, 1, 2, 3};
        QTest::newRow("halves") << QList<quint32>{0x80000000, 0x80000000, 0x80000000} << QList<int>{0, 3, 1, 2};
        // 4 * 0x3FFFFFFF / 2^32 is just below 1, 4 * 0x40000000 / 2^32 is exactly 1.
        QTest::newRow("just below a quarter") << QList<quint32>{0x3FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}
                                              << QList<int>{3, 1, 2, 0};
        QTest::newRow("a quarter") << QList<quint32>{0x40000000, 0xFFFFFFFF, 0xFFFFFFFF} << QList<int>{0, 3, 2, 1};
    }
    void positions()
    {
        QFETCH(QList<quint32>, draws);
        QFETCH(QList<int>, positions);
        int used = 0;
        const std::array<int, 4> p = Positions([&] { return draws.value(used++); });
        QCOMPARE(used, 3);
        QCOMPARE((QList<int>{p[0], p[1], p[2], p[3]}), positions);
    }

    // Option j sits at row p[j] / 2, column p[j] % 2; options past the fourth follow in order.
    void cells()
    {
        const std::array<int, 4> p{2, 0, 3, 1};
        QCOMPARE(Cell(p, 0), qMakePair(1, 0));
        QCOMPARE(Cell(p, 1), qMakePair(0, 0));
        QCOMPARE(Cell(p, 2), qMakePair(1, 1));
        QCOMPARE(Cell(p, 3), qMakePair(0, 1));
        QCOMPARE(Cell(p, 4), qMakePair(2, 0));
        QCOMPARE(Cell(p, 5), qMakePair(2, 1));
        QCOMPARE(Cell(p, 6), qMakePair(3, 0));
    }

    // Ticking once a second, the first tick shows the full time again and the tick that
    // shows "00:00:00" ends it. Time passed is the larger of the wall clock's and the
    // monotonic timer's: a machine that slept past the limit (the wall clock saw it, the
    // monotonic timer did not) ends at its first tick, and a wall clock set back refills
    // nothing while the monotonic timer runs on.
    void attemptCountdown()
    {
        QCOMPARE(Clock(3661), QStringLiteral("01:01:01"));
        QCOMPARE(Clock(300), QStringLiteral("00:05:00"));
        Countdown c(1000, 50000, 60);
        bool ended = false;
        QStringList shown;
        for (int i = 1; i <= 60; ++i) {
            shown << c.Tick(1000 + i, 50000 + i * 1000, &ended);
            QVERIFY2(!ended, qPrintable(shown.last()));
        }
        QCOMPARE(shown.first(), QStringLiteral("00:01:00"));
        QCOMPARE(shown.last(), QStringLiteral("00:00:01"));
        QCOMPARE(c.Tick(1061, 111000, &ended), QStringLiteral("00:00:00"));
        QVERIFY(ended);
    }
    void clocksDisagree_data()
    {
        QTest::addColumn<qint64>("wall");        // seconds after the beginning, by the wall clock
        QTest::addColumn<qint64>("monotonic");   // milliseconds after it, by the monotonic timer
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("ended");
        QTest::newRow("both agree") << qint64(30) << qint64(30000) << "00:00:31" << false;
        QTest::newRow("slept: wall ahead") << qint64(29) << qint64(2000) << "00:00:32" << false;
        QTest::newRow("slept past the end") << qint64(3600) << qint64(2000) << "00:00:00" << true;
        QTest::newRow("clock set back an hour") << qint64(-3570) << qint64(30000) << "00:00:31" << false;
        QTest::newRow("clock set back, time up") << qint64(-3000) << qint64(61000) << "00:00:00" << true;
        QTest::newRow("set back to before it began") << qint64(-1000000) << qint64(5400) << "00:00:56" << false;
    }
    void clocksDisagree()
    {
        QFETCH(qint64, wall);
        QFETCH(qint64, monotonic);
        QFETCH(QString, shown);
        QFETCH(bool, ended);
        Countdown c(1700000000, 123456, 60);
        bool over = !ended;
        QCOMPARE(c.Tick(1700000000 + wall, 123456 + monotonic, &over), shown);
        QCOMPARE(over, ended);
    }

    void waitSpan_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("90061") << 90061 << "1d/1:1:1";
        QTest::newRow("59") << 59 << "59";
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("a minute") << 60 << "1:0";
        QTest::newRow("61") << 61 << "1:1";
        QTest::newRow("30 minutes") << 1800 << "30:0";
        QTest::newRow("an hour") << 3600 << "1:0:0";
        QTest::newRow("3599") << 3599 << "59:59";
        QTest::newRow("a day") << 86400 << "1d/0:0:0";
        QTest::newRow("two days and a second") << 172801 << "2d/0:0:1";
    }
    void waitSpan()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(WaitSpan(seconds), text);
        QCOMPARE(WaitText(seconds), U("› شرکت مجدد در آزمون پس از: ") + text);
    }

    // Shown at once, then one lower each second; the tick after the one that showed 1 ends
    // it, so a wait of r seconds lasts r ticks.
    void waitingCountdown()
    {
        Waiting w(3);
        QCOMPARE(w.Text(), WaitText(3));
        QVERIFY(!w.Tick());
        QCOMPARE(w.Text(), WaitText(2));
        QVERIFY(!w.Tick());
        QCOMPARE(w.Text(), WaitText(1));
        QVERIFY(w.Tick());
    }

    void waitArithmetic()
    {
        QCOMPARE(Remaining(0, 0, 1000), qint64(-1000));
        QCOMPARE(Remaining(1000, 30, 1000), qint64(1800));
        QCOMPARE(Remaining(1000, 30, 2800), qint64(0));
        // The server's wait w becomes a stamp from which the check computes exactly w.
        const qint64 stamp = ServerWaitStamp(5000, 90061, 30);
        QCOMPARE(Remaining(stamp, 30, 5000), qint64(90061));
        QCOMPARE(Remaining(ServerWaitStamp(5000, 59, 0), 0, 5000), qint64(59));
        // The longest a wait may still last: the exam's own or the server's, whichever is longer.
        QCOMPARE(LongestWait(30, 0), qint64(1800));
        QCOMPARE(LongestWait(30, 90061), qint64(90061));
        QCOMPARE(LongestWait(0, 0), qint64(0));
        QCOMPARE(LongestWait(-5, -7), qint64(0));
        QCOMPARE(LongestWait(INT_MAX, 0), qint64(INT_MAX) * 60);
    }

    void minutesToSeconds()
    {
        QCOMPARE(Seconds(30), 1800);
        QCOMPARE(Seconds(0), 0);
        QCOMPARE(Seconds(-5), 0);
        QCOMPARE(Seconds(INT_MAX), INT_MAX);
        QCOMPARE(RetakeText(INT_MAX), U("%1 روز").arg((qint64(INT_MAX) + 720) / 1440));
    }

    void percent_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("percent");
        QTest::newRow("3 of 7") << 3 << 7 << 43;
        QTest::newRow("1 of 8 is 12.5, up") << 1 << 8 << 13;
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("2 of 3") << 2 << 3 << 67;
        QTest::newRow("1 of 200 is 0.5, up") << 1 << 200 << 1;
        QTest::newRow("none right") << 0 << 5 << 0;
        QTest::newRow("all right") << 5 << 5 << 100;
        QTest::newRow("no questions") << 0 << 0 << 0;
    }
    void percent()
    {
        QFETCH(int, correct);
        QFETCH(int, count);
        QFETCH(int, percent);
        QCOMPARE(Percent(correct, count), percent);
    }

    void scoring()
    {
        QCOMPARE(Correct({0, 1, -1, 0, 3}), 2);
        QCOMPARE(Correct({}), 0);
        // 3 of 7 reaches a mark of 43.
        QVERIFY(Percent(Correct({0, 0, 0, 1, 2, -1, -1}), 7) >= 43);
    }

    // The exam id, the correct count, then id and option of each answered question in order.
    void resultBody()
    {
        const QByteArray exam = QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeee01");
        const QList<QByteArray> q{QByteArray::fromHex("a1a1a1a1a1a1a1a1a1a1a1a1"), QByteArray::fromHex("a2a2a2a2a2a2a2a2a2a2a2a2"),
                                  QByteArray::fromHex("a3a3a3a3a3a3a3a3a3a3a3a3")};
        QCOMPARE(ResultBody(exam, 1, q, {2, -1, 0}).toHex(),
                 QByteArray("eeeeeeeeeeeeeeeeeeeeee01" "01" "a1a1a1a1a1a1a1a1a1a1a1a1" "02" "a3a3a3a3a3a3a3a3a3a3a3a3" "00"));
        QCOMPARE(ResultBody(exam, 0, q, {-1, -1, -1}).toHex(), QByteArray("eeeeeeeeeeeeeeeeeeeeee01" "00"));
        // Beyond one signed byte the count stays at 127; every answer is still listed.
        QList<QByteArray> many;
        QList<int> right;
        for (int i = 0; i < 130; ++i) {
            many << QByteArray(12, char(i));
            right << 0;
        }
        const QByteArray big = ResultBody(exam, 130, many, right);
        QCOMPARE(big.size(), 12 + 1 + 130 * 13);
        QCOMPARE(quint8(big[12]), quint8(127));
    }

    void resultText()
    {
        QCOMPARE(ResultText(false, 3, 7), U("<div style='color:#B05'>› پاسخ صحیح به 3 از 7 سوال، حداقل نمره کسب نشد.</div>"));
        QCOMPARE(ResultText(true, 5, 5), U("<div style='color:#00776a'>› پاسخ صحیح به 5 از 5 سوال، حداقل نمره کسب شد.</div>"));
        QCOMPARE(ConnectionText(), U("› ارتباط با سرور برقرار نشد."));
        QCOMPARE(TimeOverText(), U("› زمان آزمون پایان یافت."));
    }

    void addPassed_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("empty state") << QByteArray() << QByteArray(R"({"exams":["e1"]})");
        QTest::newRow("others kept") << QByteArray(R"({"k":1, "exams": ["e0"]})") << QByteArray(R"({"exams":["e0","e1"],"k":1})");
        QTest::newRow("listed once") << QByteArray(R"({"exams":["e1"]})") << QByteArray(R"({"exams":["e1"]})");
        QTest::newRow("not a list") << QByteArray(R"({"exams":"e0"})") << QByteArray(R"({"exams":["e1"]})");
        QTest::newRow("not an object") << QByteArray("[1]") << QByteArray(R"({"exams":["e1"]})");
    }
    void addPassed()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QCOMPARE(AddPassed(before, "e1"), after);
    }

    // The failed-attempt time in metas (key 0) and the pass in the licence's user state.
    void storedRecords()
    {
        TestStore store;
        QVERIFY(Database::Open());
        const QByteArray exam = QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeee01");
        QCOMPARE(FailedAt(exam), qint64(0));
        QVERIFY(SetFailedAt(exam, 1700000000));
        QVERIFY(SetFailedAt(exam, 1700000123));
        QCOMPARE(FailedAt(exam), qint64(1700000123));
        QSqlQuery count("SELECT COUNT(*) FROM metas");
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1);

        const QByteArray lid = QByteArray::fromHex("4f0c5e2a9b1d3c7e8f601a2b");
        QSqlQuery insert;
        insert.prepare("INSERT INTO licences (lid, user, info) VALUES (?, ?, '{}')");
        insert.addBindValue(lid);
        insert.addBindValue(QByteArray(R"({"k":1})"));
        QVERIFY(insert.exec());
        QVERIFY(StorePassed(lid, "eeeeeeeeeeeeeeeeeeeeee01"));
        QSqlQuery read;
        read.prepare("SELECT user, info FROM licences WHERE lid=?");
        read.addBindValue(lid);
        QVERIFY(read.exec() && read.next());
        QCOMPARE(read.value(0).toByteArray(), QByteArray(R"({"exams":["eeeeeeeeeeeeeeeeeeeeee01"],"k":1})"));
        QCOMPARE(read.value(1).toString(), QStringLiteral("{}"));

        // A licence without a row gets one with just the state.
        const QByteArray other = QByteArray::fromHex("000000000000000000000001");
        QVERIFY(StorePassed(other, "e2"));
        read.bindValue(0, other);
        QVERIFY(read.exec() && read.next());
        QCOMPARE(read.value(0).toByteArray(), QByteArray(R"({"exams":["e2"]})"));
        TestStore::Close();
    }

    // The start of a running attempt is kept in a table of its own, made by the first write
    // (a store without it reads as no attempt); an unfinished attempt becomes the failed one
    // made at its start, unless a later failure is kept.
    void interruptedAttempt()
    {
        TestStore store;
        QVERIFY(Database::Open());
        const QByteArray exam = QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeee01");
        const QByteArray other = QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeee02");
        QCOMPARE(StartedAt(exam), qint64(0));
        ClearStartedAt(exam);   // no table yet: nothing happens
        QCOMPARE(SettleInterrupted(exam), qint64(0));

        QVERIFY(SetStartedAt(exam, 1700000000));
        QVERIFY(SetStartedAt(other, 1700000500));
        QCOMPARE(StartedAt(exam), qint64(1700000000));
        QCOMPARE(SettleInterrupted(exam), qint64(1700000000));
        QCOMPARE(FailedAt(exam), qint64(1700000000));
        QCOMPARE(StartedAt(exam), qint64(0));
        QCOMPARE(StartedAt(other), qint64(1700000500));   // each exam its own

        // A failure kept after the start wins; the start is forgotten all the same.
        QVERIFY(SetFailedAt(other, 1700000900));
        QCOMPARE(SettleInterrupted(other), qint64(1700000900));
        QCOMPARE(FailedAt(other), qint64(1700000900));
        QCOMPARE(StartedAt(other), qint64(0));
        TestStore::Close();
    }

    // The failure's time and the start's removal are one transaction: a write the store
    // refuses leaves both as they were, and the error is handed back; the server's last wait
    // is kept per exam.
    void failureIsOneTransaction()
    {
        TestStore store;
        QVERIFY(Database::Open());
        const QByteArray exam = QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeee01");
        QSqlError error;
        // No start kept yet (and no table for it): the failure is written all the same.
        QVERIFY(RecordFailure(exam, 1700000100, &error));
        QCOMPARE(FailedAt(exam), qint64(1700000100));

        QVERIFY(SetStartedAt(exam, 1700000200));
        QVERIFY(RecordFailure(exam, 1700000300, &error));
        QCOMPARE(FailedAt(exam), qint64(1700000300));
        QCOMPARE(StartedAt(exam), qint64(0));

        // The store refuses the failure's row: the start stays, the old failure too.
        QVERIFY(SetStartedAt(exam, 1700000400));
        QSqlQuery refuse;
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE INSERT ON metas BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        QVERIFY(!RecordFailure(exam, 1700000500, &error));
        QVERIFY(error.isValid());
        QVERIFY2(error.text().contains("disk full"), qPrintable(error.text()));
        QCOMPARE(StartedAt(exam), qint64(1700000400));
        QCOMPARE(FailedAt(exam), qint64(1700000300));
        QVERIFY(refuse.exec("DROP TRIGGER refuse"));

        // The start's removal refused: the failure's row is rolled back with it.
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE DELETE ON examstarts BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        QVERIFY(!RecordFailure(exam, 1700000600, &error));
        QCOMPARE(StartedAt(exam), qint64(1700000400));
        QCOMPARE(FailedAt(exam), qint64(1700000300));
        QVERIFY(refuse.exec("DROP TRIGGER refuse"));
        QVERIFY(QSqlDatabase::database().transaction());   // no transaction was left open
        QVERIFY(QSqlDatabase::database().rollback());

        const QByteArray other = QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeee02");
        QCOMPARE(ServerWaitOf(exam), 0);
        QVERIFY(SetServerWait(exam, 90061));
        QVERIFY(SetServerWait(other, 5));
        QVERIFY(SetServerWait(exam, 7200));
        QCOMPARE(ServerWaitOf(exam), 7200);
        QCOMPARE(ServerWaitOf(other), 5);
        TestStore::Close();
    }
};

QTEST_GUILESS_MAIN(TestExamRules)
#include "tst_examrules.moc"
