/*
 * Builds the key sheet from one ordered table of key-and-action pairs. Entries writes each key in
 * the platform's own notation and translates each action. Html escapes both into a two-column
 * rich-text table under a translated heading, and Show puts that table in a dialog over the given
 * window. The dialog deletes itself when it finishes and gives activation and focus back to the
 * window and widget that had them when it opened.
 */
#include "app/KeySheet.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "ui/WDialog.h"

#include <QCoreApplication>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>

namespace KeySheet {

namespace {
// NativeText gives the platform's own names and symbols for the keys, so the sheet matches what
// the system shows elsewhere.
QString K(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// Looks the text up at run time under the "KeySheet" context; the QT_TRANSLATE_NOOP marks in
// Entries only let the extraction tool find the same strings under that context.
QString T(const char* text)
{
    return QCoreApplication::translate("KeySheet", text);
}
}

QList<Entry> Entries()
{
    // Goes between alternative keys in one cell, e.g. "Left / Right".
    const QString or_ = QStringLiteral(" / ");
    return {
        {K(Qt::Key_Space), T(QT_TRANSLATE_NOOP("KeySheet", "Play or pause"))},
        {K(Qt::Key_Left) + or_ + K(Qt::Key_Right), T(QT_TRANSLATE_NOOP("KeySheet", "Back or forward 10 seconds"))},
        {K(Qt::CTRL + Qt::Key_Left) + or_ + K(Qt::CTRL + Qt::Key_Right),
         T(QT_TRANSLATE_NOOP("KeySheet", "Back or forward 5 seconds"))},
        {K(Qt::Key_Home) + or_ + K(Qt::Key_End),
         T(QT_TRANSLATE_NOOP("KeySheet", "The start or the last 5 seconds (player focused)"))},
        {K(Qt::Key_Up) + or_ + K(Qt::Key_Down), T(QT_TRANSLATE_NOOP("KeySheet", "Volume up or down (player focused)"))},
        {K(Qt::Key_M), T(QT_TRANSLATE_NOOP("KeySheet", "Mute or unmute"))},
        {K(Qt::Key_BracketLeft) + or_ + K(Qt::Key_BracketRight), T(QT_TRANSLATE_NOOP("KeySheet", "Slower or faster"))},
        {K(Qt::Key_N), T(QT_TRANSLATE_NOOP("KeySheet", "Next lesson"))},
        {K(Qt::Key_F) + or_ + K(Qt::Key_Return), T(QT_TRANSLATE_NOOP("KeySheet", "Full screen (Return: player focused)"))},
        {K(Qt::Key_Escape), T(QT_TRANSLATE_NOOP("KeySheet", "Leave full screen, stop the countdown, go back"))},
        {K(Qt::Key_F6) + or_ + K(Qt::SHIFT + Qt::Key_F6), T(QT_TRANSLATE_NOOP("KeySheet", "Between the sidebar and the player"))},
        {K(Qt::Key_Tab) + or_ + K(Qt::SHIFT + Qt::Key_Tab), T(QT_TRANSLATE_NOOP("KeySheet", "Next or previous control"))},
        {K(Qt::Key_Up) + or_ + K(Qt::Key_Down) + or_ + K(Qt::Key_PageUp) + or_ + K(Qt::Key_PageDown),
         T(QT_TRANSLATE_NOOP("KeySheet", "Move in a list (Home and End: its ends)"))},
        {K(Qt::Key_Right) + or_ + K(Qt::Key_Left), T(QT_TRANSLATE_NOOP("KeySheet", "Open or close a segment"))},
        {K(Qt::Key_Return), T(QT_TRANSLATE_NOOP("KeySheet", "Open the course, start the lesson"))},
        {K(Qt::ALT + Qt::Key_Left), T(QT_TRANSLATE_NOOP("KeySheet", "Back to the courses"))},
        {T(QT_TRANSLATE_NOOP("KeySheet", "A letter")) + or_ + K(Qt::CTRL + Qt::Key_F),
         T(QT_TRANSLATE_NOOP("KeySheet", "Search the list"))},
        {K(Qt::Key_F1) + or_ + QStringLiteral("?"), T(QT_TRANSLATE_NOOP("KeySheet", "This list of keys"))},
        {K(Qt::CTRL + Qt::Key_Q), T(QT_TRANSLATE_NOOP("KeySheet", "Quit"))},
    };
}

QString Html()
{
    QString rows;
    // Keys and actions are escaped because translations may hold '<' or '&', which rich text would
    // read as markup.
    for (const Entry& e : Entries())
        rows += QStringLiteral("<tr><td style='padding: 2px 12px 2px 0'><b>") + e.keys.toHtmlEscaped()
                + QStringLiteral("</b></td><td style='padding: 2px 0'>") + e.action.toHtmlEscaped()
                + QStringLiteral("</td></tr>");
    return QStringLiteral("<b>") + T(QT_TRANSLATE_NOOP("KeySheet", "Keyboard Keys")).toHtmlEscaped()
           + QStringLiteral("</b><table>") + rows + QStringLiteral("</table>");
}

WDialog* Show(QWidget* window)
{
    auto* dialog = new WDialog(window);
    dialog->setObjectName(QStringLiteral("keys"));
    dialog->setMinimumWidth(560);
    // With no settings loaded (CONFS null), the sheet is laid out left to right.
    dialog->setLayoutDirection(CONFS && !CONFS->ltr ? Qt::RightToLeft : Qt::LeftToRight);
    // Escape rejects the dialog, which hides it: it goes then, as after its button, and the
    // keyboard is back where it was (also where no window manager hands the activation back).
    const QPointer<QWidget> before = QApplication::focusWidget();
    // A QPointer clears itself if its widget is destroyed while the dialog is open, so the handler
    // below skips it rather than touching a deleted object.
    const QPointer<QWidget> top = window ? window->window() : nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, before, top] {
        // Uses deleteLater, not delete, because this runs inside the dialog's own finished signal.
        dialog->deleteLater();
        if (top)
            top->activateWindow();
        if (before)
            before->setFocus(Qt::OtherFocusReason);
    });
    dialog->Button(T(QT_TRANSLATE_NOOP("KeySheet", "Close")), {})->Message(Html(), true);
    if (window) {
        const QWidget* top = window->window();
        // Puts the dialog's centre on the screen position of the window's centre; without a window
        // the dialog keeps its default place.
        dialog->move(top->mapToGlobal(top->rect().center()) - dialog->rect().center());
    }
    return dialog;
}

}  // namespace KeySheet
