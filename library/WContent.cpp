/*
 * Builds the lesson rows of a course page. Make picks the row class from the item's kind, and the
 * shared WContent constructor lays out the number and name, the hidden marks, the length, the type
 * icon, the watched bar and a hidden description. WMedia, WText and WExam then copy what their
 * lesson needs. Callers set a row's state through Mark, ShowProgress and Last. A row opens its
 * lesson through the window's Shell on a left click, and media rows add a menu to queue or delete
 * their file.
 */
#include "library/WContent.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "core/Markup.h"
#include "library/CourseStore.h"
#include "library/ListKeys.h"
#include "library/Shell.h"
#include "library/WAction.h"
#include "library/WSegment.h"
#include "ui/Icon.h"
#include "ui/WDialog.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

// A kind outside the three cases reaches the end of the switch and gives null, so callers must
// allow for a null row.
WContent* WContent::Make(const CourseItem& item, QWidget* parent, WSegment* segment, const QString& folder)
{
    switch (item.kind) {
    case CourseItem::Media: return new WMedia(item, parent, segment, folder);
    case CourseItem::Text: return new WText(item, parent, segment, folder);
    case CourseItem::Exam: return new WExam(item, parent, segment, folder);
    }
    return nullptr;
}

namespace {
// The course's "data" folder, or empty (no images) when the row has no course folder.
QString DataOf(const QString& folder)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("data"));
}
}

namespace {
constexpr QRgb Accent = 0xff6e5c2c;   // a darker shade of the accent: 5.5:1 on the sidebar (was #b39b5a, 2.3:1)

// A small tick drawn once, in the sidebar's green (#2f703e; was #3c8d4f, 2.6:1 on a selected row).
QPixmap TickPixmap()
{
    // Without an application object the ratio is 1. Otherwise the pixmap is made in device pixels
    // and drawn in 14 by 14 logical units, so the tick stays sharp on high-density screens.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2f, 0x70, 0x3e), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {QPointF(2.5, 7.5), QPointF(5.8, 10.8), QPointF(11.5, 3.5)};
    p.drawPolyline(points, 3);
    return pixmap;
}

// A small triangle pointing the way the text runs: the lesson to continue with.
QPixmap LastPixmap(bool rightToLeft)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    // 4 pixels of room between the triangle and the name.
    QPixmap pixmap(QSize(14, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Accent));
    QPainterPath path;
    // The right-to-left triangle mirrors the left-to-right one: its tip sits at x 5 instead of 9,
    // so the gap to the name is on the left.
    if (rightToLeft) {
        path.moveTo(13, 1);
        path.lineTo(13, 11);
        path.lineTo(5, 6);
    } else {
        path.moveTo(1, 1);
        path.lineTo(1, 11);
        path.lineTo(9, 6);
    }
    p.drawPath(path);
    return pixmap;
}

// The thin bar of a partly watched lesson: a light track, the watched part in the accent,
// filled from the side the text starts on.
class WatchedBar : public QWidget {
public:
    explicit WatchedBar(QWidget* parent) : QWidget(parent) { setFixedHeight(3); }
    // Set by ShowProgress, already clamped to the range 0 to 1.
    double fraction = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xd5, 0xd5, 0xd5));
        // Rounded to the nearest pixel, e.g. a width of 200 and a fraction of 0.333 gives 66.6 +
        // 0.5, which becomes 67 pixels.
        const int w = int(width() * fraction + 0.5);
        const QRect part = layoutDirection() == Qt::RightToLeft ? QRect(width() - w, 0, w, height())
                                                                : QRect(0, 0, w, height());
        p.fillRect(part, QColor(Accent));
    }
};
}

