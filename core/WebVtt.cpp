/*
 * Parses WebVTT caption text into a Track of timed cues and answers which cues show at a given
 * moment. Parse decodes UTF-8, splits lines, checks the signature, skips the header and groups
 * lines into blocks. A cue block's timing line goes through ReadTime and ReadSettings, and its
 * payload goes through ReadPayload, which fills plain text, escaped rich text and the direction
 * together. Problems are collected in the track with line numbers and capped by Note. Cues end up
 * stably sorted by start, then end, which the binary search in ActiveAt depends on.
 */
#include "core/WebVtt.h"

#include <QStringRef>

#include <algorithm>

namespace WebVtt {
namespace {

// A file of nothing but broken blocks would otherwise give one line per block.
constexpr int kMaxProblems = 100;

// Only ASCII 0-9; digits of other scripts are not taken.
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool IsAsciiLetter(QChar c)
{
    // OR-ing 0x20 folds ASCII capitals onto lower case, so one range covers both: 'Q' (0x51)
    // becomes 'q' (0x71), while '@' and '[' land outside a..z.
    const ushort u = c.unicode() | 0x20;
    return u >= 'a' && u <= 'z';
}
bool IsSpace(QChar c)
{
    const ushort u = c.unicode();
    // Line ends are not spaces here; the tag readers in ReadPayload test '\n' separately.
    return u == ' ' || u == '\t' || u == '\f';
}

void Note(Track& t, int line, const char* what)
{
    // Up to 100 entries are kept; the next call adds one marker (size becomes 101) and every later
    // call adds nothing.
    if (t.problems.size() < kMaxProblems)
        t.problems << QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(what));
    else if (t.problems.size() == kMaxProblems)
        t.problems << QStringLiteral("more problems left out");
}

// Reads up to 18 digits into value; false when more follow (no file has such times).
int Digits(const QChar* p, int n, int& pos, qint64& value)
{
    // The count keeps rising past 18 so callers can refuse long runs, while value stops growing
    // and stays below the qint64 limit.
    value = 0;
    int count = 0;
    while (pos < n && IsDigit(p[pos])) {
        if (count < 18)
            value = value * 10 + (p[pos].unicode() - '0');
        ++count;
        ++pos;
    }
    return count;
}

// "[h+:]mm:ss.ttt" at pos, as the W3C rules read it: a first part that is not two digits
// of at most 59 is hours; minutes and seconds two digits of at most 59, fractions three.
bool ReadTime(const QChar* p, int n, int& pos, qint64& ms)
{
    qint64 a = 0, b = 0, c = 0, f = 0;
    const int ca = Digits(p, n, pos, a);
    // At most 10 hour digits, so the millisecond total below stays well within qint64.
    if (ca == 0 || ca > 10)
        return false;
    // "75:10.000" makes 75 hours and then needs a third part; "05:10.000" is read as minutes and
    // seconds.
    const bool hours = ca != 2 || a > 59;
    if (pos >= n || p[pos] != QLatin1Char(':'))
        return false;
    ++pos;
    if (Digits(p, n, pos, b) != 2)
        return false;
    qint64 h = 0, m = a, s = b;
    // A two-digit first part still becomes hours when another ':' follows: "01:02:03.004" gives h
    // 1, m 2, s 3.
    if (hours || (pos < n && p[pos] == QLatin1Char(':'))) {
        if (pos >= n || p[pos] != QLatin1Char(':'))
            return false;
        ++pos;
        if (Digits(p, n, pos, c) != 2)
            return false;
        h = a;
        m = b;
        s = c;
    }
    // Minutes and seconds are checked after the parts are assigned; hours have no upper limit.
    if (m > 59 || s > 59)
        return false;
    if (pos >= n || p[pos] != QLatin1Char('.'))
        return false;
    ++pos;
    if (Digits(p, n, pos, f) != 3)
        return false;
    // "01:02:03.004" gives ((1*60+2)*60+3)*1000+4 = 3723004 ms.
    ms = ((h * 60 + m) * 60 + s) * 1000 + f;
    return true;
}

void SkipSpace(const QChar* p, int n, int& pos)
{
    while (pos < n && IsSpace(p[pos]))
        ++pos;
}

// "12", "-3", "40%", "12.5%"; an optional ",start|center|end" line alignment is ignored.
void ReadLine(const QStringRef& value, Cue& cue)
{
    QStringRef v = value;
    // Only the text before the first comma is read.
    const int comma = v.indexOf(QLatin1Char(','));
    if (comma >= 0)
        v = v.left(comma);
    if (v.isEmpty())
        return;
    if (v.endsWith(QLatin1Char('%'))) {
        const QStringRef num = v.left(v.size() - 1);
        int dots = 0;
        for (const QChar c : num) {
            if (c == QLatin1Char('.'))
                ++dots;
            else if (!IsDigit(c))
                return;
        }
        // Digits with at most one inner dot: "12.5%" passes, while ".5%", "5.%" and "1.2.3%" are
        // refused and leave the cue as it was.
        if (num.isEmpty() || dots > 1 || num.front() == QLatin1Char('.') || num.back() == QLatin1Char('.'))
            return;
        bool ok = false;
        const double pct = num.toDouble(&ok);
        if (!ok || pct < 0 || pct > 100)
            return;
        cue.lineSet = true;
        cue.linePercent = true;
        cue.line = pct;
        return;
    }
    const QStringRef num = v.startsWith(QLatin1Char('-')) ? v.mid(1) : v;
    // At most nine digits, so toInt cannot overflow; v keeps its sign, so "-3" gives -3.
    if (num.isEmpty() || num.size() > 9)
        return;
    for (const QChar c : num)
        if (!IsDigit(c))
            return;
    cue.lineSet = true;
    cue.linePercent = false;
    cue.line = v.toInt();
}

void ReadSettings(const QStringRef& rest, Cue& cue)
{
    const QChar* p = rest.unicode();
    const int n = rest.size();
    int pos = 0;
    // Space-separated name:value tokens; unknown names are skipped, and a later token overwrites
    // what an earlier one of the same name set.
    while (pos < n) {
        SkipSpace(p, n, pos);
        const int begin = pos;
        while (pos < n && !IsSpace(p[pos]))
            ++pos;
        const QStringRef token = rest.mid(begin, pos - begin);
        const int colon = token.indexOf(QLatin1Char(':'));
        // This skips a token with no colon, an empty name (":x") or an empty value ("line:").
        if (colon <= 0 || colon == token.size() - 1)
            continue;
        const QStringRef name = token.left(colon);
        const QStringRef value = token.mid(colon + 1);
        if (name == QLatin1String("line")) {
            ReadLine(value, cue);
        } else if (name == QLatin1String("align")) {
            // "middle" counts as center; any other value leaves the alignment unchanged.
            if (value == QLatin1String("start"))
                cue.align = Cue::Align::Start;
            else if (value == QLatin1String("center") || value == QLatin1String("middle"))
                cue.align = Cue::Align::Center;
            else if (value == QLatin1String("end"))
                cue.align = Cue::Align::End;
            else if (value == QLatin1String("left"))
                cue.align = Cue::Align::Left;
            else if (value == QLatin1String("right"))
                cue.align = Cue::Align::Right;
        }
    }
}

// Each name maps to one UTF-16 code unit; every entry below lies in the Basic Multilingual Plane.
struct Named {
    const char* name;
    ushort code;
};
// The references caption files use; any other name stays as written.
constexpr Named kNamed[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"nbsp", 0xA0},    {"lrm", 0x200E},
    {"rlm", 0x200F},   {"quot", '"'},     {"apos", '\''},    {"hellip", 0x2026}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"copy", 0xA9},    {"reg", 0xAE},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"shy", 0xAD},
    {"zwj", 0x200D},   {"zwnj", 0x200C},
};

