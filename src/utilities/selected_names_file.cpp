// The merge and export files: the selected names written line by line to a text file that
// replaces the old one only when complete.
#include "procedures/catalogue.hpp"
#include "utilities/utilities.hpp"

namespace rostella {

std::string status_of_error(std::string_view text) {
  const std::size_t width = Text<30>::size;
  if (text.size() <= width) return std::string(text);
  const std::size_t open = text.rfind('(');
  if (open != std::string_view::npos && text.back() == ')') {
    const std::string_view reason = text.substr(open + 1, text.size() - open - 2);
    if (!reason.empty() && reason.size() <= width) return std::string(reason);
  }
  return std::string(text.substr(0, width));
}

std::string stopped_message(std::int64_t count) {
  return "Stopped after " + std::to_string(count) + " Name(s)";
}

NamesWritten write_selected_names(App& app, std::string_view file_name, FieldSet fields,
                                  const std::function<bool(App&, TextFileWriter&)>& write_name) {
  NamesWritten result;
  app.ITER_ORDER = ITER_NAME_ORDER;
  app.pass_fields = fields;
  IO_SUB(app);
  TextFileWriter out;
  auto failed = [&] {
    app.STATUS_MESSAGE = status_of_error(out.error_text());
    return result;
  };
  if (!out.create(app.data_dir / file_name)) return failed();
  while (app.ITER_DONE == 0) {
    ESC_CHEK(app);
    if (app.QUIT_ANSWER == "Y") {
      result.stopped = true;
      break;
    }
    if (!write_name(app, out)) return failed();
    ++result.count;
    IO_SUB(app);
  }
  // The pass itself may have been stopped, while it passed over many names.
  if (app.QUIT_ANSWER == "Y") result.stopped = true;
  if (!out.commit()) return failed();
  result.ok = true;
  return result;
}

}  // namespace rostella
