// The interface's colours, in one place: the application style sheet (app/Style.cpp) and the
// widgets' own styles take them from here.
//
// Every text and icon colour reaches the WCAG 2.x contrast ratio against the surface it is
// drawn on: 4.5:1 for text, 3:1 for large text (24 px, or 18.66 px bold) and for icons; a
// widget with the keyboard focus shows a ring of 3:1 against what surrounds it.
// tests/app/tst_contrast measures both on screen, page by page, in every language.
//
// The look stays the program's own: the beige accent, the light sidebar, the dark player and
// dialogs. Where a colour did not read well enough only its lightness changed; each such
// colour names its old value and the ratio before and after.
#pragma once

namespace Palette {
// Surfaces (unchanged).
inline constexpr char Accent[] = "#d7cfb6";    // sidebar page headers, selections, accent buttons
inline constexpr char Sidebar[] = "#ebebeb";   // the sidebar's pages
inline constexpr char Dark[] = "#222";         // dialogs, menus, tooltips

// Text and icons on the accent: was white, 1.56:1 on the accent; now 8.1:1 (the heading grey).
// Page titles, the header's icons and search box, the accent push buttons, selected list,
// menu and combo-box entries.
inline constexpr char OnAccent[] = "#333";

// The accent's hue where it is ink on the sidebar or on the accent itself: the "continue"
// link (was #8c7538, 3.7:1 on the sidebar), the last-lesson mark and the watched bar (were
// #b39b5a, 2.3:1). Now 5.5:1 on the sidebar, 4.2:1 on the accent.
inline constexpr char AccentInk[] = "#6e5c2c";

// The keyboard focus ring on the light pages: the accent's dark shade, 5.5:1 on the sidebar,
// 4.2:1 on the accent. (Was the accent itself, 1.2:1 on the sidebar, on focused inputs only.)
inline constexpr const char* Focus = AccentInk;
// The focus ring on dark dialogs: the accent, 10:1 on #222.
inline constexpr const char* FocusOnDark = Accent;

// Body text on the sidebar (unchanged, 4.8:1) and headings (unchanged, 10.6:1).
inline constexpr char Body[] = "#666";
inline constexpr char Heading[] = "#333";

// Small tallies on the sidebar: was #777 (3.8:1), now the body text's #666 (4.8:1).
inline constexpr char Tally[] = "#666";

// Outlines of inputs on the sidebar: was #999 on combo boxes (2.4:1 against the sidebar),
// now #777 like the line edits (3.8:1).
inline constexpr char Outline[] = "#777";

// Text of a disabled combo box on its #CCC face: was #777 (2.8:1), now #555 (4.6:1).
inline constexpr char DisabledOnGrey[] = "#555";

// A dialog's message on #222: was the body text #666 (2.8:1), now #AAA (6.9:1), the grey of
// its disabled buttons.
inline constexpr char DialogText[] = "#AAA";

// The exam's green for "passed" and the correct answers: was #098 (3.6:1 on white), now the
// same green darker, #00776a (5.5:1 on white, 4.7:1 on the exam's #EEE header).
inline constexpr char Passed[] = "#00776a";

// Painted by the course page's rows themselves (library/WContent.cpp), in the same hues:
// the tick of a finished lesson was #3c8d4f (2.6:1 on a selected row), now #2f703e (5.0:1 on
// the sidebar, 3.8:1 on the accent); the last-lesson mark and the watched bar use AccentInk.

// The veil under the exam's countdown (white text over the white exam page): was 40% black
// (2.8:1), now 60% black (5.7:1).
inline constexpr char ExamTimerVeil[] = "rgba(0,0,0,0.6)";
}
