// The list loop of the record lists: the shared steps of add, change, delete, pick and leave.
#include "screen/record_list.hpp"

#include "screen/update_protocol.hpp"

namespace rostella {

bool fetch_highlighted(ListEngine& list, RecordListHandler& handler) {
  const PageEntry* row = list.highlighted();
  if (!row) return false;
  switch (handler.fetch(row->recno)) {
    case ReadResult::Ok:
      return true;
    case ReadResult::End:
      list.refresh();  // the row is gone: show the file as it is now
      return false;
    default:
      return false;  // it could not be read, and the stop dialog has said so
  }
}

namespace {

// The page after a completed add or change (recno 0: an add): from the saved record, or as it
// was when the list does not show that record.
void show_saved(ListEngine& list, RecordListHandler& h, std::int32_t recno) {
  if (h.lists_saved())
    list.show_at(h.saved(recno));
  else
    list.refresh();
}

// The page after a completed delete of the record on row `row` of `page` (the page as it was).
void show_after_delete(ListEngine& list, RecordListRules::AfterDelete how, const std::vector<PageEntry>& page,
                       int row) {
  if (how == RecordListRules::AfterDelete::SamePage) {
    const bool ok = page.size() == 1 ? list.show_first() : list.show_at(page.front());
    if (ok) list.set_row(row);
    return;
  }
  const PageEntry& removed = page[static_cast<std::size_t>(row - 1)];
  PageEntry above = removed;  // nothing above: the first record after where it was
  if (row > 1) {
    above = page[static_cast<std::size_t>(row - 2)];
  } else {
    PageEntry before;
    const ReadResult r = list.read_before(removed, before);
    if (r == ReadResult::Abort) return;
    if (r == ReadResult::Ok) above = before;
  }
  list.show_at(above);
}

}  // namespace

ListEnd browse_records(ListEngine& list, const RecordListRules& rules, RecordListHandler& h,
                       std::int16_t& ACTION) {
  const std::int16_t caller = ACTION;
  // The form in the given mode; true when it was completed.
  auto form = [&](std::int16_t action) {
    ACTION = action;
    h.form();
    return ACTION == ACTION_DONE;
  };
  auto end = [&](ListEnd how) {
    ACTION = how == ListEnd::Picked ? std::int16_t{ACTION_DONE} : caller;
    return how;
  };

  for (;;) {
    ACTION = caller;
    if (list.aborted()) return end(ListEnd::Aborted);
    h.before_wait();
    if (list.empty()) {
      // A list that could read nothing at all is no empty file to add to.
      if (!rules.adds_when_empty || list.failed()) return end(ListEnd::Empty);
      h.clear();
      if (!form(ACTION_ADD)) return end(ListEnd::Empty);
      show_saved(list, h, 0);
      if (list.empty() && !list.aborted()) return end(ListEnd::Empty);
      continue;
    }

    const ListEngine::Event e = list.accept();
    if (e.aborted) return end(ListEnd::Aborted);
    const KeyCode k = e.key;
    if (k == key::Esc || k == key::ShiftEsc) return end(ListEnd::Escaped);

    const bool enter = k == key::Enter || k == key::ShiftEnter;
    if (enter && rules.enter_picks) {
      if (fetch_highlighted(list, h)) return end(ListEnd::Picked);
    } else if (rules.edits && k == key::Ins) {
      h.clear();
      if (form(ACTION_ADD)) show_saved(list, h, 0);
    } else if (rules.edits && enter) {
      if (!list.highlighted()) continue;
      const std::int32_t recno = list.highlighted()->recno;
      if (!fetch_highlighted(list, h)) continue;
      // Left without a change, the page is read again all the same: another program may have
      // changed or deleted the record meanwhile.
      if (form(ACTION_CHANGE))
        show_saved(list, h, recno);
      else
        list.refresh();
    } else if (rules.edits && k == key::Del) {
      if (!list.highlighted()) continue;
      const std::vector<PageEntry> page = list.page();
      const int row = list.row();
      if (!fetch_highlighted(list, h)) continue;
      if (form(ACTION_DELETE))
        show_after_delete(list, rules.after_delete, page, row);
      else
        list.refresh();
    } else if (h.key(e) == ListStep::Leave) {
      return end(ListEnd::Left);
    }
  }
}

}  // namespace rostella
