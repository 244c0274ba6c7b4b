// "kivotool check-course": checks a course document and its content tree before learners
// meet them, as strictly as the player reads them.
//
// The document is read twice: with the player's own reader (library/CourseDocument), which
// decides what learners see, and entry by entry as raw JSON, so that everything the reader
// would drop, hide or misread is named: a missing or zero `stat`, an unknown `type`, a media
// entry without `cdn`, values of the wrong JSON type, identifiers that are not 24 hex digits,
// chapters past the lesson's end, exams whose questions have no right answer, images that
// are not in the image folder.
//
// For every published media lesson and each of its variants, on every content server the
// variant's mask names (a mask below 1 names server 0, as the player reads it), the file must
// lie where the player will ask for it, inside the content folder (links are resolved and
// must stay inside), have the size the document gives, be a lesson the player's reader opens
// and reads to its last packet, and last what the document's `time` says (within a second).
// Caption files the entry lists in `subs` must lie beside it, parse and end within the lesson.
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

struct CourseCheckOptions {
    // Folder of the course images; empty: "img" beside the document, else "img" in the
    // folder above it (the reference server's courses folder).
    std::string imagesDir;
};

struct CourseCheckResult {
    int lessons = 0;    // published media lessons
    int files = 0;      // lesson files checked (each file once: one per variant in a shared tree)
    int problems = 0;   // lines written
};

// Writes one line per problem to out; throws orva::Error when the document itself cannot
// be read (not JSON, no lid/cid/cpath of the right form).
CourseCheckResult CheckCourse(const std::string& courseJson, const std::string& contentDir, std::ostream& out,
                              const CourseCheckOptions& options = {});

}  // namespace orva
