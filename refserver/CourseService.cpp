/*
 * Answers course-server requests: Handle sorts each request by method, path and the body's first
 * byte, then applies any hold rule (MaybeHold), then any forced status (TakeForced), then the
 * content-type check, and only then dispatches to Refresh, Upload, Exam, Image or the update
 * answer. Course data is read again from the courses folder for each request through Courses().
 * One mutex guards all shared state: forced rules, holds, per-course refresh counters, stored
 * uploads and their record ids, and the update and exam answers. Control changes that state from
 * the content half's listener while requests are being answered.
 */
#include "CourseService.h"
#include "Listener.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <iostream>

namespace refserver {

namespace {

// The largest image file served; a larger file makes ReadSmallFile return something other than Ok,
// so Image answers 404.
constexpr size_t kMaxImage = 64 * 1024 * 1024;

// Names and bytes from requests go into one-line log entries: spaces, control bytes and
// '%' are written as %XX so a hostile name cannot forge or split lines.
std::string Printable(const std::string &text) {
  // Example: "a b%" becomes "a%20b%25". Bytes above 0x7f pass through unchanged, because only
  // space, control bytes, DEL and '%' are escaped.
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f || c == '%') {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Lowers ASCII letters only, so the result does not depend on the C locale.
std::string Lower(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The media type of a Content-Type header, without parameters or spaces, in lower case.
std::string MediaType(const std::string &header) {
  // Example: "Application/Octet-Stream ; charset=x" gives "application/octet-stream". Only
  // trailing blanks are trimmed, so leading blanks stay. A missing header gives an empty string,
  // because find returns npos and substr then keeps the whole empty string.
  std::string type = header.substr(0, header.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  return Lower(type);
}

}  // namespace

// These strings are also the values `_ctl/course` and `_ctl/course/hold` accept for kind=, because
// Control compares the parameter against Name(k).
const char *Name(CourseRequest kind) {
  switch (kind) {
    case CourseRequest::Refresh: return "refresh";
    case CourseRequest::Image: return "image";
    case CourseRequest::Upload: return "upload";
    case CourseRequest::Update: return "update";
    case CourseRequest::Exam: return "exam";
    case CourseRequest::Other: return "other";
  }
  // Reached only for a value outside the enumerators.
  return "other";
}

// Example: status 503, kind refresh, remaining 2, no delay gives "status=503 kind=refresh
// count=2". A delay-only rule shows "status=as-usual".
std::string CourseService::ForcedStatus::Describe() const {
  return (status ? "status=" + std::to_string(status) : std::string("status=as-usual")) +
         " kind=" + (any ? "any" : Name(kind)) +
         " count=" + (remaining < 0 ? std::string("always") : std::to_string(remaining)) +
         (delayMs ? " delay=" + std::to_string(delayMs) : std::string());
}

// The limit counts bytes, not characters. Tab and line breaks are refused like other control
// bytes, while bytes at or above 0x80 are allowed.
bool CourseService::ValidUpdateAnswer(const std::string &answer) {
  if (answer.size() > 200) return false;
  for (unsigned char c : answer)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string CourseService::Hold::Describe() const {
  return std::string("kind=") + (any ? "any" : Name(kind)) +
         " count=" + (remaining < 0 ? std::string("always") : std::to_string(remaining));
}

// The exam wait is kept as decimal text because `_ctl/exam` later replaces it with any digit run,
// even one too long for 64 bits.
CourseService::CourseService(std::string dir, std::string update, uint64_t examWait,
                             RequestLog &log, const StopSignal &stop)
    : dir_(std::move(dir)), log_(log), stop_(stop), update_(std::move(update)),
      examWait_(std::to_string(examWait)) {
  // If DIR/img does not exist or cannot be resolved, imgRoot_ stays empty and every image request
  // is answered 404.
  if (char *real = ::realpath((dir_ + "/img").c_str(), nullptr)) {
    imgRoot_ = real;
    std::free(real);
  }
}

// The courses read here are dropped; only the error list matters, joined with "; " into one line.
bool CourseService::Check(std::string &error) {
  std::vector<std::string> errors;
  ReadCourses(dir_, errors);
  error.clear();
  for (const auto &e : errors) error += (error.empty() ? "" : "; ") + e;
  return errors.empty();
}

// Read errors go only to stderr, not to the request log; requests then see whichever courses could
// be read.
std::vector<Course> CourseService::Courses() {
  // Read again for every request, so a test that edits a course.json sees the change at once.
  std::vector<std::string> errors;
  std::vector<Course> courses = ReadCourses(dir_, errors);
  for (const auto &e : errors) std::cerr << "refserver: courses: " << e << std::endl;
  return courses;
}

// Writes one file per readable course; folders that ReadCourses leaves out get no file. The first
// failure returns at once, and files written before it stay in place.
bool CourseService::WriteCourseFiles(const std::string &outDir, std::string &error) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) {
    error = "cannot create " + outDir + ": " + ec.message();
    return false;
  }
  std::vector<std::string> errors;
  for (const auto &course : ReadCourses(dir_, errors)) {
    const std::string path = outDir + "/" + course.folder + ".orvacourse";
    // Writing to a ".part" name and renaming it over the final name means a reader never sees a
    // half-written course file.
    const std::string temp = path + ".part";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << CourseFileText(course);
      if (!out.flush()) {
        error = "cannot write " + temp;
        return false;
      }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
      error = "cannot write " + path + ": " + ec.message();
      return false;
    }
  }
  return true;
}

void CourseService::Install(httplib::Server &server) {
  // Bodies above 1 MiB are refused by the library before any handler runs.
  server.set_payload_max_length(1 << 20);
  // Routes rather than a pre-routing handler: the library reads a POST body only after
  // the pre-routing step. "[\s\S]*" matches every path, also ones holding line breaks.
  const std::string all = R"([\s\S]*)";
  const auto handler = [this](const httplib::Request &req, httplib::Response &res) {
    Handle(req, res);
  };
  server.Get(all, handler);
  server.Post(all, handler);
  server.Put(all, handler);
  server.Patch(all, handler);
  server.Delete(all, handler);
  server.Options(all, handler);
  TextErrors(server);
}

namespace {
// The upload record's identifier as the player sends it: 32 hex digits, kept in lower case.
// Anything else is no identifier (the record is then stored as any other).
std::string RecordId(const std::string &header) {
  // Example: 32 hex digits in any case come back in lower case; 31 digits or one non-hex character
  // give an empty id, which Upload treats as "no id".
  if (header.size() != 32) return std::string();
  std::string id;
  for (char c : header) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::string();
    id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return id;
}
}  // namespace

void CourseService::Handle(const httplib::Request &req, httplib::Response &res) {
  // Used only in log entries and as the redirect target; the port stays 0 until SetPort is called.
  const std::string url = "https://127.0.0.1:" + std::to_string(port_.load()) + req.target;
  // The query is cut off but nothing is percent-decoded here, so "/" and "/player/" must match
  // literally.
  const std::string rawPath = req.target.substr(0, req.target.find('?'));
  // HEAD is handled like GET everywhere below.
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";

  CourseRequest kind = CourseRequest::Other;
  if (post && rawPath == "/") {
    switch (KindOfBody(req.body)) {
      case BodyKind::Refresh: kind = CourseRequest::Refresh; break;
      case BodyKind::Exam: kind = CourseRequest::Exam; break;
      case BodyKind::Upload: kind = CourseRequest::Upload; break;
      case BodyKind::Unknown: break;
    }
  } else if (get && rawPath == "/player/") {
    kind = CourseRequest::Update;
  } else if (get && rawPath.rfind("/img/", 0) == 0) {
    kind = CourseRequest::Image;
  }

  // The hold comes before the forced status, so a held request takes its forced rule only after
  // release. Every request kind, including Other, can be held.
  MaybeHold(kind);

  ForcedStatus forced;
  // The delay runs before the status is chosen. A rule with a delay and status 0 only slows the
  // request, which is then answered as usual.
  const bool ruled = TakeForced(kind, forced);
  // A delayed answer holds its worker; the listener's pool is far larger than a test needs.
  if (ruled && forced.delayMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(forced.delayMs));
  if (ruled && forced.status) {
    log_.Append(forced.status, url, std::string(Name(kind)) + " status=" + std::to_string(forced.status));
    Text(res, forced.status, "forced status " + std::to_string(forced.status) + "\n");
    // A redirection names the very address it was asked at: a client that follows it sends
    // the request again, and the server then answers it as usual.
    if (forced.status >= 300 && forced.status <= 399) res.set_header("Location", url);
    return;
  }

  // The content-type check comes after forced rules, so a forced status is sent even when the
  // body's type is wrong.
  if (kind == CourseRequest::Refresh || kind == CourseRequest::Exam ||
      kind == CourseRequest::Upload) {
    const std::string type = MediaType(req.get_header_value("Content-Type"));
    if (type != "application/octet-stream") {
      log_.Append(415, url, std::string(Name(kind)) + " content-type=" +
                                Printable(type.empty() ? "none" : type));
      Text(res, 415, "request bodies are application/octet-stream\n");
      return;
    }
  }

  switch (kind) {
    case CourseRequest::Refresh: Refresh(url, req.body, res); return;
    case CourseRequest::Upload: Upload(url, req.body, RecordId(req.get_header_value("X-Record-Id")), res); return;
    case CourseRequest::Exam: Exam(url, req.body, res); return;
    case CourseRequest::Image: Image(req, url, res); return;
    // update_ is copied under the lock so that `_ctl/update` can replace it while the answer is
    // being sent.
    case CourseRequest::Update: {
      std::string answer;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        answer = update_;
      }
      log_.Append(200, url, "update");
      Text(res, 200, answer);
      return;
    }
    case CourseRequest::Other: break;
  }

