#include "library/WSaid.h"

#include "library/CourseDocument.h"
#include "library/Shell.h"
#include "library/WContent.h"

#include <QResizeEvent>

#include <algorithm>

WSaid::WSaid(WContent* row) : QPushButton(row), row(row)
{
    setObjectName(QStringLiteral("said"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Plain text whatever the captions hold; drawn left to right or right to left as the
    // line itself reads.
    setStyleSheet(QStringLiteral("WSaid {text-align: left; padding: 2px 15px 4px 30px; border: none; color: #333}"
                                 "WSaid:focus {text-decoration: underline}"));
    connect(this, &QPushButton::clicked, this, [this] {
        if (Shell* shell = Shell::Of(this))
            shell->StartAt(this->row, startMs);
    });
    // As wide as the row lets it be; the text is cut to that, never the row widened.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    hide();
}

void WSaid::resizeEvent(QResizeEvent* e)
{
    QPushButton::resizeEvent(e);
    Fit();
}

void WSaid::Fit()
{
    // The padding of the style sheet, both sides, and a little room.
    const int room = std::max(0, width() - 50);
    setText(fontMetrics().elidedText(full, Qt::ElideRight, room));
}

void WSaid::Show(const QString& excerpt, qint64 ms)
{
    startMs = ms;
    const QString time = CourseDocument::LengthText(int(ms / 1000));
    // The excerpt is isolated, so a right-to-left line does not carry the time along with it.
    full = time + QStringLiteral("  \u2068") + excerpt + QStringLiteral("\u2069");
    Fit();
    setToolTip(tr("Play from %1").arg(time));
    setAccessibleName(tr("Said at %1: %2").arg(time, excerpt));
    show();
}
