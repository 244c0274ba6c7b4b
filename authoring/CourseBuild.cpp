/*
 * Builds a course folder from a TOML outline in three phases. First, ReadOutline and ReadIds check
 * every name, file and key and settle the identifiers before anything is written. Next, each
 * recording whose lesson files are missing becomes a Job, and the jobs run through Convert on
 * worker threads. Last, BuildCourse assembles course.json, the course file, caption files,
 * pictures and a report. The identifiers file beside the outline carries ids, content hashes and
 * lengths from one build to the next, so unchanged recordings, pages, exams and questions keep
 * their ids and are not converted again. Images holds pictures in memory until its Write, and
 * every output goes through WriteFileAtomically.
 */
#include "CourseBuild.h"

#include "Av.h"
#include "Captions.h"
#include "Convert.h"
#include "KivoWriter.h"
#include "core/WebVtt.h"
#include "library/CourseFile.h"

#include <toml++/toml.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace orva {

namespace {

// ---- small helpers ----

std::string Str(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Each digit is drawn on its own from the system generator, so RandomHex(24) gives 24 lower-case
// hex characters. These become the course, recording, page, exam and question ids, and ReadIds
// later checks the same lengths and alphabet.
QString RandomHex(int digits) {
  QString out;
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < digits; ++i) out += QLatin1Char(kDigits[QRandomGenerator::system()->bounded(16)]);
  return out;
}

// Reads a whole file or throws an Error naming it; used for pages, captions and pictures.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw Error("cannot read " + Str(path));
  return f.readAll();
}

// Writes data beside path and renames it into place, unless path already holds exactly it.
void WriteFileAtomically(const QString& path, const QByteArray& data) {
  // Comparing first leaves an unchanged output untouched, with no rewrite and no new modification
  // time. A file that cannot be opened, or whose size or bytes differ, falls through to a full
  // write.
  QFile old(path);
  if (old.open(QIODevice::ReadOnly) && old.size() == data.size() && old.readAll() == data) return;
  // Creates the parent folder, so callers may name files in folders that do not exist yet, such as
  // course/img or the content folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  const std::string part = Str(path) + ".part";
  {
    // The .part file is written and flushed inside this block, so the stream is closed before the
    // file is reopened for fsync. On a failed write the partial file is removed and nothing at
    // path changes.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(data.constData(), data.size());
    out.flush();
    if (!out) {
      std::remove(part.c_str());
      throw Error("cannot write " + part + " (disk full?)");
    }
  }
  // The data is synced through a separate descriptor before CommitFile puts the .part file in
  // place, so the bytes are on disk before the name changes. If the open fails, the sync is
  // skipped and the commit still goes ahead.
  const int fd = ::open(part.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  CommitFile(part, Str(path));
}

// "1:30", "1:02:03", "90" or a number of seconds.
bool ParseClock(const toml::node& node, double* seconds) {
  // Numbers count as seconds and must not be negative; 90 and 90.5 are taken as they are.
  if (node.is_integer() || node.is_floating_point()) {
    *seconds = node.is_integer() ? double(*node.value<int64_t>()) : *node.value<double>();
    return *seconds >= 0;
  }
  const auto text = node.value<std::string>();
  if (!text) return false;
  // Up to two "N:" prefixes may come before the seconds, and the seconds may have a fraction. With
  // only one prefix, the regex fills group 1 and leaves group 2 empty.
  static const QRegularExpression clock(QStringLiteral("^(?:(\\d+):)?(?:(\\d+):)?(\\d+(?:\\.\\d+)?)$"));
  const auto m = clock.match(Q(*text));
  if (!m.hasMatch()) return false;
  // Worked: "1:30" gives group 1 = 1 and group 3 = 30, so 30 + 60 = 90. "1:02:03" gives 3 + 2*60 +
  // 1*3600 = 3723. The pattern allows no sign, so a text clock is never negative.
  double total = m.captured(3).toDouble();
  if (!m.captured(2).isEmpty()) total += 60 * m.captured(2).toDouble() + 3600 * m.captured(1).toDouble();
  else if (!m.captured(1).isEmpty()) total += 60 * m.captured(1).toDouble();
  *seconds = total;
  return true;
}

// ---- the outline ----

struct Chapter {
  // Start in seconds, as ParseClock returns it; the values rise strictly within a lesson.
  double at = 0;
  std::string name;
  // Outline line, used in error messages.
  int line = 0;
};

// One entry of a segment: a recording, a text page or an exam. kind decides which group of fields
// below is filled. line is both the place named in errors and the sort key that restores the
// outline's order.
struct Item {
  enum Kind { Media, Text, Exam } kind = Media;
  int line = 0;
  std::string name, description;
  // Media
  std::string file;        // as written (the lesson's key)
  // Absolute, cleaned path, checked to exist by Reader::File.
  QString filePath;        // resolved
  std::vector<Chapter> chapters;
  std::string image;       // audio lessons: the picture shown while it plays
  int imageLine = 0;
  bool transcode = false;
  // ReadOutline overwrites this with the lesson's low, or else the course's low, which defaults to
  // false.
  bool low = true;
  struct Caption {
    std::string lang, file;
    QString path;
    int line = 0;
    QByteArray vtt;  // normalised, once checked
  };
  std::vector<Caption> captions;  // in the outline's order
  // Text
  std::string text;
  QString textPath;
  // 0 when unset; BuildCourse then estimates the reading time from the word count.
  int minutes = 0;
  // Exam
  int examMinutes = 0, passPercent = 60, retakeMinutes = 0;
  // gates is true only for gates = "rest".
  bool gates = false, online = false;
  struct Question {
    std::string text, answer, image;
    std::vector<std::string> wrong;
    int line = 0;
  };
  std::vector<Question> questions;
};

struct Segment {
  std::string name, description;
  int line = 0;
  std::vector<Item> items;
};

// The parsed [course] table and its segments.
struct Outline {
  std::string path;  // as given
  QDir base;         // the outline's folder: names inside are relative to it
  std::string name, description, image, domain, server;
  int imageLine = 0;
  // Server numbers 0 to 9, each becoming one bit of the cdn mask; server 0 alone when the course
  // gives none.
  std::vector<int> servers{0};
  // Course-wide defaults that each lesson may override.
  bool low = false, transcode = false;
  std::vector<Segment> segments;
};

// Typed access to TOML tables. Every bad value becomes an Error carrying the outline path and a
// line, so the outline is refused at its first fault.
class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path) {}

  [[noreturn]] void Fail(int line, const std::string& why) const {
    throw Error(path_ + ":" + std::to_string(line) + ": " + why);
  }
  // The line where the node starts in the outline.
  static int Line(const toml::node& n) { return int(n.source().begin.line); }

  // Refuses keys the outline does not know (a typo would otherwise be silently ignored).
  void Keys(const toml::table& t, const std::set<std::string>& known, const std::string& where) const {
    for (auto&& [key, value] : t)
      if (!known.count(std::string(key.str())))
        Fail(int(key.source().begin.line), "unknown key \"" + std::string(key.str()) + "\" in " + where);
  }

  // A missing key gives empty text, or fails at the table's line when required. A present value
  // that is not a string fails. When required, a text of only spaces fails too.
  std::string Text(const toml::table& t, const char* key, bool required, const std::string& where) const {
    const toml::node* n = t.get(key);
    if (!n) {
      if (required) Fail(Line(t), where + " needs " + key);
      return {};
    }
    if (!n->is_string()) Fail(Line(*n), std::string(key) + " must be a text");
    const std::string value = *n->value<std::string>();
    if (required && QString::fromStdString(value).trimmed().isEmpty()) Fail(Line(*n), std::string(key) + " is empty");
    return value;
  }

  // An absent key returns fallback even if it lies outside lo..hi. Text lessons pass fallback 0
  // with lo 1, so 0 there can only mean unset.
  int Integer(const toml::table& t, const char* key, int fallback, int lo, int hi) const {
    const toml::node* n = t.get(key);
    if (!n) return fallback;
    if (!n->is_integer() || *n->value<int64_t>() < lo || *n->value<int64_t>() > hi)
      Fail(Line(*n), std::string(key) + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return int(*n->value<int64_t>());
  }

  bool Boolean(const toml::table& t, const char* key, bool fallback) const {
    const toml::node* n = t.get(key);
    if (!n) return fallback;
    if (!n->is_boolean()) Fail(Line(*n), std::string(key) + " must be true or false");
    return *n->value<bool>();
  }

  // Returns nullptr when absent. Anything but an array of tables, such as an inline table, fails.
  const toml::array* Tables(const toml::table& t, const char* key) const {
    const toml::node* n = t.get(key);
    if (!n) return nullptr;
    const toml::array* a = n->as_array();
    if (!a || !a->is_array_of_tables()) Fail(Line(*n), std::string(key) + " must be written as [[...]] tables");
    return a;
  }

  // A file named in the outline: relative to the outline's folder, and it must exist.
  QString File(const QDir& base, const toml::table& t, const char* key, const std::string& value) const {
    // Callers use this only after the key is known to be present, since the failure line comes
    // from t.get(key). The value is resolved against base and cleaned, and only regular files
    // pass.
    const QString path = QDir::cleanPath(base.absoluteFilePath(Q(value)));
    if (!QFileInfo(path).isFile()) Fail(Line(*t.get(key)), std::string(key) + " \"" + value + "\": no such file");
    return path;
  }

 private:
  std::string path_;
};

