#include "CheckCourse.h"

#include "Av.h"
#include "Probe.h"
#include "library/CourseDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <streambuf>
#include <utility>
#include <vector>

namespace orva {

namespace {

// Swallows the probe's listing: only its verdict matters here.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

QString Hex(const QJsonObject& course, const char* key, int digits) {
  const QString value = course.value(QLatin1String(key)).toString();
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
  if (value.size() != digits || !hex.match(value).hasMatch())
    throw Error(std::string("the course has no ") + key + " of " + std::to_string(digits) + " hex digits");
  return value.toLower();
}

// The reader's own check: the lesson opens and every packet its index announces reads.
std::string LessonProblem(const QString& path) {
  NullBuffer sink;
  std::ostream discard(&sink);
  try {
    Probe(QFile::encodeName(path).toStdString(), discard);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

CourseCheckResult CheckCourse(const std::string& courseJson, const std::string& contentDir, std::ostream& out) {
  QFile file(QString::fromStdString(courseJson));
  if (!file.open(QIODevice::ReadOnly)) throw Error("cannot read " + courseJson);
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (!json.isObject()) throw Error(courseJson + " is not a JSON object: " + parseError.errorString().toStdString());
  const QJsonObject course = json.object();
  const QString lid = Hex(course, "lid", 24);
  const QString cid = Hex(course, "cid", 24);
  // The course path is one path segment of the URL (the player sends it as written).
  const QString cpath = course.value(QLatin1String("cpath")).toString();
  static const QRegularExpression segment(QStringLiteral("^[0-9A-Za-z_-]+$"));
  if (!segment.match(cpath).hasMatch()) throw Error("the course has no cpath usable as a path segment");
  const CourseDocument doc = CourseDocument::Read(course.value(QLatin1String("info")).toObject(),
                                                  course.value(QLatin1String("data")).toArray(), QJsonObject());

  const QDir content(QString::fromStdString(contentDir));
  if (!content.exists()) throw Error("no content folder " + contentDir);
  bool perServer = false;
  for (int n = 0; n <= 9; n++)
    perServer = perServer || content.exists(QStringLiteral("server%1").arg(n));
  const QString coursePath = lid + QLatin1Char('/') + cpath + QLatin1Char('/') + cid + QLatin1Char('/');

  CourseCheckResult result;
  for (const CourseItem& item : doc.items) {
    if (item.kind != CourseItem::Media) continue;
    result.lessons++;
    for (int variant = 0; variant < 2; variant++) {
      const qint64 size = item.media.size[variant];
      if (size <= 0) continue;   // the variant does not exist
      const int mask = item.media.cdn[variant] < 1 ? 1 : item.media.cdn[variant];
      const QString name = LessonFileName(item.mid, variant == 1);
      // In one shared tree every server's file is the same file: it is checked once.
      std::vector<std::pair<QString, std::string>> places;   // relative path, servers
      for (int n = 0; n <= 9; n++) {
        if (!(mask & (1 << n))) continue;
        const QString relative = (perServer ? QStringLiteral("server%1/").arg(n) : QString()) + coursePath + name;
        if (!places.empty() && places.back().first == relative)
          places.back().second += ", " + std::to_string(n);
        else
          places.push_back({relative, std::to_string(n)});
      }
      for (const auto& [relative, servers] : places) {
        result.files++;
        const QString path = content.filePath(relative);
        const bool several = servers.find(',') != std::string::npos;
        const std::string shown = relative.toStdString() + " (\"" + item.name.toStdString() + "\"" +
                                  (variant ? ", low-complexity" : "") + (several ? ", servers " : ", server ") +
                                  servers + ")";
        const QFileInfo info(path);
        std::string problem;
        if (!info.isFile())
          problem = "missing";
        else if (info.size() != size)
          problem = "size " + std::to_string(info.size()) + ", the course says " + std::to_string(size);
        else if (const std::string why = LessonProblem(path); !why.empty())
          problem = "not a valid lesson: " + why;
        if (problem.empty()) continue;
        out << shown << ": " << problem << "\n";
        result.problems++;
      }
    }
  }
  return result;
}

}  // namespace orva
