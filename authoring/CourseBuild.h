// "kivotool course build OUTLINE.toml OUTDIR": a whole course from one declarative outline.
//
// The outline (TOML) names the course, its segments, lessons (recordings or text pages) and
// exams; see docs/publishing.md for every key. The build
//   1. reads and checks the whole outline, every recording (as convert's dry run does),
//      text page, image and caption file, and refuses with "FILE:LINE: reason" before
//      anything is written;
//   2. converts the recordings that have no lesson file yet, in parallel, one progress line
//      per lesson on stderr;
//   3. writes OUTDIR/content/<lid>/<cpath>/<cid>/ (lessons, low variants, captions),
//      OUTDIR/course/course.json and OUTDIR/course/img/, OUTDIR/<name>.orvacourse and
//      OUTDIR/report.txt, and keeps the identifiers in OUTLINE.ids.toml beside the outline.
//
// Identifiers are made once and kept: lessons are known by their recording or text file,
// exams by their name, questions by their text; a recording whose content changed (by its
// SHA-256) gets a new file id. An unchanged outline builds to byte-identical files without
// converting anything. Every file is written beside its name and renamed into place.
#pragma once

#include <ostream>
#include <string>

namespace orva {

struct CourseBuildOptions {
    int jobs = 0;            // conversions at once; 0: one per core
    bool transcode = false;  // re-encode every recording (as if each lesson said so)
};

struct CourseBuildResult {
    int lessons = 0;     // media lessons
    int converted = 0;   // lesson files made by this build (low variants counted)
    int reused = 0;      // lesson files already there
};

// Throws orva::Error ("FILE:LINE: reason" for outline faults) when the course cannot be
// built; progress goes to `progress`.
CourseBuildResult BuildCourse(const std::string& outline, const std::string& outDir,
                              const CourseBuildOptions& options, std::ostream& progress);

}  // namespace orva
