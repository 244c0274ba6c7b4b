#include "library/SCourses.h"
#include "library/WCourse.h"
#include "ui/BButton.h"

#include <QHBoxLayout>
#include <QLabel>

SCourses::SCourses(QWidget* parent) : WSPane(parent)
{
    back->hide();
    title->setText(tr("Courses List"));
    download = new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30);
    rowLayout->addWidget(download);
    setting = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30);
    rowLayout->addWidget(setting);
    add = new BButton(QStringLiteral("plus"), tr("Add Course"), 18, 30);
    rowLayout->addWidget(add);
    download->hide();
    setting->hide();
}

void SCourses::Search(const QString& text)
{
    if (!content)
        return;
    for (WCourse* c : content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly))
        c->setVisible(text.isEmpty() || c->searchName.contains(text) || c->searchText.contains(text));
}
