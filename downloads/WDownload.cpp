#include "downloads/WDownload.h"
#include "core/Markup.h"
#include "downloads/SDownloads.h"
#include "downloads/Transfer.h"
#include "ui/BButton.h"
#include "ui/WLoad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

WDownload::WDownload(SDownloads* list, int id, const QByteArray& lid, const QByteArray& cid,
                     const QByteArray& mid, int low, qint64 size, const QString& name)
    : id(id), lid(lid), cid(cid), mid(mid), low(low), size(size), name(name)
{
    rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    remove = new BButton(QStringLiteral("close_dark"), tr("Delete"), 10, 14);
    rowLayout->addWidget(remove);
    label = new QLabel(this);
    // Names come from the course document: plain text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 200));
    label->setToolTip(Markup::Tip(name));
    rowLayout->addWidget(label);
    // Which file the row fetches: a small mark on the low-complexity one, so a lesson queued
    // in both variants (or in its normal one after it played low) shows which is which.
    if (low == 1) {
        auto* mark = new QLabel(tr("Low"), this);
        mark->setObjectName(QStringLiteral("low"));
        mark->setStyleSheet(QStringLiteral("QLabel#low {font-size: 10px; border: 1px solid palette(mid); "
                                           "border-radius: 3px; padding: 0 3px;}"));
        mark->setToolTip(tr("Low Complexity File"));
        rowLayout->addWidget(mark);
    }
    rowLayout->addStretch();
    percent = new QLabel(this);
    rowLayout->addWidget(percent);
    if (list)
        connect(remove, &QPushButton::clicked, list, [list, this] { list->Delete(this); });
}

void WDownload::Pause(bool stopped)
{
    HideError();
    if (!spinner) {
        // The sidebar is light: a white arc would not show, so it turns in the colour of the
        // sidebar's other spinner.
        spinner = new WLoad(this, 14, 3, 0, QColor(QStringLiteral("#61D")));
        spinner->setFixedSize(14, 14);
        rowLayout->addWidget(spinner);
    }
    if (stopped)
        spinner->Show(1);   // stops the animation and hides it
    else
        spinner->Show(0);
}

void WDownload::ShowError(int code, int detail)
{
    if (!error) {
        error = new QLabel(this);
        error->setPixmap(QIcon(QStringLiteral(":/img/error.svg")).pixmap(16, 16));
        error->setFixedSize(16, 18);
        error->setContentsMargins(0, 0, 0, 2);
        rowLayout->addWidget(error);
    }
    // Codes without a text of their own (HTTP statuses) show the icon alone.
    error->setToolTip(Transfer::Tooltip(code, detail));
    error->show();
}

void WDownload::HideError()
{
    if (error)
        error->hide();
}
