/*
 * Drives a menu window whose items work on a narrowed selection of names. Each round of the loop
 * rereads the settings, rebuilds the texts shown, then waits for a key or a menu choice. The
 * narrowing is held in the App (RANGE_STATE, SCAN_AFTER, SCAN_ON), so it lasts from round to round
 * until an item has run.
 */
#include "procedures/narrowing.hpp"

#include "procedures/catalogue.hpp"
#include "system/colours.hpp"

namespace rostella {

namespace {

std::string status_text(const NarrowingWindow& w, std::string_view text) {
  return w.shows_result ? centred(text, w.status_width) : std::string(text);
}

}  // namespace

// The caller must pass the same items, in the same order, to run_narrowing_window: it compares the
// number returned here with the accepted field and uses the chosen position as an index.
int narrowing_menu(Form& f, std::span<const NarrowingItem> items) {
  MenuLayout m;
  m.vertical = true;
  for (const NarrowingItem& item : items) m.items.push_back(item.place);
  return f.menu(m);
}

void run_narrowing_window(App& app, Form& f, int menu, std::string& description, const NarrowingWindow& w) {
  std::string& status = *w.status;
  for (;;) {
    // Any screen called from here may have changed the settings.
    app.reread_settings();
    if (w.each_round) w.each_round(app);
    description = CAT_LKUP(app);
    if (w.shows_result) {
      // The narrowing in force, else what the last item left there.
      app.STATUS_MESSAGE = narrowing_status(app, app.STATUS_MESSAGE.view());
      status = status_text(w, app.STATUS_MESSAGE.view());
    } else {
      status = narrowing_status(app, "");
    }
    f.refresh_displays();
    f.set_menu_item(menu, 1);
    f.select(menu);
    f.clear_keys();
    f.take_keys({key::F2, key::F3, key::F5, key::F9, key::Esc, key::ShiftEsc});
    for (const NarrowingKey& k : w.keys) f.take_key(k.key);
    const Accepted a = f.accept();
    if (a.key == key::Esc || a.key == key::ShiftEsc) return;
    if (narrowing_key(app, a.key)) {
      // Drops the last item's result once the selection screen has been visited; after F2, F3 or
      // F5 it stays, and narrowing_status may show it again.
      if (a.key == key::F9 && w.shows_result) app.STATUS_MESSAGE.clear();
      continue;
    }
    bool own_key = false;
    for (const NarrowingKey& k : w.keys) {
      if (a.key != k.key) continue;
      k.call(app);
      own_key = true;
    }
    // Items count from 1: with 11 items, choice 11 is w.items[10]. A window's own key goes round
    // again without reaching end_narrowing below.
    if (own_key || a.field != menu || a.item < 1 || a.item > static_cast<int>(w.items.size())) continue;

    const NarrowingItem& item = w.items[a.item - 1];
    if (!item.call) {  // not built yet
      f.beep();
      continue;
    }
    if (item.working) {
      status = status_text(w, "Working...");
      f.refresh_displays();
      app.screen.present();
    }
    // What the item leaves in STATUS_MESSAGE is its result.
    if (w.shows_result) app.STATUS_MESSAGE.clear();
    // Set before the call because items can share one procedure and differ only in this value; a
    // null mode leaves the App's modes alone.
    if (item.mode) app.*item.mode = item.value;
    {
      // An item at work may say how far it has got, in place of "Working...".
      struct Progress {
        App& app;
        // The callback refers to this window's form and status, so it is removed when the block
        // ends, even if the call throws.
        ~Progress() { app.show_progress = nullptr; }
      } progress{app};
      if (item.working)
        app.show_progress = [&](std::string_view text) {
          status = status_text(w, text);
          f.refresh_displays();
          app.screen.present();
        };
      item.call(app);
    }
    end_narrowing(app);
  }
}

// The description may still be empty here: run_narrowing_window fills the same string later, so
// the caller keeps it alive with the form.
void show_selection(Form& f, App& app, int row, int col, int hint_col, std::string& description) {
  f.text(row, col, "Category:");
  f.display(row, col + 10, app.set.SET_CATEGORY);
  f.display(row, col + 16, Binding::text(description, 30));
  f.text(row + 1, col, "*");
  f.text(row + 1, col + 2, "Months:");
  f.display(row + 1, col + 10, Binding::number(app.set.SET_FROM_MONTH, 2));
  f.text(row + 1, col + 13, "to");
  f.display(row + 1, col + 16, Binding::number(app.set.SET_TO_MONTH, 2));
  f.text(row + 1, col + 20, "Year:");
  f.display(row + 1, col + 26, app.set.SET_FROM_YEAR);
  f.text(row + 2, hint_col, "(change above with");
  f.text(row + 2, hint_col + 19, "F9", kHighlightAttr);
  f.text(row + 2, hint_col + 22, "Selection)");
}

bool narrowing_key(App& app, KeyCode key) {
  switch (key) {
    case key::F2:
      app.NAME_LIST_MODE = NAME_LIST_START_STOP;
      SHOW_NME(app);
      return true;
    case key::F3:
      // The scan definition: the one place both windows open it.
      SCAN_SET(app);
      return true;
    case key::F5:
      app.NAME_LIST_MODE = NAME_LIST_DATE_NAME;
      SHOW_NME(app);
      return true;
    case key::F9:
      PARMS(app);
      app.RANGE_STATE = RANGE_NONE;
      return true;
    default:
      return false;
  }
}

// With no range, SCAN_ON 1 and "Revised 5 Names" passed in, the result is "Revised 5 Names   Scan
// Names"; passing that back in adds nothing.
std::string narrowing_status(const App& app, std::string_view otherwise) {
  constexpr std::string_view kScanNames = "   Scan Names";
  std::string s = app.RANGE_STATE != RANGE_NONE ? app.RANGE_LABEL.clipped() : std::string(otherwise);
  if (app.SCAN_AFTER > 0 || app.SCAN_ON == 1) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // The text a window showed last may say so already.
    if (!s.ends_with(kScanNames)) s += kScanNames;
  }
  return s;
}

// Resets every field narrowing_status tests, so the next status is again the caller's own text.
void end_narrowing(App& app) {
  app.RANGE_STATE = RANGE_NONE;
  app.SCAN_AFTER = 0;
  app.SCAN_ON = 0;
}

}  // namespace rostella