// The lower-cased name and description are what the page's search matches its lower-cased query
// against. length starts as the item's length, and WExam replaces it.
WContent::WContent(TYPE kind, const CourseItem& item, QWidget* parent, WSegment* segment, const QString& folder)
    : WSearch(parent), kind(kind), item(item), length(item.length), mid(item.mid), segment(segment)
{
    searchName = item.name.toLower();
    searchText = item.desc.toLower();
    ListKeys::Entry(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 6, 15, 6);
    column->setSpacing(0);
    auto* line = new QWidget(this);
    line->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The visible name is the item's number, a dot and the name, e.g. "3. Intro". The tooltip
    // carries the name without the number.
    nameLabel = NameLabel(Direction() + Elide(QString::number(item.number) + QStringLiteral(". ") + item.name), line);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setToolTip(Markup::Tip(item.name));
    // The marks get their pictures when first shown: most rows never need them.
    lastMark = new QLabel(line);
    lastMark->setContentsMargins(0, 2, 0, 0);
    lastMark->hide();
    row->addWidget(lastMark);
    row->addWidget(nameLabel);
    row->addStretch();
    tick = new QLabel(line);
    tick->setObjectName(QStringLiteral("tick"));
    tick->setContentsMargins(4, 2, 2, 0);
    tick->hide();
    row->addWidget(tick);
    // A zero length gets no time label at all, so the row has no empty gap there.
    if (item.length != 0) {
        timeLabel = new QLabel(CourseDocument::LengthText(item.length), line);
        timeLabel->setObjectName(QStringLiteral("time"));
        timeLabel->setContentsMargins(4, 3, 4, 0);
        row->addWidget(timeLabel);
    }
    auto* icon = new QLabel(line);
    icon->setPixmap(Icon::Icons.value(item.type));
    row->addWidget(icon);
    column->addWidget(line);
    // bar is kept as a plain widget. ShowProgress casts it back to WatchedBar, which relies on bar
    // being this object.
    auto* watchedBar = new WatchedBar(this);
    bar = watchedBar;
    bar->hide();
    column->addSpacing(2);
    column->addWidget(bar);

    // A description is built only when there is text to show. It stays hidden until Mark(true)
    // shows it.
    if (HasText(item.desc)) {
        desc = MarkupLabel(QStringLiteral("<style>a {color: #00F}</style><div style='line-height: 1.1;'>")
                               + Direction() + item.desc + QStringLiteral("</div>"),
                           DataOf(folder), this);
        desc->setObjectName(QStringLiteral("desc"));
        desc->setContentsMargins(0, 5, 0, 0);
        desc->hide();
        column->addWidget(desc);
    }
}

// Marking highlights the row, shows its description and locks its segment open: the header stops
// collapsing, its arrow fades and the segment expands. Unmarking makes the header collapsible
// again but leaves the segment open.
void WContent::Mark(bool on)
{
    marked = on;
    setStyleSheet(on ? QStringLiteral("WContent {background: #d7cfb6} #name {font-weight: bold} "
                                      "#desc, #time, #name {color: #222}")
                     : QString());
    if (desc)
        desc->setVisible(on);
    if (segment) {
        segment->head->collapsible = !on;
        // Not 1: an effect at full opacity is skipped, and the arrow would keep its fade.
        segment->head->effect->setOpacity(on ? 0.3 : 0.999);
        if (on)
            segment->Expand(true);
    }
}

void WContent::ShowProgress(bool isDone, double fraction)
{
    done = isDone;
    // Out-of-range fractions are pinned, e.g. 1.3 becomes 1 and -0.2 becomes 0.
    watched = std::clamp(fraction, 0.0, 1.0);
    // The tick's picture is made the first time the row is done and is kept after that.
    if (done && tick->pixmap(Qt::ReturnByValue).isNull())
        tick->setPixmap(TickPixmap());
    tick->setVisible(done);
    static_cast<WatchedBar*>(bar)->fraction = watched;
    // The bar shows only for a lesson that is started but not done: a done lesson hides it even at
    // 0.5 watched, and 0 watched hides it too.
    bar->setVisible(!done && watched > 0);
    bar->update();
}

void WContent::Last(bool on)
{
    last = on;
    if (on && lastMark->pixmap(Qt::ReturnByValue).isNull())
        lastMark->setPixmap(LastPixmap(layoutDirection() == Qt::RightToLeft));
    lastMark->setVisible(on);
}

// Only the left button opens the row. In a window that is not a Shell, a click does nothing.
void WContent::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (Shell* shell = Shell::Of(this))
        shell->Start(this);
}

WMedia::WMedia(const CourseItem& item, QWidget* parent, WSegment* segment, const QString& folder)
    : WContent(MEDIA, item, parent, segment, folder),
      duration(item.length),
      name(item.name),
      audioOnly(item.media.audio),
      picture(item.img),
      chapters(item.media.chapters),
      sizes{item.media.size[0], item.media.size[1]},
      servers{item.media.cdn[0], item.media.cdn[1]},
      folder(folder)
{
    // The row asks for long presses, so event receives the tap-and-hold gestures that OpenOrMenu
    // turns into a menu.
    grabGesture(Qt::TapAndHoldGesture);
}

