#include "Captions.h"

#include "core/WebVtt.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

namespace orva {

namespace {

QString Clock(qint64 ms)
{
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// SRT to WebVTT text, keeping SRT's line numbers for the problems it finds.
bool SrtToVtt(const QStringList& lines, QString* vtt, QString* problem)
{
    static const QRegularExpression timing(QStringLiteral(
        "^\\s*(\\d{1,3}):(\\d{2}):(\\d{2})[,.](\\d{3})\\s*-->\\s*(\\d{1,3}):(\\d{2}):(\\d{2})[,.](\\d{3})(?:\\s.*)?$"));
    static const QRegularExpression font(QStringLiteral("</?font\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*$"));
    QString out = QStringLiteral("WEBVTT\n");
    int i = 0;
    const int n = lines.size();
    while (i < n) {
        while (i < n && lines[i].trimmed().isEmpty()) ++i;
        if (i >= n) break;
        if (number.match(lines[i]).hasMatch() && i + 1 < n && !lines[i + 1].trimmed().isEmpty()) ++i;
        const auto m = timing.match(lines[i]);
        if (!m.hasMatch()) {
            *problem = QStringLiteral("line %1: bad timestamp (want 00:00:01,000 --> 00:00:02,500)").arg(i + 1);
            return false;
        }
        auto ms = [&](int at) {
            return m.captured(at).toLongLong() * 3600000 + m.captured(at + 1).toLongLong() * 60000 +
                   m.captured(at + 2).toLongLong() * 1000 + m.captured(at + 3).toLongLong();
        };
        if (m.captured(2).toInt() > 59 || m.captured(3).toInt() > 59 || m.captured(6).toInt() > 59 ||
            m.captured(7).toInt() > 59) {
            *problem = QStringLiteral("line %1: bad timestamp (minutes and seconds run to 59)").arg(i + 1);
            return false;
        }
        if (ms(5) < ms(1)) {
            *problem = QStringLiteral("line %1: the cue ends before it starts").arg(i + 1);
            return false;
        }
        out += QLatin1Char('\n') + Clock(ms(1)) + QStringLiteral(" --> ") + Clock(ms(5)) + QLatin1Char('\n');
        ++i;
        for (; i < n && !lines[i].trimmed().isEmpty(); ++i) {
            QString text = lines[i];
            text.remove(font);
            // "-->" may not appear in cue text.
            text.replace(QStringLiteral("-->"), QStringLiteral("--&gt;"));
            out += text + QLatin1Char('\n');
        }
    }
    *vtt = out;
    return true;
}

QString AlignName(WebVtt::Cue::Align a)
{
    switch (a) {
    case WebVtt::Cue::Align::Start: return QStringLiteral("start");
    case WebVtt::Cue::Align::End: return QStringLiteral("end");
    case WebVtt::Cue::Align::Left: return QStringLiteral("left");
    case WebVtt::Cue::Align::Right: return QStringLiteral("right");
    default: return QString();
    }
}

}  // namespace

CaptionResult NormaliseCaptions(const QByteArray& input, qint64 maxMs)
{
    CaptionResult r;
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(input.constData(), input.size(), &state);
    if (state.invalidChars > 0) {
        r.problem = QStringLiteral("the file is not UTF-8 text");
        return r;
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString vtt = text;
    if (!text.startsWith(QLatin1String("WEBVTT"))) {
        if (!SrtToVtt(text.split(QLatin1Char('\n')), &vtt, &r.problem)) return r;
    }
    const WebVtt::Track track = WebVtt::Parse(vtt.toUtf8());
    if (!track.valid) {
        r.problem = QStringLiteral("neither WebVTT nor SRT");
        return r;
    }
    if (!track.problems.isEmpty()) {
        r.problem = track.problems.first();
        return r;
    }
    if (track.cues.isEmpty()) {
        r.problem = QStringLiteral("the file has no cues");
        return r;
    }
    QString out = QStringLiteral("WEBVTT\n");
    for (const WebVtt::Cue& c : track.cues) {
        if (maxMs >= 0 && c.endMs > maxMs + 1000) {
            r.problem = QStringLiteral("the cue at %1 ends at %2, after the lesson's end (%3)")
                            .arg(Clock(c.startMs), Clock(c.endMs), Clock(maxMs));
            return r;
        }
        out += QLatin1Char('\n');
        if (!c.id.isEmpty() && !c.id.contains(QLatin1String("-->"))) out += c.id + QLatin1Char('\n');
        out += Clock(c.startMs) + QStringLiteral(" --> ") + Clock(c.endMs);
        if (c.lineSet)
            out += QStringLiteral(" line:") + QString::number(c.line) + (c.linePercent ? QStringLiteral("%") : QString());
        if (!AlignName(c.align).isEmpty()) out += QStringLiteral(" align:") + AlignName(c.align);
        QString body = c.html;
        body.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
        while (body.contains(QStringLiteral("\n\n"))) body.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
        out += QLatin1Char('\n') + body.trimmed() + QLatin1Char('\n');
        ++r.cues;
    }
    r.vtt = out.toUtf8();
    return r;
}

}  // namespace orva