  // Leftover cases: POST to "/" with an unrecognised first byte or an empty body is 400, other
  // GET/HEAD/POST paths are 404, and any other method is 405.
  if (post && rawPath == "/") {
    const std::string note = req.body.empty()
        ? "unknown-kind empty-body"
        : "unknown-kind byte=" + std::to_string(static_cast<unsigned char>(req.body[0]));
    log_.Append(400, url, note);
    Text(res, 400, "unknown request kind\n");
  } else if (get || post) {
    log_.Append(404, url, "not-found");
    Text(res, 404, "not found\n");
  } else {
    log_.Append(405, url, "method=" + Printable(req.method));
    res.set_header("Allow", "GET, HEAD, POST");
    Text(res, 405, "only GET, HEAD and POST\n");
  }
}

// Checks run in order: body shape (400), course by lid and cid (404), then client tag (403). Only
// a request that passes all three advances the course's refresh counter.
void CourseService::Refresh(const std::string &url, const std::string &body,
                            httplib::Response &res) {
  RefreshRequest request;
  if (!ParseRefresh(body, request)) {
    log_.Append(400, url, "refresh malformed bytes=" + std::to_string(body.size()));
    Text(res, 400, "malformed refresh request\n");
    return;
  }
  const std::string key = "lid=" + Hex(request.lid) + " cid=" + Hex(request.cid);
  const std::vector<Course> courses = Courses();
  const Course *course = nullptr;
  // The loop keeps the last match. ReadCourses drops courses whose (lid, cid) repeat, so at most
  // one can match.
  for (const auto &c : courses)
    if (c.lid == request.lid && c.cid == request.cid) course = &c;
  if (!course) {
    log_.Append(404, url, "refresh unknown-course " + key);
    Text(res, 404, "no such course\n");
    return;
  }
  if (course->tag != request.tag) {
    log_.Append(403, url, "refresh wrong-tag " + key);
    Text(res, 403, "client tag refused\n");
    return;
  }
  uint32_t state;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The counter starts from the map's 0, so a course's first refresh answers state 1. It wraps
    // after 2^32 refreshes and is keyed by folder, not by lid and cid.
    state = ++states_[course->folder];
  }
  // A client that sends sync 0 always gets the document, because Stamp never returns 0.
  const bool withDocument = request.sync != course->stamp;
  // Nine bytes: eight hex digits and the terminating NUL.
  char sent[9], answered[9];
  std::snprintf(sent, sizeof sent, "%08x", request.state);
  std::snprintf(answered, sizeof answered, "%08x", state);
  log_.Append(200, url, "refresh " + key + " sync=" + std::to_string(request.sync) +
                            " state=" + sent + " reply-state=" + answered +
                            (withDocument ? " crs" : ""));
  res.status = 200;
  res.set_content(RefreshAnswer(*course, withDocument, state), "application/json");
}

