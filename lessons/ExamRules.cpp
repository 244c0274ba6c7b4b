#include "lessons/ExamRules.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <climits>

namespace ExamRules {

namespace {
// The screen's fixed texts are translation keys of the exam screen.
QString T(const char* key) { return QCoreApplication::translate("MExam", key); }

// A property: its icon glyph, kept on one line with its text by the span.
QString Property(ushort icon, const QString& span)
{
    const int open = span.indexOf(QLatin1Char('>')) + 1;
    return span.left(open) + QChar(icon) + span.mid(open);
}

char SignedByte(int v)
{
    return char(qBound(-128, v, 127));
}
}  // namespace

QString RetakeText(int wait)
{
    if (wait <= 60)
        return T("%1 Minutes").arg(wait);
    if (wait <= 1440)
        return T("%1 Hours").arg((wait + 30) / 60);
    return T("%1 Days").arg((qint64(wait) + 720) / 1440);
}

QString PropertyLine(bool passed, bool prerequisite, int mark, int minutes, int wait, Qt::LayoutDirection direction)
{
    const QString nowrap = QStringLiteral("<span style='white-space: nowrap'> ");
    const QString end = QStringLiteral("</span>");
    QStringList parts;
    if (passed)
        parts << Property(0xE004, QStringLiteral("<span style='white-space: nowrap; color: ") + QLatin1String(Palette::Passed) + QStringLiteral(";'> ") +
                                      T("Exam Passed").toHtmlEscaped() + end);
    if (prerequisite)
        parts << Property(0xE001, QStringLiteral("<span style='white-space: nowrap; color: #B05;'> ") +
                                      T("Exam Prerequisite").toHtmlEscaped() + end);
    if (mark != 0)
        parts << Property(0xE002, nowrap + T("Exam Mark: %1").toHtmlEscaped().arg(mark) + end);
    if (minutes != 0)
        parts << Property(0xE000, nowrap + T("Exam Duration: %1").toHtmlEscaped().arg(minutes) + end);
    if (wait != 0)
        parts << Property(0xE003, nowrap + T("Exam Retake: %1").toHtmlEscaped().arg(RetakeText(wait).toHtmlEscaped()) + end);
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>") +
           parts.join(QStringLiteral("     ")) + Mark(direction) + QStringLiteral("</div>");
}

QChar Mark(Qt::LayoutDirection direction)
{
    return QChar(direction == Qt::LeftToRight ? 0x200E : 0x200F);
}

Qt::LayoutDirection TextDirection(const QString& text, Qt::LayoutDirection fallback)
{
    for (int i = 0; i < text.size(); ++i) {
        uint c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return fallback;
}

std::array<int, 4> Positions(const std::function<quint32()>& random)
{
    std::array<int, 4> p{0, 1, 2, 3};
    for (int m = 3; m >= 1; --m) {
        const quint64 r = random();
        const int k = int((quint64(m + 1) * r) >> 32);
        std::swap(p[m], p[k]);
    }
    return p;
}

QPair<int, int> Cell(const std::array<int, 4>& positions, int option)
{
    const int place = option < 4 ? positions[option] : option;
    return {place / 2, place % 2};
}

QString Clock(int seconds)
{
    const int s = qMax(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

Countdown::Countdown(qint64 now, qint64 monotonicMs, int seconds)
    : seconds(qMax(0, seconds)), began(now), beganMs(monotonicMs)
{
}

qint64 Countdown::Elapsed(qint64 now, qint64 monotonicMs) const
{
    return qMax<qint64>(qMax<qint64>(0, now - began), qMax<qint64>(0, monotonicMs - beganMs) / 1000);
}

QString Countdown::Tick(qint64 now, qint64 monotonicMs, bool* ended)
{
    const qint64 left = qMin<qint64>(qint64(seconds) + 1 - Elapsed(now, monotonicMs), seconds);
    *ended = left <= 0;
    return Clock(int(qMax<qint64>(0, left)));
}

QString WaitSpan(int r)
{
    QString text;
    // From a whole day, hour or minute on, not only above it: 60 seconds read "1:0", not "0".
    if (r >= 86400)
        text += QStringLiteral("%1d/").arg(r / 86400);
    if (r >= 3600)
        text += QStringLiteral("%1:").arg(r % 86400 / 3600);
    if (r >= 60)
        text += QStringLiteral("%1:").arg(r % 3600 / 60);
    return text + QString::number(r % 60);
}

QString WaitText(int seconds)
{
    return QStringLiteral("› ") + T("Exam Retake After: %1").toHtmlEscaped().arg(WaitSpan(seconds));
}

int Seconds(int minutes)
{
    return int(qBound<qint64>(0, qint64(minutes) * 60, INT_MAX));
}

qint64 Remaining(qint64 failedAt, int wait, qint64 now)
{
    return failedAt + qint64(wait) * 60 - now;
}

int ServerWait(const QByteArray& header)
{
    const QByteArray text = header.trimmed();
    bool number = false;
    const qint64 wait = text.toLongLong(&number);
    if (number)
        return int(qBound<qint64>(INT_MIN, wait, INT_MAX));
    // Too large for 64 bits: still a number, so still a wait (or, negative, none).
    int start = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    if (text.size() <= start)
        return 0;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return 0;
    return text.startsWith('-') ? INT_MIN : INT_MAX;
}

qint64 ServerWaitStamp(qint64 now, int w, int wait)
{
    return now + w - qint64(wait) * 60;
}

qint64 LongestWait(int wait, int serverWait)
{
    return qMax<qint64>(qMax(0, wait) * qint64(60), qMax(0, serverWait));
}

int Percent(int correct, int count)
{
    if (count <= 0)
        return 0;
    return int((qint64(correct) * 200 + count) / (2 * qint64(count)));
}

int Correct(const QList<int>& selected)
{
    int correct = 0;
    for (int s : selected)
        correct += s == 0;
    return correct;
}

QByteArray ResultBody(const QByteArray& exam, int correct, const QList<QByteArray>& questions,
                      const QList<int>& selected)
{
    QByteArray body = exam.left(12);
    body.append(SignedByte(correct));
    for (int i = 0; i < questions.size() && i < selected.size(); ++i) {
        if (selected[i] < 0)
            continue;
        body.append(questions[i].left(12));
        body.append(SignedByte(selected[i]));
    }
    return body;
}

QString ResultText(bool passed, int correct, int count)
{
    return (passed ? QStringLiteral("<div style='color:") + QLatin1String(Palette::Passed) + QStringLiteral("'>› ") + T("Exam Result Passed: %1 of %2").toHtmlEscaped()
                   : QStringLiteral("<div style='color:#B05'>› ") + T("Exam Result Failed: %1 of %2").toHtmlEscaped())
               .arg(correct)
               .arg(count) +
           QStringLiteral("</div>");
}

QString ConnectionText() { return QStringLiteral("› ") + T("Exam No Connection.").toHtmlEscaped(); }
QString TimeOverText() { return QStringLiteral("› ") + T("Exam Time Over.").toHtmlEscaped(); }

QByteArray AddPassed(const QByteArray& userState, const QString& examId)
{
    QJsonObject state = QJsonDocument::fromJson(userState).object();   // empty when not an object
    QJsonArray exams = state.value(QStringLiteral("exams")).toArray();
    if (!exams.contains(examId))
        exams.append(examId);
    state.insert(QStringLiteral("exams"), exams);
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

qint64 FailedAt(const QByteArray& exam)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(exam);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

bool SetFailedAt(const QByteArray& exam, qint64 seconds)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(exam);
    q.addBindValue(seconds);
    return q.exec();
}

bool RecordFailure(const QByteArray& exam, qint64 seconds, QSqlError* error)
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery q(db);
    // The table exists before the transaction, so the delete below never fails for want of it.
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS examstarts (id BLOB PRIMARY KEY, started INTEGER)"))) {
        *error = q.lastError();
        return false;
    }
    if (!db.transaction()) {
        *error = db.lastError();
        return false;
    }
    QSqlQuery write(db);
    write.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    write.addBindValue(exam);
    write.addBindValue(seconds);
    bool ok = write.exec();
    QSqlError failed = write.lastError();
    if (ok) {
        QSqlQuery clear(db);
        clear.prepare(QStringLiteral("DELETE FROM examstarts WHERE id=?"));
        clear.addBindValue(exam);
        ok = clear.exec();
        failed = clear.lastError();
    }
    if (ok && !db.commit()) {
        ok = false;
        failed = db.lastError();
    }
    if (!ok) {
        db.rollback();
        *error = failed;
    }
    return ok;
}

int ServerWaitOf(const QByteArray& exam)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT wait FROM examwaits WHERE id=?"));
    q.addBindValue(exam);
    return q.exec() && q.next() ? int(qBound<qint64>(0, q.value(0).toLongLong(), INT_MAX)) : 0;
}

bool SetServerWait(const QByteArray& exam, int seconds)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS examwaits (id BLOB PRIMARY KEY, wait INTEGER)")))
        return false;
    q.prepare(QStringLiteral("REPLACE INTO examwaits (id, wait) VALUES (?, ?)"));
    q.addBindValue(exam);
    q.addBindValue(seconds);
    return q.exec();
}

