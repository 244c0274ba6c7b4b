// A course server named by a course file: "server: HOST[:PORT]" and "publisher: <24 hex>".
// Both come from outside (a file the learner opened), and the host ends up in every request
// URL of that course, so only a plain host is taken: a host name (letters, digits, hyphens
// in dot-separated labels), an IPv4 literal or a bracketed IPv6 literal, then an optional
// port 1..65535. Anything that could change the URL's meaning (user info, a path, a query, a
// fragment, white space, percent escapes) is refused.
//
// Plain values, no network; any thread.
#pragma once
#include <QString>

namespace ServerName {

// Whether text is HOST or HOST:PORT as above. ASCII capitals are taken (host names ignore
// case); Normal() lowers them.
bool Valid(const QString& text);
// The value as stored and used: ASCII capitals lowered. Empty when not Valid.
QString Normal(const QString& text);
// Whether text is a publisher identifier: 24 hex digits, either case.
bool ValidPublisher(const QString& text);

}  // namespace ServerName
