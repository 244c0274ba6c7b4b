// Generated course documents and libraries for the library benchmark: what a publisher's
// big course looks like to the player (segments of 50 items, rich-text descriptions, media
// lessons with chapters, a text lesson and a gating exam per segment).
//
// Plain values; any thread.
#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

namespace BenchDoc {

// The course summary of course number n (rich-text description, no cover image).
QJsonObject Summary(int n);
// A content list of `rows` items in segments of 50 (so rows / 50 segment entries on top).
QJsonArray Content(int rows);
// The refresh answer that carries this document as new, with a stamp and server state.
QByteArray Answer(const QJsonObject& summary, const QJsonArray& content);
// 12 identifier bytes made from a number and a salt.
QByteArray Id(int n, int salt);

}  // namespace BenchDoc
