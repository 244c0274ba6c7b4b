// Fault rules: what the next matching content requests get instead of a plain answer.
// Plain code; the HTTP glue asks Take() once per content request.
#pragma once

#include "ContentUrl.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace refserver {

struct Fault {
  enum class Kind { Status, Stall, Close, Rate };
  Kind kind = Kind::Status;
  int status = 0;         // Status: the status to answer
  std::string location;   // Status 3xx: Location header (empty: the request's own URL)
  uint64_t bytes = 0;     // Stall: body bytes before stalling; Close: body bytes before
                          // closing; Rate: body bytes per second
  // Rate, optionally: from `laterMs` after the rule was added on, the body goes on at
  // `laterBytes` per second (0: no change). A link whose speed changes in the middle of an
  // answer.
  uint64_t laterBytes = 0;
  uint64_t laterMs = 0;
  std::chrono::steady_clock::time_point added{};  // set by FaultRules::Add
  bool NeedsFile() const { return kind != Kind::Status; }
  // "status=302", "stall=0", "close=1000", "rate=204800", "rate=204800 then=1000 after=20000"
  std::string Describe() const;
};

struct FaultRule {
  int id = 0;
  Fault fault;
  int remaining = 1;      // requests still to hit; -1: always, until cleared
  int host = -1;          // only this host number; -1: any host
  std::string pathPart;   // only paths containing this; empty: any path
  std::string Describe() const;  // "<id> <fault> count=<n|always> host=<n|any> path=<part|any>"
};

// Builds a rule from control-command parameters. Returns an empty string on success,
// otherwise a message saying what is wrong.
std::string ParseFaultRule(const Params &params, FaultRule &out);

class FaultRules {
public:
  int Add(FaultRule rule);  // returns the rule's id
  void Clear();
  std::vector<FaultRule> List() const;
  // Consumes one use of the oldest rule that matches the request. A rule that needs a file
  // to deliver its body (stall, close, rate) matches only when fileFound is true.
  std::optional<Fault> Take(int hostNumber, const std::string &path, bool fileFound);

private:
  mutable std::mutex mutex_;
  std::vector<FaultRule> rules_;
  int nextId_ = 1;
};

}  // namespace refserver
