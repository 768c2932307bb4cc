// SCAN_SET: the scan definition: where to look (eight places of a name), what to look for (four
// terms, AND one of two more) and "last changed after" a date. It only stores the definition in
// the SCAN_ variables, which the name iterator applies; SCAN_ON is 1 afterwards when a place
// was flagged and the definition completed.
#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

// Field numbers, in declaration order.
constexpr int kFirst = 1, kTerm1 = 10, kEnd = 17;

class ScanSetHandler final : public FormHandler {
 public:
  explicit ScanSetHandler(App& app) : app_(app) {}

  std::vector<KeyCode> keys() override { return {key::F6}; }

  bool special(const Accepted& a) override {
    if (a.key != key::F6) return false;
    SHOW_CAT(app_);  // to look the codes up; nothing comes back
    return true;
  }

  Check check(int field, KeyCode) override {
    if (field == kTerm1 && app_.SCAN_TERM1.blank() && any_place()) return Check::fail();
    return Check::pass();
  }

  SaveResult save() override {
    if (any_place()) app_.SCAN_ON = 1;
    return SaveResult::Close;
  }

 private:
  bool any_place() const {
    for (const Text<1>* f :
         {&app_.SCAN_IN_NAME, &app_.SCAN_IN_COMPANY, &app_.SCAN_IN_ADDRESS, &app_.SCAN_IN_CITY,
          &app_.SCAN_IN_STATE, &app_.SCAN_IN_ZIP, &app_.SCAN_IN_COUNTRY, &app_.SCAN_IN_CATS})
      if (*f == "Y") return true;
    return false;
  }

  App& app_;
};

}  // namespace

void SCAN_SET(App& app) {
  app.SCAN_ON = 0;
  app.SCAN_AFTER = 0;
  app.STATUS_MESSAGE.clear();

  Window win(app.screen, {.rows = 23,
                          .cols = 73,
                          .attr = kAlertAttr,
                          .frame = Frame::Double,
                          .title = "Scan Names",
                          .title_col = 5});
  win.hide_cursor();
  Form f(win, "SCAN_SET");
  f.text(3, 4, "Where to look:");
  f.text(3, 24, "First, Last Name (Y?):");
  f.text(3, 56, "Company (Y?):");
  f.text(4, 23, "Address lines 1-2 (Y?):");
  f.text(4, 59, "City (Y?):");
  f.text(5, 35, "State (Y?):");
  f.text(5, 60, "Zip (Y?):");
  f.text(6, 33, "Country (Y?):");
  f.text(6, 53, "Categories (Y?):");
  f.text(8, 4, "What to look for:");
  f.text(8, 45, "or");
  f.text(10, 24, "or");
  f.text(10, 45, "or");
  f.text(12, 44, "AND");
  f.text(14, 45, "or");
  f.separator(16);
  f.text(18, 4, "Select by date:");
  f.text(18, 25, "Select only Names Last Changed after:");
  f.text(19, 29, "(blank to disregard date)");
  f.text(19, 63, "MM/DD/YY");
  f.separator(21);
  f.text(22, 5, "F6 Categories");
  f.text(22, 27, "Shift<Enter> Update");
  f.text(22, 54, "Shift<Esc> Quit");

  const Entry flag = Entry().upper().overwrite().auto_exit();
  const Entry term = Entry().upper().overwrite();
  f.numbered(kFirst).stop();
  f.entry(3, 47, app.SCAN_IN_NAME, flag);
  f.entry(3, 70, app.SCAN_IN_COMPANY, flag);
  f.entry(4, 47, app.SCAN_IN_ADDRESS, flag);
  f.entry(4, 70, app.SCAN_IN_CITY, flag);
  f.entry(5, 47, app.SCAN_IN_STATE, flag);
  f.entry(5, 70, app.SCAN_IN_ZIP, flag);
  f.entry(6, 47, app.SCAN_IN_COUNTRY, flag);
  f.entry(6, 70, app.SCAN_IN_CATS, flag);
  f.numbered(kTerm1).entry(8, 28, app.SCAN_TERM1, term);
  f.entry(8, 49, app.SCAN_TERM2, term);
  f.entry(10, 28, app.SCAN_TERM3, term);
  f.entry(10, 49, app.SCAN_TERM4, term);
  f.entry(14, 28, app.SCAN_TERM5, term);
  f.entry(14, 49, app.SCAN_TERM6, term);
  f.entry(18, 63, Binding::date(app.SCAN_AFTER), Entry().overwrite());
  f.numbered(kEnd).stop();
  f.open();

  // The protocol on an ACTION and a message line of its own: the screen has no message line,
  // and the caller's ACTION must not make it a delete form.
  std::int16_t action = ACTION_CHANGE;
  Text<30> message;
  ScanSetHandler handler(app);
  const FormLayout layout{.first_stop = kFirst, .save_stop = kEnd, .up_goes_back = true};
  update_record(f, layout, handler, action, message);
}

}  // namespace rostella
