// The course-server half: answers the player's course refreshes, image requests, upload
// records, update checks and exam checks on its own (TLS) listener, records them in the
// shared request log, and takes its control commands through the content half's listener.
#pragma once

#include "ContentUrl.h"
#include "CourseRepo.h"
#include "Listener.h"
#include "RequestLog.h"

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace refserver {

// What a course-server request is, for forced statuses and the log.
enum class CourseRequest { Refresh, Image, Upload, Update, Exam, Other };
const char *Name(CourseRequest kind);

class CourseService {
public:
  // dir: canonical path of the courses folder. update: the update-check answer. examWait:
  // the exam check's x-wait value in seconds. stop: wakes answers held back by a hold rule
  // when the server stops.
  CourseService(std::string dir, std::string update, uint64_t examWait, RequestLog &log,
                const StopSignal &stop);

  // Reads the course tree once; false with the reasons when a course.json is broken or
  // two courses share a key, so a mistake shows at start rather than as a 404 later.
  bool Check(std::string &error);
  // Writes OUTDIR/<folder>.orvacourse for every course, replacing older files.
  bool WriteCourseFiles(const std::string &outDir, std::string &error);

  // Takes over every request of the (TLS) server.
  void Install(httplib::Server &server);
  // The listener's port, for the URLs in the log; set once it is bound.
  void SetPort(int port) { port_ = port; }

  // A control command of the course half ("_ctl/course", "_ctl/uploads", ...). Returns false
  // when the command is not one of them.
  bool Control(const std::string &command, const Params &params, httplib::Response &res);

  // True when an update answer is one line of printable text, as a status body can carry.
  static bool ValidUpdateAnswer(const std::string &answer);

private:
  struct ForcedStatus {
    int status = 0;     // 0: answered as usual (a delay only)
    uint64_t delayMs = 0;  // the answer waits this long first
    int remaining = 1;  // -1: until cleared
    bool any = true;
    CourseRequest kind = CourseRequest::Other;
    std::string Describe() const;
  };
  struct Hold {
    int remaining = 1;  // -1: until cleared
    bool any = true;
    CourseRequest kind = CourseRequest::Other;
    std::string Describe() const;
  };
  struct StoredUpload {
    uint64_t number = 0;
    UploadRecord record;
  };

  void Handle(const httplib::Request &req, httplib::Response &res);
  void Refresh(const std::string &url, const std::string &body, httplib::Response &res);
  // recordId: the request's X-Record-Id header (empty when none or not 32 hex digits).
  void Upload(const std::string &url, const std::string &body, const std::string &recordId,
              httplib::Response &res);
  void Exam(const std::string &url, const std::string &body, httplib::Response &res);
  void Image(const httplib::Request &req, const std::string &url, httplib::Response &res);
  // Consumes one use of the oldest forced status that matches kind.
  bool TakeForced(CourseRequest kind, ForcedStatus &out);
  // When a hold rule matches kind, keeps the calling worker until the next release (or the
  // server's stop).
  void MaybeHold(CourseRequest kind);
  std::vector<Course> Courses();

  const std::string dir_;
  std::string imgRoot_;  // canonical DIR/img, empty when there is none
  RequestLog &log_;
  const StopSignal &stop_;
  std::atomic<int> port_{0};

  std::mutex mutex_;  // guards everything below
  std::string update_;
  std::string examWait_;  // decimal digits, as sent
  std::vector<Hold> holds_;
  int held_ = 0;             // answers held back now
  uint64_t releases_ = 0;    // releases so far; a held answer waits for the next one
  std::map<std::string, uint32_t> states_;  // refreshes answered per course folder
  std::vector<ForcedStatus> forced_;
  std::vector<StoredUpload> uploads_;
  uint64_t uploadNumber_ = 0;
  std::map<std::string, uint64_t> recordIds_;  // X-Record-Id -> number of the record stored
};

}  // namespace refserver
