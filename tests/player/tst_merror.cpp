// The error panel: what each failure kind says and offers, its picture, the help link opened
// in the browser, the buttons the window listens to, and the support button that waits for
// the window's support action.
#include "core/Globals.h"
#include "player/ErrorText.h"
#include "player/MError.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <limits>

namespace {
// The help base that every expected link begins with; it matches the domain set in initTestCase
// plus the player help path.
const QString Help = QStringLiteral("https://help.orvaplayer.example/en/player/help/");

// Stands in for the system browser.
class Browser : public QObject {
    Q_OBJECT
public:
    // Each URL handed to Open, in the order of the clicks.
    QStringList opened;
public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

// The buttons a user can actually see on the panel, as ErrorText::Button flags.
int VisibleButtons(const MError& panel)
{
    // Pairs each button with its flag. isVisibleTo(&panel) asks whether the button would show
    // whenever the panel does, so the result holds even when the panel is not on screen.
    const std::pair<QPushButton*, int> buttons[] = {
        {panel.support, ErrorText::Support},       {panel.retry, ErrorText::RetryLesson},
        {panel.redownload, ErrorText::Redownload}, {panel.exam, ErrorText::Exam},
        {panel.course, ErrorText::RetryCourse},
    };
    int flags = 0;
    for (const auto& [button, flag] : buttons)
        if (button->isVisibleTo(&panel))
            flags |= flag;
    return flags;
}

// The colour inside the warning triangle, left of the exclamation mark.
QRgb TriangleColour(const QLabel* icon)
{
    // The mask drops the alpha byte, so the pixel can be compared with the plain RGB constants
    // used in panel().
    return icon->pixmap(Qt::ReturnByValue).toImage().pixel(20, 60) & 0xFFFFFF;
}
}

class TestMError : public QObject {
    Q_OBJECT
    QTranslator english;
    // Receives every https URL while the tests run, so help clicks are recorded and nothing really
    // opens.
    Browser browser;

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(orva);
        // Loads the English catalog from the compiled-in resources. The panel() and buttonTexts()
        // expectations are English sentences, so they hold only with this catalog installed.
        QVERIFY(english.load(":/qm/English"));
        QVERIFY(QCoreApplication::installTranslator(&english));
        domain = QStringLiteral("help.orvaplayer.example/en");
        // Routes https links to browser.Open. cleanupTestCase removes this handler and the
        // translator again.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCoreApplication::removeTranslator(&english);
    }
    // Runs before each test function and each data row, so browser.opened holds only the current
    // row's clicks.
    void init() { browser.opened.clear(); }

