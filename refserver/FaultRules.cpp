/*
 * Turns control-command parameters into fault rules and a random-fault setting, describes both
 * back as text, and hands out one fault per content request. ParseFaultRule and ParseRandomFaults
 * check a Params list and fill a FaultRule or RandomFaults, returning an error message or an empty
 * string. FaultRules keeps the rules in the order they were added, together with the random
 * setting and its generator, all under one mutex. Add stamps an id and a start time on each rule.
 * Take scans the rules oldest first and consumes one use of the first match; only when no rule
 * matches does it fall back to the random mode.
 */
#include "FaultRules.h"

namespace refserver {

std::string Fault::Describe() const {
  switch (kind) {
    case Kind::Status:
      // A nonzero body length is shown and zero is left out: status 503 with bytes 100 gives
      // "status=503 body=100", and with bytes 0 just "status=503".
      return "status=" + std::to_string(status) + (bytes ? " body=" + std::to_string(bytes) : "");
    case Kind::Stall: return "stall=" + std::to_string(bytes);
    case Kind::Close: return "close=" + std::to_string(bytes);
    case Kind::Rate:
      // The after= part appears only with then or hold, since laterMs changes nothing alone: bytes
      // 204800, holdMs 20000 and laterMs 5000 give "rate=204800 hold=20000 after=5000".
      return "rate=" + std::to_string(bytes) + (laterBytes ? " then=" + std::to_string(laterBytes) : "") +
             (holdMs ? " hold=" + std::to_string(holdMs) : "") +
             (laterBytes || holdMs ? " after=" + std::to_string(laterMs) : "");
    case Kind::Whole: return "whole";
    case Kind::Range:
      // from is shown only when it is not its default of -1, and total only when nonzero.
      return "range=" + std::to_string(bytes) + (from >= 0 ? " from=" + std::to_string(from) : "") +
             (total ? " total=" + std::to_string(total) : "");
  }
  // Reached only when kind holds a value outside the listed enumerators.
  return std::string();
}

std::string FaultRule::Describe() const {
  return std::to_string(id) + " " + fault.Describe() +
         " count=" + (remaining < 0 ? std::string("always") : std::to_string(remaining)) +
         " host=" + (host < 0 ? std::string("any") : std::to_string(host)) +
         " path=" + (pathPart.empty() ? std::string("any") : pathPart);
}

// out is reset first, so nothing from an earlier rule survives; out is meaningful only when the
// returned string is empty.
std::string ParseFaultRule(const Params &params, FaultRule &out) {
  out = FaultRule();
  int kinds = 0;
  bool hasLocation = false;
  // The body length is held aside until after the loop, because the status key it belongs to may
  // come later in the parameters.
  uint64_t body = 0;
  for (const auto &[key, value] : params) {
    uint64_t n = 0;
    if (key == "status" || key == "stall" || key == "close" || key == "rate" || key == "whole" ||
        key == "range") {
      // Counting fault keys refuses a second one, such as status=503&close=10, which would
      // otherwise silently overwrite kind.
      if (++kinds > 1) return "give exactly one of status, stall, close, rate, whole, range";
    } else if (key != "count" && key != "host" && key != "path" && key != "location" &&
               key != "body" && key != "then" && key != "after" && key != "hold" &&
               key != "from" && key != "total") {
      // Unknown keys are refused before any value is parsed, so a misspelt option never passes
      // unnoticed.
      return "unknown parameter '" + key + "'";
    }
    if (key == "status") {
      // ParseUInt caps the value at 599; the lower bound of 200 is checked here.
      if (!ParseUInt(value, 599, n) || n < 200) return "status must be 200..599";
      out.fault.kind = Fault::Kind::Status;
      out.fault.status = static_cast<int>(n);
    } else if (key == "stall") {
      // An empty value leaves n at 0, so a bare stall goes silent before the first body byte.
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
    } else if (key == "whole") {
      if (!value.empty()) return "whole takes no value";
      out.fault.kind = Fault::Kind::Whole;
    } else if (key == "range") {
      if (!ParseUInt(value, UINT64_MAX, n) || n == 0) return "range needs a byte count >= 1";
      out.fault.kind = Fault::Kind::Range;
      out.fault.bytes = n;
    } else if (key == "from") {
      // Capped at INT64_MAX, so the cast to the signed field cannot turn negative.
      if (!ParseUInt(value, INT64_MAX, n)) return "from needs a byte offset";
      out.fault.from = static_cast<int64_t>(n);
    } else if (key == "total") {
      if (!ParseUInt(value, UINT64_MAX, n) || n == 0) return "total needs a byte count >= 1";
      out.fault.total = n;
    } else if (key == "then") {
      if (!ParseUInt(value, UINT64_MAX, n) || n == 0) return "then needs bytes per second >= 1";
      out.fault.laterBytes = n;
    } else if (key == "hold") {
      if (!ParseUInt(value, 600000, n) || n == 0) return "hold needs milliseconds 1..600000";
      out.fault.holdMs = n;
    } else if (key == "after") {
      if (!ParseUInt(value, 86400000, n)) return "after needs milliseconds";
      out.fault.laterMs = n;
    } else if (key == "count") {
      if (value == "always") {
        // -1 is never decremented by Take, so the rule stays until Clear.
        out.remaining = -1;
      } else {
        if (!ParseUInt(value, 1000000000, n) || n == 0) return "count must be >= 1 or 'always'";
        // The cap of 1000000000 keeps the value within int.
        out.remaining = static_cast<int>(n);
      }
    } else if (key == "host") {
      if (!ParseUInt(value, 999999, n)) return "host must be a host number";
      out.host = static_cast<int>(n);
    } else if (key == "path") {
      if (value.empty()) return "path needs a non-empty text";
      out.pathPart = value;
    } else if (key == "body") {
      if (!ParseUInt(value, kMaxStatusBody, n) || n == 0)
        return "body needs a length of 1.." + std::to_string(kMaxStatusBody);
      body = n;
    } else if (key == "location") {
      // A line break would end the Location header early, so only a single line is taken.
      if (value.empty() || value.find_first_of("\r\n") != std::string::npos)
        return "location needs a URL on one line";
      out.fault.location = value;
      hasLocation = true;
    }
  }
  // The cross-checks run after the loop because the keys may come in any order.
  if (kinds == 0) return "give one of status, stall, close, rate, whole, range";
  if ((Find(params, "from") || Find(params, "total")) && out.fault.kind != Fault::Kind::Range)
    return "from and total go with range only";
  if (body) {
    if (out.fault.kind != Fault::Kind::Status) return "body goes with a status only";
    out.fault.bytes = body;
  }
  // after is tested with Find because after=0 leaves laterMs at its default and could not be told
  // apart by value.
  if ((out.fault.laterBytes != 0 || out.fault.holdMs != 0 || Find(params, "after")) &&
      out.fault.kind != Fault::Kind::Rate)
    return "then, hold and after go with rate only";
  // after without then or hold would change nothing, so it is refused.
  if (Find(params, "after") && out.fault.laterBytes == 0 && out.fault.holdMs == 0)
    return "after goes with then or hold";
  // location with status=302 passes; with status=200 or with any non-status kind it fails.
  if (hasLocation && (out.fault.kind != Fault::Kind::Status || out.fault.status < 300 ||
                      out.fault.status > 399))
    return "location goes with a 3xx status only";
  return std::string();
}

std::string RandomFaults::Describe() const {
  return "random seed=" + std::to_string(seed) + " percent=" + std::to_string(percent);
}

std::string ParseRandomFaults(const Params &params, RandomFaults &out) {
  out = RandomFaults();
  bool hasSeed = false, hasPercent = false;
  for (const auto &[key, value] : params) {
    uint64_t n = 0;
    if (key == "seed") {
      if (!ParseUInt(value, UINT64_MAX, n)) return "seed must be a number";
      out.seed = n;
      hasSeed = true;
    } else if (key == "percent") {
      if (!ParseUInt(value, 100, n)) return "percent must be 0..100";
      out.percent = static_cast<int>(n);
      hasPercent = true;
    } else {
      return "unknown parameter '" + key + "'";
    }
  }
  // Both keys are required; percent=0 is accepted and leaves the random mode off.
  if (!hasSeed || !hasPercent) return "give seed and percent";
  return std::string();
}

int FaultRules::Add(FaultRule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  // nextId_ is never reset, not even by Clear, so ids are not reused while the process runs.
  rule.id = nextId_++;
  // This time is where a Rate fault's laterMs is counted from.
  rule.fault.added = std::chrono::steady_clock::now();
  rules_.push_back(rule);
  return rule.id;
}

void FaultRules::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
  // Resetting random_ sets percent to 0, which turns the random mode off; the generator is left as
  // it is until SetRandom reseeds it.
  random_ = RandomFaults();
}

