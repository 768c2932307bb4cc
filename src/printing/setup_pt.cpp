// SETUP_PT: the "Custom Printer Setup Commands" window. The code typed (in the printer code
// notation) is kept in the settings for next time and sent to the printer as one control line;
// the device stays open, so the code reaches the printer ahead of the outputs that follow.
#include "procedures/catalogue.hpp"
#include "rules/printer_codes.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"
#include "system/output_job.hpp"

namespace rostella {
namespace {

constexpr int kFirst = 1, kSend = 3;

class SendCodeHandler final : public FormHandler {
 public:
  explicit SendCodeHandler(App& app) : app_(app) {}

  SaveResult save() override {
    if (!app_.setup_file.write(app_.set)) stop_dialog(app_.screen, app_.setup_file.error_message());
    OutputJob job(app_);
    if (job.open()) {
      job.control(PRSE_SUB(app_.set.SET_SEND_CODE).view(), 20);
      job.close_keeping_device();
    }
    return SaveResult::Close;
  }

 private:
  App& app_;
};

}  // namespace

void SETUP_PT(App& app) {
  // The code last sent, as stored.
  app.reread_settings();

  Window win(app.screen, {.rows = 9, .cols = 36, .attr = kListAttr, .frame = Frame::Double});
  Form f(win);
  f.set_entry_attr(kEntryAttr);
  f.text(2, 5, "Custom Printer Setup Commands");
  f.text(5, 6, "Code:");
  f.text(8, 4, box::kEnterSymbol);
  f.text(8, 7, "Send");
  f.text(8, 26, "Esc Quit");
  f.numbered(kFirst).stop();
  f.entry(5, 12, app.set.SET_SEND_CODE, Entry().help("SET_PRTR"));  // 2
  f.numbered(kSend).stop();
  f.open();

  std::int16_t action = ACTION_CHANGE;  // the window's own: the caller's ACTION stays as it is
  Text<30> message;
  SendCodeHandler handler(app);
  const FormLayout layout{.first_stop = kFirst, .save_stop = kSend};
  update_record(f, layout, handler, action, message);
}

}  // namespace rostella
