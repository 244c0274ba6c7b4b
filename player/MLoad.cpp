#include "player/MLoad.h"
#include "core/Globals.h"
#include "ui/WLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

MLoad::MLoad(QWidget* parent) : QFrame(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QWidget;
    column->setMaximumSize(350, 210);
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    row->addWidget(column);
    auto* items = new QVBoxLayout(column);
    items->setSpacing(15);
    items->setContentsMargins(8, 8, 8, 8);
    items->addStretch();
    spinner = new WLoad(column, 80, 9, 14, QColor(QStringLiteral("#d7cfb6")));
    items->addWidget(spinner, 0, Qt::AlignHCenter);
    eta = new QLabel;
    eta->setObjectName(QStringLiteral("eta"));
    eta->setStyleSheet(QStringLiteral("font-size: 13px"));
    eta->setAlignment(Qt::AlignCenter);
    eta->hide();
    items->addWidget(eta);
    status = new QLabel;
    status->setStyleSheet(QStringLiteral("font-size: 14px"));
    status->setAlignment(Qt::AlignCenter);
    status->hide();
    items->addWidget(status);
    help = new QPushButton(tr("Network Help"));
    help->hide();
    help->setCursor(Qt::PointingHandCursor);
    items->addWidget(help);
    items->addStretch();
    connect(help, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + domain + QStringLiteral("/player/")));
    });
    hide();
}

void MLoad::Show(double fraction, const QString& text)
{
    hidden = false;
    spinner->Show(fraction);
    status->setText(text);
    status->setVisible(!text.isEmpty());
    help->setVisible(!text.isEmpty());
    show();
}

void MLoad::Stop()
{
    if (hidden)
        return;
    hidden = true;
    spinner->animation.stop();
    spinner->hide();
    eta->clear();
    eta->hide();
    hide();
}

void MLoad::Hint(double seconds, double bytesPerSec, bool resuming)
{
    const QString text = WaitText(seconds, bytesPerSec, resuming);
    eta->setText(text);
    eta->setVisible(!hidden && !text.isEmpty());
}

QString MLoad::WaitText(double seconds, double bytesPerSec, bool resuming)
{
    if (bytesPerSec < 0)
        return QString();
    const QString speed = QString::number(qRound64(bytesPerSec / 1000));
    if (seconds < 0)
        return tr("Link Speed").arg(speed);
    const int whole = std::max(1, int(std::ceil(seconds - 1e-9)));
    return (resuming ? tr("Resuming In") : tr("Starting In")).arg(whole).arg(speed);
}
