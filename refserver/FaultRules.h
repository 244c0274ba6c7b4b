// Fault rules: what the next matching content requests get instead of a plain answer.
// Plain code; the HTTP glue asks Take() once per content request.
#pragma once

#include "ContentUrl.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace refserver {

// The longest body a status rule may ask for (it is held in memory while it is sent).
constexpr uint64_t kMaxStatusBody = 64u << 20;

struct Fault {
  enum class Kind { Status, Stall, Close, Rate, Whole, Range };
  Kind kind = Kind::Status;
  int status = 0;         // Status: the status to answer
  std::string location;   // Status 3xx: Location header (empty: the request's own URL)
  uint64_t bytes = 0;     // Stall: body bytes before stalling; Close: body bytes before
                          // closing; Rate: body bytes per second; Status: the body's length
                          // (0: a short text)
  // Rate, optionally: from `laterMs` after the rule was added on, the body goes on at
  // `laterBytes` per second (0: no change). A link whose speed changes in the middle of an
  // answer.
  uint64_t laterBytes = 0;
  uint64_t laterMs = 0;
  // Rate, optionally: from `laterMs` after the rule was added on, nothing at all is sent for
  // `holdMs`; answers in progress and those that come meanwhile go on when it ends. A server
  // that stalls for a while and then recovers.
  uint64_t holdMs = 0;
  // Range: the answer's first byte (-1: the offset asked for) and the total its
  // Content-Range states (0: the file's size); `bytes` is the body's length.
  int64_t from = -1;
  uint64_t total = 0;
  std::chrono::steady_clock::time_point added{};  // set by FaultRules::Add
  bool random = false;    // drawn by the random mode, not taken from a rule
  bool NeedsFile() const { return kind != Kind::Status; }
  // "status=302", "status=503 body=N", "stall=0", "close=1000", "rate=204800",
  // "rate=204800 then=1000 after=20000", "rate=204800 hold=20000 after=5000", "whole",
  // "range=1000", "range=1000 from=0 total=5000"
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

// The random mode: every content request that no rule matches gets, with the given chance, a
// fault drawn from one generator seeded with `seed`: a 5xx status, a connection closed after
// a few bytes, a stall or a slow body. The same seed and the same order of requests give the
// same faults; concurrent clients make the order, so a soak with many connections is only
// repeatable as far as its requests come in the same order.
struct RandomFaults {
  uint64_t seed = 0;
  int percent = 0;        // 0: off
  std::string Describe() const;  // "random seed=<s> percent=<p>"
};

// Reads "seed=S&percent=P" (both required, P 0..100). Empty string on success.
std::string ParseRandomFaults(const Params &params, RandomFaults &out);

// Builds a rule from control-command parameters. Returns an empty string on success,
// otherwise a message saying what is wrong.
std::string ParseFaultRule(const Params &params, FaultRule &out);

class FaultRules {
public:
  int Add(FaultRule rule);  // returns the rule's id
  void Clear();             // also ends the random mode
  void SetRandom(const RandomFaults &random);   // restarts the generator from the seed
  RandomFaults Random() const;
  std::vector<FaultRule> List() const;
  // Consumes one use of the oldest rule that matches the request. A rule that needs a file
  // to deliver its body (stall, close, rate) matches only when fileFound is true. Without a
  // matching rule the random mode, when on, may give a fault (only a status without a file).
  std::optional<Fault> Take(int hostNumber, const std::string &path, bool fileFound);

private:
  mutable std::mutex mutex_;
  std::vector<FaultRule> rules_;
  int nextId_ = 1;
  RandomFaults random_;
  std::mt19937_64 generator_;
};

}  // namespace refserver
