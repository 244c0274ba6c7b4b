// Start-up: embedded resources, language and direction, the whole sequence, store failure.
#include "TestStore.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Launch.h"
#include "ui/WDialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLockFile>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QSqlQuery>
#include <QSvgRenderer>
#include <QTranslator>
#include <QtTest>

namespace {
// Reads a whole resource or file and returns empty bytes if it cannot be opened, so a missing
// resource fails the checks that follow (an empty QRawFont is invalid) instead of stopping the
// run.
QByteArray Resource(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString StoredLang()
{
    QSqlQuery q("SELECT val FROM configs WHERE key='plang'");
    return q.next() ? QString::fromLocal8Bit(q.value(0).toByteArray()) : QStringLiteral("<none>");
}
}

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every test sees the application as start-up prepares it,
    // with its resources, fonts and icon in place.
    void initTestCase() { Startup::PrepareApplication(); }

    // One row per embedded font file, with the weight it must declare: 700 stands for bold and 400
    // for normal.
    void fontsAreKvfontWithIconGlyphs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("weight");
        QTest::newRow("regular") << ":/font/fn.ttf" << 400;
        QTest::newRow("bold") << ":/font/fb.ttf" << 700;
    }
    void fontsAreKvfontWithIconGlyphs()
    {
        QFETCH(QString, path);
        QFETCH(int, weight);
        QRawFont font(Resource(path), 20);
        QVERIFY(font.isValid());
        QCOMPARE(font.familyName(), QStringLiteral("kvfont"));
        // Maps the row's number to QFont's enum: 700 gives QFont::Bold, and any other value gives
        // QFont::Normal.
        QCOMPARE(font.weight(), weight == 700 ? int(QFont::Bold) : int(QFont::Normal));
        // Latin, Persian/Arabic letters and the five exam icons.
        for (uint cp : {0x41u, 0xe9u, 0x628u, 0x6a9u, 0x6ccu, 0xfeb3u, 0xe000u, 0xe001u, 0xe002u, 0xe003u, 0xe004u})
            QVERIFY2(font.supportsCharacter(cp), qPrintable(QString::number(cp, 16)));
        QVERIFY(!font.supportsCharacter(0x4e2du));   // subset: no CJK
        // Loading the raw bytes is not enough: the family must also be registered with the
        // application's font database, or widgets could not select it by name.
        QVERIFY(QFontDatabase().families().contains(QStringLiteral("kvfont")));
    }

    void iconsAndPicturesLoad()
    {
        // Names are split on single spaces, and each one becomes ":/img/<name>.svg"; QVERIFY2
        // reports the name of the first icon that fails to parse.
        const QStringList names = QStringLiteral(
            "rewind setting play play_on pause pause_on max min norm full close pin pin_on side side_on "
            "side_on_v plus a1l a1r errory error download forward search aud vid exm txt dls grip arrow "
            "arrow_b course circle help volume refresh").split(' ');
        for (const QString& name : names)
            QVERIFY2(QSvgRenderer(":/img/" + name + ".svg").isValid(), qPrintable(name));
        // Colours are matched as literal bytes of the SVG source, so rewriting the attribute text
        // in another spelling fails even if it draws the same colour.
        QVERIFY(Resource(":/img/error.svg").contains("#FF2277"));
        QVERIFY(Resource(":/img/errory.svg").contains("#DA0"));
        const QByteArray volume = Resource(":/img/volume.svg");
        // The volume icon must start with layer v1 shown and layer v2 hidden; both are checked as
        // exact attribute text.
        QVERIFY(volume.contains(R"(id="v1" style="opacity: 1;")"));
        QVERIFY(volume.contains(R"(id="v2" style="opacity: 0;")"));
        // QImage detects the format from the content, so ":/skin/icon" and ":/skin/logo" load
        // without an extension.
        for (const char* png : {":/skin/icon", ":/skin/logo", ":/img/arw_up.png", ":/img/arw_down.png"})
            QVERIFY2(!QImage(png).isNull(), png);
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    // Columns: the value written to configs (empty means no row, as on a first start), the
    // expected language, direction, help-domain ending and translation of "Reset APP".
    void language_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<QString>("domainEnd");
        QTest::addColumn<QString>("resetText");
        QTest::newRow("first start") << "" << "English" << true << "/en" << "Reset the Program";
        QTest::newRow("English") << "English" << "English" << true << "/en" << "Reset the Program";
        QTest::newRow("Farsi") << "Farsi" << "Farsi" << false << "/fa" << "بازنشانی برنامه";
        QTest::newRow("Kurdi") << "Kurdi" << "Kurdi" << false << "/ku" << "ڕێکخستنەوەی بەرنامە";
        QTest::newRow("Arabic has no direction") << "Arabic" << "Arabic" << false << "/ar" << "إعادة ضبط البرنامج";
        QTest::newRow("no catalog") << "Klingon" << "Klingon" << false << "/kl" << "Reset APP";
    }
    void language()
    {
        QFETCH(QString, stored);
        QFETCH(QString, lang);
        QFETCH(bool, ltr);
        QFETCH(QString, domainEnd);
        QFETCH(QString, resetText);
        // A stored language this build does not offer cannot be chosen again on the settings
        // page, so it is read as the build's first language and that is stored instead.
        if (!stored.isEmpty() && !App::Languages().contains(stored)) {
            QCOMPARE(App::Languages().value(0), QStringLiteral("English"));
            lang = QStringLiteral("English");
            ltr = true;
            domainEnd = QStringLiteral("/en");
            resetText = QStringLiteral("Reset the Program");
        }
        TestStore store;
        QVERIFY(Database::Open());
        if (!stored.isEmpty())
            QVERIFY(QSqlQuery().exec("INSERT INTO configs (key, val) VALUES ('plang', '" + stored + "')"));
        // Settings are loaded before the language is installed; the checks then expect the chosen
        // language both in CONFS and stored in the configs table.
        Startup::LoadSettings();
        const std::unique_ptr<QTranslator> translator = Startup::InstallLanguage();
        QCOMPARE(CONFS->plang, lang);
        QCOMPARE(StoredLang(), lang);
        QCOMPARE(CONFS->ltr, ltr);
        QCOMPARE(domain, App::HelpHost() + domainEnd);
        QCOMPARE(QCoreApplication::translate("Win", "Reset APP"), resetText);
        // The translator is removed before the unique_ptr deletes it, so the next row starts with
        // untranslated text.
        QCoreApplication::removeTranslator(translator.get());
    }

    void apiTemplate()
    {
        // The request template is built from the course host, a fixed query and the publisher id,
        // which must be exactly 24 lowercase hex digits.
        QCOMPARE(API, "https://" + App::CourseHost() + "/?p=2&v=33&u=" + App::Publisher());
        QVERIFY(QRegularExpression("^[0-9a-f]{24}$").match(App::Publisher()).hasMatch());
    }

    // The whole sequence on a new machine: the window appears, and closing it ends the loop.
    void mainRunsTheWindow()
    {
        TestStore store;
        Win* seen = nullptr;
        // A zero-delay timer fires only once the event loop inside Startup::Main runs, by which
        // time the window is shown; closing it ends that loop.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* win = qobject_cast<Win*>(w))
                    seen = win;
            QVERIFY(seen);
            QVERIFY(seen->isVisible());
            QVERIFY(seen->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(seen->minimumSize(), QSize(352, 198));
            QCOMPARE(seen->size(), QSize(900, 600));
            seen->close();
        });
        // After the loop ends, a new machine must get the defaults: English, left-to-right, and
        // kv5.db created in the store folder.
        QCOMPARE(Startup::Main(), 0);
        QVERIFY(seen);
        QCOMPARE(CONFS->plang, QStringLiteral("English"));
        QVERIFY(CONFS->ltr);
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Orvaplayer"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("5.3.3.33"));
        QVERIFY(QFile::exists(store.Folder() + "/kv5.db"));
    }

    // A start that cannot hand over runs only with the library's lock. While another player
    // holds it, the start says so and ends without opening (or creating) the store.
    void secondPlayerNeverOpensTheStore_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("lock held") << true;
        QTest::newRow("lock free") << false;
    }
    void secondPlayerNeverOpensTheStore()
    {
        QFETCH(bool, held);
        TestStore store;
        QVERIFY(QDir().mkpath(store.Folder()));
        // When "held" is set, the test takes the library lock itself with no wait, standing in for
        // another running player.
        QLockFile running(store.Folder() + "/player.lock");
        if (held)
            QVERIFY(running.tryLock(0));
        // The bus address points to a path that does not exist, so the handover cannot reach a
        // running player and the start falls back to the lock.
        Handover handover(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none"), "org.orvaplayer.Test");
        QString dialogText;
        bool window = false;
        // Closes whatever appears: the main window if one opened, or a dialog, whose label text is
        // gathered before its first button is clicked.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto* win = qobject_cast<Win*>(w)) {
                    window = true;
                    win->close();
                } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
                    for (QLabel* l : dialog->findChildren<QLabel*>())
                        dialogText += l->text();
                    dialog->findChildren<QPushButton*>().value(0)->click();
                }
            }
        });
        QCOMPARE(Startup::Begin(handover, QString(), 200, 200), 0);
        QCOMPARE(window, !held);
        // In the build's first language: the store, which holds the chosen one, stays closed.
        QCOMPARE(dialogText.contains("The player is already running on this library"), held);
        // The store file and the settings exist only when the lock was free; a refused start
        // leaves CONFS null.
        QCOMPARE(QFile::exists(store.Folder() + "/kv5.db"), !held);
        QCOMPARE(CONFS != nullptr, !held);
        // The refused start must leave the test's own lock in place rather than taking or breaking
        // it.
        if (held)
            QVERIFY(running.isLocked());
        TestStore::Close();
    }

    // An unopenable store shows only the "DbErr." dialog; closing it ends start-up with no
    // settings and no window.
    void storeFailureShowsOnlyTheDialog()
    {
        TestStore store;
        // A plain file is created at the store folder's path, so the folder cannot be made and
        // opening the store fails.
        QFile blocker(store.Folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QWidgetList visible;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    visible << w;
            // Exactly one top-level widget may be visible: the error dialog, with no main window
            // behind it.
            QCOMPARE(visible.size(), 1);
            auto* dialog = qobject_cast<QDialog*>(visible.first());
            QVERIFY(dialog);
            QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
            const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons.first()->text(), QStringLiteral("Close APP"));
            bool found = false;
            for (QLabel* l : dialog->findChildren<QLabel*>())
                found |= l->text() == QStringLiteral("<div>DbErr.</div>");
            QVERIFY(found);
            checked = true;
            buttons.first()->click();
        });
        QCOMPARE(Startup::Main(), 0);
        QVERIFY(checked);
        // With the store unopened, the settings are never created and CONFS stays null.
        QVERIFY(!CONFS);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<Win*>(w));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