void FaultRules::SetRandom(const RandomFaults &random) {
  std::lock_guard<std::mutex> lock(mutex_);
  random_ = random;
  // Reseeding means the same seed repeats the same sequence of draws from here on.
  generator_.seed(random.seed);
}

RandomFaults FaultRules::Random() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return random_;
}

std::vector<FaultRule> FaultRules::List() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rules_;
}

std::optional<Fault> FaultRules::Take(int hostNumber, const std::string &path, bool fileFound) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Add appends, so the first match found is the oldest matching rule.
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->host >= 0 && it->host != hostNumber) continue;
    if (!it->pathPart.empty() && path.find(it->pathPart) == std::string::npos) continue;
    // A skipped rule keeps its count, and a later rule may still match this request.
    if (it->fault.NeedsFile() && !fileFound) continue;
    const Fault fault = it->fault;
    // A rule with remaining -1 never reaches the decrement; one at 1 is erased after this use. The
    // fault is copied first because erase invalidates it.
    if (it->remaining > 0 && --it->remaining == 0) rules_.erase(it);
    return fault;
  }
  // When the random mode is off nothing is drawn, so the generator does not advance.
  if (random_.percent == 0) return std::nullopt;
  // Three draws per request whatever the outcome, so one request's fault does not shift the
  // draws of the next.
  const uint64_t chance = generator_() % 100, kind = generator_() % 4, amount = generator_();
  // With percent 30, a chance of 0..29 gives a fault and 30..99 gives none.
  if (chance >= static_cast<uint64_t>(random_.percent)) return std::nullopt;
  Fault fault;
  fault.random = true;
  static const int kStatuses[] = {500, 502, 503, 504};
  // Without a file there is no body to stall, close or slow, so a status is given whatever kind
  // was drawn.
  if (kind == 0 || !fileFound) {
    fault.kind = Fault::Kind::Status;
    fault.status = kStatuses[amount % 4];
  } else if (kind == 1) {
    fault.kind = Fault::Kind::Close;        // a drop after up to 64 KiB
    fault.bytes = amount % 65536;
  } else if (kind == 2) {
    fault.kind = Fault::Kind::Stall;        // silence after up to 64 KiB
    fault.bytes = amount % 65536;
  } else {
    fault.kind = Fault::Kind::Rate;         // 16 KiB/s .. 272 KiB/s
    // amount % 262144 spans 0..262143, so the rate runs from 16384 to 278527 bytes per second.
    fault.bytes = 16384 + amount % 262144;
  }
  return fault;
}

}  // namespace refserver
