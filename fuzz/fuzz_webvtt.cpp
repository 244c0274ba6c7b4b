// libFuzzer target for the caption reader (WebVtt::Parse): any bytes as a caption file.
// Checks what the reader promises: a refused file keeps no cue and says why; kept cues are
// sorted and never end before they start; the rich text holds no markup but b, i, u and br;
// the cues shown at a time really cover it, earliest first. See fuzz/README.md.
#include "core/WebVtt.h"
#include "fuzz/FuzzCheck.h"

#include <QByteArray>

namespace {

// Every '<' opens one of the few tags the drawing may see, every '>' closes one; quotes and
// bare ampersands never stand alone.
bool SafeHtml(const QString& html)
{
    static const char* const kTags[] = {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<br>"};
    for (int k = 0; k < html.size();) {
        const QChar c = html[k];
        if (c == QLatin1Char('<')) {
            int len = 0;
            for (const char* tag : kTags) {
                if (html.midRef(k).startsWith(QLatin1String(tag))) {
                    len = int(qstrlen(tag));
                    break;
                }
            }
            if (len == 0)
                return false;
            k += len;
            continue;
        }
        if (c == QLatin1Char('>') || c == QLatin1Char('"'))
            return false;
        if (c == QLatin1Char('&')) {
            const QStringRef rest = html.midRef(k);
            if (!rest.startsWith(QLatin1String("&amp;")) && !rest.startsWith(QLatin1String("&lt;"))
                && !rest.startsWith(QLatin1String("&gt;")) && !rest.startsWith(QLatin1String("&quot;")))
                return false;
        }
        ++k;
    }
    return true;
}

}  // namespace

int OrvaFuzzOne(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const WebVtt::Track t = WebVtt::Parse(bytes);
    FUZZ_CHECK(t.problems.size() <= 101);
    if (!t.valid) {
        FUZZ_CHECK(t.cues.isEmpty() && !t.problems.isEmpty());
        return 0;
    }
    qint64 lastStart = 0, lastEnd = 0;
    for (const WebVtt::Cue& c : t.cues) {
        FUZZ_CHECK(c.startMs >= 0 && c.endMs >= c.startMs);
        FUZZ_CHECK(c.startMs > lastStart || (c.startMs == lastStart && c.endMs >= lastEnd));
        lastStart = c.startMs;
        lastEnd = c.endMs;
        FUZZ_CHECK(SafeHtml(c.html));
        FUZZ_CHECK(!c.text.contains(QChar(0)));
        if (c.lineSet && c.linePercent)
            FUZZ_CHECK(c.line >= 0 && c.line <= 100);
    }
    const qint64 times[] = {0, lastStart, lastEnd, t.cues.isEmpty() ? 0 : t.cues[t.cues.size() / 2].startMs};
    for (const qint64 ms : times) {
        qint64 prev = -1;
        for (const int k : WebVtt::ActiveAt(t, ms)) {
            FUZZ_CHECK(k >= 0 && k < t.cues.size());
            const WebVtt::Cue& c = t.cues[k];
            FUZZ_CHECK(c.startMs <= ms && ms < c.endMs && c.startMs >= prev);
            prev = c.startMs;
        }
    }
    return 1;
}
