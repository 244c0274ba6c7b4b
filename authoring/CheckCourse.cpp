#include "CheckCourse.h"

#include "Av.h"
#include "Probe.h"
#include "core/WebVtt.h"
#include "library/CourseDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QHash>
#include <QSet>

#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace orva {

namespace {

bool IsHex(const QString& value, int digits) {
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
  return value.size() == digits && hex.match(value).hasMatch();
}

QString Hex(const QJsonObject& course, const char* key, int digits) {
  const QString value = course.value(QLatin1String(key)).toString();
  if (!IsHex(value, digits))
    throw Error(std::string("the course has no ") + key + " of " + std::to_string(digits) + " hex digits");
  return value.toLower();
}

bool WholeNumber(const QJsonValue& v) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  return std::trunc(d) == d && std::fabs(d) <= 2147483647.0;
}

// What the reader's own check says of a lesson file, and its length in whole seconds.
struct LessonFacts {
  std::string problem;
  long long seconds = -1;
};

LessonFacts ReadLesson(const QString& path) {
  std::ostringstream listing;
  LessonFacts facts;
  try {
    Probe(QFile::encodeName(path).toStdString(), listing);
  } catch (const std::exception& e) {
    facts.problem = e.what();
    return facts;
  }
  const std::string text = listing.str();
  const auto at = text.find("\nduration_s\t");
  if (at != std::string::npos) facts.seconds = std::atoll(text.c_str() + at + 12);
  return facts;
}

// True when path names a regular file whose real path (links resolved) lies inside root.
bool InsideAndFile(const QString& root, const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return false;
  const QString real = info.canonicalFilePath();
  const QString top = QFileInfo(root).canonicalFilePath();
  return !real.isEmpty() && !top.isEmpty() && real.startsWith(top + QLatin1Char('/'));
}

// Collects the problems of the raw document, entry by entry.
class DocumentCheck {
 public:
  explicit DocumentCheck(std::ostream& out) : out_(out) {}
  int problems = 0;

  void Problem(const std::string& where, const std::string& what) {
    out_ << where << ": " << what << "\n";
    problems++;
  }

  void Entry(int index, const QJsonValue& value) {
    if (!value.isObject()) {
      Problem("data[" + std::to_string(index) + "]", "not an object: the player skips it");
      return;
    }
    const QJsonObject e = value.toObject();
    const QString name = e.value(QLatin1String("name")).toString();
    const std::string where = "data[" + std::to_string(index) + "] (\"" + name.toStdString() + "\")";
    const QJsonValue typeValue = e.value(QLatin1String("type"));
    const QString type = typeValue.toString();
    static const QSet<QString> kinds{QStringLiteral("seg"), QStringLiteral("vid"), QStringLiteral("aud"),
                                     QStringLiteral("txt"), QStringLiteral("dls"), QStringLiteral("exm")};
    if (!typeValue.isString() || !kinds.contains(type)) {
      Problem(where, "type " + (typeValue.isString() ? "\"" + type.toStdString() + "\"" : std::string("missing")) +
                         " is not one of seg, vid, aud, txt, dls, exm: the player drops the entry");
      return;
    }
    const QJsonValue stat = e.value(QLatin1String("stat"));
    if (stat.isUndefined()) Problem(where, "no stat: the player hides the entry (published entries have stat 1)");
    else if (!WholeNumber(stat)) Problem(where, "stat is not a whole number: the player hides the entry");
    else if (stat.toInt() == 0) Problem(where, "stat 0: the player hides the entry");
    if (!e.value(QLatin1String("name")).isString() || name.isEmpty())
      Problem(where, "name missing or not a text: the player shows no name");
    Text(where, e, "desc");
    if (type == QLatin1String("seg")) return;

    const QJsonValue id = e.value(QLatin1String("_id"));
    if (!IsHex(id.toString(), 24)) Problem(where, "_id is not 24 hex digits");
    Text(where, e, "img");
    const QJsonValue imgs = e.value(QLatin1String("imgs"));
    if (!imgs.isUndefined() && !imgs.isArray()) Problem(where, "imgs is not an array of image names");
    for (const QJsonValue& i : imgs.toArray())
      if (!i.isString()) Problem(where, "imgs holds a value that is not an image name");

    const QJsonValue time = e.value(QLatin1String("time"));
    if (type == QLatin1String("vid") || type == QLatin1String("aud")) {
      Media(where, e);
    } else if (type == QLatin1String("txt") || type == QLatin1String("dls")) {
      if (!time.isUndefined() && !WholeNumber(time))
        Problem(where, "time (reading minutes) is not a whole number: the player shows no length");
      if (!e.value(QLatin1String("text")).isString()) Problem(where, "text missing or not a text: the page is empty");
    } else {
      Exam(where, e);
    }
  }

