// What the utilities share: the writing of a text file line by line from the selected names
// (the merge and export files), and the fitting of an error text into the status field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/text_file.hpp"
#include "system/app.hpp"

namespace rostella {

// An error text for the status field of the Utilities window: whole when it fits, else the
// system's reason alone ("File System Error (No space left on device)" gives "No space left on
// device"), else its first characters.
std::string status_of_error(std::string_view text);

// Writes the text file `file_name` of the data folder from the selected names in name order:
// for each name delivered by IO_SUB, `write_name` writes its lines; Esc and Y stops it. The file
// replaces the old one only when it is written whole (stopped with Y counts as whole: it keeps
// the names written so far). Leaves in STATUS_MESSAGE, on a failure, the error and returns
// false; else returns true with the count of names written and whether the user stopped it.
struct NamesWritten {
  bool ok = false;
  bool stopped = false;
  std::int64_t count = 0;
};
// `fields` are the fields write_name uses (the pass reads no other).
NamesWritten write_selected_names(App& app, std::string_view file_name, FieldSet fields,
                                  const std::function<bool(App&, TextFileWriter&)>& write_name);

// The message of a run stopped with Esc and Y: how many names it wrote ("Stopped after 42
// Name(s)").
std::string stopped_message(std::int64_t count);

}  // namespace rostella
