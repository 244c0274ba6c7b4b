/*
 * Builds a frameless dialog as a column: a hidden head label, a body placeholder and a frame
 * holding the button row. Button adds one button per call and returns the dialog for chaining.
 * Message swaps the placeholder for a rich-text label and can open the dialog, so buttons are best
 * added before Message shows it. event moves the window by mouse drags, since there is no title
 * bar to drag.
 */
#include "ui/WDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

WDialog::WDialog(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(330, 100);

    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    head = new QLabel(this);
    head->setObjectName(QStringLiteral("head"));
    head->hide();
    body = new QWidget(this);
    btns = new QFrame(this);
    btns->setObjectName(QStringLiteral("btns"));
    auto* row = new QHBoxLayout(btns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    column->addWidget(head);
    column->addWidget(body);
    column->addWidget(btns);

    // Centres on the parent's top-level window using the dialog's size at this moment, so a dialog
    // that grows later is no longer exactly centred.
    if (parent) {
        const QWidget* top = parent->window();
        const QPoint centre = top->mapToGlobal(top->rect().center());
        move(centre - rect().center());
    }
}

WDialog* WDialog::Button(const QString& text, const std::function<void()>& action)
{
    auto* button = new QPushButton(text, btns);
    btns->layout()->addWidget(button);
    // The action is copied into the lambda, so it outlives the caller's reference.
    connect(button, &QPushButton::clicked, this, [this, action] {
        // deleteLater only posts the deletion, so the dialog object still exists while the action
        // runs after close.
        deleteLater();
        close();
        if (action)
            action();
    });
    // Returns this so that calls can be chained.
    return this;
}

WDialog* WDialog::Message(const QString& text, bool open)
{
    auto* label = new QLabel(QStringLiteral("<div>") + text + QStringLiteral("</div>"), this);
    label->setTextFormat(Qt::RichText);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    label->setStyleSheet(QStringLiteral("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
    label->setWordWrap(true);
    label->setMinimumHeight(80);
    // Deletes both the layout item that held the old body and the old widget itself, so calling
    // Message again replaces the previous message.
    delete column->replaceWidget(body, label);
    delete body;
    body = label;
    if (open) {
        QDialog::open();
        setFixedHeight(label->height() + 41);
    }
    return this;
}

bool WDialog::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(e);
        // Only the left button starts a drag; any other button press ends a grab left over from
        // before.
        dragging = m->button() == Qt::LeftButton;
        last = m->globalPos();
        // The rich-text message label takes pointer moves for its links, so the dialog holds
        // the pointer itself for the length of the drag.
        if (dragging)
            grabMouse();
        else
            releaseMouse();
        break;
    }
    case QEvent::MouseMove:
        if (dragging) {
            const QPoint now = static_cast<QMouseEvent*>(e)->globalPos();
            // Moves by the change in global pointer position, so the grabbed point stays under the
            // pointer.
            move(pos() + now - last);
            last = now;
        }
        break;
    case QEvent::MouseButtonRelease:
        dragging = false;
        releaseMouse();
        break;
    default:
        break;
    }
    // Every event still reaches QDialog, so the labels, links and buttons keep working during a
    // drag.
    return QDialog::event(e);
}
