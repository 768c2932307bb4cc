// SETUP: "Setup 1", the envelope, label and name report settings. The fields are edited in the
// settings record itself, except the return address, which is edited in working copies and
// copied back only when the screen completes, so a quit leaves it as it was.
#include <array>
#include <string>

#include "procedures/catalogue.hpp"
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
constexpr int kFirst = 1, kEnvLines = 2, kEnvLeft = 3, kEnvGap = 4, kEnvReturn = 5, kEnvRetLeft = 6,
              kOcrFormat = 12, kLabelSeq = 13, kLabelFormat = 14, kReportSeq = 15, kPageNumbers = 16,
              kNewpageLetter = 17, kSave = 18;

// What update_record calls back into for this screen. It holds references to the App and to
// SETUP's local address copy, so it must not outlive that call.
class Setup1Handler final : public FormHandler {
 public:
  Setup1Handler(App& app, std::array<Text<33>, 5>& address) : app_(app), address_(address), saving_(app) {}

  // Runs after the field's value has been taken into app_.set, so it tests the record and not the
  // typed text. The limits repeat those in the prompts SETUP draws; change both together. The
  // address lines, fields 7 to 11, have no case and pass with any content.
  Check check(int field, KeyCode key) override {
    const SettingsRecord& s = app_.set;
    bool ok = true;
    switch (field) {
      case kEnvLines:
        ok = in_range(s.SET_ENV_LINES, 6, 66);
        break;
      case kEnvLeft:
        ok = in_range(s.SET_ENV_LEFT, 0, 66);
        break;
      case kEnvGap:
        ok = in_range(s.SET_ENV_GAP, 0, 40);
        break;
      case kEnvReturn:
        // Anything but a yes or no is refused before the jump is considered. With "N" and Enter,
        // update_record goes from field 5 straight to 12, past the margin and the five address
        // lines.
        if (!yes_no(s.SET_ENV_RETURN)) return Check::fail();
        // No return address: its margin and lines are passed over, unless the whole screen is
        // being taken in, whose checks run on every field.
        if (s.SET_ENV_RETURN == "N" && key != key::ShiftEnter) return Check::go(kOcrFormat);
        break;
      case kEnvRetLeft:
        ok = in_range(s.SET_ENV_RET_LEFT, 0, 46);
        break;
      case kOcrFormat:
        ok = yes_no(s.SET_OCR_FORMAT);
        break;
      case kLabelSeq:
        ok = in_range(s.SET_LABEL_SEQ, 1, 3);
        break;
      case kLabelFormat:
        ok = in_range(s.SET_LABEL_FORMAT, 1, 10);
        break;
      case kReportSeq:
        ok = in_range(s.SET_REPORT_SEQ, 1, 2);
        break;
      case kPageNumbers:
        ok = yes_no(s.SET_PAGE_NUMBERS);
        break;
      case kNewpageLetter:
        ok = yes_no(s.SET_NEWPAGE_LETTER);
        break;
      default:
        break;
    }
    // Fails without a message: update_record beeps and selects the field again, leaving its
    // MESSAGE alone.
    return ok ? Check::pass() : Check::fail();
  }

  // The address goes into the record first, so that the record is complete when SettingsSave runs.
  // The result is passed on unchanged and decides whether update_record closes the form or lets
  // the user try again.
  SaveResult save() override {
    app_.set.SET_RETURN_ADDR = address_;
    return saving_.save();
  }
  // The form shows address_, not the record's own lines, so it has to be refreshed as well;
  // otherwise the next save would put the old address over the one just read.
  bool reread() override {
    saving_.reread();
    address_ = app_.set.SET_RETURN_ADDR;
    return true;
  }

 private:
  App& app_;
  std::array<Text<33>, 5>& address_;
  SettingsSave saving_;
};

}  // namespace

