/*
 * Runs the add-course page: Open reads a course file and fills the hidden details block with its
 * name, publisher and a default folder, and Add then checks and makes that folder and stores the
 * course through CourseStore. The file and folder fields carry the state from Open to Add, and
 * Reset clears them. Each failure is shown in a dialog or passed to the Shell's database error
 * report, and Add leaves no new empty folder behind on failure.
 */
#include "library/SAdd.h"
#include "core/CourseFolder.h"
#include "core/Globals.h"
#include "library/CourseDocument.h"
#include "library/CourseStore.h"
#include "library/Shell.h"
#include "library/WSearch.h"
#include "library/WSide.h"
#include "ui/BButton.h"
#include "ui/Palette.h"
#include "ui/WDialog.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* Action(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click on one of these buttons leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
}

SAdd::SAdd(WSide* side) : WPane(side), side(side)
{
    title->setText(tr("Add Course"));
    QVBoxLayout* list = NewContent(15, 15, 15, 15, 10);
    // Dark text on the accent: white read at 1.56:1 on it.
    content->setStyleSheet(QStringLiteral("QPushButton {background: ") + QLatin1String(Palette::Accent)
                           + QStringLiteral("; color: ") + QLatin1String(Palette::OnAccent)
                           + QStringLiteral("; font-weight: bold; border-radius: 5px; padding: 4px 12px 6px 12px}"));

    intro = new QLabel(tr("Add Course Help."), content);
    intro->setObjectName(QStringLiteral("desc"));
    intro->setWordWrap(true);
    list->addWidget(intro);
    open = Action(tr("Open Course File"), content);
    list->addWidget(open);

    details = new QWidget(content);
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(10);
    // Plain text keeps markup in a course name or host from being rendered.
    name = new QLabel(details);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(true);
    column->addWidget(name);
    server = new QLabel(details);
    server->setTextFormat(Qt::PlainText);
    server->setObjectName(QStringLiteral("desc"));
    server->setWordWrap(true);
    column->addWidget(server);
    auto* caption = new QLabel(tr("Storage Folder"), details);
    caption->setObjectName(QStringLiteral("time"));
    column->addWidget(caption);
    place = new QLabel(details);
    place->setObjectName(QStringLiteral("desc"));
    place->setWordWrap(true);
    place->setTextFormat(Qt::PlainText);
    column->addWidget(place);
    choose = Action(tr("Choose Folder"), details);
    column->addWidget(choose);
    confirm = Action(tr("Add Course"), details);
    column->addWidget(confirm);
    list->addWidget(details);
    list->addStretch();
    // Hidden until Open has read a file.
    details->hide();

    connect(open, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile(window(), tr("Open Course File"), QDir::homePath(),
                                        tr("Course files (*.orvacourse)"));
        // An empty path is taken as a cancelled dialog and changes nothing.
        if (!path.isEmpty())
            Open(path);
    });
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString picked = chooseFolder(window(), tr("Choose Folder"), folder);
        // No folder picked keeps the one shown.
        if (picked.isEmpty())
            return;
        folder = picked;
        place->setText(QDir::toNativeSeparators(folder));
    });
    connect(confirm, &QPushButton::clicked, this, [this] { Add(); });
}

void SAdd::Reset()
{
    // An empty CourseFile has an empty lid, which Add treats as nothing opened.
    file = CourseFile();
    folder.clear();
    name->clear();
    server->clear();
    place->clear();
    details->hide();
}

bool SAdd::Open(const QString& path)
{
    CourseFile read;
    QString error;
    // The message is rich text joined with "<br>", so the load error is escaped to show as text;
    // file, folder and labels keep what they held.
    if (!CourseFile::Load(path, App::ContentDomain(), &read, &error)) {
        (new WDialog(window()))
            ->Button(tr("Close"), {})
            ->Message(tr("Course File Error.") + QStringLiteral("<br>") + error.toHtmlEscaped(), true);
        return false;
    }
    file = read;
    const QString course = CourseDocument::Text(file.info.value(QLatin1String("name")));
    // The default folder is a new folder in the home folder named after the course, as
    // CourseFile::FolderName makes it.
    folder = QDir::homePath() + QLatin1Char('/') + CourseFile::FolderName(course);
    // A course file with an empty name still shows a name.
    name->setText(WSearch::Direction() + (course.isEmpty() ? tr("Unnamed Course") : course));
    place->setText(QDir::toNativeSeparators(folder));
    // The host is a checked host name or address (CourseFile), so it holds no place marker.
    server->setText(file.server.isEmpty() ? QString() : tr("Published By %1").arg(file.server));
    server->setVisible(!file.server.isEmpty());
    details->show();
    return true;
}

void SAdd::Add()
{
    // Nothing was opened yet, or Reset ran since.
    if (file.lid.isEmpty())
        return;
    // The home folder, a folder above it or the program's own folder would one day be
    // emptied by "Delete Files" of this course: such a folder is refused before anything is
    // made or stored.
    if (!CourseFolder::Usable(folder)) {
        RefuseFolder(window(), folder);
        return;
    }
    // A folder made here for a course that is then not added goes again (only while empty).
    const bool existed = QDir(folder).exists();
    if (!QDir().mkpath(folder)) {
        (new WDialog(window()))->Button(tr("Close"), {})->Message(tr("Folder Error %1.").arg(folder.toHtmlEscaped()), true);
        return;
    }
    QSqlError error;
    const CourseStore::AddResult result = CourseStore::Add(file, folder, &error);
    // existed is taken before mkpath, so only a folder made by this call is removed, and rmdir
    // removes it only while it is empty.
    if (result != CourseStore::AddResult::Added && !existed)
        QDir().rmdir(folder);
    // Only a successful add leaves the page, for the course list; a duplicate or failure keeps it,
    // so the user can choose another folder or try again.
    switch (result) {
    case CourseStore::AddResult::Added:
        side->Home();
        break;
    case CourseStore::AddResult::Duplicate:
        (new WDialog(window()))->Button(tr("Close"), {})->Message(tr("Course Exists."), true);
        break;
    case CourseStore::AddResult::Failed:
        if (Shell* shell = Shell::Of(this))
            shell->DbError(error);
        break;
    }
}
