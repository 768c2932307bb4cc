// SETUP_3A: the custom printer codes of printer type 4 ("Code for 8 LPI:", "Code for Compress:"),
// written in the printer code notation. Only the record in memory changes; Setup 2 writes it.
#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr int kFirst = 1, kLast = 4;

// No field has a check, and completing the window only closes it.
class CustomCodesHandler final : public FormHandler {
 public:
  SaveResult save() override { return SaveResult::Close; }
};

}  // namespace

void SETUP_3A(App& app) {
  Window win(app.screen, {.rows = 10, .cols = 45, .attr = kPlainAttr, .frame = Frame::Double});
  Form f(win);
  f.set_entry_attr(kEntryAttr);
  f.text(2, 10, "Custom Printer Control Codes");
  f.text(4, 4, "Code for 8 LPI:");
  f.text(6, 4, "Code for Compress:");
  f.text(7, 9, "(condense to approx. 16-17 CPI)");
  f.text(9, 4, "Shift<Esc> Quit");
  f.text(9, 24, "Shift<Enter> Update");
  f.numbered(kFirst).stop();
  f.entry(4, 20, app.set.SET_CODE_8LPI);      // 2
  f.entry(6, 23, app.set.SET_CODE_COMPRESS);  // 3
  f.numbered(kLast).stop();
  f.open();

  // The window runs on an ACTION of its own: Setup 2's stays as it is.
  std::int16_t action = ACTION_CHANGE;
  Text<30> message;
  CustomCodesHandler handler;
  const FormLayout layout{.first_stop = kFirst, .save_stop = kLast};
  update_record(f, layout, handler, action, message);
}

}  // namespace rostella
