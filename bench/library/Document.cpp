/*
 * Builds deterministic course JSON for the benchmark, so the same number always gives the same
 * text. Topic cycles through ten names and Rich fills a markup template from an index. Id packs a
 * number and a salt into 12 bytes, which Hex writes as 24 hex characters for the _id fields.
 * Content lays rows out in segments of 50 and Summary gives a course's name and description.
 * Answer wraps both in the refresh answer's envelope as compact JSON.
 */
#include "Document.h"

#include <QJsonDocument>
#include <QString>

namespace BenchDoc {

namespace {
const char* const Topics[] = {"grammar", "listening", "vocabulary", "reading", "review",
                              "pronunciation", "writing", "conversation", "culture", "practice"};

// i % 10 keeps the index within the ten topics for non-negative i.
QString Topic(int i) { return QString::fromLatin1(Topics[i % 10]); }

// About 250 characters of markup, the kind a publisher writes: emphasis, a link, a list.
QString Rich(int i)
{
    // %2 occurs twice and both take i; %3 gets i % 7 + 1, always 1 to 7.
    return QStringLiteral("<p>In this lesson we practise <b>%1</b> with everyday examples "
                          "and a short <i>dialogue</i>. See the <a href=\"https://example.org/notes/%2\">notes</a>.</p>"
                          "<ul><li>Key words of part %2</li><li>Exercise %3</li></ul>")
        .arg(Topic(i))
        .arg(i)
        .arg(i % 7 + 1);
}

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }
}  // namespace

QByteArray Id(int n, int salt)
{
    QByteArray id(12, '\0');
    for (int b = 0; b < 4; ++b) {
        // n goes big-endian into bytes 11 down to 8, salt little-endian into bytes 0 to 3. Id(258,
        // 7) gives byte 0 = 0x07, byte 10 = 0x01, byte 11 = 0x02.
        id[11 - b] = char((n >> (8 * b)) & 0xff);
        id[b] = char((salt >> (8 * b)) & 0xff);
    }
    // Set after the loop; bytes 4, 6 and 7 stay zero.
    id[5] = char(0x5a);
    return id;
}

QJsonObject Summary(int n)
{
    return QJsonObject{{"name", QStringLiteral("Course %1: %2 for everyone").arg(n).arg(Topic(n))},
                       {"desc", Rich(n)}};
}

QJsonArray Content(int rows)
{
    QJsonArray list;
    for (int i = 0; i < rows; ++i) {
        const int inSegment = i % 50;
        // A segment header is appended before rows 0, 50, 100…, numbered i / 50 + 1. For example,
        // 120 rows yield 3 headers plus 120 rows.
        if (inSegment == 0)
            list.append(QJsonObject{{"type", "seg"}, {"stat", 1},
                                    {"name", QStringLiteral("Unit %1: %2").arg(i / 50 + 1).arg(Topic(i / 50))},
                                    {"desc", Rich(i / 50)}});
        QJsonObject e{{"stat", 1}, {"_id", Hex(Id(i, 7))},
                      {"name", QStringLiteral("Lesson %1: %2 step %3").arg(i + 1).arg(Topic(i)).arg(inSegment + 1)},
                      {"desc", Rich(i)}};
        // In each segment, position 48 is a text lesson and 49 an exam. The rest are media: audio
        // at positions 4, 9, …, 44 and video elsewhere.
        if (inSegment == 48) {
            e["type"] = "txt";
            e["time"] = 5;
            e["text"] = QStringLiteral("<h3>Summary</h3>") + Rich(i);
        } else if (inSegment == 49) {
            // Gates the next unit until it is passed.
            e["type"] = "exm";
            QJsonArray questions;
            // i * 4 + q with q below 4 keeps question ids distinct across rows; salt 9 separates
            // them from row ids.
            for (int q = 0; q < 3; ++q)
                questions.append(QJsonObject{{"_id", Hex(Id(i * 4 + q, 9))},
                                             {"desc", QStringLiteral("Question %1 about <b>%2</b>?").arg(q + 1).arg(Topic(i))},
                                             {"opts", QJsonArray{"right", "wrong", "also wrong"}}});
            e["exam"] = QJsonObject{{"time", 10}, {"mark", 60}, {"wait", 5}, {"preq", 1}};
            e["items"] = questions;
        } else {
            e["type"] = inSegment % 5 == 4 ? "aud" : "vid";
            // Ranges over 300000 to 899000 and repeats every 600 rows.
            e["time"] = 300000 + 1000 * (i % 600);
            // Odd positions get a second nonzero size and cdn entry; even ones get 0.
            e["size"] = QJsonArray{20000000 + i, inSegment % 2 ? 6000000 + i : 0};
            e["cdn"] = QJsonArray{3, inSegment % 2 ? 3 : 0};
            e["items"] = QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}},
                                    QJsonObject{{"name", "Examples"}, {"time", 120}}};
        }
        list.append(e);
    }
    return list;
}

QByteArray Answer(const QJsonObject& summary, const QJsonArray& content)
{
    const QJsonObject answer{{"crs", QJsonObject{{"info", summary}, {"data", content}}},
                             {"sync", "1765000000000"},
                             {"state", "01020304"}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

}  // namespace BenchDoc
