/*
 * Keeps a numbered line per request in memory and, once OpenFile has succeeded, also appends it to
 * a file. Every method holds the one mutex, so the numbers and the order of lines agree across
 * threads.
 */
#include "RequestLog.h"

namespace refserver {

bool RequestLog::OpenFile(const std::string &path) {
  std::lock_guard<std::mutex> lock(mutex_);
  file_.open(path, std::ios::out | std::ios::app);
  return file_.is_open();
}

uint64_t RequestLog::Append(int status, const std::string &url, const std::string &note) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Incremented under the lock, so two concurrent Appends never share a number; Clear leaves it
  // alone.
  const uint64_t number = ++last_;
  std::string line = std::to_string(number) + " " + std::to_string(status) + " " + url;
  if (!note.empty()) line += " " + note;
  lines_.push_back(line);
  if (file_.is_open()) file_ << line << std::endl;  // flushed, so a crash keeps the record
  return number;
}

std::string RequestLog::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  for (const auto &line : lines_) text += line + "\n";
  return text;
}

uint64_t RequestLog::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace refserver
