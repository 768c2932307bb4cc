// SETUP_3: "Setup 2", the output device and printer type, autodial, mail merge, date alarm and
// name entry settings, edited in the settings record itself. Printer type 4 opens the custom
// printer codes window each time the type is completed with 4.
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/printer_codes.hpp"
#include "rules/setup_checks.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"
#include "system/settings_save.hpp"

namespace rostella {
namespace {

using namespace setup_checks;

// Field numbers, in declaration order.
constexpr int kFirst = 1, kDevice = 2, kPrinterType = 3, kDialType = 4, kModemPort = 5, kModemSpeed = 6,
              kAreaCode = 9, kMrgSalut = 10, kSalutOverride = 12, kAlarmDays = 13, kReuseData = 14,
              kSave = 15;

// Bridges the form and the settings record: update_record() calls check() with the number of a
// field, and save() and reread() go on to the SettingsSave held here. It keeps a reference to the
// App, so it must not outlive the SETUP_3 call that builds it.
class Setup2Handler final : public FormHandler {
 public:
  explicit Setup2Handler(App& app) : app_(app), saving_(app) {}

  Check check(int field, KeyCode) override {
    // The entries are bound to app.set, so the value to judge is read from the record and not from
    // the form. A refused value therefore already stands in memory when its check fails.
    const SettingsRecord& s = app_.set;
    bool ok = true;
    switch (field) {
      case kDevice:
        ok = device(s.SET_DEVICE);
        break;
      case kPrinterType:
        // The upper bound has to be included in the range, because the next line acts on a type
        // equal to it.
        ok = in_range(s.SET_PRINTER_TYPE, kPrinterStdDotMatrix, kPrinterCustom);
        // Runs nested inside this form's check and only after the range test has passed. SETUP_3A
        // returns nothing, so type 4 is accepted however its window was left.
        if (ok && s.SET_PRINTER_TYPE == kPrinterCustom) SETUP_3A(app_);
        break;
      case kDialType:
        ok = dial_type(s.SET_DIAL_TYPE);
        break;
      case kModemPort:
        ok = in_range(s.SET_MODEM_PORT, 1, 4);
        break;
      case kModemSpeed:
        ok = modem_speed(s.SET_MODEM_SPEED);
        break;
      case kAreaCode:
        ok = area_code(s.SET_AREA_CODE);
        break;
      case kMrgSalut:
        ok = yes_no_or_blank(s.SET_MRG_SALUT);
        break;
      case kSalutOverride:
        ok = yes_no_or_blank(s.SET_SALUT_OVERRIDE);
        break;
      case kAlarmDays:
        // 0 has to pass, as it turns the alarm off; 99 is the most the two-digit entry can hold.
        ok = in_range(s.SET_ALARM_DAYS, 0, 99);
        break;
      case kReuseData:
        ok = yes_no_or_blank(s.SET_REUSE_DATA);
        break;
      // The two stops (1 and 15) and the free entries 7, 8 and 11 have no case, so they pass with
      // any content.
      default:
        break;
    }
    return ok ? Check::pass() : Check::fail();
  }

  // The printer codes edited in SETUP_3A sit in the same record, so they are written by this save
  // as well.
  SaveResult save() override { return saving_.save(); }
  bool reread() override { return saving_.reread(); }

