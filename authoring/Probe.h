// "kivotool probe": lists a lesson as the player's reader sees it.
#pragma once

#include <ostream>
#include <string>

namespace orva {

// Writes the listing to out (format in authoring/README.md). Throws orva::Error when the
// file cannot be opened or read; lines already written stay written.
void Probe(const std::string& path, std::ostream& out);

}  // namespace orva
