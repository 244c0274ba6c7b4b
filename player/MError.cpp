#include "player/MError.h"
#include "ui/Announce.h"

#include "core/Globals.h"
#include "player/ErrorText.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Rendered from the vector source, so the 80-pixel picture stays sharp whichever image
// plugins are installed.
QPixmap Picture(const QString& path)
{
    QPixmap picture(80, 80);
    picture.fill(Qt::transparent);
    QSvgRenderer svg(path);
    QPainter painter(&picture);
    svg.render(&painter);
    return picture;
}
}

MError::MError(QWidget* parent)
    : QFrame(parent),
      foot(new QWidget),
      label(new QLabel),
      icon(new QLabel),
      retry(new QPushButton(tr("Retry"))),
      redownload(new QPushButton(tr("Redownload"))),
      exam(new QPushButton(tr("Go to Exam"))),
      support(new QPushButton(tr("Support"))),
      help(new QPushButton),
      course(new QPushButton(tr("Retry"))),
      red(Picture(QStringLiteral(":/img/error.svg"))),
      amber(Picture(QStringLiteral(":/img/errory.svg")))
{
    // The column ignores size hints and is capped, so the row layout centres it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* box = new QWidget;
    box->setMaximumSize(350, 210);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    row->addWidget(box);

    auto* column = new QVBoxLayout(box);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    column->addWidget(icon, 0, Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 14px"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    foot->setObjectName(QStringLiteral("Foot"));
    column->addWidget(foot);
    column->addStretch();

    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(5, 0, 5, 0);
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("Btns"));
    buttons->setCursor(Qt::PointingHandCursor);
    footRow->addWidget(buttons);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(1);
    for (QPushButton* b : {redownload, retry, course, exam, support, help})
        buttonRow->addWidget(b);

    connect(retry, &QPushButton::clicked, this, &MError::RetryLesson);
    connect(redownload, &QPushButton::clicked, this, &MError::Redownload);
    connect(exam, &QPushButton::clicked, this, &MError::GoExam);
    connect(course, &QPushButton::clicked, this, &MError::RetryCourse);
    connect(support, &QPushButton::clicked, this, [this] {
        if (supportAction)
            supportAction();
    });
    connect(help, &QPushButton::clicked, this, &MError::Link);
    hide();
}

void MError::Show(int kind, int code, const QString& text)
{
    const ErrorText::Message m = ErrorText::Describe(kind, code, text);
    icon->setPixmap(m.amber ? amber : red);
    if (m.hidden) {
        hide();
        return;
    }
    const QString message = m.key ? ErrorText::Fill(tr(m.key), m.values) : m.literal;
    if (m.linkKey) {
        Show(message, m.anchor, m.buttons, tr(m.linkKey));
        return;
    }
    label->setText(message);
    help->hide();
    // The help button is hidden, so the buttons alone decide whether the foot has a use.
    foot->setVisible(SetButtons(m.buttons) != 0);
    show();
    Announce::Say(this, message);
}

void MError::Show(const QString& message, const QString& anchor, int buttons,
                  const QString& linkText)
{
    foot->show();
    label->setText(message);
    help->hide();
    SetButtons(buttons);
    show();
    help->setText(linkText);
    help->show();
    this->anchor = anchor;
    Announce::Say(this, message);
}

void MError::ShowUp(const QString& message)
{
    Show(message, ErrorText::UpdateAnchor(), 0, tr("App DL"));
}

void MError::Link()
{
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("https://") + domain + QStringLiteral("/player/help/") + anchor));
}

void MError::SetSupport(std::function<void()> action)
{
    supportAction = std::move(action);
    const int shown = SetButtons(offered);
    // A message without a help link keeps its foot only while it has a button to press.
    if (help->isHidden())
        foot->setVisible(shown != 0);
}

int MError::SetButtons(int buttons)
{
    offered = buttons;
    if (!supportAction)
        buttons &= ~ErrorText::Support;
    course->setVisible((buttons & ErrorText::RetryCourse) != 0);
    redownload->setVisible((buttons & ErrorText::Redownload) != 0);
    retry->setVisible((buttons & ErrorText::RetryLesson) != 0);
    exam->setVisible((buttons & ErrorText::Exam) != 0);
    support->setVisible((buttons & ErrorText::Support) != 0);
    return buttons & (ErrorText::RetryCourse | ErrorText::Redownload | ErrorText::RetryLesson
                      | ErrorText::Exam | ErrorText::Support);
}