// Prepares the record, the form and the handler, then leaves the editing to update_record. The
// window is a local, so the screen beneath comes back on every way out, an exception included.
void SETUP(App& app) {
  // What is stored, not what other screens left in memory. A failed read leaves the record as it was.
  app.reread_settings();
  // Copied after the reread, so that editing starts from the stored address.
  std::array<Text<33>, 5> address = app.set.SET_RETURN_ADDR;

  Window win(app.screen, {.attr = kFormAttr, .frame = Frame::Double, .row = 1, .col = 1, .title = "Setup 1"});
  Form f(win, "SETUP");
  f.set_entry_attr(kEntryAttr);
  f.text(3, 5, "Envelopes:  Lines high (6-66):");
  f.text(3, 41, "Left Margin to addressee (0-66):");
  f.text(4, 10, "Lines before (or between) envelopes (0-40):");
  f.text(5, 10, "Print Return Address (Y/N):");
  f.text(6, 10, "Left Margin to start of Return Address (0-46):");
  f.text(7, 10, "Return Address:");
  f.text(12, 5, "Labels/Envelopes:  Print USPS OCR Format (Y/N):");
  f.text(13, 24, "Sequence (1=Name, 2=Zip, 3=Company):");
  f.text(15, 5, "Mailing Label Format (1-10, see below):");
  f.text(16, 6, "One Across");
  f.text(16, 26, "Two Across");
  f.text(16, 46, "Three Across");
  f.text(16, 65, "Four Across");
  f.text(17, 6, "1 Compressed 2-3\"");
  f.text(18, 6, "2 Normal 3 1/2\"");
  f.text(17, 26, "3 Normal 3 1/2\"");
  f.text(18, 26, "4 Normal 4\"");
  f.text(19, 26, "5 Laser 4\"");
  f.text(17, 46, "6 Compr. 2 3/4\"");
  f.text(18, 46, "7 Laser 2 5/8\"");
  f.text(19, 46, "8 Normal 3 1/2\"");
  f.text(17, 65, "9 Compr. 2 3/4\"");
  f.text(18, 65, "10 Norm. 3 1/2\"");
  f.text(21, 5, "Name Reports: Sequence (1=Name, 2=Company):");
  f.text(21, 52, "Print page numbers (Y/N):");
  f.text(22, 10, "Start new page when 1st letter of name changes (Y/N):");
  f.separator(23);
  f.text(24, 3, "F1 Help");
  f.text(24, 30, "Shift<Enter> Update");
  f.text(24, 62, "Shift<Esc> Quit");

  const Entry number = Entry().auto_exit();
  // Inside this function the name hides the yes_no() check that the handler uses.
  const Entry yes_no = Entry().upper().overwrite().auto_exit();
  // Declaration order has to match the field constants, since check() and update_record work by
  // number. A field put in or taken out shifts every constant after it, kSave included.
  f.numbered(kFirst).stop();
  f.numbered(kEnvLines).entry(3, 36, Binding::number(app.set.SET_ENV_LINES, 2), number);
  f.numbered(kEnvLeft).entry(3, 74, Binding::number(app.set.SET_ENV_LEFT, 2), number);
  f.numbered(kEnvGap).entry(4, 54, Binding::number(app.set.SET_ENV_GAP, 2), number);
  f.numbered(kEnvReturn).entry(5, 38, app.set.SET_ENV_RETURN, yes_no);
  f.numbered(kEnvRetLeft).entry(6, 57, Binding::number(app.set.SET_ENV_RET_LEFT, 2), number);
  // These five take numbers 7 to 11 without constants of their own, which is why kOcrFormat is 12.
  for (int i = 0; i < 5; ++i) f.entry(7 + i, 27, address[static_cast<std::size_t>(i)]);  // 7-11
  f.numbered(kOcrFormat).entry(12, 53, app.set.SET_OCR_FORMAT, yes_no);
  f.numbered(kLabelSeq).entry(13, 61, Binding::number(app.set.SET_LABEL_SEQ, 1), number);
  f.numbered(kLabelFormat).entry(15, 45, Binding::number(app.set.SET_LABEL_FORMAT, 2), number);
  f.numbered(kReportSeq).entry(21, 49, Binding::number(app.set.SET_REPORT_SEQ, 1), number);
  f.numbered(kPageNumbers).entry(21, 78, app.set.SET_PAGE_NUMBERS, yes_no);
  // The one yes/no field without auto_exit: it stands right before the save stop, and reaching
  // that stop saves at once.
  f.numbered(kNewpageLetter).entry(22, 64, app.set.SET_NEWPAGE_LETTER, Entry().upper().overwrite());
  // Must stay last. When a write started from here fails, update_record returns to field 18 - 1 =
  // 17, the last one the user can edit.
  f.numbered(kSave).stop();
  f.open();

  // update_record sets this to ACTION_DONE when a save closes the form, while a cancel leaves
  // ACTION_CHANGE. Its return value is dropped here, so ACTION is what tells the two apart
  // afterwards.
  app.ACTION = ACTION_CHANGE;
  Text<30> message;  // the screen has no message line
  Setup1Handler handler(app, address);
  // Up steps back by field number: from 12 it goes to 11, even if "N" had skipped the address on
  // the way down, and from 2 it stays put.
  const FormLayout layout{.first_stop = kFirst, .save_stop = kSave, .up_goes_back = true};
  update_record(f, layout, handler, app.ACTION, message);
}

}  // namespace rostella
