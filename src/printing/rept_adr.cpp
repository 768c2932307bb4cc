// REPT_ADR: the phone list (LAYOUT_PHONE_LIST) and the address list (LAYOUT_ADDRESS_LIST) of the
// selected names, two columns a page of 55 rows, with a header on every page and a new page for
// each first letter when Setup 1 asks for it.
#include <array>
#include <string>
#include <vector>

#include "printing/printing.hpp"
#include "procedures/catalogue.hpp"
#include "rules/address_block.hpp"
#include "rules/line_group.hpp"
#include "rules/name_rules.hpp"
#include "system/output_job.hpp"

namespace rostella {

namespace {

constexpr int kRows = 55;

struct Entry {
  std::vector<std::string> lines;  // of 33 characters at most
  bool continuation = false;
};

class AddressReport {
 public:
  explicit AddressReport(App& app) : app_(app), job_(app) {}

  void run() {
    const bool address_list = app_.LAYOUT_CODE == LAYOUT_ADDRESS_LIST;
    if (!job_.open()) return;
    heading_ = name_report_heading(app_);
    const bool company_order = heading_.company_order;
    int page = 1;
    app_.ITER_ORDER = company_order ? ITER_COMPANY_ORDER : ITER_NAME_ORDER;
    app_.pass_fields = (address_list ? address_block_fields() : name_line_fields()) | phone_fields();
    previous_company_.clear();
    header(page);
    next_entry(company_order, address_list);
    char letter = pending_ ? sorting_letter(app_.nam, company_order) : 0;

    while (pending_) {
      bool new_page = false;
      if (!fill_column(0, letter, new_page, company_order, address_list)) return;
      if (pending_ && !new_page && !fill_column(1, letter, new_page, company_order, address_list)) return;
      for (const auto& r : page_) {
        if (job_.quit_requested()) return stop();
        job_.print(row(r[0], r[1]));
      }
      for (auto& r : page_)
        for (std::string& cell : r) cell.clear();
      job_.print(report_eject());
      if (pending_) header(++page);
    }
    job_.close();
  }

 private:
  using Row = std::array<std::string, 2>;

  // Built into a builder kept from row to row.
  const LineBuilder& row(const std::string& left, const std::string& right) {
    row_.clear();
    return row_.blanks(4).field(left, 35).blanks(3).field(right, 35).lf().cr().cr();
  }

  void header(int page) {
    LineBuilder b;
    b.at(3, today_picture(app_), 11)
        .at(26, centred(app_.set.SET_TITLE.view(), 30), 30)
        .at(71, page_text(app_, page), 8);
    b.lf().cr();
    b.at(3, heading_.category_label, 9).at(13, heading_.description, 30).at(57, heading_.order, 13);
    b.lf().lf().cr().cr();
    job_.print(b.build());
    job_.print(row("", ""));
  }

  void stop() {
    job_.print(report_eject());
    job_.close();
  }

  // Builds the entry of the next name of the pass into entry_; pending_ says whether one came.
  void next_entry(bool company_order, bool address_list) {
    IO_SUB(app_);
    pending_ = app_.ITER_DONE == 0;
    if (!pending_) return;
    FMT_LABL(app_);
    entry_.continuation = false;
    entry_.lines.clear();  // its storage is kept
    if (address_list) {
      for (const Text<33>& l : app_.ADDR_LINES)
        if (!l.blank()) entry_.lines.push_back(l.clipped());
    } else if (company_order) {
      const std::string company = app_.nam.NAM_COMPANY.clipped();
      if (!company.empty() && company == previous_company_)
        entry_.continuation = true;
      else if (!company.empty())
        entry_.lines.push_back(company);
      previous_company_ = company;
      if (!app_.NAME_LINE.blank()) entry_.lines.push_back(app_.NAME_LINE.clipped());
    } else if (!app_.NAME_LINE.blank()) {
      entry_.lines.push_back(app_.NAME_LINE.clipped());
    } else if (!app_.nam.NAM_COMPANY.blank()) {
      entry_.lines.push_back(app_.nam.NAM_COMPANY.clipped());
    }
    for (const std::string& p : phone_lines(app_.nam, "  ")) entry_.lines.push_back(p.substr(0, 33));
  }

  // Fills one column of the page from the pending entry on; false when Esc stopped the report.
  bool fill_column(int column, char& letter, bool& new_page, bool company_order, bool address_list) {
    int r = 0;
    while (pending_) {
      if (app_.set.SET_NEWPAGE_LETTER == "Y") {
        const char l = sorting_letter(app_.nam, company_order);
        if (l != letter) {
          letter = l;
          new_page = true;
          return true;
        }
      }
      if (r + static_cast<int>(entry_.lines.size()) > kRows) return true;
      for (std::size_t i = 0; i < entry_.lines.size(); ++i) {
        const bool indent = entry_.continuation || i > 0;
        std::string& cell = page_[static_cast<std::size_t>(r++)][static_cast<std::size_t>(column)];
        cell.assign(indent ? "  " : "").append(entry_.lines[i]);
      }
      if (address_list) ++r;
      if (job_.quit_requested()) {
        stop();
        return false;
      }
      next_entry(company_order, address_list);
    }
    return true;
  }

  App& app_;
  OutputJob job_;
  std::array<Row, kRows> page_{};  // each cell's storage kept from page to page
  Entry entry_;
  LineBuilder row_;
  bool pending_ = false;
  std::string previous_company_;
  NameReportHeading heading_;
};

}  // namespace

void REPT_ADR(App& app) {
  AddressReport(app).run();
}

}  // namespace rostella
