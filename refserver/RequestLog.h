// The record of content requests: one line per request, kept in memory for the control
// command and appended to an optional file.
#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace refserver {

class RequestLog {
public:
  // Opens the file for appending; returns false when it cannot be opened.
  bool OpenFile(const std::string &path);
  // Appends "<number> <status> <url>[ <note>]" and returns the request number. Numbers
  // start at 1 and keep rising for the life of the process, also across Clear().
  uint64_t Append(int status, const std::string &url, const std::string &note = std::string());
  std::string Text() const;  // the kept lines, each ending in '\n'
  uint64_t Count() const;    // requests numbered so far
  void Clear();              // forgets the kept lines; the file is left as it is

private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  uint64_t last_ = 0;
  std::ofstream file_;
};

}  // namespace refserver
