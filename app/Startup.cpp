#include "app/Startup.h"
#include "app/Style.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Launch.h"
#include "ui/WDialog.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <QThread>
#include <QTranslator>

#include <cstdio>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void InitResources() { Q_INIT_RESOURCE(orva); }

namespace Startup {
void PrepareToolkit()
{
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void PrepareApplication()
{
    InitResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fb.ttf"));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setApplicationName(QString::fromLatin1(App::Name));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(App::Version));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/icon")));

    // Disabled text is drawn without the embossed shadow.
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(Qt::transparent));
    QApplication::setPalette(palette);
    qApp->setStyleSheet(StyleSheet());

    QString error;
    if (!App::TrustExtraCa(&error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    if (!App::UseHttpProxy(&error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
}

int StoreFailure()
{
    WDialog dialog(nullptr);
    dialog.Button(QObject::tr("Close APP"), {})->Message(QObject::tr("DbErr."), false);
    return dialog.exec();
}

int AlreadyRunning()
{
    WDialog dialog(nullptr);
    dialog.Button(QObject::tr("Close APP"), {})->Message(QObject::tr("Player Running."), false);
    return dialog.exec();
}

void LoadSettings()
{
    CONFS = new Configs;
    if (CONFS->plang.isEmpty())
        CONFS->Lang(App::Languages().value(0));
}

std::unique_ptr<QTranslator> InstallLanguage()
{
    domain = App::HelpHost() + QLatin1Char('/') + CONFS->plang.left(2).toLower();
    auto translator = std::make_unique<QTranslator>();
    // Catalogs are stored without the ".qm" suffix, which the lookup also tries.
    translator->load(QStringLiteral(":/qm/") + CONFS->plang + QStringLiteral(".qm"));
    QCoreApplication::installTranslator(translator.get());
    // A catalog without "direction" (or none at all) runs right-to-left.
    CONFS->ltr = QObject::tr("direction") == QLatin1String("ltr");
    return translator;
}

int Main(Handover* handover, const QString& courseFile)
{
    PrepareApplication();
    if (!Database::Open())
        return StoreFailure();
    LoadSettings();
    std::unique_ptr<QTranslator> translator = InstallLanguage();
    auto* win = new Win;
    if (!courseFile.isEmpty())
        win->OpenCourseFile(courseFile);
    if (handover) {
        QObject::connect(handover, &Handover::Opened, win, &Win::OpenCourseFile);
        handover->Deliver();   // files handed over while the window was being built
    }
    const int result = QApplication::exec();
    delete win;
    translator.reset();
    return result;
}

int Run(int argc, char** argv)
{
    PrepareToolkit();
    QApplication app(argc, argv);   // takes the toolkit's arguments out
    const QString courseFile = Launch::CourseFile(QCoreApplication::arguments().mid(1), QDir::currentPath());
    // The library's folder names the player on the bus; it depends on the application name.
    QCoreApplication::setApplicationName(QString::fromLatin1(App::Name));
    Handover handover(QDBusConnection::sessionBus(), Launch::ServiceName(Database::Folder()));
    return Begin(handover, courseFile);
}

int Begin(Handover& handover, const QString& courseFile, int callMs, int lockWaitMs)
{
    LibraryLock lock(Database::Folder());
    switch (Launch::Begin(handover, lock, courseFile, callMs, lockWaitMs)) {
    case Launch::Outcome::Handed:
        return 0;
    case Launch::Outcome::Running: {
        PrepareApplication();
        // The chosen language is in the store, which this start must not open: the build's
        // first language speaks instead.
        QTranslator translator;
        translator.load(QStringLiteral(":/qm/") + App::Languages().value(0) + QStringLiteral(".qm"));
        QCoreApplication::installTranslator(&translator);
        const int result = AlreadyRunning();
        QCoreApplication::removeTranslator(&translator);
        return result;
    }
    case Launch::Outcome::Run:
        break;
    }
    return Main(&handover, courseFile);
}
}
