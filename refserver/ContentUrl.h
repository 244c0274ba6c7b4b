// Request-target handling for the content half of the reference server: plain code with
// no HTTP library in it, so it can be driven directly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace refserver {

using Params = std::vector<std::pair<std::string, std::string>>;

struct ContentTarget {
  std::string url;   // the full URL as it is logged: scheme://host/path?query
  std::string host;  // lower-case host name without port
  int hostNumber = -1;  // N of a "dl<N>..." host, -1 for any other host
  std::string path;  // decoded path below the served folder, segments joined by '/'
  std::string query; // raw query, without '?'
};

enum class TargetStatus {
  Ok,
  Malformed,  // not an origin-form or http(s) absolute-form target, or bad %-escapes -> 400
  Unsafe,     // a segment that could leave the served folder, or an empty one -> 404
};

// Parses "GET <target>" as a proxy (absolute form, "http://host[:port]/path?query") or as
// an origin server (origin form, "/path?query" plus the Host header) would receive it.
TargetStatus ParseTarget(const std::string &target, const std::string &hostHeader,
                         ContentTarget &out);

// "dl<N>.<domain>" -> N; anything else -> -1. The domain must not start with a digit.
int HostNumber(const std::string &host);

// Decodes %XX escapes ('+' stays '+'); false on a broken escape.
bool PercentDecode(const std::string &in, std::string &out);

// Splits "a=1&b&c=x%20y" into decoded pairs ("b" gets an empty value); false on a bad escape.
bool ParseQuery(const std::string &query, Params &out);

// First value of a key, or nullptr.
const std::string *Find(const Params &params, const std::string &key);

// Strict unsigned decimal: digits only, no sign, value <= max.
bool ParseUInt(const std::string &text, uint64_t max, uint64_t &out);

// Offset named by the "bytes" parameter: missing or not a plain decimal number -> 0
// (the whole file); a number too large for 64 bits -> UINT64_MAX (past any end).
uint64_t ByteOffset(const Params &params);

// The file a safe relative path names inside root (a canonical folder path): its canonical
// path when it exists, is a regular file and, with symlinks resolved, still lies inside
// root; otherwise an empty string.
std::string ResolveFile(const std::string &root, const std::string &relPath);

}  // namespace refserver

namespace refserver {

// Caption files ("<id>.<lang>.vtt") are small text files that a publisher may correct under
// the same name: they are sent whole (any "bytes" query is ignored) and carry a validator,
// so a client that keeps one asks again with a conditional GET and gets 304 while it is
// unchanged.
bool IsCaptionPath(const std::string &path);

// The validator of a file of that size and modification time (seconds, nanoseconds):
// a quoted strong entity tag, "\"<size hex>-<mtime ns hex>\"".
std::string EntityTag(uint64_t size, int64_t mtimeSec, int64_t mtimeNsec);

// An HTTP date (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT") and back; false when the
// text is not one.
std::string HttpDate(int64_t secondsSinceEpoch);
bool ParseHttpDate(const std::string &text, int64_t &secondsSinceEpoch);

// Whether a conditional GET with these header values (empty: absent) is answered 304 for
// a file with that tag and modification second. If-None-Match rules when present ("*" or
// any listed tag, weak ones compared weakly); otherwise If-Modified-Since when it parses
// and the file is not newer.
bool NotModified(const std::string &ifNoneMatch, const std::string &ifModifiedSince,
                 const std::string &tag, int64_t mtimeSec);

}  // namespace refserver