void CourseService::Upload(const std::string &url, const std::string &body,
                           const std::string &recordId, httplib::Response &res) {
  // The kind is taken from the first byte before parsing so that even a malformed record is logged
  // with it; for example, byte 110 gives kind -1.
  const int kind = UploadKind(static_cast<unsigned char>(body[0]));
  UploadRecord record;
  const Course *course = nullptr;
  const std::vector<Course> courses = Courses();
  switch (ParseUpload(body, courses, record, &course)) {
    case UploadStatus::Malformed:
      log_.Append(400, url, "upload kind=" + std::to_string(kind) + " malformed bytes=" +
                                std::to_string(body.size()));
      Text(res, 400, "malformed upload record\n");
      return;
    case UploadStatus::NoCourse:
      log_.Append(403, url, "upload kind=" + std::to_string(kind) + " wrong-tag");
      Text(res, 403, "no course with this client tag\n");
      return;
    case UploadStatus::Ok: break;
  }
  uint64_t number;
  bool again = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A record sent again after its answer was lost is taken, not stored twice.
    const auto known = recordId.empty() ? recordIds_.end() : recordIds_.find(recordId);
    if (known != recordIds_.end()) {
      number = known->second;
      again = true;
    } else {
      // Record numbers start at 1 and keep rising, even across `_ctl/uploads/clear`.
      number = ++uploadNumber_;
      uploads_.push_back({number, record});
      if (!recordId.empty()) recordIds_.emplace(recordId, number);
    }
  }
  log_.Append(200, url, "upload kind=" + std::to_string(kind) + " lid=" + Hex(record.lid) +
                            " cid=" + Hex(record.cid) + " record=" + std::to_string(number) +
                            (again ? " again" : ""));
  Text(res, 200, "ok");
}

