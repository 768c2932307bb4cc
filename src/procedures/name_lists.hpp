// What the lists of names (the name list, the scan's list) share: the reads and the form of
// their record list, and the keys that act on one name: F2 its envelope, F3 its labels, F8 its
// rolodex card, F4 its notes, F5 its dates.
#pragma once

#include "platform/keys.hpp"
#include "screen/record_list.hpp"
#include "system/app.hpp"

namespace rostella {

// A list of names' records: a row's name read into the names buffer with its key copies
// blanked, a blank buffer for an add, and the name form (UPDT_NME) in the mode of ACTION.
class NameListHandler : public RecordListHandler {
 public:
  explicit NameListHandler(App& app) : app_(app) {}
  ReadResult fetch(std::int32_t recno) override;
  void clear() override;
  void form() override;

 protected:
  App& app_;
};

// Whether key is one of the one-name keys.
bool one_name_key(KeyCode key);

// Runs key's output or list for the name in the names buffer (its key copies blanked).
void for_one_name(App& app, KeyCode key);

}  // namespace rostella