    // The mapping itself, in keys and values, independent of any catalog.
    void describe_data()
    {
        // kind, code and text are Describe's inputs. The outputs are key (a catalog key with %n
        // placeholders), values (what fills them), literal (text shown as it is), buttons
        // (ErrorText flags), link and anchor (the help link's catalog key and its page suffix) and
        // amber (which triangle colour).
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<bool>("amber");
        using L = QStringList;
        const int retry = ErrorText::RetryLesson;
        // Only kinds 1 and 18 expect amber; every other row expects the other colour.
        QTest::newRow("1 newer version") << 1 << 0 << "" << "App UpNew." << L() << "" << 0
                                         << "App DL" << "../#p2" << true;
        QTest::newRow("4 audio output") << 4 << 2 << "" << "App Aduio %1." << L{"2"} << "" << 0
                                        << "Err Help" << "settings#aud-err" << false;
        QTest::newRow("5 exam not passed") << 5 << 0 << "" << "App Exam." << L() << "" << 16 << ""
                                           << "" << false;
        // Kinds 11 to 13 ignore the caller's text and fill the key with the code alone. Kind 14
        // instead puts the text first, then the code: {"Data", "350"}.
        QTest::newRow("11 open, text ignored") << 11 << 2 << "stray" << "File Open %1." << L{"2"}
                                               << "" << retry << "Err Help" << "errors#fopen" << false;
        QTest::newRow("12 read") << 12 << 5 << "" << "File Read %1." << L{"5"} << "" << retry
                                 << "Err Help" << "errors#fread" << false;
        QTest::newRow("13 write") << 13 << 28 << "" << "File Write %1." << L{"28"} << "" << retry
                                  << "Err Help" << "errors#fwrite" << false;
        QTest::newRow("14 space") << 14 << 350 << "Data" << "File Space %1 < %2." << L{"Data", "350"}
                                  << "" << retry << "Err Help" << "errors#fspace" << false;
        // The anchor here is built from the code, so code 99 gives "errors#net99" (the panel row
        // with code 3 gives "errors#net3"). The only button is RetryCourse, flag 32.
        QTest::newRow("18 offline") << 18 << 99 << "" << "Net Offline %1." << L{"99"} << "" << 32
                                    << "Net Help" << "errors#net99" << true;
        QTest::newRow("550 unsupported") << 550 << 0 << "" << "App UpReq." << L() << "" << 0
                                         << "App DL" << "../#p2" << false;
        QTest::newRow("580 not on server") << 580 << 0 << "" << "DL Unknown." << L() << "" << 0
                                           << "" << "" << false;
        QTest::newRow("581 file too new") << 581 << 0 << "" << "DL UpReq." << L() << "" << 0
                                          << "App DL" << "../#p2" << false;
        QTest::newRow("582 incomplete") << 582 << 0 << "" << "DL Incomplete." << L() << "" << 0
                                        << "" << "" << false;
        // 583 and 584 offer only Support, flag 2. Neither has a help link.
        QTest::newRow("583 expired") << 583 << 0 << "" << "DL Expired." << L() << "" << 2 << ""
                                     << "" << false;
        QTest::newRow("584 limited") << 584 << 0 << "" << "DL Limited." << L() << "" << 2 << ""
                                     << "" << false;
        // The single value joins the kind, a hyphen and the code with its sign reversed, so
        // −1094995529 shows as "602-1094995529". Buttons 12 are RetryLesson (4) and Redownload
        // (8).
        QTest::newRow("602 sign reversed")
            << 602 << -1094995529 << "" << "App Play %1." << L{"602-1094995529"} << "" << 12 << ""
            << "" << false;
        QTest::newRow("600 first engine kind, text ignored")
            << 600 << 0 << "stray" << "App Play %1." << L{"600-0"} << "" << 12 << "" << "" << false;
        // The smallest int, whose negation an int cannot hold, must still print as 2147483648.
        QTest::newRow("713 smallest code") << 713 << std::numeric_limits<int>::min() << "" << "App Play %1."
                                           << L{"713-2147483648"} << "" << 12 << "" << "" << false;
        // Kinds with no mapping fall back to a generic key filled with the kind and the code. When
        // the caller gives its own text, that text becomes the literal instead, with no key and no
        // values.
        QTest::newRow("404 numbers") << 404 << 0 << "" << "Unknown Error %1-%2." << L{"404", "0"}
                                     << "" << 0 << "" << "" << false;
        QTest::newRow("404 own text") << 404 << 0 << "Not here" << "" << L() << "Not here" << 0 << ""
                                      << "" << false;
        QTest::newRow("599 last server status") << 599 << -3 << "" << "Unknown Error %1-%2."
                                                << L{"599", "-3"} << "" << 0 << "" << "" << false;
        QTest::newRow("2 unknown small kind") << 2 << 7 << "" << "Unknown Error %1-%2."
                                              << L{"2", "7"} << "" << 0 << "" << "" << false;
    }
    void describe()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        QFETCH(QString, literal);
        QFETCH(int, buttons);
        QFETCH(QString, link);
        QFETCH(QString, anchor);
        QFETCH(bool, amber);
        // Every row expects a visible message; kind 0, which hides the panel, is covered by
        // stoppedHidesThePanel.
        const ErrorText::Message m = ErrorText::Describe(kind, code, text);
        QVERIFY(!m.hidden);
        // key and linkKey are Latin-1 byte strings and are widened only for the comparison.
        QCOMPARE(QString::fromLatin1(m.key), key);
        QCOMPARE(m.values, values);
        QCOMPARE(m.literal, literal);
        QCOMPARE(m.buttons, buttons);
        QCOMPARE(QString::fromLatin1(m.linkKey), link);
        QCOMPARE(m.anchor, anchor);
        QCOMPARE(m.amber, amber);
    }

    // What the user sees in English. Every row starts from a panel that shows everything, so
    // a message that leaves out a button, the link or the foot must take it away.
    void panel_data()
    {
        // message is the label's English text, and foot says whether the foot row is visible. In
        // every row the foot shows exactly when there is a button or a help link, as in 580 and
        // 582 (neither, so hidden) against 5 (Exam only, so shown).
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("foot");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("amber");
        const int retry = ErrorText::RetryLesson;
        const QString errHelp = "Error Help";
        const QString download = "Download New Version";
        // The link text is the English form of the key Describe names; for the newer-version kinds
        // that is "Download New Version".
        QTest::newRow("1") << 1 << 0 << "" << "A new version of the app is available." << 0 << true
                           << download << Help + "../#p2" << true;
        QTest::newRow("4") << 4 << 1 << "" << "Error 1 in playing audio." << 0 << true << errHelp
                           << Help + "settings#aud-err" << false;
        QTest::newRow("5") << 5 << 0 << ""
                           << "You have not passed the prerequisite test for this part."
                           << int(ErrorText::Exam) << true << "" << "" << false;
        QTest::newRow("11") << 11 << 2 << "" << "Error 2 occurred while opening the file." << retry
                            << true << errHelp << Help + "errors#fopen" << false;
        QTest::newRow("12") << 12 << 5 << "" << "Error 5 occurred while reading the file." << retry
                            << true << errHelp << Help + "errors#fread" << false;
        QTest::newRow("13") << 13 << 28 << "" << "Error 28 occurred while writing the file." << retry
                            << true << errHelp << Help + "errors#fwrite" << false;
        // The trailing U+200E in the drive name reaches the message unchanged.
        QTest::newRow("14") << 14 << 350 << "Data\u200E"
                            << "Free up at least 350 MB of space on drive Data\u200E." << retry
                            << true << errHelp << Help + "errors#fspace" << false;
        // A volume name is the user's own text: a "%2" in it stays as it is.
        QTest::newRow("14 percent in name")
            << 14 << 1 << "Disk %2" << "Free up at least 1 MB of space on drive Disk %2." << retry
            << true << errHelp << Help + "errors#fspace" << false;
        QTest::newRow("18") << 18 << 3 << ""
                            << "Network Error 3 while updating. Although you can use it offline, "
                               "the data might be outdated."
                            << int(ErrorText::RetryCourse) << true << "Network Error Help"
                            << Help + "errors#net3" << true;
        QTest::newRow("550") << 550 << 0 << ""
                             << "This version of the app is no longer supported, please download "
                                "and install the new version."
                             << 0 << true << download << Help + "../#p2" << false;
        QTest::newRow("580") << 580 << 0 << ""
                             << "This file is not uploaded or removed from the server by the "
                                "publisher."
                             << 0 << false << "" << "" << false;
        QTest::newRow("581") << 581 << 0 << ""
                             << "This file requires a newer version of the app to be played." << 0
                             << true << download << Help + "../#p2" << false;
        QTest::newRow("582") << 582 << 0 << "" << "This file is not completely uploaded yet." << 0
                             << false << "" << "" << false;
        QTest::newRow("583") << 583 << 0 << ""
                             << "Downloads are limited for this account. Contact support for more "
                                "information."
                             << int(ErrorText::Support) << true << "" << "" << false;
        QTest::newRow("584") << 584 << 0 << ""
                             << "It is not possible to access this article due to one of the "
                                "reasons of not passing the prerequisite exam, not paying the "
                                "installments or... Contact support for more information."
                             << int(ErrorText::Support) << true << "" << "" << false;
        // Like every engine kind here, this offers lesson retry and redownload and has no help
        // link.
        QTest::newRow("602") << 602 << -1094995529 << ""
                             << "Error 602-1094995529 occurred while playing the file."
                             << int(ErrorText::RetryLesson | ErrorText::Redownload) << true << ""
                             << "" << false;
        QTest::newRow("705 with text") << 705 << -22 << "ignored"
                                       << "Error 705-22 occurred while playing the file."
                                       << int(ErrorText::RetryLesson | ErrorText::Redownload)
                                       << true << "" << "" << false;
        // The generic fallback reads kind-code without reversing the sign, unlike the engine
        // kinds.
        QTest::newRow("404") << 404 << 0 << "" << "Unknown error 404-0 occurred." << 0 << false << ""
                             << "" << false;
        // A caller's own text is shown word for word, with no buttons, no link and no foot.
        QTest::newRow("404 with text") << 404 << 0 << "Page gone" << "Page gone" << 0 << false << ""
                                       << "" << false;
        QTest::newRow("599") << 599 << 0 << "" << "Unknown error 599-0 occurred." << 0 << false << ""
                             << "" << false;
    }
    void panel()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, buttons);
        QFETCH(bool, foot);
        QFETCH(QString, link);
        QFETCH(QString, url);
        QFETCH(bool, amber);
        MError panel;
        // Without a support action the support button stays hidden, so rows 583 and 584 could not
        // show their Support flag.
        panel.SetSupport([] {});
        panel.resize(600, 400);
        // Primes the panel with all five buttons (2+4+8+16+32 = 62), a stale link and text. Each
        // row's Show must then remove whatever its message leaves out.
        panel.Show("stale", "stale#anchor", 62, "Stale");
        QCOMPARE(VisibleButtons(panel), 62);

        panel.Show(kind, code, text);
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.label->text(), message);
        QCOMPARE(VisibleButtons(panel), buttons);
        QCOMPARE(panel.foot->isVisibleTo(&panel), foot);
        QCOMPARE(panel.help->isVisibleTo(&panel), !link.isEmpty());
        if (!link.isEmpty()) {
            QCOMPARE(panel.help->text(), link);
            // A real click on the link must open exactly the help base plus this row's anchor.
            QTest::mouseClick(panel.help, Qt::LeftButton);
            QCOMPARE(browser.opened, QStringList{url});
        }
        // The icon is redrawn at 80×80 for every message.
        QCOMPARE(panel.icon->pixmap(Qt::ReturnByValue).size(), QSize(80, 80));
        // Amber messages must fill the triangle with 0xDDAA00; all others with 0xFF2277.
        QCOMPARE(TriangleColour(panel.icon), amber ? 0xDDAA00u : 0xFF2277u);
    }

    void stoppedHidesThePanel()
    {
        MError panel;
        panel.Show(12, 5, QString());
        QVERIFY(panel.isVisible());
        // Kind 0 hides the panel whatever its code, and even with text, as the next call shows.
        panel.Show(0, 0, QString());
        QVERIFY(panel.isHidden());
        panel.Show(0, 0, QStringLiteral("stopped"));
        QVERIFY(panel.isHidden());
    }

    void buttonFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("visible");
        // Flags are the ErrorText::Button bits. Bit 1 has no button, so all six bits (63) show
        // only the five buttons worth 62.
        QTest::newRow("bit 1 has no button") << 1 << 0;
        QTest::newRow("support") << 2 << 2;
        QTest::newRow("lesson retry") << 4 << 4;
        QTest::newRow("redownload") << 8 << 8;
        QTest::newRow("exam") << 16 << 16;
        QTest::newRow("course retry") << 32 << 32;
        QTest::newRow("all") << 63 << 62;
    }
    void buttonFlags()
    {
        QFETCH(int, flags);
        QFETCH(int, visible);
        MError panel;
        panel.SetSupport([] {});
        // The four-argument Show takes the message, the anchor appended to the help base, the
        // flags and the link's text. The foot stays visible because a link is given.
        panel.Show(QStringLiteral("Look it up"), QStringLiteral("guide#x"), flags,
                   QStringLiteral("Guide"));
        QCOMPARE(VisibleButtons(panel), visible);
        QVERIFY(panel.foot->isVisible());
        QCOMPARE(panel.label->text(), QStringLiteral("Look it up"));
        QCOMPARE(panel.help->text(), QStringLiteral("Guide"));
        panel.help->click();
        QCOMPARE(browser.opened, QStringList{Help + "guide#x"});
    }

    void showUp()
    {
        MError panel;
        // Kind 18 leaves a course-retry button and a network help link. ShowUp must replace both
        // with the update text, no buttons and the download link.
        panel.Show(18, 3, QString());
        panel.ShowUp(QStringLiteral("Update me"));
        QCOMPARE(panel.label->text(), QStringLiteral("Update me"));
        QCOMPARE(VisibleButtons(panel), 0);
        QVERIFY(panel.foot->isVisible());
        QCOMPARE(panel.help->text(), QStringLiteral("Download New Version"));
        panel.help->click();
        QCOMPARE(browser.opened, QStringList{Help + "../#p2"});
    }

    void buttonTexts()
    {
        MError panel;
        // The lesson retry and course retry buttons both read "Retry" in English; only their
        // signals tell them apart.
        QCOMPARE(panel.retry->text(), QStringLiteral("Retry"));
        QCOMPARE(panel.course->text(), QStringLiteral("Retry"));
        QCOMPARE(panel.redownload->text(), QStringLiteral("Redownload"));
        QCOMPARE(panel.exam->text(), QStringLiteral("Go to Exam"));
        QCOMPARE(panel.support->text(), QStringLiteral("Package Support"));
    }

    // Each button reaches its own signal (support: its action) and no other; none of them
    // opens the browser.
    void clicksReachSignals()
    {
        MError panel;
        int supportCalls = 0;
        panel.SetSupport([&supportCalls] { ++supportCalls; });
        panel.resize(600, 400);   // the player screen gives the panel its size
        // Flags 62 show all five buttons, with an empty message and no link.
        panel.Show(QString(), QString(), 62, QString());
        QSignalSpy retryLesson(&panel, &MError::RetryLesson);
        QSignalSpy redownload(&panel, &MError::Redownload);
        QSignalSpy goExam(&panel, &MError::GoExam);
        QSignalSpy retryCourse(&panel, &MError::RetryCourse);
        const std::pair<QPushButton*, QSignalSpy*> wiring[] = {
            {panel.retry, &retryLesson}, {panel.redownload, &redownload}, {panel.exam, &goExam},
            {panel.course, &retryCourse}, {panel.support, nullptr},
        };
        // After each click, only that button's counter may be 1 and every other must be 0. The
        // support entry has no spy, so supportCalls stands in for it.
        for (const auto& [button, spy] : wiring) {
            QTest::mouseClick(button, Qt::LeftButton);
            for (const auto& [other, otherSpy] : wiring)
                QCOMPARE(otherSpy ? otherSpy->count() : supportCalls, other == button ? 1 : 0);
            // Resets the counter just hit, so the next button's check again expects zeros
            // everywhere else.
            if (spy)
                spy->clear();
            else
                supportCalls = 0;
        }
        // Across all five clicks no URL may have been opened.
        QVERIFY(browser.opened.isEmpty());
    }

    // Until the window hands over a support action, the messages that offer support show no
    // support button (and no empty foot); once it does, the button is there and runs it.
    void supportWaitsForItsAction_data()
    {
        QTest::addColumn<int>("kind");     // 0: the four-argument Show with flags
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("others");   // the other buttons shown either way
        QTest::addColumn<bool>("footWithout");
        // 583 and 584 offer nothing but support and no link, so without the action the foot is
        // empty and hidden. The four-argument rows carry a help link, so their foot stays visible
        // either way.
        QTest::newRow("583 expired") << 583 << 0 << 0 << false;
        QTest::newRow("584 limited") << 584 << 0 << 0 << false;
        QTest::newRow("support with a help link") << 0 << int(ErrorText::Support) << 0 << true;
        QTest::newRow("support beside retry")
            << 0 << int(ErrorText::Support | ErrorText::RetryLesson) << int(ErrorText::RetryLesson) << true;
    }
    void supportWaitsForItsAction()
    {
        QFETCH(int, kind);
        QFETCH(int, flags);
        QFETCH(int, others);
        QFETCH(bool, footWithout);
        MError panel;
        panel.resize(600, 400);
        const auto show = [&] {
            if (kind)
                panel.Show(kind, 0, QString());
            else
                panel.Show(QStringLiteral("Ask"), QStringLiteral("guide#x"), flags, QStringLiteral("Guide"));
        };
        show();
        QVERIFY(panel.isVisible());
        QCOMPARE(VisibleButtons(panel), others);
        // Even with the Support flag set, no support button shows until a support action is set.
        QVERIFY(panel.support->isHidden());
        QCOMPARE(panel.foot->isVisibleTo(&panel), footWithout);

        // Handed over while the message is up: the button appears at once and runs the action.
        int calls = 0;
        // Setting the action while the message is up must show the button at once, without another
        // Show.
        panel.SetSupport([&calls] { ++calls; });
        QCOMPARE(VisibleButtons(panel), others | ErrorText::Support);
        QVERIFY(panel.foot->isVisibleTo(&panel));
        QTest::mouseClick(panel.support, Qt::LeftButton);
        QCOMPARE(calls, 1);
        QVERIFY(browser.opened.isEmpty());

        // Later messages keep it; taking the action away hides it again.
        panel.Show(12, 5, QString());
        // Kind 12 does not offer support, so the button hides even though the action is still set.
        QVERIFY(panel.support->isHidden());
        show();
        QCOMPARE(VisibleButtons(panel), others | ErrorText::Support);
        // An empty function counts as no action and removes the button from the message on screen.
        panel.SetSupport({});
        QCOMPARE(VisibleButtons(panel), others);
        QCOMPARE(panel.foot->isVisibleTo(&panel), footWithout);
    }
};

QTEST_MAIN(TestMError)
#include "tst_merror.moc"
