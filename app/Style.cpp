#include "app/Style.h"
#include "ui/Palette.h"

#include <utility>

namespace {
// Colours: accent #d7cfb6, sidebar #ebebeb, body text #666, headings #333, alert #bb0055; the
// names in $ come from ui/Palette.h, where each colour says why it is what it is.
//
// Changed for readability (old -> new, where; WCAG ratios against the surface below):
//   white   -> #333     #SHead labels and icons, #search text and line, the accent
//                       buttons, selected list/menu/combo entries (1.56:1 -> 8.1:1)
//   #666    -> #AAA     dialog message and heading on #222 (2.8:1 -> 6.9:1)
//   #999    -> #777     combo-box border on the sidebar (2.4:1 -> 3.8:1)
//   #777    -> #555     disabled combo-box text on #CCC (2.8:1 -> 4.6:1)
//   #777    -> #666     #tally on the sidebar (3.8:1 -> 4.8:1)
//   #8c7538 -> #6e5c2c  #resume on the sidebar (3.7:1 -> 5.5:1)
//   #d7cfb6 -> #6e5c2c  checked check boxes and radio buttons: the fill against the
//                       unchecked #EEE/white (1.3:1 -> 5.6:1), so the state shows
//   focus: the accent's 1px border on inputs (1.2:1) -> a 2px #6e5c2c ring (5.5:1) on line
//   edits, combo boxes, check boxes, radio buttons and the sidebar's push buttons; a 2px
//   accent ring (10:1) on the dialogs' buttons; a black one on the alert-red #reset (3.2:1 on
//   the red, 17:1 on the sidebar). Controls that can take the focus carry a
//   transparent border of the ring's width, so that focus does not move or resize them.
const char* const Sheet = R"CSS(
Win {background: black; border: none}
WSide {background: $sidebar}
#SHead, #SHead QLabel {background: $accent}
#SHead QLabel {color: $onAccent; font-size: 17px; font-weight: bold}
QToolTip {font-family: kvfont; font-size: 12px; background: $dark; color: white; padding: 2px}
QLabel, QPushButton, QCheckBox, QRadioButton {color: $body; font-family: kvfont; font-size: 14px; padding: 0; border: none; outline: none; margin: 0}
QCheckBox::indicator {width: 10px; height: 10px; border: 2px solid #666; border-radius: 3px; background: #EEE; margin-left: 2px}
QCheckBox::indicator:checked {background: $accentInk}
QGroupBox {border: none; padding: 0; margin: 0}
QRadioButton::indicator {width: 10px; height: 10px; border: 2px solid #666; border-radius: 7px; background: white}
QRadioButton::indicator:checked {background: $accentInk}
QCheckBox, QRadioButton {border: 2px solid transparent; border-radius: 3px}
QCheckBox:focus, QRadioButton:focus, QPushButton:focus {border: 2px solid $focus; border-radius: 3px}
QLineEdit, QTextEdit, QTimeEdit {font-family: kvfont; font-size: 14px; background: transparent; color: $body; border: 1px solid $outline; border-radius: 3px; padding: 1px}
QLineEdit:focus, QTextEdit:focus, QTimeEdit:focus {border: 2px solid $focus; padding: 0}
QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}
QTimeEdit::down-arrow {image: url(:/img/arw_down.png)}
#search QLineEdit {border: 2px solid transparent; border-bottom: 1px solid $onAccent; border-radius: 0; color: $onAccent; padding: 0 0 5px 0}
#search QLineEdit:focus {border: 2px solid $focus; border-radius: 3px; padding-bottom: 4px}
QComboBox {font-size: 14px; padding: 4px; border: 1px solid $outline; background: white; color: #444}
QComboBox:focus {border: 2px solid $focus; padding: 3px}
QComboBox:disabled {background: #CCC; color: $disabledOnGrey}
QComboBox::drop-down {width: 28px; height: 28px; border: none}
QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: 12px}
QComboBox QAbstractItemView {selection-background-color: $accent; selection-color: $onAccent; border: 1px solid #999; background: white; color: #444}
QComboBox QAbstractItemView QScrollBar {background: white}
QComboBox QAbstractItemView QScrollBar::handle {background: #888}
QScrollArea, QScrollArea > QWidget > QWidget {background: transparent}
QScrollBar:vertical {width: 2px; margin: 0; border: none; background: transparent}
QScrollBar:horizontal {height: 2px; margin: 0; border: none; background: transparent}
QScrollBar::handle {background: #777}
QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow {width: 0; height: 0; border: none; background: none}
QScrollBar::add-page, QScrollBar::sub-page {background: none}
QTextBrowser, QTextBrowser:focus {background: white; color: black; border: none; padding-top: 10px}
QTextBrowser QScrollBar::handle {background: $accent}
QSlider {height: 12px}
QSlider::groove:horizontal {height: 2px; background: #777}
QSlider::handle:horizontal {width: 0; height: 0; margin: -5px 0; border-radius: 6px; background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 #f4f2eb, stop: 1 #dbd4bf)}
QSlider::handle:horizontal:hover {width: 12px; height: 12px}
QDialog {background: $dark}
QDialog QLabel {color: $dialogText}
QDialog > #head {padding: 7px; border-bottom: 1px solid black}
QDialog > #btns {background: black; padding-top: 1px}
QDialog > #btns QPushButton {color: white; background: $dark; border: 2px solid transparent; padding-top: 5px; padding-bottom: 8px}
QDialog > #btns QPushButton:focus {border: 2px solid $focusOnDark; border-radius: 0}
QDialog > #btns QPushButton:disabled {color: #AAA}
QListWidget {border: none; outline: none; font-family: kvfont; font-size: 15px; color: white; background: transparent}
QListWidget::item {height: 35px; padding-left: 7px; border: none; outline: none}
QListWidget::item:selected {background: $accent; color: $onAccent}
QMenu, QMenu QFrame, QMenu QLabel {background: $dark; padding: 1px}
QMenu::item {color: white; font-family: kvfont; padding: 4px 50px 6px 5px}
QMenu::item:selected, QMenu::item:hover {background: $accent; color: $onAccent}
QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: 16px}
MError {background: rgba(0, 0, 0, 0.8)}
MError #Foot {border-radius: 5px; background: #DDD}
MError #Btns {border-radius: 5px; background: black}
MError QPushButton {background: #DDD; color: black; font-size: 13px; padding-top: 3px; padding-bottom: 5px}
MLoad {background: rgba(0, 0, 0, 0.8)}
MLoad QPushButton {background: #DDD; color: black; font-size: 13px; padding-top: 3px; padding-bottom: 5px; border-radius: 5px}
#reset {background: #bb0055; color: white; font-weight: bold; border: 2px solid transparent; border-radius: 5px; padding-top: 1px; padding-bottom: 4px; margin-top: 15px}
#reset:focus {border: 2px solid black}
#error {color: #bb0055}
#main QLabel {color: white}
#sect {border-bottom: 1px solid $outline; font-size: 16px; font-weight: bold; margin-bottom: 5px; color: $heading}
#name {font-size: 14px; color: $heading}
#course #name {font-weight: bold}
#time {font-size: 11px; color: $body}
#desc {font-size: 13px; color: $body}
#pub, #size {font-size: 13px; font-weight: bold; color: $body}
WSegment > #head > #name {font-size: 15px; font-weight: bold}
#tally {font-size: 12px; color: $tally}
#resume {font-size: 13px; color: $accentInk; font-weight: bold; padding: 0; text-align: left}
#buffer::handle:horizontal {width: 12px; height: 12px; border: 1px solid #666}
#buffer:focus::handle:horizontal {border: 2px solid $focus}
WContent, WSegment > #head, WCourse {border: 2px solid transparent; border-radius: 3px}
WContent:focus, WSegment > #head:focus, WCourse:focus {border: 2px solid $focus}
)CSS";
}

QString StyleSheet()
{
    // Longer names first, so that no name is taken for the start of another.
    static const std::pair<const char*, const char*> colours[] = {
        {"$disabledOnGrey", Palette::DisabledOnGrey},
        {"$focusOnDark", Palette::FocusOnDark},
        {"$dialogText", Palette::DialogText},
        {"$accentInk", Palette::AccentInk},
        {"$onAccent", Palette::OnAccent},
        {"$sidebar", Palette::Sidebar},
        {"$heading", Palette::Heading},
        {"$outline", Palette::Outline},
        {"$accent", Palette::Accent},
        {"$tally", Palette::Tally},
        {"$focus", Palette::Focus},
        {"$body", Palette::Body},
        {"$dark", Palette::Dark},
    };
    QString sheet = QString::fromLatin1(Sheet);
    for (const auto& [name, colour] : colours)
        sheet.replace(QLatin1String(name), QLatin1String(colour));
    return sheet;
}
