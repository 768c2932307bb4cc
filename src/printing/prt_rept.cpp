// PRT_REPT: the name reports "Misc. + above" (LAYOUT_MISC_REPORT), "Notes + above"
// (LAYOUT_NOTES_REPORT) and "Dates + above" (LAYOUT_DATES_REPORT): a block of six lines for each
// selected name (address, phones, last change, categories), then its notes, then its dates with
// their age, with a header on every page and a new page for each first letter when Setup 1 asks for
// it.
#include <string>

#include "data/day_serial.hpp"
#include "printing/printing.hpp"
#include "procedures/catalogue.hpp"
#include "rules/address_block.hpp"
#include "rules/line_group.hpp"
#include "rules/selection_rules.hpp"
#include "screen/stop_dialog.hpp"
#include "system/output_job.hpp"

namespace rostella {

namespace {

// A report shows the address, the phones, the categories and the last change.
FieldSet report_fields() {
  return address_block_fields() | phone_fields() | category_fields() |
         FieldSet::of<NameRecord>({"NAM_CHANGED"});
}

class NameReport {
 public:
  explicit NameReport(App& app) : app_(app), job_(app) {}

  void run() {
    page_numbers_ = app_.set.SET_PAGE_NUMBERS != "N";
    if (!job_.open()) return;
    heading_ = name_report_heading(app_);
    today_ = today_picture(app_);
    title_ = centred(app_.set.SET_TITLE.view(), 30);
    const bool company_order = heading_.company_order;
    app_.ITER_ORDER = company_order ? ITER_COMPANY_ORDER : ITER_NAME_ORDER;
    app_.pass_fields = report_fields();
    bool pending = next_name();
    char letter = pending ? sorting_letter(app_.nam, company_order) : 0;

    if (page_numbers_) ++page_;
    header();
    while (pending) {
      if (job_.quit_requested()) break;
      if (lines_ >= 54) new_page();
      name_block();
      if (app_.LAYOUT_CODE == LAYOUT_NOTES_REPORT || app_.LAYOUT_CODE == LAYOUT_DATES_REPORT)
        dates_of_name("N");
      if (app_.LAYOUT_CODE == LAYOUT_DATES_REPORT) dates_of_name("D");
      if (lines_ >= 59)
        new_page();
      else
        print(kBlankLine);
      pending = next_name();
      if (pending && app_.set.SET_NEWPAGE_LETTER == "Y") {
        const char l = sorting_letter(app_.nam, company_order);
        if (l != letter) {
          new_page();
          letter = l;
        }
      }
    }
    job_.print(report_eject());
    job_.close();
  }

 private:
  bool next_name() {
    IO_SUB(app_);
    if (app_.ITER_DONE == 1) return false;
    recno_ = app_.names_file.record_number();
    FMT_LABL(app_);
    return true;
  }

  void print(const LineGroup& g) {
    job_.print(g);
    lines_ += g.lines();
  }
  void print(const LineBuilder& b) {
    job_.print(b);
    lines_ += b.lines();
  }

  // A page's header, of the date and title taken once for the report, into a kept builder.
  void header() {
    LineBuilder& b = header_;
    b.clear();
    b.at(5, today_, 11).at(27, title_, 30).at(69, page_text(app_, page_), 8);
    b.lf().cr();
    b.at(5, heading_.category_label, 9).at(15, heading_.description, 30).at(57, heading_.order, 13);
    b.lf().lf().cr().cr();
    job_.print(b);
    lines_ = 3;
  }

  void new_page() {
    job_.print(report_eject());
    if (page_numbers_) ++page_;
    header();
  }

  // Built into buffers kept from name to name.
  void name_block() {
    const NameRecord& n = app_.nam;
    auto phone = [](const Text<15>& number, std::string_view label) {
      return number.blank() ? std::string_view() : label;
    };
    work_ = n.NAM_WORK.blank() ? std::string() : work_phone(n);
    updated_ = mmddyy(n.NAM_CHANGED);
    cats_.assign(n.NAM_CATS[0].view());
    for (std::size_t i = 1; i < n.NAM_CATS.size(); ++i) {
      while (!cats_.empty() && cats_.back() == ' ') cats_.pop_back();
      cats_.append("  ").append(n.NAM_CATS[i].view());
    }
    bool any_category = false;
    for (const Text<4>& c : n.NAM_CATS) any_category = any_category || !c.blank();

    const std::string_view labels[5] = {phone(n.NAM_HOME, "Home:"), phone(n.NAM_WORK, "Work:"),
                                        phone(n.NAM_FAX, "Fax:"), phone(n.NAM_OTHER, "Other:"), "Updated:"};
    const std::string_view values[5] = {n.NAM_HOME.view(), work_, n.NAM_FAX.view(), n.NAM_OTHER.view(),
                                        updated_};
    const int widths[5] = {15, 21, 15, 15, 8};
    LineBuilder& b = block_;
    b.clear();
    for (std::size_t i = 0; i < 5; ++i) {
      // The label right-aligned in the 8 columns from 50.
      b.at(5, app_.ADDR_LINES[i].view(), 33).pad_to(57 - static_cast<int>(labels[i].size())).text(labels[i]);
      b.at(59, values[i], widths[i]).lf().cr();
    }
    b.at(7, any_category ? "Categories:" : "", 11).at(19, cats_, 46).lf().cr().cr();
    print(b);
  }

  // The notes ("N") or dates ("D") of the name, in the order of the name key of the dates.
  void dates_of_name(const char* kind) {
    DateRecord& d = app_.dat;
    d = DateRecord{};
    d.DAT_NAMEPTR = recno_;
    d.DAT_KIND = kind;
    d.DAT_MONTH = "00";
    app_.dates_file.set_position(DateKey::Name, d);
    while (app_.dates_file.next(d) && d.DAT_NAMEPTR == recno_ && d.DAT_KIND == kind) {
      if (lines_ >= 59) new_page();
      const bool has_year = !d.DAT_YEAR.blank();
      if (has_year) AGE_CALC(app_);
      LineBuilder b;
      b.at(10, d.DAT_KIND == "N" ? "(Note)" : "(Date)");
      b.at(20, d.DAT_MONTH.view()).text("/").text(d.DAT_DAY.view());
      b.text(has_year ? "/" : " ").field(has_year ? d.DAT_YEAR.view() : "", 2);
      b.at(30, d.DAT_LINE1.str() + d.DAT_LINE2.str(), 31);
      b.at(64, has_year ? app_.AGE_TEXT.view() : "", 14);
      print(b.lf().cr().cr().build());
      for (int i = 0, n = note_lines(d); i < n; ++i) {
        if (lines_ >= 59) new_page();
        print(
            LineBuilder().at(12, d.DAT_NOTES[static_cast<std::size_t>(i)].view(), 63).lf().cr().cr().build());
      }
    }
    stop_if_failed(app_.screen, app_.dates_file);  // a failed read ends them, but never silently
  }

  static inline const LineGroup kBlankLine = LineBuilder().lf().cr().cr().build();

  App& app_;
  OutputJob job_;
  LineBuilder block_, header_;
  std::string work_, updated_, cats_, today_, title_;
  bool page_numbers_ = true;
  int page_ = 0;
  int lines_ = 0;
  std::int32_t recno_ = 0;
  NameReportHeading heading_;
};

}  // namespace

void PRT_REPT(App& app) {
  NameReport(app).run();
}

}  // namespace rostella