// Reads a character reference at p[pos] == '&'. On success appends the character(s) to out
// and moves pos past the reference; otherwise leaves pos alone.
bool ReadEntity(const QChar* p, int n, int& pos, QString& out)
{
    int q = pos + 1;
    if (q < n && p[q] == QLatin1Char('#')) {
        ++q;
        const bool hex = q < n && (p[q] == QLatin1Char('x') || p[q] == QLatin1Char('X'));
        if (hex)
            ++q;
        const int begin = q;
        uint code = 0;
        bool big = false;
        // Digits are still consumed once code passes U+10FFFF, but code stops growing, so uint
        // never wraps; big turns the whole reference into U+FFFD.
        while (q < n) {
            const ushort u = p[q].unicode();
            int d = -1;
            if (u >= '0' && u <= '9')
                d = u - '0';
            else if (hex && (u | 0x20) >= 'a' && (u | 0x20) <= 'f')
                d = (u | 0x20) - 'a' + 10;
            if (d < 0)
                break;
            if (code > 0x10FFFF)
                big = true;
            else
                code = code * (hex ? 16 : 10) + uint(d);
            ++q;
        }
        // "&#;" or "&#x" with no digits is no reference, and the caller writes the '&' as text.
        if (q == begin)
            return false;
        // The ';' is optional for numeric references.
        if (q < n && p[q] == QLatin1Char(';'))
            ++q;
        if (big || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        // Code points above U+FFFF, such as "&#x1F600;", are written as a surrogate pair.
        if (QChar::requiresSurrogates(code)) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(ushort(code));
        }
        pos = q;
        return true;
    }
    const int begin = q;
    // At most nine letters or digits are read, and ';' must follow at once, so a longer name
    // fails. Matching is exact and case-sensitive: "&AMP;" stays as written.
    while (q < n && q - begin <= 8 && (IsAsciiLetter(p[q]) || IsDigit(p[q])))
        ++q;
    if (q == begin || q >= n || p[q] != QLatin1Char(';'))
        return false;
    for (const Named& e : kNamed) {
        if (QLatin1String(e.name) == QStringView(p + begin, q - begin)) {
            out += QChar(e.code);
            pos = q + 1;
            return true;
        }
    }
    return false;
}

