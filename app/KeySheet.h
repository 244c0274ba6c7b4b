// The sheet of every key the player answers, in the interface language: F1 or "?" shows it
// in a dialog that Escape closes. GUI thread only.
#pragma once
#include <QList>
#include <QString>

class QWidget;
class WDialog;

namespace KeySheet {

struct Entry {
    QString keys;     // as printed on the keyboard: "Ctrl+Left", "Space"
    QString action;   // what they do, translated
};

// Every key in the order the sheet lists them.
QList<Entry> Entries();
// The sheet as a table, rich text with every text escaped.
QString Html();
// Shows the sheet over the window; returns the dialog (it deletes itself when closed).
WDialog* Show(QWidget* window);

}  // namespace KeySheet
