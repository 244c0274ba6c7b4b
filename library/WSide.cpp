#include "library/WSide.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "library/CourseStore.h"
#include "library/ListKeys.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/Shell.h"
#include "library/WCourse.h"
#include "ui/BButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QVBoxLayout>

WSide::WSide(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("side"));
    setFixedWidth(350);
    setMinimumHeight(0);
    // The grid gives the sidebar whatever the player view leaves; its own hints never push
    // the window past its minimum size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The window itself runs left-to-right; the sidebar's pages follow the interface language.
    if (!CONFS || !CONFS->ltr)
        setLayoutDirection(Qt::RightToLeft);

    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    courses = new SCourses(this);
    column->addWidget(courses);
    add = new SAdd(this);
    column->addWidget(add);

    connect(courses->download, &QPushButton::clicked, this, &WSide::Download);
    connect(courses->setting, &QPushButton::clicked, this, &WSide::Setting);
    connect(courses->add, &QPushButton::clicked, this, &WSide::Adding);
    connect(add->back, &QPushButton::clicked, this, &WSide::Home);
}

void WSide::Home()
{
    for (QWidget* page : {static_cast<QWidget*>(course), static_cast<QWidget*>(settings),
                          static_cast<QWidget*>(downloads), static_cast<QWidget*>(courses),
                          static_cast<QWidget*>(add)})
        if (page)
            page->hide();
    courses->CloseSearch();

    QSqlError error;
    const QList<CourseStore::Entry> entries = CourseStore::List(&error);
    if (error.type() != QSqlError::NoError)
        if (Shell* shell = Shell::Of(this))
            shell->DbError(error);
    courses->Fill(entries, this);

    if (entries.isEmpty()) {
        Adding();
        return;
    }
    courses->show();
    QCoreApplication::processEvents();
    // Opening a course disables the list while it loads.
    courses->setEnabled(true);
    // The keyboard starts at the first course (the one opened last).
    ListKeys::FocusFirst(courses);
}

void WSide::Init()
{
    if (course)
        return;
    // The download list and the settings page are made here first once they exist; their
    // buttons on the course list show with them.
    courses->download->setVisible(downloads != nullptr);
    courses->setting->setVisible(settings != nullptr);
    if (downloads) {
        column->addWidget(downloads);
        connect(downloads->back, &QPushButton::clicked, this, &WSide::Home);
    }
    if (settings) {
        column->addWidget(settings);
        connect(settings->back, &QPushButton::clicked, this, &WSide::Home);
    }
    course = new SCourse(this);
    column->addWidget(course);
    connect(course->back, &QPushButton::clicked, this, &WSide::Leave);
}

void WSide::Download()
{
    if (!downloads)
        return;
    if (Shell* shell = Shell::Of(this))
        shell->Idle();
    courses->hide();
    downloads->show();
    if (!ListKeys::FocusFirst(downloads))
        downloads->back->setFocus(Qt::OtherFocusReason);
}

void WSide::Setting()
{
    if (!settings)
        return;
    if (Shell* shell = Shell::Of(this))
        shell->Idle();
    courses->hide();
    if (downloads)
        downloads->hide();
    settings->show();
    if (!ListKeys::FocusFirst(settings))
        settings->back->setFocus(Qt::OtherFocusReason);
}

void WSide::Adding()
{
    for (QWidget* page : {static_cast<QWidget*>(course), static_cast<QWidget*>(settings),
                          static_cast<QWidget*>(downloads), static_cast<QWidget*>(courses)})
        if (page)
            page->hide();
    // Back leads to the course list only when there is one to go to.
    const bool listed = courses->content
                        && !courses->content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
    add->back->setVisible(listed);
    add->Reset();
    add->show();
    add->open->setFocus(Qt::OtherFocusReason);
}

void WSide::Leave()
{
    Shell* shell = Shell::Of(this);
    if (!shell || !shell->CourseOpen() || shell->ExamActive())
        return;
    shell->Stop(false, false);
    shell->CloseCourse();
    QCoreApplication::processEvents();
    shell->Idle();
    shell->ShowSide();
    Home();
}

void WSide::ShowCourse(const QDir& folder, const QJsonObject& summary, const QJsonArray& content,
                       const QJsonObject& user)
{
    if (!course)
        Init();
    courses->setEnabled(false);
    QCoreApplication::processEvents();
    courses->hide();
    if (settings)
        settings->hide();
    add->hide();
    course->Course(folder, summary, content, user);
}
