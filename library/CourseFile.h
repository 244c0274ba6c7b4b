// The course file: how a course the publisher issued enters the library. A small UTF-8 text
// the user opens from the add-course page; the reference server writes one per course.
//
//   orvacourse: 1
//   # lines starting with "#" and blank lines are ignored
//   lid: 4f0c5e2a9b1d3c7e8f601a2b          24 hex digits, the licence key
//   cid: 5f2b0c9e8d7a6b5c4d3e2f10          24 hex digits, the course key
//   tag: 9a3c51e07b2d48f6                  client tag, 2..128 hex digits (even count)
//   cpath: 0123456789abcdef0123456789abcdef01234567   course path value, 40 hex digits
//   cdomain: .cdn.orvaplayer.example       optional; content host N is "dl" + N + cdomain
//   info: {"name":"…","desc":"…","img":"cover.png"}   optional; the first course summary
//   server: courses.example.com:8443       optional; the course's own course server
//   publisher: 0123456789abcdef01234567    optional; its publisher identifier, 24 hex digits
//
// Each line is "key: value" (the value is everything after the first ": ", trimmed). The
// first meaningful line must be "orvacourse: 1". Keys are lower case and compared exactly;
// unknown keys are ignored, a key given twice makes the file malformed. Hex digits may be
// written in either case and are kept in lower case. `cdomain` must be a dot followed by
// host-name labels (lower-case letters, digits, hyphens; no port, path or user part), at
// most 200 characters; ASCII capitals are lowered before the check, as host names ignore
// case. Missing, it is the build's default content domain. `info` is a JSON object on one
// line. Lines end in "\n" or "\r\n"; "key:" alone is the key with an empty value. The text
// must be UTF-8 (a leading byte-order mark is dropped) without NUL bytes. Files over 1 MiB
// are refused unread. `server` is a host name, an IPv4 literal or a bracketed IPv6 literal
// with an optional port, nothing else (ServerName); missing, the course talks to the built-in
// course server, as do courses added before the key existed. `publisher` goes into that
// server's request URLs in place of the built-in identifier.
//
// Plain values; no widgets, no database.
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct CourseFile {
    QByteArray lid;     // 12 bytes
    QByteArray cid;     // 12 bytes
    QByteArray tag;     // 1..64 bytes
    QString cpath;      // 40 lower-case hex digits
    QString cdomain;    // starts with "."
    QJsonObject info;   // the first summary; may be empty
    QString server;     // "host[:port]", lower case; empty: the built-in course server
    QString publisher;  // 24 lower-case hex digits; empty: the built-in identifier

    // Reads a course file's text. On failure returns false and sets *error to an English
    // sentence naming what is wrong (the add-course page shows it under a translated line).
    static bool Parse(const QByteArray& text, const QString& defaultDomain, CourseFile* out,
                      QString* error);
    // Reads the file at path (refusing files over 1 MiB).
    static bool Load(const QString& path, const QString& defaultDomain, CourseFile* out,
                     QString* error);
    // The text of a course file for these values (the form Parse reads back to the same
    // values; cdomain is left out when empty, info is always written).
    QByteArray Text() const;

    // A folder name made from a course name: characters that folder names cannot hold on
    // common systems (/ \ : * ? " < > | and control characters) become spaces, runs of
    // spaces become one space, leading or trailing dots and spaces go; names are cut to 120
    // characters (file systems allow about 255 bytes); empty or "." / ".." gives "Course".
    static QString FolderName(const QString& courseName);
};
