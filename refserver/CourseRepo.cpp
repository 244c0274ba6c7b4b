/*
 * Loads course definitions from the course.json files in the subfolders of a folder, and reads the
 * binary request bodies that refer to those courses. ReadCourses lists the subfolders in name
 * order, ReadCourse checks each file into a Course with binary lid, cid and tag and a stamp hashed
 * from its info and data, and courses sharing a lid and cid are dropped. CourseFileText and
 * RefreshAnswer render a Course as text and as JSON. KindOfBody picks ParseRefresh, ParseExam or
 * ParseUpload for a body by its first byte, and ParseUpload finds the course a body names among
 * the loaded ones.
 */
#include "CourseRepo.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace refserver {

namespace {

constexpr size_t kMaxCourseJson = 16 * 1024 * 1024;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

QByteArray Compact(const QJsonObject &object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray Compact(const QJsonArray &array) {
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A string member holding hex digits; error names the key when it is missing or wrong.
bool HexMember(const QJsonObject &json, const char *key, size_t digits, std::string &bytes,
               std::string &error) {
  // digits 0 accepts any non-empty even count, otherwise the count must be exact (lid needs 24
  // digits, 12 bytes); bytes stays unchanged on failure and error is set.
  const QJsonValue value = json.value(QLatin1String(key));
  if (!value.isString() || !FromHex(value.toString().toStdString(), digits, bytes)) {
    error = std::string("\"") + key + "\" must be " +
            (digits ? std::to_string(digits) + " hex digits" : "an even number of hex digits");
    return false;
  }
  return true;
}

// "." followed by host-name labels (letters, digits and inner hyphens, at most 63 each), at
// most 200 characters: what the player accepts as a content domain in a course file.
bool ValidDomain(const std::string &domain) {
  // Example: ".cdn.example" passes; "." is too short, ".a..b" and ".a." hold an empty label, and
  // ".-a" and ".A" break the label rules, since upper case is refused rather than folded.
  if (domain.size() < 2 || domain.size() > 200 || domain[0] != '.') return false;
  size_t start = 1;
  while (start <= domain.size()) {
    size_t end = domain.find('.', start);
    if (end == std::string::npos) end = domain.size();
    const std::string label = domain.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    start = end + 1;
  }
  return true;
}

bool IsFolder(const std::string &path) {
  // stat follows symlinks, so a link to a folder counts as a folder.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ReadResult ReadSmallFile(const std::string &path, size_t limit, std::string &out) {
  std::ifstream in(path, std::ios::binary);
  struct stat st {};
  // Opened and stat'ed by path: anything that is not a regular file is Failed, and a file already
  // over limit is refused before any read.
  if (!in || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::Failed;
  if (static_cast<uint64_t>(st.st_size) > limit) return ReadResult::TooLarge;
  std::ostringstream data;
  data << in.rdbuf();
  if (in.bad()) return ReadResult::Failed;
  // out is written only after a read that did not fail; on Failed or on the early TooLarge it
  // keeps its old content.
  out = data.str();
  // The file may have grown since stat; the limit still holds.
  return out.size() > limit ? ReadResult::TooLarge : ReadResult::Ok;
}

// Lower-case, high nibble first: bytes 0x0a 0xff become "0aff".
std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool FromHex(const std::string &text, size_t digits, std::string &bytes) {
  // Empty text is refused, so digits 0 still needs at least one byte. Both letter cases decode,
  // and bytes is assigned only after every pair parsed.
  if (text.empty() || text.size() % 2 != 0 || (digits != 0 && text.size() != digits)) return false;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  bytes = out;
  return true;
}

int64_t Stamp(const QJsonObject &info, const QJsonArray &data) {
  // 64-bit FNV-1a over the compact JSON of info, then data; whitespace in the file never enters
  // the hash, while a changed value very likely changes it.
  uint64_t hash = 14695981039346656037ULL;
  for (const QByteArray &part : {Compact(info), Compact(data)})
    for (char c : part) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ULL;
    }
  const int64_t stamp = static_cast<int64_t>(hash);
  // A hash of 0 is mapped to 1, so a stamp is never 0.
  return stamp == 0 ? 1 : stamp;
}

bool ReadCourse(const std::string &file, const std::string &folder, Course &out,
                std::string &error) {
  std::string text;
  switch (ReadSmallFile(file, kMaxCourseJson, text)) {
    case ReadResult::Ok: break;
    case ReadResult::Failed: error = "cannot be read"; return false;
    case ReadResult::TooLarge: error = "is larger than 16 MiB"; return false;
  }
  QJsonParseError parseError{};
  // The int cast cannot overflow: the text is at most 16 MiB.
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(text.data(), static_cast<int>(text.size())), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    error = "is not valid JSON (" + parseError.errorString().toStdString() + " at offset " +
            std::to_string(parseError.offset) + ")";
    return false;
  }
  if (!doc.isObject()) {
    error = "must hold a JSON object";
    return false;
  }
  const QJsonObject json = doc.object();
  Course course;
  course.folder = folder;
  std::string cpathBytes;
  // Stops at the first bad member, so error names only that one. In bytes: lid and cid 12, cpath
  // 20, tag at least 1.
  if (!HexMember(json, "lid", 24, course.lid, error) ||
      !HexMember(json, "cid", 24, course.cid, error) ||
      !HexMember(json, "tag", 0, course.tag, error) ||
      !HexMember(json, "cpath", 40, cpathBytes, error))
    return false;
  // tag.size() counts decoded bytes, so 64 bytes is the 128 hex digits the message names.
  if (course.tag.size() > 64) {
    error = "\"tag\" must be at most 128 hex digits";
    return false;
  }
  // Re-encoding stores cpath as lower-case hex whatever case the file used.
  course.cpath = Hex(cpathBytes);
  if (json.contains(QLatin1String("cdomain"))) {
    const QJsonValue domain = json.value(QLatin1String("cdomain"));
    // toString of a non-string value is empty, so the type is tested together with ValidDomain
    // below.
    course.cdomain = domain.toString().toStdString();
    if (!domain.isString() || !ValidDomain(course.cdomain)) {
      error = "\"cdomain\" must be a dot followed by lower-case host-name labels";
      return false;
    }
  }
  const QJsonValue info = json.value(QLatin1String("info"));
  const QJsonValue data = json.value(QLatin1String("data"));
  const QJsonValue user = json.value(QLatin1String("user"));
  // Each of these may be absent; a present one must have the right JSON type.
  if (!info.isUndefined() && !info.isObject()) {
    error = "\"info\" must be an object";
    return false;
  }
  if (!data.isUndefined() && !data.isArray()) {
    error = "\"data\" must be an array";
    return false;
  }
  if (!user.isUndefined() && !user.isObject()) {
    error = "\"user\" must be an object";
    return false;
  }
  // A missing info or data becomes an empty object or array, which still feeds Stamp.
  course.info = info.toObject();
  course.data = data.toArray();
  course.stamp = Stamp(course.info, course.data);
  // out is written only on success; on any failure it keeps its previous value.
  out = std::move(course);
  return true;
}

std::vector<Course> ReadCourses(const std::string &dir, std::vector<std::string> &errors) {
  std::vector<std::string> folders;
  if (DIR *listing = ::opendir(dir.c_str())) {
    while (const dirent *entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      // Skips ".", "..", other hidden entries and "img"; only entries that stat as folders are
      // kept.
      if (name.empty() || name[0] == '.' || name == "img") continue;
      if (IsFolder(dir + "/" + name)) folders.push_back(name);
    }
    ::closedir(listing);
  } else {
    // A folder that cannot be listed yields one error and no courses.
    errors.push_back(dir + ": cannot be listed");
  }
  // Sorting fixes the course order, which decides the first match in ParseUpload.
  std::sort(folders.begin(), folders.end());

  std::vector<Course> courses;
  for (const auto &folder : folders) {
    const std::string file = dir + "/" + folder + "/course.json";
    struct stat st {};
    // A folder without course.json is not a course and adds no error.
    if (::stat(file.c_str(), &st) != 0) continue;  // not a course folder
    Course course;
    std::string error;
    if (ReadCourse(file, folder, course, error))
      courses.push_back(std::move(course));
    else
      errors.push_back(folder + "/course.json " + error);
  }

  // A course key must name one course; otherwise which one answers would be a guess.
  std::map<std::string, int> keys;
  // lid and cid are 12 bytes each, so the concatenation cannot mix up two pairs. Every course
  // sharing a key is dropped, not only the later ones, and each gets its own error line.
  for (const auto &course : courses) ++keys[course.lid + course.cid];
  std::vector<Course> unique;
  for (auto &course : courses) {
    if (keys[course.lid + course.cid] > 1)
      errors.push_back(course.folder + "/course.json has the same lid and cid as another course");
    else
      unique.push_back(std::move(course));
  }
  return unique;
}

std::string CourseFileText(const Course &course) {
  // One "key: value" line per field: lid, cid and tag are hex-encoded, cpath is already hex, and
  // cdomain is left out when empty.
  std::string text = "orvacourse: 1\n";
  text += "lid: " + Hex(course.lid) + "\n";
  text += "cid: " + Hex(course.cid) + "\n";
  text += "tag: " + Hex(course.tag) + "\n";
  text += "cpath: " + course.cpath + "\n";
  if (!course.cdomain.empty()) text += "cdomain: " + course.cdomain + "\n";
  // Compact JSON escapes line breaks inside strings, so the summary stays on one line.
  text += "info: " + Compact(course.info).toStdString() + "\n";
  return text;
}

std::string RefreshAnswer(const Course &course, bool withDocument, uint32_t state) {
  char stateHex[9];
  // Eight lower-case, zero-padded hex digits plus the terminator: state 255 gives "000000ff".
  std::snprintf(stateHex, sizeof stateHex, "%08x", state);
  QJsonObject answer;
  // Without the document the answer holds state alone, such as {"state":"000000ff"}.
  if (withDocument) {
    answer.insert(QStringLiteral("crs"),
                  QJsonObject{{QStringLiteral("info"), course.info},
                              {QStringLiteral("data"), course.data}});
    // As text: a JSON number would lose the low bits of a 64-bit stamp in many readers.
    answer.insert(QStringLiteral("sync"), QString::number(course.stamp));
  }
  answer.insert(QStringLiteral("state"), QString::fromLatin1(stateHex));
  return Compact(answer).toStdString();
}

BodyKind KindOfBody(const std::string &body) {
  if (body.empty()) return BodyKind::Unknown;
  const auto first = static_cast<unsigned char>(body[0]);
  // The refresh and exam bytes are tested before the upload range, so they win should they fall
  // inside 1 to 111; 0 and 112 upward are Unknown.
  if (first == kRefreshByte) return BodyKind::Refresh;
  if (first == kExamByte) return BodyKind::Exam;
  if (first >= 1 && first <= 111) return BodyKind::Upload;
  return BodyKind::Unknown;
}

// 109 gives 0, 100 gives 9, and 110 and 111 give -1 and -2.
int UploadKind(unsigned char first) { return 109 - static_cast<int>(first); }

bool ParseRefresh(const std::string &body, RefreshRequest &out) {
  // Layout: kind byte, the byte 2, a tag of r bytes, lid 12, cid 12, sync 8, state 4, so r = size
  // - 38 and the tag has at least one byte. For a 50-byte body r = 12: tag at 2, lid at 14, cid at
  // 26, sync at 38, state at 46.
  if (body.size() < 39 || static_cast<unsigned char>(body[0]) != kRefreshByte || body[1] != 2)
    return false;
  const size_t r = body.size() - 38;
  out.tag = body.substr(2, r);
  out.lid = body.substr(2 + r, 12);
  out.cid = body.substr(14 + r, 12);
  uint64_t sync = 0;
  // sync and state are big-endian: the first byte read ends up most significant.
  for (size_t i = 0; i < 8; ++i) sync = (sync << 8) | static_cast<unsigned char>(body[26 + r + i]);
  out.sync = static_cast<int64_t>(sync);
  uint32_t state = 0;
  for (size_t i = 0; i < 4; ++i) state = (state << 8) | static_cast<unsigned char>(body[34 + r + i]);
  out.state = state;
  return true;
}

bool ParseExam(const std::string &body, ExamRequest &out) {
  // Exactly 26 bytes: kind byte, the byte 2, lid 12, exam 12.
  if (body.size() != 26 || static_cast<unsigned char>(body[0]) != kExamByte || body[1] != 2)
    return false;
  out.lid = body.substr(2, 12);
  out.exam = body.substr(14, 12);
  return true;
}

UploadStatus ParseUpload(const std::string &body, const std::vector<Course> &courses,
                         UploadRecord &out, const Course **course) {
  // The shortest record: two bytes, a one-byte tag, lid and cid, no payload.
  if (KindOfBody(body) != BodyKind::Upload || body[1] != 2 || body.size() < 27)
    return UploadStatus::Malformed;
  // After the two leading bytes the body must start with a course's tag, lid and cid; the first
  // such course in vector order wins, and whatever follows, possibly nothing, is the payload.
  // *course points into courses and is valid only while that vector is unchanged.
  for (const auto &candidate : courses) {
    const std::string head = candidate.tag + candidate.lid + candidate.cid;
    if (body.compare(2, head.size(), head) != 0) continue;
    out.kind = UploadKind(static_cast<unsigned char>(body[0]));
    out.lid = candidate.lid;
    out.cid = candidate.cid;
    out.payload = body.substr(2 + head.size());
    if (course) *course = &candidate;
    return UploadStatus::Ok;
  }
  // A well-formed body that names no loaded course is NoCourse, not Malformed.
  return UploadStatus::NoCourse;
}

}  // namespace refserver
