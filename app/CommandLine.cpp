/*
 * Sorts the player's arguments before the toolkit sees them. Arguments copies argv, without the
 * program's name, into bytes. Read scans that list once from the left and returns the first
 * deciding Request. Answer turns a Help, Version or Fail request into output and an exit status.
 * Read only recognises options and removes nothing, so the toolkit's options and the course file
 * stay in the list for later readers.
 */
#include "app/CommandLine.h"
#include "core/Globals.h"

#include <cstddef>

namespace CommandLine {
namespace {
// The toolkit's own options (QGuiApplication, QApplication and the X11 platform), written
// without their leading "-"; the toolkit accepts each with one dash or two.
constexpr const char* ToolkitWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
    // X11 only
    "display", "geometry", "title", "icon", "name", "visual",
};
constexpr const char* ToolkitFlags[] = {
    "reverse", "widgetcount", "testability", "nograb", "dograb", "sync",
};
// Given as "-NAME=VALUE".
constexpr const char* ToolkitJoined[] = {"style", "stylesheet", "qmljsdebugger"};

// Searches a fixed table of names one by one; the array size is deduced, so no table needs a
// separate count.
template <std::size_t N>
bool In(const QByteArray& name, const char* const (&names)[N])
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}
}

QByteArrayList Arguments(int argc, char** argv)
{
    QByteArrayList arguments;
    // Starts at 1 to drop argv[0]; with an argc of 0 or 1 the list is empty.
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

Request Read(const QByteArrayList& arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "--help")
            return {Action::Help, {}};
        if (argument == "--version")
            return {Action::Version, {}};
        if (!argument.startsWith('-'))
            continue;   // the course file (Launch reads it)
        // Strips one or two dashes, so "-style" and "--style" both give "style"; a lone "-" gives
        // an empty name, which matches no table and fails as unknown.
        const QByteArray name = argument.mid(argument.startsWith("--") ? 2 : 1);
        const int equals = name.indexOf('=');
        // Only the part before '=' is looked up, and only in ToolkitJoined; equals > 0 keeps a
        // name that starts with '=' from being split.
        if (equals > 0 && In(name.left(equals), ToolkitJoined))
            continue;
        if (In(name, ToolkitFlags))
            continue;
        if (In(name, ToolkitWithValue)) {
            // The value is the next argument whatever it looks like: "-style --help" takes
            // "--help" as the style and goes on, so only an option in last place fails.
            if (i + 1 == arguments.size())
                return {Action::Fail, "option '" + argument + "' needs a value"};
            ++i;
            continue;
        }
        return {Action::Fail, "unknown option '" + argument + "'"};
    }
    // Reaching the end, or "--", without a decision means Run.
    return {};
}

QByteArray Usage()
{
    return "Usage: orvaplayer [OPTION]... [COURSE_FILE]\n"
           "Plays video courses from a local library of courses.\n"
           "\n"
           "With COURSE_FILE (a .orvacourse file a course's publisher issues), the window opens\n"
           "on the add-course page with that file read. While a player runs on the same library,\n"
           "a second start hands its file to that player and ends.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the name and version and exit\n"
           "  --             end of the options: what follows is the course file\n"
           "The toolkit's options are accepted too, e.g. -platform NAME, -style NAME, -reverse.\n"
           "\n"
           "Environment: ORVA_COURSE_HOST, ORVA_CA_FILE, ORVA_HTTP_PROXY, XDG_DATA_HOME;\n"
           "see orvaplayer(1).\n";
}

int Answer(const Request& request, std::FILE* out, std::FILE* err)
{
    switch (request.action) {
    case Action::Help:
        std::fputs(Usage().constData(), out);
        return 0;
    case Action::Version:
        std::fprintf(out, "orvaplayer %s\n", App::Version);
        std::fputs("License GPL-3.0-or-later: GNU GPL version 3 or later.\n"
                   "This is free software; there is NO WARRANTY, to the extent permitted by law.\n",
                   out);
        return 0;
    case Action::Fail:
        std::fprintf(err, "orvaplayer: %s (see 'orvaplayer --help')\n", request.error.constData());
        return 2;
    // Run prints nothing and returns 0.
    case Action::Run:
        break;
    }
    return 0;
}
}
