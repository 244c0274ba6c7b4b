// kivotool: makes and inspects .kivo lessons.
//   kivotool convert [options] INPUT OUTPUT.kivo
//   kivotool convert --dry-run [options] INPUT...   (writes nothing, lists what would happen)
//   kivotool gen [options] OUTPUT        (.kivo, or any container by name, e.g. .mp4)
//   kivotool probe FILE.kivo
//   kivotool check-course [--images DIR] COURSE.json CONTENT_DIR
//   kivotool course build [--jobs N] [--transcode] OUTLINE.toml OUTDIR
// Exit status: 0 done, 1 the work failed (message on stderr), 2 bad command line.
#include "Captions.h"
#include "CheckCourse.h"
#include "Convert.h"
#include "CourseBuild.h"
#include "Generate.h"
#include "Probe.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/WebVtt.h"
#include "KivoWriter.h"

#include <unistd.h>

#include <chrono>
#include <map>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The usage of each subcommand, as `kivotool SUBCOMMAND --help` prints it.
const std::map<std::string, std::string>& Helps() {
  // Built once on first use. Its keys decide in main whether "SUBCOMMAND --help" applies, and
  // Usage looks each key up with at(), so every name Usage lists must be present.
  static const std::map<std::string, std::string> helps{
      {"convert",
       "  kivotool convert [--transcode] [--low] [--preset NAME] [--crf N] [--captions LANG=FILE]...\n"
       "                   INPUT OUTPUT.kivo\n"
       "  kivotool convert --dry-run [--transcode] [--low] INPUT...\n"},
      {"gen",
       "  kivotool gen [--duration S] [--size WxH] [--fps N] [--gop N] [--audio-only]\n"
       "               [--rate HZ] [--channels 1|2] [--low] [--preset NAME] [--crf N]\n"
       "               [--bitrate KBPS] [--detail] [--loop S] OUTPUT\n"},
      {"probe", "  kivotool probe FILE.kivo\n"},
      {"check-course", "  kivotool check-course [--images DIR] COURSE.json CONTENT_DIR\n"},
      {"course", "  kivotool course build [--jobs N] [--transcode] OUTLINE.toml OUTDIR\n"},
  };
  return helps;
}

// Matched to Helps by the first element; main prints the second after that command's usage, and a
// command without an entry gets the usage alone.
const char* const kDetails[][2] = {
    {"convert",
     "Turns a recording (H.264 and AAC in any container, or anything with --transcode) into a lesson.\n"
     "The output is written as OUTPUT.part and renamed when complete. --captions (SRT or WebVTT, repeatable)\n"
     "writes <id>.<lang>.vtt beside the lesson, normalised, and prints the subs value for the document.\n"},
    {"gen", "Generates a synthetic lesson or test recording (a moving pattern and a tone).\n"},
    {"probe", "Lists a lesson as the player's reader delivers it.\n"},
    {"check-course",
     "Checks a course document (course.json) and its content tree as strictly as the player reads them;\n"
     "images are looked for in DIR (default: img beside the document, else img one folder up).\n"},
    {"course",
     "Builds a whole course from an outline: converts the recordings (one per core at once) and writes\n"
     "OUTDIR/content/, OUTDIR/course/course.json and img/, OUTDIR/<name>.orvacourse and OUTDIR/report.txt.\n"
     "Identifiers are kept in OUTLINE.ids.toml beside the outline. Manual: docs/publishing.md.\n"},
};

std::string Usage() {
  std::string u = "usage:\n";
  // A fixed order rather than the map's alphabetical one.
  for (const char* c : {"convert", "gen", "probe", "check-course", "course"}) u += Helps().at(c);
  return u + "See kivotool(1) and docs/publishing.md.\n";
}

// What --help adds to the usage, and what --version adds to the version.
const char* const kHelpTail =
    "  kivotool --help | --version\n"
    "Exit status: 0 done, 1 the work failed, 2 bad command line. Manual: kivotool(1).\n";
const char* const kLicence =
    "License GPL-3.0-or-later: GNU GPL version 3 or later.\n"
    "This is free software; there is NO WARRANTY, to the extent permitted by law.\n";

