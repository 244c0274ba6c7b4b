// libFuzzer target for the course server's refresh answer: reads the body, checks the
// answer's promises (a state is 4 bytes, no course means empty parts), builds the next
// refresh request from it and reads the new document from it as a refresh does. See
// fuzz/README.md.
#include "fuzz/FuzzCheck.h"
#include "library/CourseDocument.h"
#include "library/CourseServer.h"

int OrvaFuzzOne(const uint8_t* data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const CourseServer::Answer a = CourseServer::ReadAnswer(body);

    FUZZ_CHECK(!a.hasState || a.state.size() == 4);
    FUZZ_CHECK(a.hasState || a.state.isEmpty());
    if (!a.hasCourse)
        FUZZ_CHECK(a.info.isEmpty() && a.data.isEmpty());

    const QByteArray tag = QByteArray::fromHex("9a3c51e07b2d48f6");
    const QByteArray id(12, '\x5f');
    const QByteArray next = CourseServer::RefreshBody(tag, id, id, a.sync, a.state);
    FUZZ_CHECK(next.size() == 2 + tag.size() + 12 + 12 + 8 + 4);
    qint64 stamp = 0;
    for (int i = 0; i < 8; ++i)
        stamp = qint64(quint64(stamp) << 8 | uchar(next[2 + tag.size() + 24 + i]));
    FUZZ_CHECK(stamp == a.sync);
    if (a.hasState)
        FUZZ_CHECK(next.right(4) == a.state);

    if (a.hasCourse) {
        const CourseDocument doc = CourseDocument::Read(a.info, a.data, QJsonObject());
        for (const CourseItem& it : doc.items)
            FUZZ_CHECK(it.segment < doc.segments.size() && it.prerequisiteExam < doc.items.size());
    }
    return a.hasCourse || a.hasState || a.sync != 0 ? 1 : 0;
}