 private:
  App& app_;
  SettingsSave saving_;
};

}  // namespace

void SETUP_3(App& app) {
  // What is stored, not what other screens left in memory. A failed read leaves the record as it was.
  app.reread_settings();

  Window win(app.screen, {.attr = kFormAttr, .frame = Frame::Double, .row = 1, .col = 1, .title = "Setup 2"});
  Form f(win, "setup");
  f.set_entry_attr(kEntryAttr);
  f.text(3, 7, "Device Name for printed outputs (LPT1, COM1, etc):");
  f.text(5, 7, "Which best describes your Printer (1-4):");
  f.text(6, 10, "1. Std. Dot Matrix (most IBMs)");
  f.text(7, 10, "2. HP LaserJet II (or compatible Laser)");
  f.text(8, 10, "3. ASCII Dot Matrix (most other printers)");
  f.text(9, 10, "4. Custom setup");
  f.text(11, 7, "If using Autodial, telephone type (T=Touchtone, P=Pulse (rotary):");
  f.text(12, 10, "Modem Comm Port (1-4):");
  f.text(12, 39, "Modem speed (300,1200,2400,9600):");
  f.text(13, 10, "Dial before number:  Long Distance:");
  f.text(13, 59, "Local calls:");
  f.text(14, 10, "Local Area Code:");
  f.text(16, 7, "For Mail Merge, include Salutation (Y/N):");
  f.text(17, 10, "If no Salutation with name, use as Default:");
  f.text(18, 10, "Override name Salutation with Default above (Y/N):");
  f.text(20, 7, "Date Alarm: Number of days to check for upcoming events (0=No alarm):");
  f.text(22, 7, "When adding names, re-use data from prior name (Y/N):");
  f.separator(23);
  f.text(24, 3, "F1 Help");
  f.text(24, 30, "Shift<Enter> Update");
  f.text(24, 62, "Shift<Esc> Quit");

  // Shared by the one-letter fields, the T/P dial type included. It only shapes the typing; which
  // letters are allowed is decided in check().
  const Entry yes_no = Entry().upper().overwrite().auto_exit();
  f.numbered(kFirst).stop();
  // Upper-cased on entry, so lpt1 becomes LPT1 before device() sees it.
  f.numbered(kDevice).entry(3, 58, app.set.SET_DEVICE, Entry().upper());
  f.numbered(kPrinterType).entry(5, 48, Binding::number(app.set.SET_PRINTER_TYPE, 1), Entry().auto_exit());
  f.numbered(kDialType).entry(11, 73, app.set.SET_DIAL_TYPE, yes_no);
  f.numbered(kModemPort)
      .entry(12, 33, Binding::number(app.set.SET_MODEM_PORT, 1), Entry().overwrite().auto_exit());
  // Four digits are enough for 9600, the largest speed the label offers.
  f.numbered(kModemSpeed).entry(12, 73, Binding::number(app.set.SET_MODEM_SPEED, 4), Entry().auto_exit());
  // This entry and the next take numbers 7 and 8 by position alone, which is why kAreaCode is 9. A
  // field added or moved here shifts every later number, and the constants must follow.
  f.entry(13, 46, app.set.SET_DIAL_LONG, Entry().overwrite());   // 7
  f.entry(13, 72, app.set.SET_DIAL_LOCAL, Entry().overwrite());  // 8
  f.numbered(kAreaCode).entry(14, 27, app.set.SET_AREA_CODE, Entry().overwrite().auto_exit());
  f.numbered(kMrgSalut).entry(16, 49, app.set.SET_MRG_SALUT, yes_no);
  f.entry(17, 54, app.set.SET_DEF_SALUT);  // 11
  f.numbered(kSalutOverride).entry(18, 61, app.set.SET_SALUT_OVERRIDE, yes_no);
  f.numbered(kAlarmDays).entry(20, 77, Binding::number(app.set.SET_ALARM_DAYS, 2), Entry().auto_exit());
  // Unlike the other Y/N fields this one has no auto_exit; the next field is the save stop.
  f.numbered(kReuseData).entry(22, 61, app.set.SET_REUSE_DATA, Entry().upper().overwrite());
  f.numbered(kSave).stop();
  f.open();

  // Set before update_record(), which is handed this shared variable; SETUP_3A can run during that
  // call and so uses a local action instead.
  app.ACTION = ACTION_CHANGE;
  Text<30> message;  // the screen has no message line
  Setup2Handler handler(app);
  // The stops 1 and 15 enclose the entries 2 to 14, so both constants must stay the first and last
  // numbers of the form.
  const FormLayout layout{.first_stop = kFirst, .save_stop = kSave, .up_goes_back = true};
  update_record(f, layout, handler, app.ACTION, message);
}

}  // namespace rostella
