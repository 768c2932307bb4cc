// The colours of the program's screens, by what they are used for. Every procedure takes its
// window, field and bar attributes from here.
#pragma once

#include "platform/terminal.hpp"

namespace rostella {

// Plain text on black: the main menu, the name list, start-up and end.
inline constexpr Attr kPlainAttr = pc_attr(Colour::Grey, Colour::Black);
// Yellow on black: the title of the name list.
inline constexpr Attr kTitleAttr = pc_attr(Colour::Yellow, Colour::Black);
// Black on grey: the category list, the Show Formats window; also the highlight bar of a list
// on black.
inline constexpr Attr kListAttr = pc_attr(Colour::Black, Colour::Grey);
// The highlight bar of a list on grey: the inverse, so it shows.
inline constexpr Attr kListBarAttr = kPlainAttr;
// Grey on blue: the add/change/delete forms.
inline constexpr Attr kFormAttr = pc_attr(Colour::Grey, Colour::Blue);
// The entry fields of a form: black on grey.
inline constexpr Attr kEntryAttr = pc_attr(Colour::Black, Colour::Grey);
// White on red: the quit confirmation and the Selection screen.
inline constexpr Attr kAlertAttr = pc_attr(Colour::White, Colour::Red);
// Yellow on blue: a key picked out on a form (the F9 of the Printing and Utilities windows).
inline constexpr Attr kHighlightAttr = pc_attr(Colour::Yellow, Colour::Blue);
// The window that asks how many copies of a label to print: yellow on blue.
inline constexpr Attr kCopiesAttr = pc_attr(Colour::Yellow, Colour::Blue);

// The calendar view: dark grey on green, its days yellow on green, today red on green, and the
// days with dates yellow on green blinking.
inline constexpr Attr kCalendarAttr = pc_attr(Colour::DarkGrey, Colour::Green);
inline constexpr Attr kCalendarDayAttr = pc_attr(Colour::Yellow, Colour::Green);
inline constexpr Attr kCalendarTodayAttr = pc_attr(Colour::Red, Colour::Green);
inline constexpr Attr kBlinkBit = 0x80;  // bit 7 of an attribute: the foreground blinks
inline constexpr Attr kCalendarEventAttr = kBlinkBit | kCalendarDayAttr;

}  // namespace rostella
