#include "FaultRules.h"

namespace refserver {

std::string Fault::Describe() const {
  switch (kind) {
    case Kind::Status: return "status=" + std::to_string(status);
    case Kind::Stall: return "stall=" + std::to_string(bytes);
    case Kind::Close: return "close=" + std::to_string(bytes);
    case Kind::Rate:
      return "rate=" + std::to_string(bytes) +
             (laterBytes ? " then=" + std::to_string(laterBytes) + " after=" + std::to_string(laterMs) : "");
  }
  return std::string();
}

std::string FaultRule::Describe() const {
  return std::to_string(id) + " " + fault.Describe() +
         " count=" + (remaining < 0 ? std::string("always") : std::to_string(remaining)) +
         " host=" + (host < 0 ? std::string("any") : std::to_string(host)) +
         " path=" + (pathPart.empty() ? std::string("any") : pathPart);
}

std::string ParseFaultRule(const Params &params, FaultRule &out) {
  out = FaultRule();
  int kinds = 0;
  bool hasLocation = false;
  for (const auto &[key, value] : params) {
    uint64_t n = 0;
    if (key == "status" || key == "stall" || key == "close" || key == "rate") {
      if (++kinds > 1) return "give exactly one of status, stall, close, rate";
    } else if (key != "count" && key != "host" && key != "path" && key != "location" && key != "then" &&
               key != "after") {
      return "unknown parameter '" + key + "'";
    }
    if (key == "status") {
      if (!ParseUInt(value, 599, n) || n < 200) return "status must be 200..599";
      out.fault.kind = Fault::Kind::Status;
      out.fault.status = static_cast<int>(n);
    } else if (key == "stall") {
      if (!value.empty() && !ParseUInt(value, UINT64_MAX, n))
        return "stall takes an optional byte count";
      out.fault.kind = Fault::Kind::Stall;
      out.fault.bytes = n;
    } else if (key == "close") {
      if (!ParseUInt(value, UINT64_MAX, n)) return "close needs a byte count";
      out.fault.kind = Fault::Kind::Close;
      out.fault.bytes = n;
    } else if (key == "rate") {
      if (!ParseUInt(value, UINT64_MAX, n) || n == 0) return "rate needs bytes per second >= 1";
      out.fault.kind = Fault::Kind::Rate;
      out.fault.bytes = n;
    } else if (key == "then") {
      if (!ParseUInt(value, UINT64_MAX, n) || n == 0) return "then needs bytes per second >= 1";
      out.fault.laterBytes = n;
    } else if (key == "after") {
      if (!ParseUInt(value, 86400000, n)) return "after needs milliseconds";
      out.fault.laterMs = n;
    } else if (key == "count") {
      if (value == "always") {
        out.remaining = -1;
      } else {
        if (!ParseUInt(value, 1000000000, n) || n == 0) return "count must be >= 1 or 'always'";
        out.remaining = static_cast<int>(n);
      }
    } else if (key == "host") {
      if (!ParseUInt(value, 999999, n)) return "host must be a host number";
      out.host = static_cast<int>(n);
    } else if (key == "path") {
      if (value.empty()) return "path needs a non-empty text";
      out.pathPart = value;
    } else if (key == "location") {
      if (value.empty() || value.find_first_of("\r\n") != std::string::npos)
        return "location needs a URL on one line";
      out.fault.location = value;
      hasLocation = true;
    }
  }
  if (kinds == 0) return "give one of status, stall, close, rate";
  if ((out.fault.laterBytes != 0 || Find(params, "after")) && out.fault.kind != Fault::Kind::Rate)
    return "then and after go with rate only";
  if (Find(params, "after") && out.fault.laterBytes == 0) return "after goes with then";
  if (hasLocation && (out.fault.kind != Fault::Kind::Status || out.fault.status < 300 ||
                      out.fault.status > 399))
    return "location goes with a 3xx status only";
  return std::string();
}

int FaultRules::Add(FaultRule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  rule.id = nextId_++;
  rule.fault.added = std::chrono::steady_clock::now();
  rules_.push_back(rule);
  return rule.id;
}

void FaultRules::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
}

std::vector<FaultRule> FaultRules::List() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rules_;
}

std::optional<Fault> FaultRules::Take(int hostNumber, const std::string &path, bool fileFound) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->host >= 0 && it->host != hostNumber) continue;
    if (!it->pathPart.empty() && path.find(it->pathPart) == std::string::npos) continue;
    if (it->fault.NeedsFile() && !fileFound) continue;
    const Fault fault = it->fault;
    if (it->remaining > 0 && --it->remaining == 0) rules_.erase(it);
    return fault;
  }
  return std::nullopt;
}

}  // namespace refserver