void CourseService::Exam(const std::string &url, const std::string &body,
                         httplib::Response &res) {
  ExamRequest request;
  if (!ParseExam(body, request)) {
    log_.Append(400, url, "exam malformed bytes=" + std::to_string(body.size()));
    Text(res, 400, "malformed exam check\n");
    return;
  }
  const std::string key = "lid=" + Hex(request.lid) + " exam=" + Hex(request.exam);
  bool known = false;
  // Only the lid is compared; the exam id is logged but matched against nothing.
  for (const auto &course : Courses()) known = known || course.lid == request.lid;
  if (!known) {
    log_.Append(404, url, "exam unknown-course " + key);
    Text(res, 404, "no such course\n");
    return;
  }
  std::string wait;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock because `_ctl/exam` can change it at any time.
    wait = examWait_;
  }
  log_.Append(200, url, "exam " + key + " x-wait=" + wait);
  res.set_header("x-wait", wait);
  Text(res, 200, "ok");
}

void CourseService::Image(const httplib::Request &req, const std::string &url,
                          httplib::Response &res) {
  // The same decoding and refusals as content paths: segment by segment, so "..%2f" or
  // "%2e%2e" cannot climb out of the image folder, and symlinks are resolved before serving.
  ContentTarget target;
  const TargetStatus parsed = ParseTarget(req.target, "127.0.0.1", target);
  if (parsed == TargetStatus::Malformed) {
    log_.Append(400, url, "image malformed");
    Text(res, 400, "malformed image path\n");
    return;
  }
  // Drops the first four characters of the parsed path; a path of four characters or fewer gives
  // an empty name.
  const std::string name = target.path.size() > 4 ? target.path.substr(4) : std::string();
  // An unsafe name is answered 404, like a missing file, rather than 400.
  if (parsed == TargetStatus::Unsafe) {
    log_.Append(404, url, "image unsafe-name name=" + Printable(name));
    Text(res, 404, "not found\n");
    return;
  }
  const std::string file = imgRoot_.empty() ? std::string() : ResolveFile(imgRoot_, name);
  std::string data;
  if (file.empty() || ReadSmallFile(file, kMaxImage, data) != ReadResult::Ok) {
    log_.Append(404, url, "image missing name=" + Printable(name));
    Text(res, 404, "not found\n");
    return;
  }
  log_.Append(200, url, "image name=" + Printable(name));
  res.status = 200;
  res.set_content(std::move(data), "application/octet-stream");
}

