// The course half's data and byte formats, with no HTTP library in it: the courses folder
// (one course.json per course), document stamps, the course file the player imports, and
// the request bodies the player sends to the course server.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

namespace refserver {

struct Course {
  std::string folder;   // the course's folder name below the courses folder
  std::string lid;      // 12 bytes
  std::string cid;      // 12 bytes
  std::string tag;      // the client tag, 1..64 bytes
  std::string cpath;    // 40 lower-case hex digits
  std::string cdomain;  // empty when course.json names none
  QJsonObject info;     // course summary
  QJsonArray data;      // content list
  int64_t stamp = 0;    // Stamp(info, data)
};

// Reads one course.json. On failure returns false and says why in error.
bool ReadCourse(const std::string &file, const std::string &folder, Course &out,
                std::string &error);

// Reads every course folder below dir: each sub-folder except "img" and hidden ones that
// holds a course.json. Folders whose course.json cannot be read are left out and named in
// errors; two folders with the same (lid, cid) are both left out. Sorted by folder name.
std::vector<Course> ReadCourses(const std::string &dir, std::vector<std::string> &errors);

// The document stamp: FNV-1a 64 over the compact JSON of info followed by that of data,
// taken as a signed number; never 0, so it never equals a client's "no document yet".
int64_t Stamp(const QJsonObject &info, const QJsonArray &data);

// The course file for the player's add-course page: "orvacourse: 1", then lid, cid, tag,
// cpath, cdomain (when set) and info as one line of compact JSON.
std::string CourseFileText(const Course &course);

enum class ReadResult { Ok, Failed, TooLarge };
// Reads a whole regular file of at most limit bytes.
ReadResult ReadSmallFile(const std::string &path, size_t limit, std::string &out);

std::string Hex(const std::string &bytes);  // lower-case hex
// Exactly `digits` hex digits (any case; 0 = any even count) -> bytes; false otherwise.
bool FromHex(const std::string &text, size_t digits, std::string &bytes);

// The refresh answer: {"crs":{"info":..,"data":..},"sync":"<stamp>","state":"<8 hex>"} when
// the client's document is out of date, otherwise only {"state":"<8 hex>"}.
std::string RefreshAnswer(const Course &course, bool withDocument, uint32_t state);

// ---- Request bodies (POST to the course server; the first byte says what it is) ----

enum class BodyKind { Refresh, Exam, Upload, Unknown };
constexpr unsigned char kRefreshByte = 11;
constexpr unsigned char kExamByte = 50;
// Upload records start with 109 - k for report kind k. Kinds -2 (exam result, byte 111) and
// -1 (watched intervals, byte 110) are the ones in use; bytes 1..111 other than the refresh
// and exam bytes are taken as uploads (k = 108..-2). Anything else is unknown.
BodyKind KindOfBody(const std::string &body);
int UploadKind(unsigned char first);  // 109 - first

struct RefreshRequest {
  std::string tag, lid, cid;  // raw bytes
  int64_t sync = 0;
  uint32_t state = 0;
};
// byte 11, byte 2, tag (length - 38 bytes, at least 1), lid, cid, sync (8, big-endian,
// signed), state (4). False when the body does not have that shape.
bool ParseRefresh(const std::string &body, RefreshRequest &out);

struct ExamRequest {
  std::string lid, exam;  // raw bytes, 12 each
};
// byte 50, byte 2, lid (12), exam id (12): exactly 26 bytes.
bool ParseExam(const std::string &body, ExamRequest &out);

struct UploadRecord {
  int kind = 0;  // report kind k
  std::string lid, cid, payload;  // raw bytes
};
enum class UploadStatus { Ok, Malformed, NoCourse };
// byte 109 - k, byte 2, tag, lid, cid, payload. The tag's length is not in the body, so the
// course is the one whose tag, lid and cid follow the first two bytes in that order.
// Malformed: not an upload byte, format byte not 2, or shorter than any record can be.
UploadStatus ParseUpload(const std::string &body, const std::vector<Course> &courses,
                         UploadRecord &out, const Course **course);

}  // namespace refserver
