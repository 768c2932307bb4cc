/*
 * Flags mark which field holds a copy; running fix_keys again before undo_substitutions would
 * reset the flag and keep the copy as entered text.
 */
#include "data/name_keys.hpp"

namespace rostella {

void fix_keys(NameRecord& nam) {
  if (nam.NAM_LAST.blank()) {
    nam.NAM_NOLAST = 1;
    nam.NAM_LAST = nam.NAM_COMPANY;
  } else {
    nam.NAM_NOLAST = 0;
  }
  // With both fields blank, both flags become 1.
  if (nam.NAM_COMPANY.blank()) {
    nam.NAM_NOCOMP = 1;
    nam.NAM_COMPANY = nam.NAM_LAST;
  } else {
    nam.NAM_NOCOMP = 0;
  }
}

void undo_substitutions(NameRecord& nam) {
  if (nam.NAM_NOLAST == 1) nam.NAM_LAST.clear();
  if (nam.NAM_NOCOMP == 1) nam.NAM_COMPANY.clear();
}

}  // namespace rostella
