#include "library/WCourse.h"
#include "library/ListKeys.h"
#include "core/Globals.h"
#include "core/Markup.h"
#include "core/CourseFolder.h"
#include "library/CourseDocument.h"
#include "library/CourseStore.h"
#include "library/Shell.h"
#include "library/WAction.h"
#include "library/WPane.h"
#include "library/WSearch.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "ui/WDialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

WCourse::WCourse(const CourseStore::Entry& entry, WSide* side, QWidget* parent)
    : QWidget(parent), side(side), path(entry.path), lid(entry.lid), cid(entry.cid), cpath(entry.cpath)
{
    const QJsonObject summary = CourseDocument::ParseObject(entry.info);
    const QString title = CourseDocument::Text(summary.value(QLatin1String("name")));
    const QString about = CourseDocument::Text(summary.value(QLatin1String("desc")));
    searchName = title.toLower();
    searchText = about.toLower();

    setObjectName(QStringLiteral("course"));
    grabGesture(Qt::TapAndHoldGesture);
    ListKeys::Entry(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    name = WSearch::NameLabel(WSearch::Elide(WSearch::Direction() + title), this);
    name->setCursor(Qt::PointingHandCursor);
    name->setObjectName(QStringLiteral("name"));
    name->setToolTip(Markup::Tip(searchName));
    column->addWidget(name);
    // The list is built while the window is made, from what the store holds: the markup's
    // images come from the course's own "data" folder or not at all.
    desc = WSearch::MarkupLabel(QStringLiteral("<div style='line-height: 1.1;'>") + WSearch::Direction() + about
                                    + QStringLiteral("</div>"),
                                path.isEmpty() ? QString() : QDir(path).filePath(QStringLiteral("data")), this);
    desc->setObjectName(QStringLiteral("desc"));
    // Clicks on the description open the course like clicks on the name.
    desc->setTextInteractionFlags(Qt::NoTextInteraction);
    desc->setContentsMargins(0, 0, 0, 0);
    column->addWidget(desc);

    // The learner's place in the course, from its kept summary. A course without a summary
    // made from its stored document (one not opened since it was refreshed, or a store made
    // before summaries were kept) has its document read this once and its summary kept; a
    // course whose row cannot be read now (gone meanwhile, a failed statement) shows no tally
    // and no lesson to continue, and the list reads the store again on its next rebuild.
    CourseStore::Summary kept = entry.summary;
    if (!entry.summarized) {
        CourseStore::Record record;
        QSqlError error;
        if (CourseStore::Read(lid, cid, &record, &error)) {
            const CourseDocument doc = CourseDocument::Read(record.info, record.data, record.user);
            kept = CourseStore::Summarize(doc, CourseStore::ReadProgress(lid, cid, nullptr),
                                             [&doc](int i) { return doc.items[i].exam.passed; },
                                             CourseStore::ReadLearner(lid, cid).last, record.sync);
            if (record.sync != 0)
                CourseStore::StoreSummary(lid, cid, kept);
        }
    }
    tally = new QLabel(kept.total > 0 ? WSegment::TallyText(kept.done, kept.total) : QString(), this);
    tally->setObjectName(QStringLiteral("tally"));
    tally->setVisible(kept.total > 0);
    column->addWidget(tally);

    resume = new QPushButton(this);
    resume->setObjectName(QStringLiteral("resume"));
    resume->setFlat(true);
    resume->setFocusPolicy(Qt::NoFocus);
    resume->setCursor(Qt::PointingHandCursor);
    resume->hide();
    if (!kept.last.isEmpty()) {
        const int at = kept.media ? CourseStore::Position(kept.last) : 0;
        const QString where = at > 0 ? QStringLiteral(" \u00b7 ") + CourseDocument::LengthText(at) : QString();
        const QString number = QString::number(kept.number) + QStringLiteral(". ");
        const QString full = tr("Continue %1").arg(number + kept.name) + where;
        // Only the name gives way to the ellipsis: the number and the position stay readable
        // in the list's width (the sidebar's 350 pixels less the list's margins).
        resume->ensurePolished();
        const QFontMetrics metrics(resume->font());
        const QString frame = tr("Continue %1").arg(number) + where;
        const QString name = metrics.elidedText(kept.name, Qt::ElideRight,
                                                std::max(40, 310 - metrics.horizontalAdvance(frame)));
        const QString shown = tr("Continue %1").arg(number + name) + where;
        resume->setText(WSearch::Direction() + QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
        resume->setToolTip(Markup::Tip(full));
        resume->show();
        connect(resume, &QPushButton::clicked, this, [this] {
            if (Shell* shell = Shell::Of(this))
                shell->Continue(this->lid, this->cid);
        });
    }
    column->addWidget(resume, 0, Qt::AlignLeading);
}

QUrl WCourse::SupportPage() const
{
    return QUrl(QStringLiteral("https://") + domain + QLatin1Char('/') + QString::fromLatin1(lid.toHex())
                + QLatin1Char('/') + QString::fromLatin1(cid.toHex()));
}

QUrl WCourse::DownloadPage() const
{
    return QUrl(QStringLiteral("https://") + domain + QLatin1Char('/') + QString::fromLatin1(lid.toHex())
                + QLatin1Char('/') + cpath + QStringLiteral("/#") + QString::fromLatin1(cid.toHex()));
}

QList<QAction*> WCourse::MenuActions(QMenu* menu)
{
    QList<QAction*> actions;
    auto entry = [&](const QString& text, const std::function<void()>& run) {
        auto* a = new WAction(text, menu);
        connect(a, &QAction::triggered, this, run);
        menu->addAction(a);
        actions << a;
    };
    // Dialogs belong to the window: the list may be rebuilt while one is open.
    QWidget* top = window();

    entry(tr("Support Page"), [this] { QDesktopServices::openUrl(SupportPage()); });
    entry(tr("Download Page"), [this] { QDesktopServices::openUrl(DownloadPage()); });
    entry(tr("Show Storage Location"), [this, top] {
        // The folder goes to the system as it is written.
        if (QDesktopServices::openUrl(QUrl(path)))
            return;
        const QString folder = path;
        (new WDialog(top))
            ->Button(tr("Copy"), [folder] { QGuiApplication::clipboard()->setText(folder); })
            ->Message(folder.toHtmlEscaped(), true);
    });
    entry(tr("Change Storage Location"), [this, top] {
        const QString picked = WPane::chooseFolder(top, tr("Choose New Location"), path);
        if (picked.isEmpty())
            return;
        if (!CourseFolder::Usable(picked)) {
            WPane::RefuseFolder(top, picked);
            return;
        }
        // The files stay where they are; the user moves them. A failed update keeps the old
        // folder, which is what the list shows after its next rebuild.
        if (CourseStore::SetPath(lid, cid, picked).type() == QSqlError::NoError)
            path = picked;
    });
    entry(tr("Delete Files"), [this, top] {
        const QByteArray l = lid, c = cid;
        const QPointer<QWidget> window(top);
        (new WDialog(top))
            ->Button(tr("Cancel"), {})
            ->Button(tr("Delete Files"),
                     [l, c, window] {
                         // A scheduled download must not go on writing into the folder.
                         Shell* shell = Shell::Of(window);
                         if (shell)
                             shell->ReleaseFiles(l, c, QByteArray());
                         // Only the files the course owns go, by the names its stored
                         // document gives them, from the folder the store holds now.
                         CourseStore::Record record;
                         QSqlError error;
                         if (!CourseStore::Read(l, c, &record, &error)) {
                             if (shell)
                                 shell->DbError(error);
                             return;
                         }
                         const CourseFolder::Removal removal = CourseFolder::Remove(
                             record.path,
                             CourseDocument::Files(CourseDocument::ParseObject(record.info),
                                                   CourseDocument::ParseArray(record.data)),
                             true);
                         if (!removal.allowed && !CourseFolder::Usable(record.path) && window)
                             WPane::RefuseFolder(window, record.path);
                     })
            ->Message(tr("Delete %1 Files?").arg(searchName.toHtmlEscaped()), true);
    });
    entry(tr("Delete Course"), [this, top] {
        const QByteArray l = lid, c = cid;
        const QPointer<WSide> list(side);
        (new WDialog(top))
            ->Button(tr("Cancel"), {})
            ->Button(tr("Delete Course"),
                     [l, c, list] {
                         CourseStore::Delete(l, c);
                         // From the event loop: this entry may still have its menu on the stack.
                         if (list)
                             QTimer::singleShot(1, list, &WSide::Home);
                     })
            ->Message(tr("Delete %1 Course?").arg(searchName.toHtmlEscaped()), true);
    });
    return actions;
}

void WCourse::Menu(const QPoint& global)
{
    QMenu menu(this);
    MenuActions(&menu);
    menu.exec(global);
}

bool WCourse::event(QEvent* e)
{
    const auto open = [this] {
        if (Shell* shell = Shell::Of(this))
            shell->Course(lid, cid, false);
    };
    return OpenOrMenu(e, open, [this](const QPoint& at) { Menu(at); }) || QWidget::event(e);
}
