// The last name and the company filled from each other for the keys: every name has a place in
// both the name order and the company order. Applied before every write of a name, undone after
// every read of one.
#pragma once

#include "data/records.hpp"

namespace rostella {

// Before a write: a blank last name takes the company's first 19 characters and a blank company
// the last name, each noted in NAM_NOLAST / NAM_NOCOMP.
void fix_keys(NameRecord& nam);

// After a read: blank the copies fix_keys made.
void undo_substitutions(NameRecord& nam);

}  // namespace rostella
