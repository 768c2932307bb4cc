// The sample data of rostella-init --sample (and of the tests that want a filled folder): thirty
// names, eight categories, a dozen dates and four notes.
#pragma once

#include <string>

#include "data/data_files.hpp"

namespace rostella {

// Adds the sample names, categories, dates and notes to the open files. `today` gives the year
// of the notes and the last-changed dates.
bool add_sample_data(DataFiles& files, int today_year, int today_month, int today_day,
                     std::string& error_text);

}  // namespace rostella
