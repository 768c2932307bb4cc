#include "rules/category_slots.hpp"

namespace rostella {

bool revise_category_slots(std::array<Text<4>, 8>& slots, const Text<4>& remove, const Text<4>& add) {
  for (Text<4>& slot : slots) {
    if (slot == remove) {  // a blank remove code finds the first blank slot
      slot = add;
      return true;
    }
  }
  return false;
}

}  // namespace rostella
