#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv)
{
    // Before the toolkit starts, so that --help and --version need no display.
    const CommandLine::Request request = CommandLine::Read(CommandLine::Arguments(argc, argv));
    if (request.action != CommandLine::Action::Run)
        return CommandLine::Answer(request, stdout, stderr);
    return Startup::Run(argc, argv);
}