bool CourseService::TakeForced(CourseRequest kind, ForcedStatus &out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Rules are tried in the order they were added, and the first one that matches wins. Example:
  // count=3 serves three matching requests and is erased on the third; a count of -1 is never
  // decremented, so it stays until `_ctl/course/clear`.
  for (auto it = forced_.begin(); it != forced_.end(); ++it) {
    if (!it->any && it->kind != kind) continue;
    out = *it;
    // The erase is followed by an immediate return, so the erased iterator is not used again.
    if (it->remaining > 0 && --it->remaining == 0) forced_.erase(it);
    return true;
  }
  return false;
}

void CourseService::MaybeHold(CourseRequest kind) {
  uint64_t release;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = holds_.begin();
    while (it != holds_.end() && !it->any && it->kind != kind) ++it;
    if (it == holds_.end()) return;
    // A hold rule is used up the same way as a forced rule: it is decremented per matched request
    // and erased when it reaches zero.
    if (it->remaining > 0 && --it->remaining == 0) holds_.erase(it);
    // The release count taken now is the one this worker waits past: any later
    // `_ctl/course/release` frees it.
    release = releases_;
    ++held_;
  }
  // Polls every 20 ms without holding the lock, so control commands and other requests keep
  // running while this worker waits; a server stop also ends the wait.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (releases_ != release) break;
    }
    if (stop_.WaitFor(std::chrono::milliseconds(20))) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // held_ is what `_ctl/course/held` reports, so it must come down on every exit from the wait.
  --held_;
}

