// The words assistive tools read: lengths and positions, and the names of rows, headers and
// course entries, in English and in Farsi (the catalogs as the program embeds them).
#include "ui/Spoken.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

// Each test installs one of the two catalogs before calling Spoken, because every Spoken text is
// looked up through the installed translator.
class TestSpoken : public QObject {
    Q_OBJECT

    QTranslator english, farsi;

    // Both translators are removed first, because with both installed the one installed last would
    // answer first. Removing one that is not installed does nothing.
    void Use(const QString& language)
    {
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::removeTranslator(&farsi);
        QCoreApplication::installTranslator(language == "Farsi" ? &farsi : &english);
    }

private slots:
    void initTestCase()
    {
        // The embedded resources are registered so that the ":/qm/..." paths below can be loaded.
        Q_INIT_RESOURCE(orva);
        // A failed load stops the run here; otherwise every comparison would fail on untranslated
        // keys such as "Seconds %1".
        QVERIFY(english.load(":/qm/English"));
        QVERIFY(farsi.load(":/qm/Farsi"));
    }

    // The rows cover zero, a negative input, the singular, a skipped unit and Farsi, where the
    // joining pattern puts "و" between units.
    void durations_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("words");
        QTest::newRow("none") << "English" << 0 << "0 seconds";
        // Duration clamps -5 to 0 before splitting.
        QTest::newRow("negative") << "English" << -5 << "0 seconds";
        QTest::newRow("one second") << "English" << 1 << "1 second";
        QTest::newRow("minute and seconds") << "English" << 65 << "1 minute 5 seconds";
        QTest::newRow("whole minutes") << "English" << 180 << "3 minutes";
        // 3723 = 1 × 3600 + 2 × 60 + 3.
        QTest::newRow("all units") << "English" << 3723 << "1 hour 2 minutes 3 seconds";
        // 7201 gives h = 2, m = 0, s = 1, so the minutes are left out and the hours and seconds
        // meet directly.
        QTest::newRow("hours and seconds") << "English" << 7201 << "2 hours 1 second";
        QTest::newRow("Farsi joined") << "Farsi" << 65 << "1 دقیقه و 5 ثانیه";
        QTest::newRow("Farsi three") << "Farsi" << 3723 << "1 ساعت و 2 دقیقه و 3 ثانیه";
    }
    void durations()
    {
        QFETCH(QString, language);
        QFETCH(int, seconds);
        QFETCH(QString, words);
        Use(language);
        QCOMPARE(Spoken::Duration(seconds), words);
    }

    void positions()
    {
        Use("English");
        QCOMPARE(Spoken::TimeOf(65, 180), QStringLiteral("1 minute 5 seconds of 3 minutes"));
        QCOMPARE(Spoken::Percent(40), QStringLiteral("40 percent"));
        // ExamLeft(1) asks Duration for 60 seconds, which takes the singular key.
        QCOMPARE(Spoken::ExamLeft(1), QStringLiteral("1 minute left"));
        Use("Farsi");
        // Both durations fill the Farsi pattern's two markers in one pass.
        QCOMPARE(Spoken::TimeOf(65, 180), QStringLiteral("1 دقیقه و 5 ثانیه از 3 دقیقه"));
    }

    // The kind travels as int and is turned back into Spoken::Kind in rows(), so the enum needs no
    // metatype declaration.
    void rows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("done");
        QTest::addColumn<double>("watched");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("name");
        const int video = int(Spoken::Kind::Video), text = int(Spoken::Kind::Text), exam = int(Spoken::Kind::Exam);
        QTest::newRow("done video") << "English" << video << 75 << true << 0.0 << false
                                    << "3. Controls and chapters, video, 1 minute 15 seconds, done";
        // 0.404 × 100 rounds to 40.
        QTest::newRow("part watched") << "English" << video << 75 << false << 0.404 << false
                                      << "3. Controls and chapters, video, 1 minute 15 seconds, 40 percent watched";
        // 0.001 × 100 rounds to 0, which is raised to 1, so any progress at all is said.
        QTest::newRow("a glimpse is not nothing") << "English" << video << 75 << false << 0.001 << false
                                                  << "3. Controls and chapters, video, 1 minute 15 seconds, 1 percent watched";
        // Locked is checked before done, so this row says locked even though done is true.
        QTest::newRow("locked wins") << "English" << video << 75 << true << 0.0 << true
                                     << "3. Controls and chapters, video, 1 minute 15 seconds, locked by an exam";
        // A length of 0 leaves the length out of the row.
        QTest::newRow("text without length") << "English" << text << 0 << false << 0.0 << false
                                             << "3. Controls and chapters, text, not started";
        // An exam's length is in minutes: 2 becomes 120 seconds, said "2 minutes".
        QTest::newRow("exam limit in minutes") << "English" << exam << 2 << false << 0.0 << false
                                               << "3. Controls and chapters, exam, 2 minutes, not started";
        // The name stays as written, while the separators and words come from the Farsi catalog.
        QTest::newRow("Farsi") << "Farsi" << video << 75 << true << 0.0 << false
                               << "3. Controls and chapters، ویدیو، 1 دقیقه و 15 ثانیه، انجام شده";
    }
    void rows()
    {
        QFETCH(QString, language);
        QFETCH(int, kind);
        QFETCH(int, length);
        QFETCH(bool, done);
        QFETCH(double, watched);
        QFETCH(bool, locked);
        QFETCH(QString, name);
        Use(language);
        // playing and last keep their false defaults, so neither adds a part.
        Spoken::RowState state;
        state.done = done;
        state.watched = watched;
        state.locked = locked;
        QCOMPARE(Spoken::Row(3, "Controls and chapters", Spoken::Kind(kind), length, state), name);
    }

    // Names go in as written: markers in them are not filled.
    void namesAsWritten()
    {
        Use("English");
        // The name fills "%1" once and is never rescanned, so its own "%1" and "100%" survive.
        QCOMPARE(Spoken::Starting("100% of %1"), QStringLiteral("Playing: 100% of %1"));
        // An empty state with length 0 gives only the number, name, kind and "not started".
        QCOMPARE(Spoken::Row(1, "50% %2", Spoken::Kind::Audio, 0, {}), QStringLiteral("1. 50% %2, audio, not started"));
    }

    void headersAndCourses()
    {
        Use("English");
        QCOMPARE(Spoken::Head("Using the player", "1 of 3 done", false),
                 QStringLiteral("Using the player, 1 of 3 done, collapsed"));
        // An empty tally is left out, so only the name and the expanded state remain.
        QCOMPARE(Spoken::Head("Using the player", "", true), QStringLiteral("Using the player, expanded"));
        QCOMPARE(Spoken::Course("Course", "1 of 3 done", "Continue: 2. Seeking"),
                 QStringLiteral("Course, 1 of 3 done, Continue: 2. Seeking"));
        // A tally of one space trims to empty and is dropped along with the empty continue line,
        // leaving the name alone.
        QCOMPARE(Spoken::Course("Course", " ", ""), QStringLiteral("Course"));
    }
};

QTEST_MAIN(TestSpoken)
#include "tst_spoken.moc"
