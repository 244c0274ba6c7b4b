#include "ui/Announce.h"

#include <QAccessible>
#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace Announce {

namespace {
const char* const carrierName = "announce";
}

QWidget* Carrier(QWidget* window)
{
    return window ? window->findChild<QLabel*>(QLatin1String(carrierName), Qt::FindDirectChildrenOnly) : nullptr;
}

void Say(QWidget* anywhere, const QString& text)
{
    QWidget* window = anywhere ? anywhere->window() : nullptr;
    if (!window || text.isEmpty())
        return;
    auto* label = static_cast<QLabel*>(Carrier(window));
    if (!label) {
        // Shown but without size: the tools see it, the eye does not.
        label = new QLabel(window);
        label->setObjectName(QLatin1String(carrierName));
        label->setGeometry(0, 0, 0, 0);
        label->setFocusPolicy(Qt::NoFocus);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->show();
    }
    // Rich text (an error's message may carry a link) is read as its words.
    const QString words = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    label->setText(words);
    label->setAccessibleName(words);
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace Announce