bool CourseService::Control(const std::string &command, const Params &params,
                            httplib::Response &res) {
  // Writes the 400 answer itself and returns true, so callers just return true as well. Control
  // returns true for every command it recognises, even one it refused.
  const auto unknownParameter = [&](std::initializer_list<const char *> known) {
    for (const auto &p : params) {
      bool ok = false;
      for (const char *k : known) ok = ok || p.first == k;
      if (!ok) {
        Text(res, 400, "unknown parameter '" + p.first + "'\n");
        return true;
      }
    }
    return false;
  };

  if (command == "_ctl/course") {
    if (unknownParameter({"status", "count", "kind", "delay"})) return true;
    ForcedStatus forced;
    uint64_t n = 0;
    const std::string *delay = Find(params, "delay");
    if (delay) {
      // The delay must be between 1 and 60000 milliseconds.
      if (!ParseUInt(*delay, 60000, n) || n == 0) {
        Text(res, 400, "delay must be 1..60000 milliseconds\n");
        return true;
      }
      forced.delayMs = n;
    }
    const std::string *status = Find(params, "status");
    // A status is required unless a delay is given. With delay=500 alone, the rule reads
    // "status=as-usual kind=any count=1 delay=500".
    if (status || !delay) {
      if (!status || !ParseUInt(*status, 599, n) || n < 200) {
        Text(res, 400, "status must be 200..599\n");
        return true;
      }
      forced.status = static_cast<int>(n);
    }
    // With no count the default of 1 applies. The limit of 10^9 keeps the value inside int.
    if (const std::string *count = Find(params, "count")) {
      if (*count == "always") {
        forced.remaining = -1;
      } else if (ParseUInt(*count, 1000000000, n) && n > 0) {
        forced.remaining = static_cast<int>(n);
      } else {
        Text(res, 400, "count must be >= 1 or 'always'\n");
        return true;
      }
    }
    // "other" is not accepted as a kind. Leaving kind out or giving "any" keeps the rule matching
    // every request kind.
    if (const std::string *kind = Find(params, "kind"); kind && *kind != "any") {
      forced.any = false;
      bool found = false;
      for (CourseRequest k : {CourseRequest::Refresh, CourseRequest::Image, CourseRequest::Upload,
                              CourseRequest::Update, CourseRequest::Exam})
        if (*kind == Name(k)) {
          forced.kind = k;
          found = true;
        }
      if (!found) {
        Text(res, 400, "kind must be refresh, image, upload, update, exam or any\n");
        return true;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      forced_.push_back(forced);
    }
    Text(res, 200, "forced " + forced.Describe() + "\n");
  } else if (command == "_ctl/course/hold") {
    if (unknownParameter({"count", "kind"})) return true;
    Hold hold;
    uint64_t n = 0;
    if (const std::string *count = Find(params, "count")) {
      if (*count == "always") {
        hold.remaining = -1;
      } else if (ParseUInt(*count, 1000000000, n) && n > 0) {
        hold.remaining = static_cast<int>(n);
      } else {
        Text(res, 400, "count must be >= 1 or 'always'\n");
        return true;
      }
    }
    if (const std::string *kind = Find(params, "kind"); kind && *kind != "any") {
      hold.any = false;
      bool found = false;
      for (CourseRequest k : {CourseRequest::Refresh, CourseRequest::Image, CourseRequest::Upload,
                              CourseRequest::Update, CourseRequest::Exam})
        if (*kind == Name(k)) {
          hold.kind = k;
          found = true;
        }
      if (!found) {
        Text(res, 400, "kind must be refresh, image, upload, update, exam or any\n");
        return true;
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    holds_.push_back(hold);
    Text(res, 200, "hold " + hold.Describe() + "\n");
  } else if (command == "_ctl/course/held") {
    std::lock_guard<std::mutex> lock(mutex_);
    Text(res, 200, "held " + std::to_string(held_) + "\n");
  } else if (command == "_ctl/course/release") {
    std::lock_guard<std::mutex> lock(mutex_);
    ++releases_;
    holds_.clear();
    Text(res, 200, "released " + std::to_string(held_) + "\n");
  } else if (command == "_ctl/course/list") {
    std::string text;
    std::lock_guard<std::mutex> lock(mutex_);
    // Lists forced rules only; hold rules are not shown.
    for (const auto &f : forced_) text += "forced " + f.Describe() + "\n";
    Text(res, 200, text);
  } else if (command == "_ctl/course/clear") {
    std::lock_guard<std::mutex> lock(mutex_);
    forced_.clear();
    Text(res, 200, "forced statuses cleared\n");
  } else if (command == "_ctl/uploads") {
    std::string text;
    std::lock_guard<std::mutex> lock(mutex_);
    // Records appear in the order stored, with the payload as lower-case hex.
    for (const auto &u : uploads_)
      text += std::to_string(u.number) + " kind=" + std::to_string(u.record.kind) +
              " lid=" + Hex(u.record.lid) + " cid=" + Hex(u.record.cid) +
              " payload=" + Hex(u.record.payload) + "\n";
    Text(res, 200, text);
  } else if (command == "_ctl/uploads/clear") {
    std::lock_guard<std::mutex> lock(mutex_);
    uploads_.clear();
    // Record ids are cleared with the records, so a later resend with the same id is stored as a
    // new record.
    recordIds_.clear();
    Text(res, 200, "uploads cleared\n");
  } else if (command == "_ctl/update") {
    if (unknownParameter({"answer"})) return true;
    const std::string *answer = Find(params, "answer");
    if (!answer || !ValidUpdateAnswer(*answer)) {
      Text(res, 400, "answer must be one line of at most 200 characters\n");
      return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    update_ = *answer;
    Text(res, 200, "update answer '" + update_ + "'\n");
  } else if (command == "_ctl/exam") {
    if (unknownParameter({"wait"})) return true;
    // Any run of up to 40 digits, so numbers beyond what 32 or 64 bits hold can be sent too.
    const std::string *wait = Find(params, "wait");
    // A digit run of any length up to 40 is stored as text and sent unchanged as the x-wait
    // header.
    bool digits = wait && !wait->empty() && wait->size() <= 40;
    for (size_t i = 0; digits && i < wait->size(); ++i) digits = (*wait)[i] >= '0' && (*wait)[i] <= '9';
    if (!digits) {
      Text(res, 400, "wait must be a number of seconds (up to 40 digits)\n");
      return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    examWait_ = *wait;
    Text(res, 200, "exam x-wait " + examWait_ + "\n");
  } else {
    return false;
  }
  return true;
}

}  // namespace refserver