// A separate type so main can tell command-line mistakes (exit 2, with usage) from failed work
// (exit 1).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Walks the arguments after the subcommand; options and positional names may mix.
class Args {
 public:
  // argv[0] is the program and argv[1] the subcommand, so the arguments start at index 2; main
  // only builds Args once argc is at least 2.
  Args(int argc, char** argv) : args_(argv + 2, argv + argc) {}
  bool Next() { return i_ < args_.size(); }
  // No bounds check here: callers test Next() first.
  const std::string& Take() { return args_[i_++]; }
  // The value is whatever argument comes next, even one that starts with "--".
  std::string Value(const std::string& option) {
    if (!Next()) throw UsageError(option + " needs a value");
    return Take();
  }
  double Number(const std::string& option, double lo, double hi) {
    const std::string s = Value(option);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The range test is written negated so that NaN, which fails every comparison, is rejected
    // too; "12x" is rejected by the trailing character and "" by the empty check.
    if (s.empty() || *end || !(v >= lo && v <= hi))
      throw UsageError(option + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
  }
  int Integer(const std::string& option, int lo, int hi) {
    const double v = Number(option, lo, hi);
    // Number has already checked the range as a double, so the cast cannot overflow; 2.5 fails
    // because int(2.5) is 2.
    if (v != int(v)) throw UsageError(option + " wants a whole number");
    return int(v);
  }

 private:
  std::vector<std::string> args_;
  size_t i_ = 0;
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int RunConvert(Args& args) {
  orva::ConvertOptions o;
  bool dryRun = false;
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> captions;  // language, file
  while (args.Next()) {
    const std::string a = args.Take();
    if (a == "--captions") {
      const std::string v = args.Value(a);
      // The language is the text before the first '=' and the file is the rest: "pt-BR=subs.srt"
      // gives pt-BR and subs.srt, while "en=" is rejected.
      const auto eq = v.find('=');
      if (eq == std::string::npos || !WebVtt::ValidLanguage(QString::fromStdString(v.substr(0, eq))) ||
          eq + 1 == v.size())
        throw UsageError("--captions wants LANG=FILE with a language tag such as en or pt-BR");
      // Each language may appear only once; the check compares the language part only.
      for (const auto& c : captions)
        if (c.first == v.substr(0, eq)) throw UsageError("--captions names " + c.first + " twice");
      captions.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    }
    else if (a == "--transcode") o.transcode = true;
    else if (a == "--low") o.low = true;
    else if (a == "--dry-run") dryRun = true;
    else if (a == "--preset") o.preset = args.Value(a);
    else if (a == "--crf") o.crf = args.Integer(a, 0, 46);
    else if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
    else names.push_back(a);
  }
  if (dryRun) {
    // Every name is an input; a lesson name (the output of a real run) is skipped.
    std::vector<std::string> inputs;
    // "in.mp4 out.kivo" inspects in.mp4 only, so the command line of a real run can be reused.
    for (const std::string& n : names)
      if (!EndsWith(n, ".kivo")) inputs.push_back(n);
    if (inputs.empty()) throw UsageError("convert --dry-run needs at least one input file");
    std::cout << "kivo-dry-run\t1\n";
    int refused = 0;
    for (const std::string& n : inputs) {
      const orva::ConvertPlan plan = orva::Inspect(n, o);
      orva::PrintPlan(plan, std::cout);
      refused += !plan.refusal.empty();
    }
    // The closing line gives the number of inputs inspected and how many were refused; any refusal
    // makes the exit status 1.
    std::cout << "end\t" << inputs.size() << "\t" << refused << "\n";
    return refused ? 1 : 0;
  }
  if (names.size() != 2) throw UsageError("convert needs an input and an output file");
  // Captions are read and checked before anything is written: a bad file leaves no lesson.
  std::vector<std::pair<QString, QByteArray>> captionFiles;  // path, normalised text
  std::string subs;
  if (!captions.empty()) {
    if (dryRun) throw UsageError("--captions does not go with --dry-run");
    const QFileInfo out(QString::fromStdString(names[1]));
    // The id is the output's file name without ".kivo". FileName returning empty for it is taken
    // as an unusable id, and this is checked before anything is converted.
    const QString id = out.fileName().endsWith(QLatin1String(".kivo")) ? out.fileName().chopped(5) : QString();
    if (WebVtt::FileName(id, QStringLiteral("en")).isEmpty())
      throw orva::Error("captions go beside a lesson named by its file id (hex digits, e.g. 5f2b0c9e8d7a6b5c4d3e2f10.kivo), "
                        "not " + names[1]);
    // Inspect supplies both the refusal and the length in seconds that the captions are checked
    // against, still before anything is written.
    const orva::ConvertPlan plan = orva::Inspect(names[0], o);
    if (!plan.refusal.empty()) throw orva::Error(plan.refusal);
    for (const auto& [lang, file] : captions) {
      QFile f(QString::fromStdString(file));
      if (!f.open(QIODevice::ReadOnly)) throw orva::Error("cannot read the captions " + file);
      // Lesson length in milliseconds: 95.5 s gives 95500.
      const orva::CaptionResult c = orva::NormaliseCaptions(f.readAll(), qint64(plan.seconds * 1000));
      if (!c.problem.isEmpty()) throw orva::Error(file + ": " + c.problem.toStdString());
      // Each caption file goes in the output's folder, named from the id and its language.
      captionFiles.emplace_back(out.dir().filePath(WebVtt::FileName(id, QString::fromStdString(lang))), c.vtt);
      // Builds the quoted list printed for the document, e.g. "en", "pt-BR".
      subs += (subs.empty() ? "\"" : ", \"") + lang + "\"";
    }
  }
  // The conversion only starts once every caption file has passed, and the caption files are
  // written only after the lesson.
  const orva::ConvertResult r = orva::Convert(names[0], names[1], o);
  for (const auto& [path, text] : captionFiles) {
    // Each caption is written to a .part file, flushed, fsync'd and then renamed by CommitFile. A
    // failure here throws with the lesson and any earlier captions already in place.
    const std::string part = QFile::encodeName(path).toStdString() + ".part";
    QFile f(QString::fromStdString(part));
    // A short write counts as a failure: write must return the whole size.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush() ||
        fsync(f.handle()) != 0)
      throw orva::Error("cannot write " + part);
    f.close();
    orva::CommitFile(part, QFile::encodeName(path).toStdString());
  }
  std::cout << names[1] << ": " << r.audioPackets << " audio packets (" << (r.audioCopied ? "copied" : "encoded")
            << ")";
  if (r.hasVideo) std::cout << ", " << r.videoPackets << " video packets (" << (r.videoCopied ? "copied" : "encoded") << ")";
  std::cout << ", " << r.duration << " s, grid " << r.gridUs << " us\n";
  if (!subs.empty()) std::cout << "\"subs\": [" << subs << "]\n";
  return 0;
}

int RunGen(Args& args) {
  orva::GenOptions o;
  std::string out;
  double rotate = 0;
  bool mirror = false;
  std::string rotateTag;
  while (args.Next()) {
    const std::string a = args.Take();
    if (a == "--duration") o.seconds = args.Number(a, 0.001, 86400);
    else if (a == "--size") {
      const std::string s = args.Value(a);
      int w = 0, h = 0;
      char tail = 0;
      // The trailing %c makes the count 3 when anything follows the height, so "640x360p" is
      // rejected; the sides themselves are not range-checked here.
      if (std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &tail) != 2) throw UsageError("--size wants WIDTHxHEIGHT");
      o.width = w;
      o.height = h;
    } else if (a == "--fps") o.fps = args.Integer(a, 1, 240);
    else if (a == "--gop") o.gop = args.Integer(a, 1, 10000);
    else if (a == "--audio-only") o.audioOnly = true;
    else if (a == "--rate") o.sampleRate = args.Integer(a, 8000, 96000);
    else if (a == "--channels") o.channels = args.Integer(a, 1, 2);
    else if (a == "--low") o.low = true;
    else if (a == "--preset") o.preset = args.Value(a);
    else if (a == "--crf") o.crf = args.Integer(a, 0, 46);
    else if (a == "--bitrate") o.kbps = args.Integer(a, 50, 200000);
    else if (a == "--detail") o.detail = true;
    else if (a == "--loop") o.loopSeconds = args.Number(a, 0.001, 86400);
    else if (a == "--bframes") o.bframes = args.Integer(a, 1, 16);  // test input only
    else if (a == "--no-audio") o.noAudio = true;                   // test input only
    else if (a == "--full-range") o.fullRange = true;               // test input only
    else if (a == "--corners") o.corners = true;                    // test input only
    else if (a == "--rotate") rotate = args.Number(a, -360, 360);   // test input only
    else if (a == "--mirror") mirror = true;                        // test input only
    else if (a == "--rotate-tag") rotateTag = args.Value(a);        // test input only
    else if (a == "--sar") {                                        // test input only
      const std::string s = args.Value(a);
      int n = 0, d = 0;
      char tail = 0;
      // The same trailing-character test as --size, and both terms must be positive.
      if (std::sscanf(s.c_str(), "%d:%d%c", &n, &d, &tail) != 2 || n <= 0 || d <= 0)
        throw UsageError("--sar wants NUM:DEN");
      o.sar = {n, d};
    }
    else if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
    else if (out.empty()) out = a;
    else throw UsageError("gen takes one output file");
  }
  if (out.empty()) throw UsageError("gen needs an output file");
  const auto start = std::chrono::steady_clock::now();
  orva::GenResult r;
  const bool turned = rotate != 0 || mirror || !rotateTag.empty();
  // The rotate, mirror and rotate-tag options and non-square pixels are refused for .kivo before
  // any generation. "--sar 2:2" passes, since only num != den counts.
  if (EndsWith(out, ".kivo") && (turned || o.sar.num != o.sar.den))
    throw UsageError("a lesson cannot carry a rotation or non-square pixels; write another container");
  if (EndsWith(out, ".kivo")) {
    orva::KivoSink sink(out, true);
    r = orva::Generate(o, sink);
  } else {
    orva::MuxSink sink(out);
    // The matrix and the rotate tag are set independently, so one output can carry both.
    if (rotate != 0 || mirror) {
      int32_t matrix[9];
      av_display_rotation_set(matrix, rotate);  // the clockwise turn a player applies
      // The arguments are horizontal flip, then vertical flip: only horizontal mirroring is
      // applied.
      av_display_matrix_flip(matrix, mirror, 0);
      sink.SetVideoMatrix(matrix);
    }
    if (!rotateTag.empty()) sink.SetVideoTag("rotate", rotateTag);
    r = orva::Generate(o, sink);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << out << ": " << r.videoFrames << " frames";
  // The size is printed only when video frames were made, so an audio-only run shows just the
  // frame count.
  if (r.videoFrames) std::cout << " " << r.width << "x" << r.height;
  std::cout << ", " << r.audioSamples << " audio samples, made in " << seconds << " s\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Limits FFmpeg's own logging to errors, so its messages do not mix with the tool's output.
  av_log_set_level(AV_LOG_ERROR);
  QCoreApplication app(argc, argv);  // Qt's image readers and text codecs for the course tools
  // With no subcommand the usage goes to stderr and the exit status is 2.
  if (argc < 2) {
    std::cerr << Usage();
    return 2;
  }
  // The top-level --help and --version are recognised only as the first argument.
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    std::cout << Usage() << kHelpTail;
    return 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::cout << "kivotool " ORVA_VERSION "\n" << kLicence;
    return 0;
  }
  // For a known subcommand, a --help or -h anywhere after it wins over everything else: "convert
  // --bogus --help" prints the help and exits 0.
  const std::string command = argv[1];
  // "kivotool SUBCOMMAND --help": that subcommand's usage and what it does.
  if (Helps().count(command))
    for (int i = 2; i < argc; ++i)
      if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
        std::cout << "usage:\n" << Helps().at(command);
        for (const auto& d : kDetails)
          if (command == d[0]) std::cout << d[1];
        std::cout << "Exit status: 0 done, 1 the work failed, 2 bad command line.\n";
        return 0;
      }
  Args args(argc, argv);
  try {
    if (command == "convert") return RunConvert(args);
    if (command == "gen") return RunGen(args);
    if (command == "probe") {
      if (!args.Next()) throw UsageError("probe needs a file");
      const std::string file = args.Take();
      if (args.Next()) throw UsageError("probe takes one file");
      // Unsyncs cout before anything is written to it on this path, which speeds up the one line
      // per packet.
      std::cout.sync_with_stdio(false);
      orva::Probe(file, std::cout);
      return 0;
    }
    if (command == "check-course") {
      std::vector<std::string> names;
      orva::CourseCheckOptions options;
      while (args.Next()) {
        const std::string a = args.Take();
        if (a == "--images") options.imagesDir = args.Value(a);
        else if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
        else names.push_back(a);
      }
      if (names.size() != 2) throw UsageError("check-course needs a course document and a content folder");
      const orva::CourseCheckResult r = orva::CheckCourse(names[0], names[1], std::cout, options);
      std::cout << r.lessons << " media lessons, " << r.files << " files checked, " << r.problems
                << (r.problems == 1 ? " problem\n" : " problems\n");
      // Any problem found makes the exit status 1.
      return r.problems ? 1 : 0;
    }
    if (command == "course") {
      // Take runs only when Next is true, through short-circuit evaluation, so "course" alone is a
      // usage error.
      if (!args.Next() || args.Take() != "build") throw UsageError("course wants the word build");
      std::vector<std::string> names;
      orva::CourseBuildOptions options;
      while (args.Next()) {
        const std::string a = args.Take();
        if (a == "--jobs") options.jobs = args.Integer(a, 1, 256);
        else if (a == "--transcode") options.transcode = true;
        else if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
        else names.push_back(a);
      }
      if (names.size() != 2) throw UsageError("course build needs an outline and an output folder");
      const auto start = std::chrono::steady_clock::now();
      // Progress goes to stderr, and the summary line below goes to stdout.
      const orva::CourseBuildResult r = orva::BuildCourse(names[0], names[1], options, std::cerr);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::cout << names[1] << ": " << r.lessons << " media lessons, " << r.converted << " files converted, "
                << r.reused << " kept, in " << seconds << " s\n";
      return 0;
    }
    throw UsageError("unknown command " + command);
  } catch (const UsageError& e) {
    std::cerr << "kivotool: " << e.what() << "\n" << Usage();
    return 2;
  } catch (const std::exception& e) {
    // Flushes what is already on stdout, such as a partial probe listing, so it appears before the
    // error message.
    std::cout.flush();
    std::cerr << "kivotool: " << e.what() << "\n";
    return 1;
  }
}
