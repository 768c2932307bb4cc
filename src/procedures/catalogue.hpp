// Every procedure of the program, by its name, with the folder that defines it. A procedure
// that calls a procedure of another folder includes this header, never that folder: procedure
// folders do not include each other. Only the procedure folders, procedures/ itself, the shell
// and the programs include it: the system floor and the engines below call no procedure. A new
// procedure is declared here, in its folder's section, when its file is added. The shell (NAMES,
// MENU: shell/shell.hpp) is above them all and is declared there.
#pragma once

#include <cstdint>
#include <string>

#include "data/text.hpp"
#include "system/app.hpp"
#include "system/dialogs.hpp"
#include "system/modes.hpp"

namespace rostella {

// The dialogs every folder uses (ESC_CHEK) are system/dialogs.hpp's, included above.

// ---- names/ -------------------------------------------------------------------------------

void SHOW_NME(App& app);  // the name list, in the mode of NAME_LIST_MODE
void UPDT_NME(App& app);  // the name form, in the mode of ACTION
bool DEL_EDIT(App& app);  // true: the current name still has dates or notes and may not be deleted
void NAM_LINE(App& app);  // NAME_LINE from the name buffer, in the style of LAYOUT_CODE
void FIX_KEYS(App& app);  // fill a blank last name / company from each other before a write
void GET_NAME(App& app, std::int32_t recno);  // read a name by number, undo FIX_KEYS, build NAME_LINE

// ---- categories/ --------------------------------------------------------------------------

void SHOW_CAT(App& app);         // the category list; ACTION == LOOKUP_MODE picks a code for the caller
void UPDT_CAT(App& app);         // the category form, in the mode of ACTION
void PARMS(App& app);            // the Selection screen
bool INCL_CAT(App& app);         // the name in the buffer carries SET_CATEGORY (or it is blank)
std::string CAT_LKUP(App& app);  // the description of the selection category
// The category analysis of every name; leaves "No names to analyse" or "No Categories to
// analyse" in STATUS_MESSAGE when there is nothing to show.
void ANAL_CAT(App& app);
// "Change Categories in Selected Names": one code out of / into every selected name; leaves
// "Revised n Names" (or a rewrite's error text) in STATUS_MESSAGE.
void REV_CATS(App& app);

// F6 on a category field: the category list in lookup mode, started on `code`; the code picked
// (or, when nothing was picked, the code as it was) is put back into `code`. ACTION is the
// caller's again afterwards. Returns whether a category was picked.
bool pick_category(App& app, Text<4>& code);

// ---- printing/ ----------------------------------------------------------------------------

void FMT_LABL(App& app);         // ADDR_LINES for the name in the buffer, in the style of LAYOUT_CODE
std::string SLTN_SUB(App& app);  // the letter salutation of the name in the buffer
void ADDR_FMT(App& app);         // the "Show Formats" window
// The name iterator: set ITER_ORDER, then call until ITER_DONE is 1; each call leaves the next
// name of the selection (range, category, changed-after date, scan) in the name buffer.
void IO_SUB(App& app);
// The date (NAME_LIST_DATES_REPORT) or note report (NAME_LIST_NOTES_REPORT) of the selection's months.
void REPT_DTE(App& app);
void SETUP_PT(App& app);  // the "Custom Printer Setup Commands" window: sends one code, keeps the device
// Labels, envelopes and rolodex cards: of the name in the buffer (LABEL_MODE or ENVELOPE_MODE
// PRINT_ONE_NAME; labels ask how many copies) or of the selection (PRINT_SELECTION).
void PRT_LBLS(App& app);
void ENVELOPE(App& app);  // by ENVELOPE_MODE
void ROLODEX(App& app);   // by LABEL_MODE
// The phone list (LAYOUT_PHONE_LIST) or address list (LAYOUT_ADDRESS_LIST) of the selection.
void REPT_ADR(App& app);
// The name report of the selection (LAYOUT_MISC_REPORT), with notes (LAYOUT_NOTES_REPORT) or
// with dates (LAYOUT_DATES_REPORT).
void PRT_REPT(App& app);
void RPT_MENU(App& app);  // the "Printing" window

// ---- dates/ -------------------------------------------------------------------------------

void SHOW_DAT(App& app);         // every date, in month/day order from today's, with its finder
void SHOW_DTE(App& app);         // the dates or notes DATE_VIEW_MODE names
void UPDT_DTE(App& app);         // the date and note form, in the mode of ACTION
void AGE_CALC(App& app);         // AGE_TEXT for the date in the date buffer
std::string ALARM_CK(App& app);  // the start-up alarm text: the dates of the next SET_ALARM_DAYS days
void SHOW_CAL(App& app);         // the calendar view, from today's month
void PRNT_CAL(App& app);         // printed calendars, a page a month of the selection's month range
void MASS_DTE(App& app);         // the "Add Dates" window: a series of dates from a pattern, in one run
// The mass delete of the dates (NAME_LIST_MODE NAME_LIST_DATE_DELETES) or notes of the
// selection's months and year, of the F5 name or the selection category; the count (or the
// error) into STATUS_MESSAGE.
void DATE_DEL(App& app);

// ---- settings/ ----------------------------------------------------------------------------

void SETUP(App& app);     // Setup 1: envelopes, labels, name reports; rewrites SETUP.FIL when completed
void SETUP_3(App& app);   // Setup 2: device, printer type, autodial, merge, alarm; rewrites SETUP.FIL
void SETUP_3A(App& app);  // the custom printer codes of type 4, in memory (Setup 2 writes them)

// ---- views/ -------------------------------------------------------------------------------

// The "Views" window: the selected names, their dates and notes, the calendar, the analysis
// and the name scan.
void VEW_MENU(App& app);
// The scan definition: stores the SCAN_ variables; SCAN_ON is 1 when it was completed with a
// place to look in. Clears SCAN_ON, SCAN_AFTER and STATUS_MESSAGE first.
void SCAN_SET(App& app);
// The names that pass the scan, the selection category and the changed-after date, a page at a
// time; "No names found" in STATUS_MESSAGE when none does.
void SCAN_NME(App& app);

// ---- utilities/ ---------------------------------------------------------------------------

void UTL_MENU(App& app);  // the "Utilities" window: the setup screens and the bulk operations
// MERGE.FIL: the address block of every selected name, and its salutation when SET_MRG_SALUT
// is "Y"; the count or the error in STATUS_MESSAGE.
void MAIL_MRG(App& app);
void EXPORT(App& app);  // EXPORT.FIL: the selected names, one exchange line each
// The names of IMPORT.FIL added to the names file; the count, the skipped lines or the error in
// STATUS_MESSAGE.
void IMPORT(App& app);
// The mass name delete of the selection category's selected names; leaves "Deleted n Names",
// "Must delete DATES/NOTES first" or a delete's error text in STATUS_MESSAGE.
void NAME_DEL(App& app);

// ---- autodial/ ----------------------------------------------------------------------------

// Dials a telephone number of the name in the names buffer (the user chooses when it has more
// than one) through the modem of the settings, and hangs up when the user presses a key; leaves
// the call's duration (or the reason a hang-up failed) in STATUS_MESSAGE.
void AUTODIAL(App& app);

}  // namespace rostella
