// The settings page's rules that need no widgets: the download window's hours and the
// sample-rate box's texts. GUI thread (plain functions, no state).
#pragma once
#include <QString>
#include <QStringList>

namespace SettingsRules {

// A stored first hour of the download window that the From box can show: 0..23. Anything
// else (-1 for off, or a value not written by this page) means the window is off.
bool WindowOn(int from);

// The Till box's items once From is the hour from: from + 1 up to 24 (24 = midnight at the
// window's end), so the window always ends after it starts on the same day.
QStringList TillHours(int from);

// The end hour to show and store when From becomes from: the stored end, but at least
// from + 1 and at most 24.
int Till(int from, int storedTill);

// The Sample Rate box: "Auto" stands for 0 (automatic), every other item for its number.
QString RateText(int rate);
int RateValue(const QString& text);

}  // namespace SettingsRules
