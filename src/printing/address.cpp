// The address block and salutation on the shared buffers, and the "Show Formats" window.
#include "procedures/catalogue.hpp"
#include "rules/address_block.hpp"
#include "screen/window.hpp"
#include "system/colours.hpp"

namespace rostella {

// LAYOUT_CODE must be set first. The result replaces the previous name's lines, so a caller that
// holds several labels, as PRT_LBLS does for a row, copies ADDR_LINES before the next call.
void FMT_LABL(App& app) {
  const AddressBlock block = address_block(app.nam, app.set, app.LAYOUT_CODE);
  app.NAME_LINE = block.name_line;
  app.ADDR_LINES = block.lines;
  app.ADDR_OVERFLOW = block.overflow ? 1 : 0;
}

std::string SLTN_SUB(App& app) {
  return salutation(app.nam, app.set);
}

// Leaves LAYOUT_CODE at LAYOUT_LABEL, and ADDR_LINES with this name's block, after the window has
// gone.
void ADDR_FMT(App& app) {
  app.LAYOUT_CODE = LAYOUT_LABEL;
  FMT_LABL(app);
  Window win(app.screen, {.rows = 16, .cols = 37, .attr = kListAttr, .frame = Frame::Double});
  win.write(2, 7, "Label or Envelope format:");
  for (int i = 0; i < 5; ++i) win.write(4 + i, 3, app.ADDR_LINES[static_cast<std::size_t>(i)].view());
  win.write(10, 9, "Mail Merge Salutation:");
  win.write(12, 3, SLTN_SUB(app));
  win.write(15, 7, "Press any key to continue");
  win.hide_cursor();
  app.screen.read_key();
}

}  // namespace rostella
