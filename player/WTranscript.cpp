#include "player/WTranscript.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int kTextRole = Qt::UserRole + 1;   // the cue's plain text
constexpr int kRtlRole = Qt::UserRole + 2;    // the cue runs right to left
constexpr int kTimeRole = Qt::UserRole + 3;   // its start as text
constexpr int kFollowPauseMs = 4000;          // how long a learner's scroll stops the following

// A line: the time in grey, then the cue's text in its own direction, wrapped, with the
// search matches marked. The text is escaped: a cue is never markup here.
class Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(QObject* parent, const QString* query) : QStyledItemDelegate(parent), query(query) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool lit = index.data(Qt::UserRole).toBool();
        p->save();
        if (lit)
            p->fillRect(o.rect, QColor(0xd7, 0xcf, 0xb6, 60));
        if (o.state & QStyle::State_HasFocus)
            p->fillRect(o.rect, QColor(255, 255, 255, 25));
        const int timeW = TimeWidth(o.fontMetrics);
        const bool rtlUi = o.direction == Qt::RightToLeft;
        const QRect timeRect = rtlUi ? QRect(o.rect.right() - timeW - 6, o.rect.top() + 4, timeW, o.fontMetrics.height())
                                     : QRect(o.rect.left() + 6, o.rect.top() + 4, timeW, o.fontMetrics.height());
        p->setPen(lit ? QColor(0xd7, 0xcf, 0xb6) : QColor(0xaa, 0xaa, 0xaa));
        p->drawText(timeRect, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, index.data(kTimeRole).toString());
        auto doc = Document(o, index);
        const QRect textRect = TextRect(o.rect, timeW, rtlUi);
        p->translate(textRect.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, lit ? QColor(Qt::white) : QColor(0xdd, 0xdd, 0xdd));
        doc->documentLayout()->draw(p, context);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const int width = o.widget ? o.widget->width() - 20 : 300;
        o.rect = QRect(0, 0, width, 0);
        auto doc = Document(o, index);
        return QSize(width, int(doc->size().height()) + 8);
    }

private:
    static int TimeWidth(const QFontMetrics& fm) { return fm.horizontalAdvance(QStringLiteral("0:00:00")) + 4; }
    static QRect TextRect(const QRect& r, int timeW, bool rtlUi)
    {
        const int w = std::max(40, r.width() - timeW - 18);
        return rtlUi ? QRect(r.left() + 6, r.top() + 4, w, r.height() - 8)
                     : QRect(r.left() + timeW + 12, r.top() + 4, w, r.height() - 8);
    }

    std::unique_ptr<QTextDocument> Document(const QStyleOptionViewItem& o, const QModelIndex& index) const
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDocumentMargin(0);
        doc->setDefaultFont(o.font);
        QTextOption option(Qt::AlignLeading);
        option.setTextDirection(index.data(kRtlRole).toBool() ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::WordWrap);
        doc->setDefaultTextOption(option);
        const QString text = index.data(kTextRole).toString();
        QString html;
        const QString q = query ? *query : QString();
        int from = 0;
        while (!q.isEmpty()) {
            const int at = text.indexOf(q, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            html += text.mid(from, at - from).toHtmlEscaped();
            html += QStringLiteral("<span style=\"background-color: #d7cfb6; color: #111\">")
                  + text.mid(at, q.size()).toHtmlEscaped() + QStringLiteral("</span>");
            from = at + q.size();
        }
        html += text.mid(from).toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        doc->setHtml(html);
        doc->setTextWidth(TextRect(o.rect, TimeWidth(o.fontMetrics), false).width());
        return doc;
    }

    const QString* query;
};

}  // namespace

WTranscript::WTranscript(QWidget* parent) : QWidget(parent), search(new QLineEdit), list(new QListWidget), note(new QLabel)
{
    setObjectName(QStringLiteral("transcript"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#transcript {background: rgba(20, 20, 20, 0.92);}"
                                 "QListWidget {background: transparent; border: none;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* title = new QLabel(tr("Transcript"));
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold"));
    column->addWidget(title);
    search->setPlaceholderText(tr("Search Transcript"));
    search->setAccessibleName(tr("Search Transcript"));
    column->addWidget(search);
    note->setText(tr("Captions could not be read"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #f0c674"));
    note->hide();
    column->addWidget(note);
    list->setAccessibleName(tr("Transcript"));
    list->setItemDelegate(new Delegate(list, &query));
    list->setWordWrap(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(false);
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(200);
    list->setResizeMode(QListView::Adjust);
    column->addWidget(list, 1);

    connect(search, &QLineEdit::textChanged, this, &WTranscript::Filter);
    auto seek = [this](QListWidgetItem* item) {
        const int row = list->row(item);
        if (row >= 0 && row < starts.size())
            emit Seek(starts[row]);
    };
    connect(list, &QListWidget::itemClicked, this, seek);
    connect(list, &QListWidget::itemActivated, this, seek);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!scrolling)
            scrolled.start();
    });
}

QString WTranscript::TimeText(qint64 ms)
{
    const qint64 s = std::max<qint64>(0, ms / 1000);
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void WTranscript::Set(const WebVtt::Track& track, bool problem)
{
    list->clear();
    starts.clear();
    lit = -1;
    note->setVisible(problem);
    starts.reserve(track.cues.size());
    for (const WebVtt::Cue& cue : track.cues) {
        auto* item = new QListWidgetItem(list);
        item->setData(kTextRole, cue.text);
        item->setData(kRtlRole, cue.rightToLeft);
        item->setData(kTimeRole, TimeText(cue.startMs));
        // What a screen reader reads for the line.
        item->setData(Qt::AccessibleTextRole, TimeText(cue.startMs) + QLatin1Char(' ') + cue.text);
        starts.append(cue.startMs);
    }
    Filter(search->text());
}

void WTranscript::Filter(const QString& text)
{
    query = text.trimmed();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        item->setHidden(!query.isEmpty()
                        && !item->data(kTextRole).toString().contains(query, Qt::CaseInsensitive));
    }
    list->viewport()->update();
    if (query.isEmpty())
        Follow();
}

void WTranscript::Current(const QVector<int>& active)
{
    const int row = active.isEmpty() ? -1 : active.last();
    if (row == lit || row >= list->count())
        return;
    if (lit >= 0 && lit < list->count())
        list->item(lit)->setData(Qt::UserRole, false);
    lit = row;
    if (lit >= 0)
        list->item(lit)->setData(Qt::UserRole, true);
    Follow();
}

void WTranscript::Follow()
{
    if (lit < 0 || !isVisible() || (scrolled.isValid() && scrolled.elapsed() < kFollowPauseMs))
        return;
    QListWidgetItem* item = list->item(lit);
    if (item->isHidden())
        return;
    scrolling = true;
    list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    scrolling = false;
}
