// The program's start-up sequence, split into steps that tests drive one by one.
// Everything runs on the GUI thread before and after the event loop.
#pragma once
#include <QString>

#include <memory>

class Handover;
class QTranslator;

namespace Startup {
// Before the application object exists: thread priority and high-DPI attributes.
void PrepareToolkit();
// With the application object: fonts, identity, colour roles, style sheet, extra CA.
void PrepareApplication();
// The dialog shown when the store cannot be opened; returns its result.
int StoreFailure();
// Creates CONFS from the store and chooses the language on the first start.
void LoadSettings();
// Sets `domain`, installs the catalog of CONFS->plang and sets CONFS->ltr from it.
std::unique_ptr<QTranslator> InstallLanguage();
// Everything after the application object exists: resources, store, settings, language,
// the window and the event loop. Returns the event loop's result, or the store-failure
// dialog's result when the store cannot be opened (then no settings or window are made).
// The window opens courseFile (when given) on the add-course page, and later starts' files
// from handover (when given).
int Main(Handover* handover = nullptr, const QString& courseFile = QString());
// The dialog shown when another player runs on the same library but took no request;
// returns its result.
int AlreadyRunning();
// From the hand-over on: hands courseFile to the player running on this library, or takes the
// library's lock and runs Main (the lock held until Main returns), or, when another player
// holds the lock without answering, shows AlreadyRunning and never opens the store (see
// Launch::Begin; callMs and lockWaitMs are its waits).
int Begin(Handover& handover, const QString& courseFile, int callMs = 5000, int lockWaitMs = 5000);
// The whole sequence; main() returns its result. A course file on the command line goes to
// the player already running on the same library when there is one (this start then ends
// with 0), else to this start's window (see core/Launch.h).
int Run(int argc, char** argv);
}