int WMedia::Variant() const
{
    // The low variant is chosen only when a config exists, asks for it, and the lesson has a low
    // file. For example, with sizes[1] at 0 the result is 0 even when vlow is set.
    return CONFS && CONFS->vlow && sizes[1] != 0 ? 1 : 0;
}

QString WMedia::File(int variant) const
{
    return folder.filePath(LessonFileName(mid, variant == 1));
}

QList<QAction*> WMedia::MenuActions(QMenu* menu)
{
    QList<QAction*> actions;
    const int variant = Variant();
    const QFileInfo file(File(variant));
    // A missing file counts as 0 bytes, so download is offered for it.
    const qint64 have = file.exists() ? file.size() : 0;
    // A file smaller than its expected size is missing or partial, and can be queued again. For
    // example, with a size of 1000 and 400 on disk, the menu shows both download and delete.
    if (have < sizes[variant]) {
        auto* add = new WAction(tr("Add to Download List"), menu);
        connect(add, &QAction::triggered, this, [this, variant] {
            Shell* shell = Shell::Of(this);
            if (!shell)
                return;
            int id = 0;
            // The download is queued under the course the window has open, not under anything
            // stored in the row.
            const QSqlError error = CourseStore::QueueDownload(shell->OpenLid(), shell->OpenCid(), mid,
                                                               variant == 1, sizes[variant], name, &id);
            // A failure means the file is queued already: nothing to add.
            if (error.type() != QSqlError::NoError)
                return;
            shell->Queued(id, mid, variant, sizes[variant], name);
        });
        actions << add;
    }
    if (file.exists()) {
        auto* remove = new WAction(tr("Delete File"), menu);
        connect(remove, &QAction::triggered, this, [this] {
            // The dialog can outlive the row, for instance when a new course replaces the rows.
            // Its button therefore acts only while the row still exists.
            const QPointer<WMedia> self(this);
            (new WDialog(window()))
                ->Button(tr("Cancel"), {})
                ->Button(tr("Delete File"),
                         [self] {
                             if (self)
                                 if (Shell* shell = Shell::Of(self))
                                     shell->Remove(self);
                         })
                ->Message(tr("Delete %1 File?").arg(name.toHtmlEscaped()), true);
        });
        actions << remove;
    }
    // The actions belong to the menu and go with it. The list is returned so a caller can add them
    // to a menu of its own.
    for (QAction* a : actions)
        menu->addAction(a);
    return actions;
}

void WMedia::Menu(const QPoint& global)
{
    // exec blocks until the menu closes. The menu and its actions are then destroyed with this
    // stack object.
    QMenu menu(this);
    MenuActions(&menu);
    menu.exec(global);
}

bool WMedia::event(QEvent* e)
{
    const auto open = [this] {
        if (Shell* shell = Shell::Of(this))
            shell->Start(this);
    };
    // Events OpenOrMenu uses stop here, so a left release on a media row opens it through the open
    // lambda, not through mouseReleaseEvent. Every other event goes to WContent.
    return OpenOrMenu(e, open, [this](const QPoint& at) { Menu(at); }) || WContent::event(e);
}

// count is the number of the exam's items, taken together with the items themselves.
WExam::WExam(const CourseItem& item, QWidget* parent, WSegment* segment, const QString& folder)
    : WContent(EXAM, item, parent, segment, folder),
      passed(item.exam.passed),
      prerequisite(item.exam.prerequisite),
      online(item.exam.online),
      mark(item.exam.mark),
      wait(item.exam.wait),
      count(item.exam.items.size()),
      items(item.exam.items)
{
    // The row shows the limit in seconds; the exam screen counts it in minutes.
    length = item.exam.time;
}

namespace {
// Every "/img" in the text becomes the absolute path of the course's data folder, e.g.
// "/img/a.png" becomes that folder followed by "/a.png". With no folder, the text is kept as it
// is.
QString TextBody(const QString& text, const QString& folder)
{
    if (folder.isEmpty())
        return text;
    return QString(text).replace(QStringLiteral("/img"), QDir(folder).absoluteFilePath(QStringLiteral("data")));
}
}

WText::WText(const CourseItem& item, QWidget* parent, WSegment* segment, const QString& folder)
    : WContent(TEXT, item, parent, segment, folder), text(TextBody(item.text, folder))
{
}