// Only these four characters are escaped, and LF becomes <br>; everything else is copied.
void AppendEscaped(QString& html, QStringView s)
{
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&': html += QLatin1String("&amp;"); break;
        case '<': html += QLatin1String("&lt;"); break;
        case '>': html += QLatin1String("&gt;"); break;
        case '"': html += QLatin1String("&quot;"); break;
        case '\n': html += QLatin1String("<br>"); break;
        default: html += c;
        }
    }
}

enum class Tag { Other, B, I, U, C, V, Lang, Ruby, Rt };

// Exact, case-sensitive names: "B" is Other and gets dropped.
Tag TagOf(QStringView name)
{
    if (name == QLatin1String("b")) return Tag::B;
    if (name == QLatin1String("i")) return Tag::I;
    if (name == QLatin1String("u")) return Tag::U;
    if (name == QLatin1String("c")) return Tag::C;
    if (name == QLatin1String("v")) return Tag::V;
    if (name == QLatin1String("lang")) return Tag::Lang;
    if (name == QLatin1String("ruby")) return Tag::Ruby;
    if (name == QLatin1String("rt")) return Tag::Rt;
    return Tag::Other;
}

const char* HtmlName(Tag t)
{
    switch (t) {
    case Tag::B: return "b";
    case Tag::I: return "i";
    case Tag::U: return "u";
    default: return nullptr;
    }
}

