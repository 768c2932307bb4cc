// The paper printed output is laid out on: the system's default paper (the name in
// /etc/papersize, else the size of the locale's LC_PAPER, else A4), and the common business
// envelope that goes with it (#10 with the American sizes, DL with the ISO ones).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace rostella {

// In points (1/72 inch).
struct PageSize {
  double width = 0;
  double height = 0;
  bool operator==(const PageSize&) const = default;
};

struct PaperSetup {
  PageSize paper;     // portrait
  PageSize envelope;  // in landscape: wider than tall
};

// A paper by its name in /etc/papersize ("a4", "letter", ...; case does not matter), or nothing
// for a name not known here.
std::optional<PaperSetup> paper_named(std::string_view name);

// The system's default paper: the first name in papersize_file (lines starting with "#" are
// comments) when it is one known here, else the paper of the locale's LC_PAPER, else A4.
PaperSetup system_paper(const std::filesystem::path& papersize_file = "/etc/papersize");

}  // namespace rostella