 private:
  void Text(const std::string& where, const QJsonObject& e, const char* key) {
    const QJsonValue v = e.value(QLatin1String(key));
    if (!v.isUndefined() && !v.isString()) Problem(where, std::string(key) + " is not a text: the player ignores it");
  }

  void Media(const std::string& where, const QJsonObject& e) {
    const QJsonValue cdn = e.value(QLatin1String("cdn"));
    if (!cdn.isArray() || cdn.toArray().isEmpty()) {
      Problem(where, "cdn missing or empty: the player drops the lesson (no server holds it)");
    } else {
      for (const QJsonValue& m : cdn.toArray())
        if (!WholeNumber(m) || m.toInt() < 0 || m.toInt() > 1023)
          Problem(where, "cdn holds a value that is not a server mask from 0 to 1023");
    }
    const QJsonValue size = e.value(QLatin1String("size"));
    const QJsonArray sizes = size.toArray();
    if (!size.isArray() || sizes.isEmpty() || sizes.size() > 2) {
      Problem(where, "size is not an array of one or two byte counts: the player cannot fetch the lesson");
    } else {
      for (const QJsonValue& s : sizes)
        if (!WholeNumber(s) || s.toInt() < 0) Problem(where, "size holds a value that is not a byte count");
      if (WholeNumber(sizes.at(0)) && sizes.at(0).toInt() <= 0) Problem(where, "size of the lesson file is 0");
    }
    const QJsonValue time = e.value(QLatin1String("time"));
    const bool timed = WholeNumber(time) && time.toInt() > 0;
    if (!timed) Problem(where, "time (milliseconds) missing or not a positive whole number");
    const QJsonValue chapters = e.value(QLatin1String("items"));
    if (!chapters.isUndefined() && !chapters.isArray()) Problem(where, "items (chapters) is not an array");
    for (const QJsonValue& c : chapters.toArray()) {
      const QJsonObject o = c.toObject();
      const QJsonValue at = o.value(QLatin1String("time"));
      const std::string chapter = "chapter \"" + o.value(QLatin1String("name")).toString().toStdString() + "\"";
      if (!c.isObject() || !o.value(QLatin1String("name")).isString())
        Problem(where, "a chapter is not an object with a name");
      if (!WholeNumber(at) || at.toInt() < 0)
        Problem(where, chapter + ": time (seconds) is not a whole number from 0");
      else if (timed && qint64(at.toInt()) * 1000 >= time.toInt())
        Problem(where, chapter + " starts at " + std::to_string(at.toInt()) + " s, past the lesson's end");
    }
    const QJsonValue subs = e.value(QLatin1String("subs"));
    if (!subs.isUndefined() && !subs.isArray()) Problem(where, "subs is not an array of language tags");
  }