// 1 when the first strong character of s is left to right, 2 right to left, 0 none.
int Strong(QStringView s)
{
    const int n = int(s.size());
    for (int k = 0; k < n; ++k) {
        uint code = s[k].unicode();
        // Surrogate pairs are combined so characters above U+FFFF get their own direction.
        if (QChar::isHighSurrogate(code) && k + 1 < n && s[k + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(ushort(code), s[++k].unicode());
        switch (QChar::direction(code)) {
        case QChar::DirL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
            return 1;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return 2;
        default:
            break;
        }
    }
    return 0;
}

// The cue's payload into plain text, safe rich text and the spoken text alone (for the
// direction). An end tag closes the innermost element only when it names it (or a ruby
// around an open rt), as the W3C rules do; elements still open at the end are closed.
void ReadPayload(QStringView payload, Cue& cue)
{
    const QChar* p = payload.data();
    const int n = int(payload.size());
    QString& text = cue.text;
    QString& html = cue.html;
    int direction = 0;  // 0 until the spoken text's first strong character: 1 LTR, 2 RTL
    text.reserve(n);
    html.reserve(n + 16);
    QVector<Tag> open;
    QString chars;

    // All visible text passes through here so text, html and direction stay in step; direction is
    // fixed by the first chunk that holds a strong character.
    auto put = [&](QStringView s) {
        text += s;
        if (direction == 0)
            direction = Strong(s);
        AppendEscaped(html, s);
    };
    // This pops the innermost element. For "<ruby>A<rt>b</rt></ruby>" the text reads "A(b)",
    // because closing rt writes ")".
    auto close = [&]() {
        const Tag t = open.takeLast();
        if (const char* h = HtmlName(t))
            html += QLatin1String("</") + QLatin1String(h) + QLatin1Char('>');
        else if (t == Tag::Rt)
            put(u")");
    };

    int pos = 0;
    while (pos < n) {
        const QChar c = p[pos];
        if (c == QLatin1Char('&')) {
            chars.clear();
            // On a failed reference only the '&' is written, and scanning resumes right after it,
            // so the rest is read as text.
            if (ReadEntity(p, n, pos, chars)) {
                put(chars);
            } else {
                put(u"&");
                ++pos;
            }
            continue;
        }
        if (c != QLatin1Char('<')) {
            int end = pos + 1;
            // A run of text up to the next '<' or '&' is put in one go.
            while (end < n && p[end] != QLatin1Char('<') && p[end] != QLatin1Char('&'))
                ++end;
            put(QStringView(p + pos, end - pos));
            pos = end;
            continue;
        }
        // A tag: up to '>' or the end of the payload.
        int end = pos + 1;
        while (end < n && p[end] != QLatin1Char('>'))
            ++end;
        const QStringView inside(p + pos + 1, end - pos - 1);
        // An unclosed '<' swallows the rest of the payload, so nothing after it is shown.
        const bool unended = end >= n;
        pos = unended ? n : end + 1;
        if (unended || inside.isEmpty() || IsDigit(inside.front()))
            continue;  // "<>" or a timestamp tag: karaoke timing, not shown
        if (inside.front() == QLatin1Char('/')) {
            int len = 1;
            // The end-tag name stops at a space or '.': "</c.yellow>" reads as c.
            while (len < inside.size() && !IsSpace(inside[len]) && inside[len] != QLatin1Char('.'))
                ++len;
            const Tag t = TagOf(inside.mid(1, len - 1));
            if (t == Tag::Other || open.isEmpty())
                continue;
            // A mismatched end tag is ignored: in "<b><i>x</b>" both stay open until the final
            // loop closes them.
            if (open.last() == t) {
                close();
            } else if (t == Tag::Ruby && open.last() == Tag::Rt && open.size() >= 2
                       && open[open.size() - 2] == Tag::Ruby) {
                close();
                close();
            }
            continue;
        }
        int len = 0;
        // Classes after '.' are ignored: "<v.loud Ann>" is read as V.
        while (len < inside.size() && !IsSpace(inside[len]) && inside[len] != QLatin1Char('.')
               && inside[len] != QLatin1Char('\n'))
            ++len;
        const Tag t = TagOf(inside.left(len));
        if (t == Tag::Other)
            continue;
        // An rt counts only directly inside a ruby; anywhere else it is dropped without being
        // pushed.
        if (t == Tag::Rt && (open.isEmpty() || open.last() != Tag::Ruby))
            continue;
        open.append(t);
        if (const char* h = HtmlName(t)) {
            html += QLatin1Char('<') + QLatin1String(h) + QLatin1Char('>');
        } else if (t == Tag::Rt) {
            put(u"(");
        } else if (t == Tag::V) {
            // The annotation after the class list and whitespace is the speaker's name.
            int a = len;
            while (a < inside.size() && !IsSpace(inside[a]) && inside[a] != QLatin1Char('\n'))
                ++a;
            const QString name = inside.mid(a).toString().simplified();
            if (!name.isEmpty()) {
                QString decoded;
                const QChar* np = name.unicode();
                const int nn = name.size();
                for (int k = 0; k < nn;) {
                    // References in the name are decoded as in the payload; failed ones stay as
                    // written.
                    if (np[k] == QLatin1Char('&') && ReadEntity(np, nn, k, decoded))
                        continue;
                    decoded += np[k++];
                }
                const QString prefix = decoded + QLatin1String(": ");
                // The prefix bypasses put, so a speaker's name never decides the direction.
                text += prefix;
                AppendEscaped(html, prefix);
            }
        }
    }
    // Closing what is still open keeps every b/i/u pair balanced in html and gives every rt its
    // ")".
    while (!open.isEmpty())
        close();
    // With no strong character at all, the cue stays left to right.
    cue.rightToLeft = direction == 2;
}

bool StartsWithKeyword(const QStringRef& line, QLatin1String word)
{
    // The keyword must stand alone or be followed by a space: "WEBVTT" and "WEBVTT x" pass,
    // "WEBVTTX" does not; case matters.
    return line.startsWith(word) && (line.size() == word.size() || IsSpace(line.at(word.size())));
}

}  // namespace

Track Parse(const QByteArray& utf8)
{
    Track t;
    // The whole input: the QByteArray overload would stop at the first NUL byte.
    QString s = QString::fromUtf8(utf8.constData(), utf8.size());
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    // This runs before the lines are taken, and s stays unchanged after it, because every entry of
    // lines and the payload positions refer into s.
    s.replace(QChar(0), QChar(0xFFFD));

    // Lines, ended by CRLF, CR or LF.
    QVector<QStringRef> lines;
    lines.reserve(s.size() / 24 + 4);
    {
        const QChar* p = s.unicode();
        const int n = s.size();
        int begin = 0;
        for (int k = 0; k < n; ++k) {
            const ushort u = p[k].unicode();
            if (u != '\n' && u != '\r')
                continue;
            lines.append(QStringRef(&s, begin, k - begin));
            // CRLF counts as one line end, so no empty line appears between CR and LF; a lone CR
            // also ends a line.
            if (u == '\r' && k + 1 < n && p[k + 1] == QLatin1Char('\n'))
                ++k;
            begin = k + 1;
        }
        // A last line without an end is kept; an end at the very end of the file adds no empty
        // line.
        if (begin < n)
            lines.append(QStringRef(&s, begin, n - begin));
    }

    const int count = lines.size();
    if (count == 0 || !StartsWithKeyword(lines[0], QLatin1String("WEBVTT"))) {
        Note(t, 1, "not a WebVTT file (no \"WEBVTT\" signature)");
        return t;
    }
    t.valid = true;
    const QLatin1String arrow("-->");

    // The header: the rest of the first block, up to a blank line or a cue's timing line.
    int i = 1;
    // A line with an arrow also ends the header, so a cue right after the signature with no blank
    // line is still read.
    while (i < count && !lines[i].isEmpty() && !lines[i].contains(arrow))
        ++i;

    while (i < count) {
        if (lines[i].isEmpty()) {
            ++i;
            continue;
        }
        const int start = i;
        int timing = -1;
        // An identifier can take at most one line; when neither of the first two lines has an
        // arrow, the block has no timing.
        if (lines[i].contains(arrow))
            timing = i;
        else if (i + 1 < count && lines[i + 1].contains(arrow))
            timing = i + 1;
        // A block ends at a blank line, or at a line with an arrow: that starts the next cue.
        int j = (timing >= 0 ? timing : i) + 1;
        while (j < count && !lines[j].isEmpty() && !lines[j].contains(arrow))
            ++j;
        i = j;

        // NOTE, STYLE and REGION blocks are skipped quietly; anything else is reported with its
        // 1-based line number.
        if (timing < 0) {
            const QStringRef& first = lines[start];
            if (!StartsWithKeyword(first, QLatin1String("NOTE"))
                && !StartsWithKeyword(first, QLatin1String("STYLE"))
                && !StartsWithKeyword(first, QLatin1String("REGION")))
                Note(t, start + 1, "text outside a cue, skipped");
            continue;
        }

        Cue cue;
        const QStringRef& tl = lines[timing];
        const QChar* p = tl.unicode();
        const int n = tl.size();
        int pos = 0;
        SkipSpace(p, n, pos);
        bool ok = ReadTime(p, n, pos, cue.startMs);
        if (ok) {
            SkipSpace(p, n, pos);
            ok = tl.mid(pos).startsWith(arrow);
            pos += 3;
        }
        if (ok) {
            SkipSpace(p, n, pos);
            ok = ReadTime(p, n, pos, cue.endMs);
        }
        if (!ok) {
            Note(t, timing + 1, "bad timestamp, cue skipped");
            continue;
        }
        // Equal start and end are kept, but ActiveAt never returns such a cue because it needs
        // endMs > ms >= startMs.
        if (cue.endMs < cue.startMs) {
            Note(t, timing + 1, "cue ends before it starts, skipped");
            continue;
        }
        ReadSettings(tl.mid(pos), cue);
        // The one line before the timing line is the identifier.
        if (timing > start)
            cue.id = lines[start].toString();
        // Payload lines run from timing+1 to j-1; when timing+1 == j the cue has empty text.
        if (timing + 1 < j) {
            const QStringRef& a = lines[timing + 1];
            const QStringRef& b = lines[j - 1];
            const int from = a.position();
            // Positions are offsets into s, so the slice spans the original line ends between the
            // payload lines.
            const int to = b.position() + b.size();
            // The payload's lines joined by LF, whatever ended them in the file.
            QString payload = s.mid(from, to - from);
            if (payload.contains(QLatin1Char('\r'))) {
                payload.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                payload.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            }
            ReadPayload(payload, cue);
        }
        t.cues.append(std::move(cue));
    }

    // The sort is stable, so cues with equal times keep their file order.
    std::stable_sort(t.cues.begin(), t.cues.end(), [](const Cue& a, const Cue& b) {
        return a.startMs != b.startMs ? a.startMs < b.startMs : a.endMs < b.endMs;
    });
    return t;
}

QVector<int> ActiveAt(const Track& track, qint64 ms)
{
    QVector<int> out;
    const auto& cues = track.cues;
    // upper_bound needs cues sorted by start, as Parse leaves them; every cue before the cut is
    // checked for its end.
    const auto after = std::upper_bound(cues.begin(), cues.end(), ms,
                                        [](qint64 v, const Cue& c) { return v < c.startMs; });
    const int last = int(after - cues.begin());
    // Start is inclusive and end exclusive: with cues [0,1000) and [500,2000), ms 1000 gives only
    // index 1.
    for (int k = 0; k < last; ++k)
        if (cues[k].endMs > ms)
            out.append(k);
    return out;
}

bool ValidLanguage(const QString& tag)
{
    // Accepted: up to 35 characters in '-'-separated parts of 1 to 8. The first part has 2 or 3
    // letters, later ones letters or digits: "pt-BR" passes, while "en--us" and "123" fail.
    if (tag.isEmpty() || tag.size() > 35)
        return false;
    const QVector<QStringRef> parts = tag.splitRef(QLatin1Char('-'));
    for (int k = 0; k < parts.size(); ++k) {
        const QStringRef& part = parts[k];
        if (part.isEmpty() || part.size() > 8)
            return false;
        for (const QChar c : part) {
            if (k == 0 ? !IsAsciiLetter(c) : !(IsAsciiLetter(c) || IsDigit(c)))
                return false;
        }
        if (k == 0 && (part.size() < 2 || part.size() > 3))
            return false;
    }
    return true;
}

QString FileName(const QString& fileId, const QString& lang)
{
    // fileId must be 1 to 64 hex digits, either case, kept as given: "ab12" with "en" gives
    // "ab12.en.vtt"; otherwise the result is empty.
    if (fileId.isEmpty() || fileId.size() > 64 || !ValidLanguage(lang))
        return QString();
    for (const QChar c : fileId) {
        const ushort u = c.unicode() | 0x20;
        if (!IsDigit(c) && !(u >= 'a' && u <= 'f'))
            return QString();
    }
    return fileId + QLatin1Char('.') + lang + QLatin1String(".vtt");
}

}  // namespace WebVtt
