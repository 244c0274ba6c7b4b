/*
 * Turns a raw request target into a ContentTarget, maps its decoded path to a regular file under
 * the served folder, and supplies the validator and date logic for conditional GETs of caption
 * files. ParseTarget accepts absolute or origin form, takes the host and its dl number from the
 * authority, splits off the raw query and decodes the path segment by segment, marking any segment
 * that could name something outside the folder. ResolveFile then checks containment again after
 * symlinks are resolved. Query text goes through ParseQuery, and ByteOffset reads the start offset
 * from the resulting pairs; EntityTag, HttpDate and NotModified together decide a 304.
 */
#include "ContentUrl.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace refserver {

namespace {

std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWithNoCase(const std::string &s, const std::string &prefix) {
  return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Host part of an authority: no user info, optional numeric port.
bool HostOfAuthority(const std::string &authority, std::string &host) {
  // Any '@' counts as user info and is refused. The last ':' splits off a decimal port of at most
  // 65535, which is checked but not kept; "host:" with an empty port fails, and bracketed IPv6
  // literals fail the character check below.
  if (authority.empty() || authority.find('@') != std::string::npos) return false;
  std::string name = authority;
  const auto colon = authority.rfind(':');
  if (colon != std::string::npos) {
    uint64_t port = 0;
    if (!ParseUInt(authority.substr(colon + 1), 65535, port)) return false;
    name = authority.substr(0, colon);
  }
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  host = Lower(name);
  return true;
}

}  // namespace

bool PercentDecode(const std::string &in, std::string &out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Needs two characters after '%': for "ab%4" at i = 2, i + 2 = 4 is not below the size 4, so a
    // trailing or one-digit escape fails. A decoded byte may be anything, NUL included;
    // ParseTarget tests segments for it.
    if (i + 2 >= in.size()) return false;
    const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool ParseQuery(const std::string &query, Params &out) {
  out.clear();
  size_t start = 0;
  // Using <= also visits the text after the last '&'; empty items from "a&&b" or a trailing '&'
  // are skipped. Only the first '=' splits, so "k=a=b" gives value "a=b"; repeated keys are all
  // kept in order and Find returns the first.
  while (start <= query.size()) {
    auto end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(start, end - start);
    if (!item.empty()) {
      const auto eq = item.find('=');
      std::string key, value;
      if (!PercentDecode(item.substr(0, eq), key)) return false;
      if (eq != std::string::npos && !PercentDecode(item.substr(eq + 1), value)) return false;
      out.emplace_back(key, value);
    }
    start = end + 1;
  }
  return true;
}

const std::string *Find(const Params &params, const std::string &key) {
  for (const auto &p : params)
    if (p.first == key) return &p.second;
  return nullptr;
}

bool ParseUInt(const std::string &text, uint64_t max, uint64_t &out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Rejects before multiplying: with max 65535, "65536" stops at its last digit because 6553 >
    // (65535 - 6) / 10 = 6552, while "65535" passes since 6553 is not above 6553. The 20-character
    // cap is the length of UINT64_MAX; leading zeros are accepted.
    if (value > (max - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

uint64_t ByteOffset(const Params &params) {
  const std::string *text = Find(params, "bytes");
  if (!text || text->empty()) return 0;
  // A value with any non-digit, such as "10k", means the whole file; an all-digit value too large
  // for 64 bits, such as 21 digits, becomes UINT64_MAX instead.
  for (char c : *text)
    if (c < '0' || c > '9') return 0;
  uint64_t value = 0;
  return ParseUInt(*text, UINT64_MAX, value) ? value : UINT64_MAX;
}

int HostNumber(const std::string &host) {
  if (!StartsWithNoCase(host, "dl")) return -1;
  // Digits are read up to the first non-digit: "dl7.example.org" gives 7, while "dl.example.org"
  // (no digits) and "dl1234567.x" (above 999999) give -1.
  size_t end = 2;
  while (end < host.size() && std::isdigit(static_cast<unsigned char>(host[end]))) ++end;
  uint64_t n = 0;
  if (!ParseUInt(host.substr(2, end - 2), 999999, n)) return -1;
  return static_cast<int>(n);
}

TargetStatus ParseTarget(const std::string &target, const std::string &hostHeader,
                         ContentTarget &out) {
  out = ContentTarget();
  std::string rawPath;
  if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
    const size_t authStart = target.find("://") + 3;
    size_t authEnd = target.find_first_of("/?", authStart);
    if (authEnd == std::string::npos) authEnd = target.size();
    if (!HostOfAuthority(target.substr(authStart, authEnd - authStart), out.host))
      return TargetStatus::Malformed;
    rawPath = target.substr(authEnd);
    if (rawPath.empty() || rawPath[0] == '?') rawPath = "/" + rawPath;
    out.url = target;
  } else if (!target.empty() && target[0] == '/') {
    // Origin form: the Host header names the server; without one the URL names 127.0.0.1.
    const std::string authority = hostHeader.empty() ? "127.0.0.1" : hostHeader;
    if (!HostOfAuthority(authority, out.host)) return TargetStatus::Malformed;
    rawPath = target;
    out.url = "http://" + authority + target;
  } else {
    return TargetStatus::Malformed;
  }
  out.hostNumber = HostNumber(out.host);

  // Only the path part is tested for '#': the query is split off first and kept raw.
  const auto q = rawPath.find('?');
  if (q != std::string::npos) {
    out.query = rawPath.substr(q + 1);
    rawPath.resize(q);
  }
  if (rawPath.find('#') != std::string::npos) return TargetStatus::Malformed;

  // Decode segment by segment, so an encoded '/' cannot form new segments and "%2e%2e"
  // is caught as "..".
  bool unsafe = rawPath.size() < 2;
  // A bare "/" names no file and is unsafe. An unsafe segment does not end the loop, so a later
  // bad escape still makes the target Malformed. Example: "/v/a%20b.mp4" gives path "v/a b.mp4"
  // and Ok; "/a/" ends in an empty segment and "/x%00y" decodes to a NUL, both Unsafe.
  size_t start = 1;
  while (start <= rawPath.size()) {
    auto end = rawPath.find('/', start);
    if (end == std::string::npos) end = rawPath.size();
    std::string segment;
    if (!PercentDecode(rawPath.substr(start, end - start), segment)) return TargetStatus::Malformed;
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
      unsafe = true;
    if (!out.path.empty()) out.path += '/';
    out.path += segment;
    start = end + 1;
  }
  return unsafe ? TargetStatus::Unsafe : TargetStatus::Ok;
}

std::string ResolveFile(const std::string &root, const std::string &relPath) {
  // realpath resolves symlinks and dot segments and fails for a missing file; its malloc'd result
  // is freed right after copying.
  char *real = ::realpath((root + "/" + relPath).c_str(), nullptr);
  if (!real) return std::string();
  std::string resolved(real);
  std::free(real);
  struct stat st {};
  // Comparing with root plus '/' keeps out root itself and a sibling such as "/srv/media2" when
  // root is "/srv/media"; stat then demands a regular file, so a folder or device gives the empty
  // string.
  if (resolved.compare(0, root.size() + 1, root + "/") != 0 ||
      ::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::string();
  return resolved;
}

}  // namespace refserver

namespace refserver {

bool IsCaptionPath(const std::string &path) {
  // Case-sensitive: ".VTT" is not a caption, and neither is a name that is only ".vtt".
  static const std::string kSuffix = ".vtt";
  return path.size() > kSuffix.size() &&
         path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

std::string EntityTag(uint64_t size, int64_t mtimeSec, int64_t mtimeNsec) {
  char text[64];
  // Size 4096 with mtime 1 s and 5 ns gives ns = 1000000005, so the tag is "\"1000-3b9aca05\""; a
  // change of size or of mtime down to the nanosecond gives a new tag.
  const unsigned long long ns =
      static_cast<unsigned long long>(mtimeSec) * 1000000000ull + static_cast<unsigned long long>(mtimeNsec);
  std::snprintf(text, sizeof text, "\"%llx-%llx\"", static_cast<unsigned long long>(size), ns);
  return text;
}

std::string HttpDate(int64_t secondsSinceEpoch) {
  const time_t t = static_cast<time_t>(secondsSinceEpoch);
  tm parts {};
  // gmtime_r yields UTC; %a and %b take day and month names from the C library's current locale.
  gmtime_r(&t, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

bool ParseHttpDate(const std::string &text, int64_t &secondsSinceEpoch) {
  tm parts {};
  const char *end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  // The whole text must match this one form, so trailing characters fail. timegm reads the fields
  // as UTC, undoing HttpDate.
  if (!end || *end != '\0') return false;
  secondsSinceEpoch = static_cast<int64_t>(::timegm(&parts));
  return true;
}

bool NotModified(const std::string &ifNoneMatch, const std::string &ifModifiedSince,
                 const std::string &tag, int64_t mtimeSec) {
  // When If-None-Match is present it decides alone: a list that matches nothing gives false even
  // when If-Modified-Since would match.
  if (!ifNoneMatch.empty()) {
    // A comma-separated list of tags; "W/" marks a weak one, which still names the same
    // bytes for a GET.
    size_t at = 0;
    while (at < ifNoneMatch.size()) {
      size_t comma = ifNoneMatch.find(',', at);
      if (comma == std::string::npos) comma = ifNoneMatch.size();
      std::string one = ifNoneMatch.substr(at, comma - at);
      const size_t first = one.find_first_not_of(" \t");
      const size_t last = one.find_last_not_of(" \t");
      one = first == std::string::npos ? std::string() : one.substr(first, last - first + 1);
      // Each entry is trimmed of spaces and tabs and loses a "W/" prefix before an exact compare
      // with tag, quotes included, so W/"1000-3b9aca05" matches the tag built from the example
      // above.
      if (one.rfind("W/", 0) == 0) one = one.substr(2);
      if (one == "*" || one == tag) return true;
      at = comma + 1;
    }
    return false;
  }
  int64_t since = 0;
  // An unparsable date never yields 304; a file last modified in that second or earlier does.
  return !ifModifiedSince.empty() && ParseHttpDate(ifModifiedSince, since) && mtimeSec <= since;
}

}  // namespace refserver