  void Exam(const std::string& where, const QJsonObject& e) {
    const QJsonValue examValue = e.value(QLatin1String("exam"));
    if (!examValue.isObject()) {
      Problem(where, "exam settings missing: no time limit, pass mark 0, no gate");
    } else {
      const QJsonObject x = examValue.toObject();
      for (const char* key : {"time", "mark", "wait", "preq", "online"}) {
        const QJsonValue v = x.value(QLatin1String(key));
        if (!v.isUndefined() && !WholeNumber(v))
          Problem(where, std::string("exam.") + key + " is not a whole number: the player reads 0");
      }
      const int mark = x.value(QLatin1String("mark")).toInt();
      if (mark < 0 || mark > 100) Problem(where, "exam.mark is not a percentage from 0 to 100");
    }
    const QJsonArray questions = e.value(QLatin1String("items")).toArray();
    if (questions.isEmpty()) Problem(where, "the exam has no questions");
    int n = 0;
    for (const QJsonValue& q : questions) {
      ++n;
      const std::string question = where + " question " + std::to_string(n);
      const QJsonObject o = q.toObject();
      if (!q.isObject()) {
        Problem(question, "not an object");
        continue;
      }
      if (!IsHex(o.value(QLatin1String("_id")).toString(), 24)) Problem(question, "_id is not 24 hex digits");
      if (!o.value(QLatin1String("desc")).isString()) Problem(question, "desc (the question) missing or not a text");
      const QJsonArray opts = o.value(QLatin1String("opts")).toArray();
      if (opts.isEmpty() || !opts.at(0).isString() || opts.at(0).toString().trimmed().isEmpty())
        Problem(question, "no right answer (the first option is the right one)");
      else if (opts.size() < 2)
        Problem(question, "only one option: nothing to choose");
      for (const QJsonValue& opt : opts)
        if (!opt.isString()) Problem(question, "an option is not a text");
    }
  }

  std::ostream& out_;
};