qint64 StartedAt(const QByteArray& exam)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT started FROM examstarts WHERE id=?"));
    q.addBindValue(exam);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

bool SetStartedAt(const QByteArray& exam, qint64 seconds)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS examstarts (id BLOB PRIMARY KEY, started INTEGER)")))
        return false;
    q.prepare(QStringLiteral("REPLACE INTO examstarts (id, started) VALUES (?, ?)"));
    q.addBindValue(exam);
    q.addBindValue(seconds);
    return q.exec();
}

void ClearStartedAt(const QByteArray& exam)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM examstarts WHERE id=?"));
    q.addBindValue(exam);
    q.exec();   // no table: nothing to clear
}

qint64 SettleInterrupted(const QByteArray& exam)
{
    const qint64 failed = FailedAt(exam);
    const qint64 started = StartedAt(exam);
    if (started <= 0)
        return failed;
    ClearStartedAt(exam);
    if (started <= failed)
        return failed;
    SetFailedAt(exam, started);
    return started;
}

bool StorePassed(const QByteArray& lid, const QString& examId)
{
    QSqlQuery read;
    read.prepare(QStringLiteral("SELECT user FROM licences WHERE lid=?"));
    read.addBindValue(lid);
    if (!read.exec())
        return false;
    const bool found = read.next();
    const QByteArray user = AddPassed(found ? read.value(0).toByteArray() : QByteArray(), examId);
    read.finish();
    QSqlQuery write;
    write.prepare(found ? QStringLiteral("UPDATE licences SET user=? WHERE lid=?")
                        : QStringLiteral("INSERT INTO licences (user, lid) VALUES (?, ?)"));
    write.addBindValue(user);
    write.addBindValue(lid);
    return write.exec();
}

}  // namespace ExamRules
