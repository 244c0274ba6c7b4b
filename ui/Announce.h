// Spoken notices for assistive tools: a change the learner did not cause by a key of their
// own (a lesson starting, the countdown to the next one, an error, the time an exam has
// left, a finished download) is read out without moving the focus. The text is put on a
// small label of the window, and the label tells the tools that its name changed and that
// it is an alert. GUI thread only.
#pragma once
#include <QString>

class QWidget;

namespace Announce {

// Reads text out for the window that holds anywhere; an empty text or no window does
// nothing.
void Say(QWidget* anywhere, const QString& text);
// The label that carries the window's notices (made by the first notice), or null.
QWidget* Carrier(QWidget* window);

}  // namespace Announce