QStringList InlineImages(const QString& html) {
  static const QRegularExpression source(QStringLiteral("src\\s*=\\s*[\"']/img/([^\"']+)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  for (auto it = source.globalMatch(html); it.hasNext();) names << it.next().captured(1);
  return names;
}

}  // namespace

CourseCheckResult CheckCourse(const std::string& courseJson, const std::string& contentDir, std::ostream& out,
                              const CourseCheckOptions& options) {
  QFile file(QString::fromStdString(courseJson));
  if (!file.open(QIODevice::ReadOnly)) throw Error("cannot read " + courseJson);
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (!json.isObject()) throw Error(courseJson + " is not a JSON object: " + parseError.errorString().toStdString());
  const QJsonObject course = json.object();
  const QString lid = Hex(course, "lid", 24);
  const QString cid = Hex(course, "cid", 24);
  const QString cpath = Hex(course, "cpath", 40);
  const CourseDocument doc = CourseDocument::Read(course.value(QLatin1String("info")).toObject(),
                                                  course.value(QLatin1String("data")).toArray(), QJsonObject());

  const QDir content(QString::fromStdString(contentDir));
  if (!content.exists()) throw Error("no content folder " + contentDir);

  DocumentCheck check(out);
  const QJsonValue tag = course.value(QLatin1String("tag"));
  static const QRegularExpression tagForm(QStringLiteral("^([0-9A-Fa-f]{2}){1,64}$"));
  if (!tagForm.match(tag.toString()).hasMatch())
    check.Problem("tag", "not 2 to 128 hex digits (an even count): the course server refuses the course");
  if (!course.value(QLatin1String("info")).isObject()) check.Problem("info", "missing or not an object");
  if (course.value(QLatin1String("info")).toObject().value(QLatin1String("name")).toString().isEmpty())
    check.Problem("info.name", "missing: the course has no name in the course list");
  if (!course.value(QLatin1String("data")).isArray()) check.Problem("data", "missing or not an array: no lessons");
  const QJsonArray data = course.value(QLatin1String("data")).toArray();
  for (int i = 0; i < data.size(); ++i) check.Entry(i, data.at(i));
  if (!doc.items.isEmpty() && doc.items.first().segment < 0 && !doc.segments.isEmpty())
    check.Problem("data", "items before the first segment are shown above every segment");

  // Images: the cover, every name the entries use and every picture in a text lesson.
  QString images = QString::fromStdString(options.imagesDir);
  if (images.isEmpty()) {
    const QDir beside = QFileInfo(file).absoluteDir();
    images = beside.exists(QStringLiteral("img")) ? beside.filePath(QStringLiteral("img"))
                                                  : QDir(beside.filePath(QStringLiteral(".."))).filePath(QStringLiteral("img"));
  }
  QStringList imageNames = doc.images;
  if (!doc.summary.img.isEmpty()) imageNames.prepend(doc.summary.img);
  for (const CourseItem& item : doc.items)
    if (item.kind == CourseItem::Text) imageNames << InlineImages(item.text);
  imageNames.removeDuplicates();
  for (const QString& name : imageNames)
    if (!InsideAndFile(images, QDir(images).filePath(name)))
      check.Problem("image \"" + name.toStdString() + "\"", "missing from " + QDir::toNativeSeparators(images).toStdString());

  CourseCheckResult result;
  result.problems = check.problems;
  bool perServer = false;
  for (int n = 0; n <= 9; n++)
    perServer = perServer || content.exists(QStringLiteral("server%1").arg(n));
  const QString coursePath = lid + QLatin1Char('/') + cpath.toLower() + QLatin1Char('/') + cid + QLatin1Char('/');

  // The caption languages of each media entry, by its id as written.
  QHash<QString, QJsonArray> subsOf;
  for (const QJsonValue& v : data) {
    const QJsonObject e = v.toObject();
    if (e.value(QLatin1String("subs")).isArray())
      subsOf.insert(e.value(QLatin1String("_id")).toString(), e.value(QLatin1String("subs")).toArray());
  }

  for (const CourseItem& item : doc.items) {
    if (item.kind != CourseItem::Media) continue;
    result.lessons++;
    // Caption files lie beside the lesson's normal file, on every server that holds it.
    for (const QJsonValue& lang : subsOf.value(item.id)) {
      const QString name = WebVtt::FileName(QString::fromLatin1(item.mid.toHex()), lang.toString());
      const std::string where = "\"" + item.name.toStdString() + "\" captions " + lang.toString().toStdString();
      if (name.isEmpty()) {
        out << where << ": not a language tag\n";
        result.problems++;
        continue;
      }
      const int mask = item.media.cdn[0] < 1 ? 1 : item.media.cdn[0];
      QSet<QString> seen;
      for (int n = 0; n <= 9; n++) {
        if (!(mask & (1 << n))) continue;
        const QString relative = (perServer ? QStringLiteral("server%1/").arg(n) : QString()) + coursePath + name;
        if (seen.contains(relative)) continue;
        seen.insert(relative);
        const QString path = content.filePath(relative);
        std::string problem;
        if (!QFileInfo::exists(path)) {
          problem = "missing";
        } else if (!InsideAndFile(content.path(), path)) {
          problem = "not a file inside the content folder (the servers will not serve it)";
        } else {
          QFile f(path);
          const WebVtt::Track track = f.open(QIODevice::ReadOnly) ? WebVtt::Parse(f.readAll()) : WebVtt::Track();
          if (!track.valid) problem = "not a WebVTT file";
          else if (!track.problems.isEmpty()) problem = "does not read: " + track.problems.first().toStdString();
          else {
            qint64 end = 0;
            for (const WebVtt::Cue& c : track.cues) end = std::max(end, c.endMs);
            if (end > (qint64(item.length) + 1) * 1000)
              problem = "ends at " + std::to_string(end / 1000) + " s, after the lesson (" + std::to_string(item.length) + " s)";
          }
        }
        if (problem.empty()) continue;
        out << relative.toStdString() << " (" << where << "): " << problem << "\n";
        result.problems++;
      }
    }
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
        LessonFacts facts;
        if (!info.exists())
          problem = "missing";
        else if (!InsideAndFile(content.path(), path))
          problem = "not a file inside the content folder (the servers will not serve it)";
        else if (info.size() != size)
          problem = "size " + std::to_string(info.size()) + ", the course says " + std::to_string(size);
        else if (facts = ReadLesson(path); !facts.problem.empty())
          problem = "not a valid lesson: " + facts.problem;
        else if (std::llabs(facts.seconds - item.length) > 1)
          problem = "lasts " + std::to_string(facts.seconds) + " s, the course says " + std::to_string(item.length) +
                    " s (time is in milliseconds)";
        if (problem.empty()) continue;
        out << shown << ": " << problem << "\n";
        result.problems++;
      }
    }
  }
  return result;
}

}  // namespace orva
