#include "app/Style.h"

namespace {
// Colours: accent #d7cfb6, sidebar #ebebeb, body text #666, headings #333, alert #bb0055.
const char* const Sheet = R"CSS(
Win {background: black; border: none}
WSide {background: #ebebeb}
#SHead, #SHead QLabel {background: #d7cfb6}
#SHead QLabel {color: white; font-size: 17px; font-weight: bold}
QToolTip {font-family: kvfont; font-size: 12px; background: #222; color: white; padding: 2px}
QLabel, QPushButton, QCheckBox, QRadioButton {color: #666; font-family: kvfont; font-size: 14px; padding: 0; border: none; outline: none; margin: 0}
QCheckBox::indicator {width: 10px; height: 10px; border: 2px solid #666; border-radius: 3px; background: #EEE; margin-left: 2px}
QCheckBox::indicator:checked {background: #d7cfb6}
QGroupBox {border: none; padding: 0; margin: 0}
QRadioButton::indicator {width: 10px; height: 10px; border: 2px solid #666; border-radius: 7px; background: white}
QRadioButton::indicator:checked {background: #d7cfb6}
QLineEdit, QTextEdit, QTimeEdit {font-family: kvfont; font-size: 14px; background: transparent; color: #666; border: 1px solid #777; border-radius: 3px; padding: 0}
QLineEdit:focus, QTextEdit:focus, QTimeEdit:focus {border: 1px solid #d7cfb6}
QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}
QTimeEdit::down-arrow {image: url(:/img/arw_down.png)}
#search QLineEdit, #search QLineEdit:focus {border: none; border-bottom: 1px solid white; border-radius: 0; color: white; padding-bottom: 5px}
QComboBox {font-size: 14px; padding: 4px; border: 1px solid #999; background: white; color: #444}
QComboBox:disabled {background: #CCC; color: #777}
QComboBox::drop-down {width: 28px; height: 28px; border: none}
QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: 12px}
QComboBox QAbstractItemView {selection-background-color: #d7cfb6; selection-color: white; border: 1px solid #999; background: white; color: #444}
QComboBox QAbstractItemView QScrollBar {background: white}
QComboBox QAbstractItemView QScrollBar::handle {background: #888}
QScrollArea, QScrollArea > QWidget > QWidget {background: transparent}
QScrollBar:vertical {width: 2px; margin: 0; border: none; background: transparent}
QScrollBar:horizontal {height: 2px; margin: 0; border: none; background: transparent}
QScrollBar::handle {background: #777}
QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow {width: 0; height: 0; border: none; background: none}
QScrollBar::add-page, QScrollBar::sub-page {background: none}
QTextBrowser, QTextBrowser:focus {background: white; color: black; border: none; padding-top: 10px}
QTextBrowser QScrollBar::handle {background: #d7cfb6}
QSlider {height: 12px}
QSlider::groove:horizontal {height: 2px; background: #777}
QSlider::handle:horizontal {width: 0; height: 0; margin: -5px 0; border-radius: 6px; background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 #f4f2eb, stop: 1 #dbd4bf)}
QSlider::handle:horizontal:hover {width: 12px; height: 12px}
QDialog {background: #222}
QDialog > #head {padding: 7px; border-bottom: 1px solid black}
QDialog > #btns {background: black; padding-top: 1px}
QDialog > #btns QPushButton {color: white; background: #222; padding-top: 7px; padding-bottom: 10px}
QDialog > #btns QPushButton:disabled {color: #AAA}
QListWidget {border: none; outline: none; font-family: kvfont; font-size: 15px; color: white; background: transparent}
QListWidget::item {height: 35px; padding-left: 7px; border: none; outline: none}
QListWidget::item:selected {background: #d7cfb6}
QMenu, QMenu QFrame, QMenu QLabel {background: #222; padding: 1px}
QMenu::item {color: white; font-family: kvfont; padding: 4px 50px 6px 5px}
QMenu::item:selected, QMenu::item:hover {background: #d7cfb6}
QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: 16px}
MError {background: rgba(0, 0, 0, 0.8)}
MError #Foot {border-radius: 5px; background: #DDD}
MError #Btns {border-radius: 5px; background: black}
MError QPushButton {background: #DDD; color: black; font-size: 13px; padding-top: 3px; padding-bottom: 5px}
MLoad {background: rgba(0, 0, 0, 0.8)}
MLoad QPushButton {background: #DDD; color: black; font-size: 13px; padding-top: 3px; padding-bottom: 5px; border-radius: 5px}
#reset {background: #bb0055; color: white; font-weight: bold; border-radius: 5px; padding-top: 3px; padding-bottom: 6px; margin-top: 15px}
#error {color: #bb0055}
#main QLabel {color: white}
#sect {border-bottom: 1px solid #777; font-size: 16px; font-weight: bold; margin-bottom: 5px; color: #333}
#name {font-size: 14px; color: #333}
#course #name {font-weight: bold}
#time {font-size: 11px; color: #666}
#desc {font-size: 13px; color: #666}
#pub, #size {font-size: 13px; font-weight: bold; color: #666}
WSegment > #head > #name {font-size: 15px; font-weight: bold}
#tally {font-size: 12px; color: #777}
#resume {font-size: 13px; color: #8c7538; font-weight: bold; padding: 0; text-align: left}
)CSS";
}

QString StyleSheet() { return QString::fromLatin1(Sheet); }
