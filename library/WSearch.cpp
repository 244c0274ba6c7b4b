#include "library/WSearch.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "core/Markup.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>

QFontMetrics* WSearch::metrics = nullptr;

QString WSearch::Elide(const QString& text)
{
    if (!metrics) {
        // The window's own rule: at 7800 / (average width at 100 points) points an average
        // character is about 78 pixels wide, whatever the screen's resolution.
        QFont font(QStringLiteral("kvfont"));
        font.setPointSize(100);
        font.setPointSize(qMax(1, 7800 / qMax(1, QFontMetrics(font).averageCharWidth())));
        metrics = new QFontMetrics(font);
    }
    return metrics->elidedText(text, Qt::ElideRight, 2300);
}

QString WSearch::Direction()
{
    return CONFS && CONFS->ltr ? QStringLiteral("\u200E") : QStringLiteral("\u200F");
}

bool WSearch::HasText(const QString& markup)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    return !Markup::PlainText(markup).remove(space).isEmpty();
}

QLabel* WSearch::MarkupLabel(const QString& markup, const QString& data, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(Markup::Html(markup, data));
    label->setWordWrap(true);
    // Never the toolkit's own opening of links: that hands any scheme to the system.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { Markup::Open(link); });
    return label;
}

QLabel* WSearch::NameLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}