// Parses and checks the whole outline in one pass, failing at the first problem; nothing is
// converted or written here.
Outline ReadOutline(const std::string& path) {
  Outline o;
  o.path = path;
  o.base = QFileInfo(Q(path)).absoluteDir();
  Reader r(path);
  toml::table root;
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    // Parse errors are rethrown in the same path:line: form that Reader::Fail uses.
    throw Error(path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
  }
  r.Keys(root, {"course", "segment"}, "the outline");
  // An absent [course] gives an empty view, so as_table is null and the outline is refused.
  const toml::table* course = root["course"].as_table();
  if (!course) r.Fail(1, "the outline needs a [course] table");
  r.Keys(*course, {"name", "description", "image", "domain", "servers", "low", "transcode", "server"}, "[course]");
  o.name = r.Text(*course, "name", true, "[course]");
  o.description = r.Text(*course, "description", false, "[course]");
  o.image = r.Text(*course, "image", false, "[course]");
  if (!o.image.empty()) {
    o.imageLine = Reader::Line(*course->get("image"));
    // Only checked here; Images::Add reads the picture later.
    r.File(o.base, *course, "image", o.image);
  }
  o.domain = r.Text(*course, "domain", false, "[course]");
  // Lower-case labels of letters, digits and inner hyphens, joined by dots. The course later
  // stores the domain with a leading dot as cdomain.
  static const QRegularExpression host(QStringLiteral("^([a-z0-9]([a-z0-9-]*[a-z0-9])?\\.)*[a-z0-9]([a-z0-9-]*[a-z0-9])?$"));
  if (!o.domain.empty() && !host.match(Q(o.domain)).hasMatch())
    r.Fail(Reader::Line(*course->get("domain")), "domain must be a host name in lower case (e.g. cdn.example.com)");
  o.server = r.Text(*course, "server", false, "[course]");
  static const QRegularExpression hostPort(
      QStringLiteral("^([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\\.)*[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
  if (!o.server.empty() && !hostPort.match(Q(o.server)).hasMatch())
    r.Fail(Reader::Line(*course->get("server")), "server must be HOST or HOST:PORT");
  if (const toml::node* s = course->get("servers")) {
    const toml::array* a = s->as_array();
    if (!a || a->empty()) r.Fail(Reader::Line(*s), "servers must be a list of server numbers from 0 to 9");
    // A given list replaces the default {0} entirely; an empty list was refused above.
    o.servers.clear();
    for (auto&& n : *a) {
      if (!n.is_integer() || *n.value<int64_t>() < 0 || *n.value<int64_t>() > 9)
        r.Fail(Reader::Line(n), "servers must be a list of server numbers from 0 to 9");
      o.servers.push_back(int(*n.value<int64_t>()));
    }
  }
  o.low = r.Boolean(*course, "low", false);
  o.transcode = r.Boolean(*course, "transcode", false);

  const toml::array* segments = r.Tables(root, "segment");
  // Errors about the segment list point at the [course] table's line.
  if (!segments || segments->empty()) r.Fail(Reader::Line(*course), "the outline has no [[segment]]");
  // Segment names are unique in the whole course; item names (names below) only within one
  // segment.
  std::set<std::string> segmentNames;
  for (auto&& sn : *segments) {
    const toml::table& st = *sn.as_table();
    Segment seg;
    seg.line = Reader::Line(st);
    r.Keys(st, {"name", "description", "lesson", "exam"}, "[[segment]]");
    seg.name = r.Text(st, "name", true, "[[segment]]");
    seg.description = r.Text(st, "description", false, "[[segment]]");
    if (!segmentNames.insert(seg.name).second) r.Fail(seg.line, "a second segment named \"" + seg.name + "\"");
    std::set<std::string> names;
    if (const toml::array* lessons = r.Tables(st, "lesson")) {
      for (auto&& ln : *lessons) {
        const toml::table& lt = *ln.as_table();
        Item item;
        item.line = Reader::Line(lt);
        r.Keys(lt, {"name", "description", "file", "text", "chapters", "captions", "image", "transcode", "low",
                    "minutes"},
               "[[segment.lesson]]");
        item.name = r.Text(lt, "name", true, "a lesson");
        item.description = r.Text(lt, "description", false, "a lesson");
        item.file = r.Text(lt, "file", false, "a lesson");
        item.text = r.Text(lt, "text", false, "a lesson");
        // Exactly one of file or text is allowed; both or neither fails.
        if (item.file.empty() == item.text.empty())
          r.Fail(item.line, "lesson \"" + item.name + "\" needs either file (a recording) or text (a page)");
        if (!item.file.empty()) {
          item.kind = Item::Media;
          item.filePath = r.File(o.base, lt, "file", item.file);
          // Lesson values win over the course defaults; BuildCourse may later force transcode for
          // every item.
          item.transcode = r.Boolean(lt, "transcode", o.transcode);
          item.low = r.Boolean(lt, "low", o.low);
          item.image = r.Text(lt, "image", false, "a lesson");
          if (!item.image.empty()) {
            item.imageLine = Reader::Line(*lt.get("image"));
            r.File(o.base, lt, "image", item.image);
          }
          if (lt.get("minutes")) r.Fail(Reader::Line(*lt.get("minutes")), "minutes is for text lessons");
          if (const toml::node* c = lt.get("chapters")) {
            const toml::array* a = c->as_array();
            if (!a) r.Fail(Reader::Line(*c), "chapters must be a list of { at = \"m:ss\", name = \"...\" }");
            for (auto&& cn : *a) {
              const toml::table* ct = cn.as_table();
              if (!ct) r.Fail(Reader::Line(cn), "a chapter must be { at = \"m:ss\", name = \"...\" }");
              r.Keys(*ct, {"at", "name"}, "a chapter");
              Chapter ch;
              ch.line = Reader::Line(cn);
              ch.name = r.Text(*ct, "name", true, "a chapter");
              // A missing at, or one that ParseClock rejects, fails at the chapter's line.
              if (!ct->get("at") || !ParseClock(*ct->get("at"), &ch.at))
                r.Fail(ch.line, "chapter \"" + ch.name + "\" needs at = \"m:ss\" (or seconds)");
              // Chapters must rise strictly: 0:30 after 0:30 is refused.
              if (!item.chapters.empty() && ch.at <= item.chapters.back().at)
                r.Fail(ch.line, "chapter \"" + ch.name + "\" does not start after the one before it");
              item.chapters.push_back(ch);
            }
          }
          if (const toml::node* c = lt.get("captions")) {
            const toml::table* ct = c->as_table();
            if (!ct) r.Fail(Reader::Line(*c), "captions must be { en = \"file.srt\", fa = \"file.vtt\" }");
            // Each key is a language tag and each value a file name; entries are kept in the
            // table's iteration order.
            for (auto&& [lang, file] : *ct) {
              const std::string tag(lang.str());
              if (!WebVtt::ValidLanguage(Q(tag)))
                r.Fail(int(lang.source().begin.line), "\"" + tag + "\" is not a language tag (e.g. en, fa, pt-BR)");
              if (!file.is_string()) r.Fail(Reader::Line(file), "captions." + tag + " must be a file name");
              Item::Caption cap;
              cap.lang = tag;
              cap.file = *file.value<std::string>();
              cap.line = Reader::Line(file);
              // Resolved like Reader::File, but checked here directly because the key is the
              // language, not a fixed name.
              cap.path = QDir::cleanPath(o.base.absoluteFilePath(Q(cap.file)));
              if (!QFileInfo(cap.path).isFile()) r.Fail(cap.line, "captions \"" + cap.file + "\": no such file");
              item.captions.push_back(cap);
            }
          }
        } else {
          item.kind = Item::Text;
          item.textPath = r.File(o.base, lt, "text", item.text);
          item.minutes = r.Integer(lt, "minutes", 0, 1, 24 * 60);
          // Recording-only keys on a text lesson fail instead of being ignored.
          for (const char* k : {"chapters", "captions", "image", "transcode", "low"})
            if (lt.get(k)) r.Fail(Reader::Line(*lt.get(k)), std::string(k) + " is for recordings, not text lessons");
        }
        // Lessons and exams share one set of names within the segment.
        if (!names.insert(item.name).second)
          r.Fail(item.line, "a second item named \"" + item.name + "\" in segment \"" + seg.name + "\"");
        seg.items.push_back(std::move(item));
      }
    }
    if (const toml::array* exams = r.Tables(st, "exam")) {
      for (auto&& en : *exams) {
        const toml::table& et = *en.as_table();
        Item item;
        item.kind = Item::Exam;
        item.line = Reader::Line(et);
        r.Keys(et, {"name", "description", "minutes", "pass_percent", "retake_minutes", "gates", "online", "question"},
               "[[segment.exam]]");
        item.name = r.Text(et, "name", true, "an exam");
        item.description = r.Text(et, "description", false, "an exam");
        item.examMinutes = r.Integer(et, "minutes", 0, 0, 24 * 60);
        item.passPercent = r.Integer(et, "pass_percent", 60, 0, 100);
        // The retake wait may be up to a year, counted in minutes.
        item.retakeMinutes = r.Integer(et, "retake_minutes", 0, 0, 365 * 24 * 60);
        item.online = r.Boolean(et, "online", false);
        const std::string gates = r.Text(et, "gates", false, "an exam");
        // An absent gates reads as "" and counts as none.
        if (gates != "" && gates != "none" && gates != "rest")
          r.Fail(Reader::Line(*et.get("gates")), "gates must be \"rest\" (later items stay closed until it is passed) or \"none\"");
        item.gates = gates == "rest";
        const toml::array* questions = r.Tables(et, "question");
        if (!questions || questions->empty()) r.Fail(item.line, "exam \"" + item.name + "\" has no [[segment.exam.question]]");
        std::set<std::string> texts;
        for (auto&& qn : *questions) {
          const toml::table& qt = *qn.as_table();
          Item::Question q;
          q.line = Reader::Line(qt);
          r.Keys(qt, {"text", "answer", "wrong", "image"}, "a question");
          q.text = r.Text(qt, "text", true, "a question");
          // An absent or empty answer gets its own message before the required read. The second
          // read also refuses an answer of only spaces.
          if (!qt.get("answer") || r.Text(qt, "answer", false, "a question").empty())
            r.Fail(q.line, "question \"" + q.text + "\" has no right answer (answer = \"...\")");
          q.answer = r.Text(qt, "answer", true, "a question");
          const toml::node* w = qt.get("wrong");
          const toml::array* wa = w ? w->as_array() : nullptr;
          // Each question needs at least one wrong answer, and each must be a non-empty string.
          if (!wa || wa->empty()) r.Fail(q.line, "question \"" + q.text + "\" needs wrong = [\"...\", ...]");
          for (auto&& x : *wa) {
            if (!x.is_string() || x.value<std::string>()->empty()) r.Fail(Reader::Line(x), "a wrong answer must be a text");
            q.wrong.push_back(*x.value<std::string>());
          }
          q.image = r.Text(qt, "image", false, "a question");
          if (!q.image.empty()) r.File(o.base, qt, "image", q.image);
          // Question texts must be unique within an exam, because BuildCourse keys question ids by
          // exam name and text.
          if (!texts.insert(q.text).second) r.Fail(q.line, "a second question \"" + q.text + "\" in this exam");
          item.questions.push_back(std::move(q));
        }
        if (!names.insert(item.name).second)
          r.Fail(item.line, "a second item named \"" + item.name + "\" in segment \"" + seg.name + "\"");
        seg.items.push_back(std::move(item));
      }
    }
    // Lessons and exams in the order the outline writes them.
    std::stable_sort(seg.items.begin(), seg.items.end(), [](const Item& a, const Item& b) { return a.line < b.line; });
    o.segments.push_back(std::move(seg));
  }
  return o;
}

// ---- the identifiers file ----

struct Recording {
  // sha256 ties the id to the content. bytes and mtimeNs let the next build reuse the hash without
  // reading the file; -1 means unknown.
  std::string id, sha256;
  int64_t bytes = -1, mtimeNs = -1;
  int64_t ms = 0;      // the lesson's length once converted; 0: not yet
  std::string kind;    // "vid" or "aud" once known
};

// Everything that must carry over between builds of the same outline.
struct Ids {
  std::string lid, cid, cpath, tag;
  std::map<std::string, Recording> recordings;  // by the recording's name in the outline
  // Keyed as follows: pages by the text file as written, exams by name, questions by "exam name /
  // question text".
  std::map<std::string, std::string> texts, exams, questions;  // key -> id
};

Ids ReadIds(const std::string& path) {
  Ids ids;
  // With no file, all fields stay empty, and BuildCourse takes that as a new course.
  if (!QFileInfo::exists(Q(path))) return ids;
  toml::table t;
  try {
    t = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    throw Error(path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
  }
  // Missing or wrongly typed values read as empty text or the given defaults instead of failing;
  // only the four course ids are checked below.
  auto text = [](const toml::node_view<toml::node>& n) { return n.value_or(std::string()); };
  ids.lid = text(t["course"]["lid"]);
  ids.cid = text(t["course"]["cid"]);
  ids.cpath = text(t["course"]["cpath"]);
  ids.tag = text(t["course"]["tag"]);
  if (const toml::table* r = t["recording"].as_table())
    for (auto&& [k, v] : *r) {
      const toml::table* e = v.as_table();
      if (!e) continue;
      Recording rec;
      rec.id = (*e)["id"].value_or(std::string());
      rec.sha256 = (*e)["sha256"].value_or(std::string());
      rec.bytes = (*e)["bytes"].value_or(int64_t(-1));
      rec.mtimeNs = (*e)["mtime_ns"].value_or(int64_t(-1));
      rec.ms = (*e)["ms"].value_or(int64_t(0));
      rec.kind = (*e)["kind"].value_or(std::string());
      ids.recordings[std::string(k.str())] = rec;
    }
  auto readMap = [&](const char* name, std::map<std::string, std::string>& out) {
    if (const toml::table* m = t[name].as_table())
      for (auto&& [k, v] : *m)
        if (v.is_string()) out[std::string(k.str())] = *v.value<std::string>();
  };
  readMap("text", ids.texts);
  readMap("exam", ids.exams);
  readMap("question", ids.questions);
  // The ids must be 24, 24, 40 and 16 lower-case hex characters, as RandomHex makes them. An
  // existing file with any other value stops the build instead of minting a different course.
  auto hex = [](const std::string& s, int n) { return int(s.size()) == n && QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(Q(s)).hasMatch(); };
  if (!hex(ids.lid, 24) || !hex(ids.cid, 24) || !hex(ids.cpath, 40) || !hex(ids.tag, 16))
    throw Error(path + ": the course's identifiers are damaged (lid, cid, cpath, tag); restore the file from a copy");
  return ids;
}

// The inverse of ReadIds. The whole file is rewritten on each build, so entries dropped from the
// maps disappear from it.
QByteArray IdsText(const Ids& ids, const std::string& outlineName) {
  toml::table t;
  t.insert("course", toml::table{{"lid", ids.lid}, {"cid", ids.cid}, {"cpath", ids.cpath}, {"tag", ids.tag}});
  toml::table recordings;
  for (const auto& [key, r] : ids.recordings)
    recordings.insert(key, toml::table{{"id", r.id}, {"sha256", r.sha256}, {"bytes", r.bytes},
                                       {"mtime_ns", r.mtimeNs}, {"ms", r.ms}, {"kind", r.kind}});
  t.insert("recording", std::move(recordings));
  auto map = [&](const char* name, const std::map<std::string, std::string>& m) {
    toml::table out;
    for (const auto& [k, v] : m) out.insert(k, v);
    t.insert(name, std::move(out));
  };
  map("text", ids.texts);
  map("exam", ids.exams);
  map("question", ids.questions);
  std::ostringstream os;
  os << "# The identifiers of the course built from " << outlineName << ". Keep this file with the outline:\n"
        "# learners keep their progress and downloads only while these stay. Deleting it makes another course.\n"
     << t << "\n";
  return QByteArray::fromStdString(os.str());
}

// ---- recordings ----

std::string Sha256(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw Error("cannot read " + Str(path));
  // addData reads the device to its end in chunks, so a large recording is not loaded into memory
  // at once.
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) throw Error("cannot read " + Str(path));
  return h.result().toHex().toStdString();
}

int64_t MtimeNs(const QString& path) {
  struct stat st {};
  // Returns -1 when stat fails.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  // Seconds and nanoseconds combined: 1 s and 500 ns give 1000000500.
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The header's whole-second duration of a lesson file; 0 when it cannot be read.
int64_t LessonSeconds(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray h = f.read(10);
  // The header must hold at least ten bytes and begin with "mp4s".
  if (h.size() < 10 || !h.startsWith("mp4s")) return 0;
  uint32_t d = 0;
  // Bytes 6 to 9 form a big-endian count: 00 00 01 2C gives 300 seconds.
  for (int i = 6; i < 10; ++i) d = d << 8 | uchar(h[i]);
  return d;
}

// One Convert call, for either the normal or the low variant of one recording.
struct Job {
  QString input, output;
  ConvertOptions options;
  std::string label;
  Recording* record = nullptr;  // gets ms and kind from the normal variant
  bool normal = true;
};

// ---- images and pages ----

// Copies an image into img/ under a name made from its content (so equal pictures are
// stored once and a changed picture gets a new name, which clients fetch anew).
class Images {
 public:
  explicit Images(QString dir) : dir_(std::move(dir)) {}
  // Returns the stored file name. Only callers passing square get a cropped picture.
  QString Add(const QString& source, bool square) {
    const QByteArray data = ReadBytes(source);
    QImage image;
    if (!image.loadFromData(data)) throw Error(Str(source) + " is not a picture this tool can read");
    QByteArray out = data;
    QString ext = QFileInfo(source).suffix().toLower();
    // Crops the centre to the shorter side and re-saves it as PNG: an 800×600 picture gives a
    // 600×600 cut starting at x 100, y 0.
    if (square && image.width() != image.height()) {
      const int side = std::min(image.width(), image.height());
      const QImage cut = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      cut.save(&buffer, "PNG");
      out = png;
      ext = QStringLiteral("png");
    }
    // The name is the first 16 hex digits of the SHA-256 of the stored bytes, plus the source's
    // lower-case suffix or "img". The same picture added twice maps to one entry.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex().left(16)) +
                         QLatin1Char('.') + (ext.isEmpty() ? QStringLiteral("img") : ext);
    files_[name] = out;
    return name;
  }
  // Nothing reaches disk until this is called; WriteFileAtomically leaves files whose bytes are
  // unchanged as they are.
  void Write() const {
    for (const auto& [name, data] : files_) WriteFileAtomically(QDir(dir_).filePath(name), data);
  }

 private:
  QString dir_;
  std::map<QString, QByteArray> files_;
};

// The page's pictures go to img/; their sources become "/img/<name>", as the player reads.
QString RewritePage(const QString& html, const QDir& pageDir, Images& images, QStringList* names,
                    const std::string& where) {
  // Matches the src of each <img> tag, in any letter case, quoted with ' or "; group 3 is the
  // value.
  static const QRegularExpression source(QStringLiteral("(<img\\b[^>]*?\\bsrc\\s*=\\s*)([\"'])([^\"']*)\\2"),
                                         QRegularExpression::CaseInsensitiveOption);
  QString out;
  int last = 0;
  for (auto it = source.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    const QString src = m.captured(3);
    // A colon or a leading slash, as in URLs and absolute paths, is refused; only relative names
    // are resolved against the page's folder.
    if (src.contains(QLatin1Char(':')) || src.startsWith(QLatin1Char('/')))
      throw Error(where + ": picture \"" + Str(src) + "\": only pictures in files beside the page can be used");
    const QString path = QDir::cleanPath(pageDir.absoluteFilePath(src));
    if (!QFileInfo(path).isFile()) throw Error(where + ": picture \"" + Str(src) + "\": no such file");
    const QString name = images.Add(path, false);
    // Each picture is listed once, in order of first use.
    if (!names->contains(name)) *names << name;
    // Copies the text from the previous match up to the value, then the new source, so everything
    // except src values is kept unchanged.
    out += html.mid(last, m.capturedStart(3) - last) + QStringLiteral("/img/") + name;
    last = m.capturedEnd(3);
  }
  return out + html.mid(last);
}

// Example: 3 of 8 gives 3*30/8 = 11 marks and 19 dots; with no jobs the bar is full.
std::string Bar(int done, int total) {
  const int width = 30;
  const int filled = total ? done * width / total : width;
  return "[" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "] " +
         std::to_string(done) + "/" + std::to_string(total);
}

}  // namespace

// Returns counts of lessons, converted files and reused files. A failure in phase 1 or 2 throws
// before course.json, the course file or the identifiers file is touched; lesson files already
// converted stay on disk.
CourseBuildResult BuildCourse(const std::string& outlinePath, const std::string& outDir,
                              const CourseBuildOptions& options, std::ostream& progress) {
  // 1. Read and check everything; nothing is written before this is done.
  Outline outline = ReadOutline(outlinePath);
  // The command-line transcode forces re-encoding for every item, overriding the outline.
  if (options.transcode)
    for (Segment& s : outline.segments)
      for (Item& i : s.items) i.transcode = true;
  const QFileInfo outlineInfo(Q(outlinePath));
  // The identifiers file sits beside the outline and is named from its base name: course.toml
  // gives course.ids.toml.
  const std::string idsPath = Str(outlineInfo.absoluteDir().filePath(outlineInfo.completeBaseName() + QStringLiteral(".ids.toml")));
  Ids ids = ReadIds(idsPath);
  // Only a missing identifiers file leaves lid empty, since ReadIds refuses damaged ones; fresh
  // ids make a new course.
  if (ids.lid.empty()) {
    ids.lid = Str(RandomHex(24));
    ids.cid = Str(RandomHex(24));
    ids.cpath = Str(RandomHex(40));
    ids.tag = Str(RandomHex(16));
  }
  const QDir out(Q(outDir));
  // Lesson and caption files live under content/<lid>/<cpath>/<cid>/ inside outDir.
  const QString contentDir = out.absoluteFilePath(
      QStringLiteral("content/%1/%2/%3").arg(Q(ids.lid), Q(ids.cpath), Q(ids.cid)));
  const QString courseDir = out.absoluteFilePath(QStringLiteral("course"));
  Images images(QDir(courseDir).filePath(QStringLiteral("img")));

  std::vector<Job> jobs;
  std::set<std::string> usedRecordings;
  std::map<std::string, Recording> keptRecordings;
  CourseBuildResult result;
  for (Segment& seg : outline.segments) {
    for (Item& item : seg.items) {
      const std::string where = outlinePath + ":" + std::to_string(item.line);
      if (item.kind != Item::Media) continue;
      result.lessons++;
      // One recording file may back only one lesson in the whole course.
      if (!usedRecordings.insert(item.file).second)
        throw Error(where + ": recording " + item.file + " is already another lesson");
      Recording rec = ids.recordings.count(item.file) ? ids.recordings[item.file] : Recording();
      const int64_t bytes = QFileInfo(item.filePath).size(), mtime = MtimeNs(item.filePath);
      // The stored hash is reused only when both size and modification time match; otherwise the
      // file is read and hashed again.
      const std::string hash = rec.bytes == bytes && rec.mtimeNs == mtime && !rec.sha256.empty()
                                   ? rec.sha256
                                   : Sha256(item.filePath);
      if (rec.id.empty() || rec.sha256 != hash) {
        // A new or changed recording: a new file id, since files never change under one name.
        rec = Recording();
        rec.id = Str(RandomHex(24));
        rec.sha256 = hash;
      }
      rec.bytes = bytes;
      rec.mtimeNs = mtime;
      ConvertOptions o;
      o.transcode = item.transcode;
      const QString normal = QDir(contentDir).filePath(Q(rec.id) + QStringLiteral(".kivo"));
      const QString low = QDir(contentDir).filePath(Q(rec.id) + QStringLiteral("L.kivo"));
      double seconds = rec.ms / 1000.0;
      bool hasVideo = rec.kind == "vid";
      // Work is planned when the normal file is missing, its length is unknown (ms 0), or a low
      // variant is wanted for a video and missing. Otherwise the stored length and kind are used
      // as they are.
      if (!QFileInfo(normal).isFile() || rec.ms <= 0 || (item.low && hasVideo && !QFileInfo(low).isFile())) {
        // What convert would say, found before anything is written.
        const ConvertPlan plan = Inspect(Str(item.filePath), o);
        if (!plan.refusal.empty())
          throw Error(where + ": " + plan.refusal + (item.transcode ? "" : " (or set transcode = true for this lesson)"));
        seconds = plan.seconds;
        hasVideo = plan.video.action != "none";
        // ms is cleared here and refilled either from the normal file's header just below or from
        // the Convert result later.
        rec.ms = 0;
        rec.kind = hasVideo ? "vid" : "aud";
        if (!QFileInfo(normal).isFile()) jobs.push_back({item.filePath, normal, o, item.name, nullptr, true});
        else rec.ms = LessonSeconds(normal) * 1000;
        if (item.low && hasVideo && !QFileInfo(low).isFile()) {
          ConvertOptions lo = o;
          lo.low = true;
          // Only video lessons get a low variant; audio lessons never do.
          jobs.push_back({item.filePath, low, lo, item.name + " (low)", nullptr, false});
        }
      }
      // A chapter must start before the rounded length, which is at least 1 s. For 89.6 s, a
      // chapter at 90 is refused and one at 89.9 passes.
      for (const Chapter& c : item.chapters)
        if (c.at >= std::max(1.0, std::round(seconds)))
          throw Error(outlinePath + ":" + std::to_string(c.line) + ": chapter \"" + c.name + "\" starts at " +
                      std::to_string(int(c.at)) + " s, after the end of lesson \"" + item.name + "\" (" +
                      std::to_string(int(std::round(seconds))) + " s)");
      for (Item::Caption& cap : item.captions) {
        // Captions are checked and normalised against the length in whole milliseconds: 89.6 s
        // becomes 90000.
        const CaptionResult c = NormaliseCaptions(ReadBytes(cap.path), qint64(std::round(seconds) * 1000));
        if (!c.problem.isEmpty())
          throw Error(outlinePath + ":" + std::to_string(cap.line) + ": captions " + cap.file + ": " + Str(c.problem));
        cap.vtt = c.vtt;
      }
      keptRecordings[item.file] = rec;
    }
  }
  ids.recordings = keptRecordings;  // recordings no longer in the outline are forgotten
  // Pointers into ids.recordings are taken only now, after the map was replaced, and the map is
  // not changed again until the conversions end. Each job is matched to its recording because the
  // output path contains the recording's id.
  for (Job& j : jobs)
    for (auto& [key, rec] : ids.recordings)
      if (j.normal && j.output.contains(Q(rec.id))) j.record = &rec;

  // 2. Convert, in parallel.
  const int workers = std::max(1, std::min<int>(int(jobs.size()),
                                                options.jobs > 0 ? options.jobs : int(std::thread::hardware_concurrency())));
  // Workers claim jobs by incrementing next. There is one thread per job, capped by options.jobs
  // or the hardware thread count, and at least one even when the hardware count is reported as 0.
  std::atomic<size_t> next{0};
  std::atomic<int> done{0};
  std::mutex lock;
  // Holds the first error message. Once it is set, workers take no new jobs, though running ones
  // finish.
  std::string failure;
  // The progress bar is redrawn in place only when progress is std::cerr on a terminal; otherwise
  // each finished job prints one numbered line.
  const bool terminal = isatty(STDERR_FILENO) && &progress == &std::cerr;
  QDir().mkpath(contentDir);
  auto work = [&] {
    // The index is claimed before the failure check, so a claimed job is skipped when another job
    // has already failed.
    for (size_t i; (i = next++) < jobs.size();) {
      {
        std::lock_guard<std::mutex> g(lock);
        if (!failure.empty()) return;
      }
      Job& j = jobs[i];
      const auto start = std::chrono::steady_clock::now();
      try {
        const ConvertResult r = Convert(Str(j.input), Str(j.output), j.options);
        // The lock covers the record update, the counter and the printing, so lines from different
        // workers do not interleave.
        std::lock_guard<std::mutex> g(lock);
        // Only normal-variant jobs carry a record; the low variant's length is not stored.
        if (j.record) j.record->ms = int64_t(r.duration) * 1000;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++done;
        std::ostringstream line;
        // Prints "converted" when either stream was copied and "encoded" when both were
        // re-encoded.
        line << j.label << ": " << (r.videoCopied || r.audioCopied ? "converted" : "encoded") << ", " << r.duration
             << " s, in " << std::fixed << std::setprecision(1) << s << " s";
        // \r and ESC[K clear the bar's line; the finished job's line is printed, then the bar is
        // drawn again below it.
        if (terminal) progress << "\r\033[K" << line.str() << "\n" << Bar(done, int(jobs.size())) << std::flush;
        else progress << "[" << done << "/" << jobs.size() << "] " << line.str() << "\n" << std::flush;
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> g(lock);
        // Only the first failure is kept, prefixed with the input path.
        if (failure.empty()) failure = Str(QFileInfo(j.input).filePath()) + ": " + e.what();
      }
    }
  };
  std::vector<std::thread> threads;
  // No threads start when there are no jobs.
  for (int t = 0; t < workers && !jobs.empty(); ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  if (terminal && !jobs.empty()) progress << "\n";
  if (!failure.empty()) throw Error(failure);
  result.converted = int(jobs.size());

  // 3. The course document, pictures, course file and report.
  int mask = 0;
  // Each server number sets one bit: servers [0, 2] give 1 | 4 = 5.
  for (int s : outline.servers) mask |= 1 << s;
  QJsonArray data;
  std::ostringstream report;
  report << "Course: " << outline.name << "\nlid " << ids.lid << "  cid " << ids.cid << "  cpath " << ids.cpath
         << "\ncontent: content/" << ids.lid << "/" << ids.cpath << "/" << ids.cid << "/  servers mask " << mask
         << "\n\n";
  // Fresh id maps, filled as items are visited. They replace the stored maps, so the ids of
  // removed items are dropped.
  std::map<std::string, std::string> texts, exams, questions;
  std::map<QString, QByteArray> captionFiles;
  int number = 0;
  for (const Segment& seg : outline.segments) {
    data.append(QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", Q(seg.name)}, {"desc", Q(seg.description)}});
    report << "Segment: " << seg.name << "\n";
    for (const Item& item : seg.items) {
      ++number;
      QJsonObject e{{"stat", 1}, {"name", Q(item.name)}, {"desc", Q(item.description)}};
      const std::string where = outlinePath + ":" + std::to_string(item.line);
      if (item.kind == Item::Media) {
        // Phase 1 left an entry here for every media item.
        const Recording& rec = ids.recordings[item.file];
        const QString normal = QDir(contentDir).filePath(Q(rec.id) + QStringLiteral(".kivo"));
        const QString lowPath = QDir(contentDir).filePath(Q(rec.id) + QStringLiteral("L.kivo"));
        const qint64 size = QFileInfo(normal).size();
        const bool low = item.low && rec.kind == "vid" && QFileInfo(lowPath).isFile();
        const qint64 lowSize = low ? QFileInfo(lowPath).size() : 0;
        // A lesson file that is absent, empty or larger than INT32_MAX bytes stops the build.
        if (size <= 0 || size > INT32_MAX) throw Error(where + ": the lesson file " + Str(normal) + " is missing");
        e.insert("type", Q(rec.kind));
        e.insert("_id", Q(rec.id));
        e.insert("time", qint64(rec.ms));
        // Sizes and cdn masks of the normal and low variants; 0 in the second slot means there is
        // no low file.
        e.insert("size", QJsonArray{size, lowSize});
        e.insert("cdn", QJsonArray{mask, low ? mask : 0});
        QJsonArray chapters;
        // Chapter times are stored as whole seconds, cut toward zero.
        for (const Chapter& c : item.chapters) chapters.append(QJsonObject{{"name", Q(c.name)}, {"time", int(c.at)}});
        if (!chapters.isEmpty()) e.insert("items", chapters);
        if (!item.image.empty()) e.insert("img", images.Add(outline.base.absoluteFilePath(Q(item.image)), false));
        QJsonArray subs;
        for (const Item::Caption& cap : item.captions) {
          // Caption files are collected here and written only after every item is done.
          captionFiles[QDir(contentDir).filePath(WebVtt::FileName(Q(rec.id), Q(cap.lang)))] = cap.vtt;
          subs.append(Q(cap.lang));
        }
        if (!subs.isEmpty()) e.insert("subs", subs);
        const double secs = rec.ms / 1000.0;
        report << "  " << number << ". " << item.name << " [" << rec.kind << "] " << rec.id << "  " << secs << " s  "
               << size << " bytes (" << (secs > 0 ? int64_t(size * 8 / secs / 1000) : 0) << " kb/s)";
        if (low)
          report << ", low " << lowSize << " bytes (" << (secs > 0 ? int64_t(lowSize * 8 / secs / 1000) : 0)
                 << " kb/s)";
        report << (item.transcode ? ", re-encoded" : ", copied") << " from " << item.file;
        for (const Item::Caption& cap : item.captions) report << ", captions " << cap.lang;
        report << "\n";
      } else if (item.kind == Item::Text) {
        // Page ids are keyed by the page file as written, so two lessons naming the same page
        // share one id.
        std::string& id = texts[item.text];
        id = ids.texts.count(item.text) ? ids.texts[item.text] : Str(RandomHex(24));
        QStringList names;
        const QString html = RewritePage(QString::fromUtf8(ReadBytes(item.textPath)),
                                         QFileInfo(item.textPath).absoluteDir(), images, &names, where);
        int minutes = item.minutes;
        if (minutes <= 0) {
          // About 200 words a minute, at least one minute.
          QString plain = html;
          plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
          const int words = plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
          // (words + 199) / 200 rounds up: 450 words give 3 minutes, and an empty page gives 1.
          minutes = std::max(1, (words + 199) / 200);
        }
        e.insert("type", "txt");
        e.insert("_id", Q(id));
        e.insert("time", minutes);
        e.insert("text", html);
        if (!names.isEmpty()) e.insert("imgs", QJsonArray::fromStringList(names));
        report << "  " << number << ". " << item.name << " [txt] " << id << "  " << minutes << " min, "
               << names.size() << " pictures, from " << item.text << "\n";
      } else {
        std::string& id = exams[item.name];
        id = ids.exams.count(item.name) ? ids.exams[item.name] : Str(RandomHex(24));
        QJsonArray qs;
        for (const Item::Question& q : item.questions) {
          // The question key pairs the exam name with the question text, so renaming either gives
          // the question a new id.
          const std::string key = item.name + " / " + q.text;
          std::string& qid = questions[key];
          qid = ids.questions.count(key) ? ids.questions[key] : Str(RandomHex(24));
          // The right answer is always the first option, followed by the wrong ones in the
          // outline's order.
          QJsonArray opts{Q(q.answer)};
          for (const std::string& w : q.wrong) opts.append(Q(w));
          QJsonObject qo{{"_id", Q(qid)}, {"desc", Q(q.text)}, {"opts", opts}};
          if (!q.image.empty()) qo.insert("img", images.Add(outline.base.absoluteFilePath(Q(q.image)), false));
          qs.append(qo);
        }
        e.insert("type", "exm");
        e.insert("_id", Q(id));
        // gates is written as preq and online as a number, each 1 or 0.
        e.insert("exam", QJsonObject{{"time", item.examMinutes}, {"mark", item.passPercent},
                                     {"wait", item.retakeMinutes}, {"preq", item.gates ? 1 : 0},
                                     {"online", item.online ? 1 : 0}});
        e.insert("items", qs);
        report << "  " << number << ". " << item.name << " [exm] " << id << "  " << item.questions.size()
               << " questions, pass " << item.passPercent << " %" << (item.gates ? ", gates the rest" : "") << "\n";
      }
      data.append(e);
    }
  }
  ids.texts = texts;
  ids.exams = exams;
  ids.questions = questions;

  QJsonObject info{{"name", Q(outline.name)}, {"desc", Q(outline.description)}};
  // Only the course picture is cropped square.
  if (!outline.image.empty()) info.insert("img", images.Add(outline.base.absoluteFilePath(Q(outline.image)), true));
  QJsonObject course{{"lid", Q(ids.lid)}, {"cid", Q(ids.cid)}, {"tag", Q(ids.tag)}, {"cpath", Q(ids.cpath)},
                     {"info", info}, {"data", data}};
  // The domain gets a leading dot, in both course.json and the course file.
  if (!outline.domain.empty()) course.insert("cdomain", QStringLiteral(".") + Q(outline.domain));
  if (!outline.server.empty()) course.insert("server", Q(outline.server));

  CourseFile file;
  // The hex ids go into the course file as raw bytes; cpath stays as text.
  file.lid = QByteArray::fromHex(QByteArray::fromStdString(ids.lid));
  file.cid = QByteArray::fromHex(QByteArray::fromStdString(ids.cid));
  file.tag = QByteArray::fromHex(QByteArray::fromStdString(ids.tag));
  file.cpath = Q(ids.cpath);
  if (!outline.domain.empty()) file.cdomain = QStringLiteral(".") + Q(outline.domain);
  file.info = info;
  QByteArray courseFile = file.Text();
  // The server line is added after the course file's own text.
  if (!outline.server.empty()) courseFile += "server: " + QByteArray::fromStdString(outline.server) + "\n";

  // All writes of this phase come after every item has been processed, so an error above leaves
  // the earlier course files as they were. The identifiers file is written after the others.
  images.Write();
  for (const auto& [path, text] : captionFiles) WriteFileAtomically(path, text);
  WriteFileAtomically(QDir(courseDir).filePath(QStringLiteral("course.json")),
                      QJsonDocument(course).toJson(QJsonDocument::Indented));
  WriteFileAtomically(out.absoluteFilePath(CourseFile::FolderName(Q(outline.name)) + QStringLiteral(".orvacourse")),
                      courseFile);
  WriteFileAtomically(out.absoluteFilePath(QStringLiteral("report.txt")), QByteArray::fromStdString(report.str()));
  WriteFileAtomically(Q(idsPath), IdsText(ids, Str(outlineInfo.fileName())));
  int files = 0;
  // Counts the lesson files now present for every kept recording; those not converted in this run
  // were reused.
  for (const auto& [key, rec] : ids.recordings) {
    files += QFileInfo(QDir(contentDir).filePath(Q(rec.id) + QStringLiteral(".kivo"))).isFile();
    files += QFileInfo(QDir(contentDir).filePath(Q(rec.id) + QStringLiteral("L.kivo"))).isFile();
  }
  result.reused = files - result.converted;
  return result;
}

}  // namespace orva
