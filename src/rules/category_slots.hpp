// The revision of a name's eight category slots by the change of categories in the selected
// names: one code taken out, one put in, in place.
#pragma once

#include <array>

#include "data/text.hpp"

namespace rostella {

// remove blank: add goes into the first blank slot (none blank: nothing changes; a name that
// carries add already gets it again). remove given: the first slot holding it takes add (which
// may be blank); later slots with the same code, and the gaps a blank leaves, stay as they are.
// Returns whether a slot was changed.
bool revise_category_slots(std::array<Text<4>, 8>& slots, const Text<4>& remove, const Text<4>& add);

}  // namespace rostella
