// "kivotool check-course": checks a content tree against a course document before learners
// meet it. For every published media lesson of the document and each of its variants, on
// every content server the variant's mask names (a mask below 1 names server 0, as the
// player reads it), the file must lie where the player will ask for it, have the size the
// document gives, and be a lesson the player's reader opens and reads to its last packet.
//
// The content tree holds either one shared tree for all servers,
//     CONTENT_DIR/<lid>/<cpath>/<cid>/<id>.kivo  and  <id>L.kivo
// or a folder per server, named server0 ... server9, each holding such a tree. The
// per-server layout is chosen as soon as one serverN folder exists. In a shared tree a
// file is checked once, however many servers name it.
#pragma once

#include <ostream>
#include <string>

namespace orva {

struct CourseCheckResult {
    int lessons = 0;    // published media lessons
    int files = 0;      // files checked (each file once: one per variant in a shared tree)
    int problems = 0;   // lines written
};

// Writes one line per problem to out; throws orva::Error when the document itself cannot
// be read (not JSON, no lid/cid/cpath of the right form).
CourseCheckResult CheckCourse(const std::string& courseJson, const std::string& contentDir, std::ostream& out);

}  // namespace orva
