// The player's own command-line options, read in main() before the toolkit starts: --help
// and --version answer without a window or the library's store (so they work without a
// display), and an option that neither the player nor the toolkit knows ends the start with
// a one-line error and exit status 2. Everything else (the toolkit's options with their
// values, the course file) is left as it is for QApplication and Launch::CourseFile.
//
// The arguments stay bytes here: text decoding depends on the locale, which the application
// object sets up later.
#pragma once
#include <QByteArray>
#include <QByteArrayList>

#include <cstdio>

namespace CommandLine {
enum class Action {
    Run,       // start the player
    Help,      // print the usage, exit 0
    Version,   // print the name and version, exit 0
    Fail,      // print the error, exit 2
};

struct Request {
    Action action = Action::Run;
    QByteArray error;   // Fail: what is wrong, one line, without the program's name
};

// The arguments of main() without the program's name.
QByteArrayList Arguments(int argc, char** argv);

// Reads the arguments (without the program's name) from the left: the first of -h/--help,
// --version or an unknown option decides. The toolkit's options are known with and without
// their value ("-style NAME", "-style=NAME", "--style NAME"); "--" ends the options, so what
// follows is a file even when it starts with "-".
Request Read(const QByteArrayList& arguments);

// The usage text --help prints.
QByteArray Usage();

// Prints the answer to a request other than Run and returns the exit status: the usage or
// the version on out (0), the error with a hint to --help on err (2).
int Answer(const Request& request, std::FILE* out, std::FILE* err);
}
