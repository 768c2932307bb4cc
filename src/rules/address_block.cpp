/*
 * Composes the address from the parts of a name that are not blank, and picks the salutation.
 * address_block() gathers the lines from the top, fits in the country, capitalises for OCR and
 * then moves a short block down; each step relies on the line count n left by the one before.
 */
#include "rules/address_block.hpp"

#include "rules/name_rules.hpp"

namespace rostella {

namespace {

std::string city_line(const NameRecord& nam, bool ocr) {
  const std::string city = nam.NAM_CITY.clipped();
  const std::string zip = nam.NAM_ZIP.str();
  const bool no_city = nam.NAM_CITY.blank();
  const bool no_state = nam.NAM_STATE.blank();
  // City "Austin", state "TX" and ZIP "78701" give "Austin, TX 78701", or the same without the
  // comma under OCR. With city or state missing, two blanks stand before the ZIP and ocr makes no
  // difference.
  if (no_city && no_state) return zip;
  if (no_city) return nam.NAM_STATE.str() + "  " + zip;
  if (no_state) return city + "  " + zip;
  if (ocr) return city + " " + nam.NAM_STATE.clipped() + " " + zip;
  return city + ", " + nam.NAM_STATE.str() + " " + zip;
}

}  // namespace

AddressBlock address_block(const NameRecord& nam, const SettingsRecord& set, std::uint8_t layout_code) {
  AddressBlock block;
  const bool label_style = !list_style(layout_code);
  const bool ocr = label_style && set.SET_OCR_FORMAT == "Y";
  block.name_line = name_line(nam, layout_code);

  std::size_t n = 0;  // lines used
  // There is no bound check here: name, company, two address lines and city make at most 5, and
  // the country is added only while n is below 5.
  auto add = [&](std::string_view line) { block.lines[n++] = line; };

  const Text<33> company(nam.NAM_COMPANY);
  if (!label_style && set.SET_REPORT_SEQ == 2) {
    if (!company.blank()) add(company.view());
    if (!block.name_line.blank()) add(block.name_line.view());
  } else {
    if (!block.name_line.blank()) add(block.name_line.view());
    if (!company.blank()) add(company.view());
  }
  if (!nam.NAM_ADDR1.blank()) add(nam.NAM_ADDR1.view());
  if (!nam.NAM_ADDR2.blank()) add(nam.NAM_ADDR2.view());
  if (!(nam.NAM_CITY.blank() && nam.NAM_STATE.blank() && nam.NAM_ZIP.blank())) add(city_line(nam, ocr));

  if (!nam.NAM_COUNTRY.blank()) {
    if (n < 5) {
      add(nam.NAM_COUNTRY.view());
    } else if (block.lines[4].clipped_length() + nam.NAM_COUNTRY.clipped_length() < 33) {
      // The joining blank takes one more position: 20 + 12 = 32 passes the test and fills all 33,
      // while 20 + 13 = 33 does not fit.
      block.lines[4] = block.lines[4].clipped() + " " + nam.NAM_COUNTRY.clipped();
    } else {
      block.overflow = true;
    }
  }

  if (ocr)
    for (std::size_t i = 0; i < n; ++i) block.lines[i] = block.lines[i].upper();

  if (n < 5) {
    // Copying runs from the last line up, so no line is overwritten before it has moved.
    for (std::size_t i = n; i > 0; --i) block.lines[i] = block.lines[i - 1];
    block.lines[0].clear();
  }
  return block;
}

FieldSet address_block_fields() {
  return name_line_fields() | FieldSet::of<NameRecord>({"NAM_COMPANY", "NAM_ADDR1", "NAM_ADDR2", "NAM_CITY",
                                                        "NAM_STATE", "NAM_ZIP", "NAM_COUNTRY"});
}

std::string salutation(const NameRecord& nam, const SettingsRecord& set) {
  // An override with a blank default has no effect, and the title is tried next.
  if (set.SET_SALUT_OVERRIDE == "Y" && !set.SET_DEF_SALUT.blank()) return set.SET_DEF_SALUT.str();
  if (!nam.NAM_TITLE.blank()) return nam.NAM_TITLE.clipped() + " " + nam.NAM_LAST.clipped() + ":";
  if (!set.SET_DEF_SALUT.blank()) return set.SET_DEF_SALUT.str();
  return "Sir or Madam:";
}

}  // namespace rostella
