#include "library/WContent.h"

WContent* WContent::Make(const CourseItem& item, QWidget* parent)
{
    switch (item.kind) {
    case CourseItem::Media: return new WMedia(item, parent);
    case CourseItem::Text: return new WText(item, parent);
    case CourseItem::Exam: return new WExam(item, parent);
    }
    return nullptr;
}

WContent::WContent(TYPE kind, const CourseItem& item, QWidget* parent)
    : QWidget(parent), kind(kind), item(item)
{
}

void WContent::Mark(bool on)
{
    marked = on;
    update();
}

WMedia::WMedia(const CourseItem& item, QWidget* parent)
    : WContent(MEDIA, item, parent),
      mid(item.mid),
      duration(item.length),
      name(item.name),
      audioOnly(item.media.audio),
      picture(item.img),
      chapters(item.media.chapters)
{
}

WExam::WExam(const CourseItem& item, QWidget* parent) : WContent(EXAM, item, parent), passed(item.exam.passed) {}

WText::WText(const CourseItem& item, QWidget* parent) : WContent(TEXT, item, parent) {}
