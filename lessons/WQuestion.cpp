#include "lessons/WQuestion.h"
#include "core/Markup.h"
#include "lessons/ExamRules.h"
#include "lessons/LImage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The direction of a text of the course (markup): that of the words it shows.
Qt::LayoutDirection Direction(const QString& markup, const QDir& data, Qt::LayoutDirection ui)
{
    QTextDocument doc;
    doc.setHtml(Markup::Html(markup, data.path()));
    return ExamRules::TextDirection(doc.toPlainText(), ui);
}

// The text in a block of its direction, opened by that direction's mark, so a number or
// punctuation at either end stays where a reader of that direction expects it.
QString Block(Qt::LayoutDirection direction, const QString& markup)
{
    return QStringLiteral("<div dir='%1'>").arg(direction == Qt::LeftToRight ? QLatin1String("ltr") : QLatin1String("rtl")) +
           ExamRules::Mark(direction) + markup + QStringLiteral("</div>");
}

QLabel* TextLabel(const QString& markup, const QDir& data, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(Markup::Html(markup, data.path()));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { Markup::Open(link); });
    return label;
}
}  // namespace

WQuestion::WQuestion(const CourseQuestion& question, int number, const QDir& data,
                     const std::array<int, 4>& positions, Qt::LayoutDirection ui, QWidget* parent)
    : QWidget(parent), id(question.mid), group(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(15);

    label = TextLabel(Block(Direction(question.desc, data, ui), QString::number(number) + QStringLiteral(". ") + question.desc),
                      data, this);
    column->addWidget(label);

    if (!question.img.isEmpty()) {
        auto* picture = new LImage(Markup::DataFile(data, question.img), this);
        if (picture->valid()) {
            picture->setObjectName(QStringLiteral("image"));
            image = picture;
            // At the question's full width, so it is centred whatever its own size.
            column->addWidget(picture);
        } else {
            delete picture;   // missing or unreadable: the question goes on without it
        }
    }

    answers = new QWidget(this);
    answers->setObjectName(QStringLiteral("answers"));
    auto* grid = new QGridLayout(answers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (int j = 0; j < question.opts.size(); ++j) {
        auto* option = new QWidget(answers);
        const Qt::LayoutDirection direction = Direction(question.opts[j], data, ui);
        option->setLayoutDirection(direction);
        auto* row = new QHBoxLayout(option);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* radio = new QRadioButton(option);
        radio->setFixedWidth(20);
        group->addButton(radio, j);
        row->addWidget(radio);
        QLabel* text = TextLabel(Block(direction, question.opts[j]), data, option);
        if (j == 0)
            text->setObjectName(QStringLiteral("answer"));
        row->addWidget(text, 1);
        const QPair<int, int> cell = ExamRules::Cell(positions, j);
        grid->addWidget(option, cell.first, cell.second);
    }
    column->addWidget(answers);
}

int WQuestion::Selected() const
{
    return group->checkedId();   // -1 when none
}

void WQuestion::Clear()
{
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}
