// libFuzzer target for reading the course document: the input is the summary, the content
// list and the user state as the local store keeps them, separated by NUL bytes (JSON text
// holds none). Checks that the result's cross references stay inside their lists, that the
// numbering and the image list keep their rules, and that the values the course page and
// the player take from an item can be made. See fuzz/README.md.
#include "fuzz/FuzzCheck.h"
#include "library/CourseDocument.h"

#include <QSet>

int OrvaFuzzOne(const uint8_t* data, size_t size)
{
    const QByteArray in = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const int a = in.indexOf('\0');
    const int b = a < 0 ? -1 : in.indexOf('\0', a + 1);
    const QByteArray summary = a < 0 ? QByteArray() : in.left(a);
    const QByteArray content = a < 0 ? in : b < 0 ? in.mid(a + 1) : in.mid(a + 1, b - a - 1);
    const QByteArray user = b < 0 ? QByteArray() : in.mid(b + 1);

    const CourseDocument doc = CourseDocument::Read(summary, content, user);

    int lastNumber = 0;
    for (int i = 0; i < doc.items.size(); ++i) {
        const CourseItem& it = doc.items[i];
        FUZZ_CHECK(it.number > lastNumber);
        lastNumber = it.number;
        FUZZ_CHECK(it.segment >= -1 && it.segment < doc.segments.size());
        FUZZ_CHECK(i == 0 || doc.items[i - 1].segment <= it.segment);  // document order
        if (it.segment >= 0)
            FUZZ_CHECK(doc.segments[it.segment].items.contains(i));
        FUZZ_CHECK(it.prerequisiteExam >= -1 && it.prerequisiteExam < i);
        if (it.prerequisiteExam >= 0) {
            const CourseItem& gate = doc.items[it.prerequisiteExam];
            FUZZ_CHECK(gate.kind == CourseItem::Exam && gate.exam.prerequisite);
        }
        FUZZ_CHECK(it.mid.size() == 12);
        FUZZ_CHECK(it.mid == CourseDocument::IdBytes(it.id));
        switch (it.kind) {
        case CourseItem::Media: {
            FUZZ_CHECK(it.type == QLatin1String("vid") || it.type == QLatin1String("aud"));
            FUZZ_CHECK(it.media.audio == (it.type == QLatin1String("aud")));
            const LessonMedia m = it.Lesson();
            FUZZ_CHECK(m.id == it.mid && m.size[0] == it.media.size[0] && m.servers[1] == it.media.cdn[1]);
            break;
        }
        case CourseItem::Text:
            FUZZ_CHECK(it.type == QLatin1String("txt") || it.type == QLatin1String("dls"));
            break;
        case CourseItem::Exam:
            FUZZ_CHECK(it.type == QLatin1String("exm"));
            break;
        }
        // The rows show the length; any value must give a short text or none.
        const QString length = CourseDocument::LengthText(it.length);
        FUZZ_CHECK(length.size() <= 8);
        FUZZ_CHECK(length.isEmpty() == (it.length < 0 || it.length >= 24 * 3600));
    }
    for (int s = 0; s < doc.segments.size(); ++s) {
        int last = -1;
        for (int index : doc.segments[s].items) {
            FUZZ_CHECK(index > last && index < doc.items.size());
            FUZZ_CHECK(doc.items[index].segment == s);
            last = index;
        }
    }
    QSet<QString> seen;
    for (const QString& name : doc.images) {
        FUZZ_CHECK(!name.isEmpty());
        FUZZ_CHECK(!seen.contains(name));
        seen.insert(name);
    }
    return doc.items.isEmpty() && doc.segments.isEmpty() && doc.summary.name.isEmpty() ? 0 : 1;
}
