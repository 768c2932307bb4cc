// The list loop of every list of records with an add/change/delete form, written once: an empty
// list opens the add form; Ins adds; Enter (or Shift-Enter) and Del read the highlighted record
// by its number (a record gone meanwhile refreshes the page instead), set ACTION, call the form
// and, when it was completed, show the saved record (else the page as the file has it now);
// Esc and Shift-Esc leave. A list screen gives its rows (a ListSource, most often an
// IndexedListSource below), its form and its own keys through a RecordListHandler; paging,
// scrolling and the locator are the list engine's.
//
//   class CatList final : public RecordListHandler {
//    public:
//     explicit CatList(App& app) : app_(app) {}
//     ReadResult fetch(std::int32_t recno) override {
//       return fetch_record(app_.screen, app_.cats_file, recno, app_.cat);
//     }
//     void clear() override { CatsFile::clear(app_.cat); }
//     void form() override { UPDT_CAT(app_); }          // in the mode of ACTION
//     PageEntry saved(std::int32_t recno) override {    // 0: the record just added
//       return CatSource::entry(recno ? recno : app_.cats_file.record_number(), app_.cat.CAT_CODE);
//     }
//     ListStep key(const ListEngine::Event& e) override {  // the list's own keys (F-keys ...)
//       if (e.key == key::F9) PARMS(app_);
//       return ListStep::Stay;
//     }
//    private:
//     App& app_;
//   };
//
//   CatSource source(app.cats_file);
//   ListEngine list(f, list_field, source, {.fill = ListOptions::Fill::KeepFull});
//   list.show_first();
//   CatList handler(app);
//   const ListEnd end = browse_records(list, {}, handler, app.ACTION);
//
// ACTION is the caller's again before every wait and when the list ends (but for a pick).
#pragma once

#include <cstdint>

#include "data/indexed_file.hpp"
#include "screen/list_engine.hpp"
#include "screen/stop_dialog.hpp"

namespace rostella {

// The four positioning steps of a list over one key of an indexed file. The source gives the
// key in use, how a page entry's kept key values go back into a record, and its reads (next,
// prev); a row is found again by its key values and record number, even when it is gone.
template <class R>
class IndexedListSource : public ListSource {
 public:
  using Key = typename IndexedFile<R>::Key;

  explicit IndexedListSource(IndexedFile<R>& file) : file_(file) {}

  void seek_start() override { file_.set_before_first(key()); }
  void seek_end() override { file_.set_after_last(key()); }
  void seek_before(const PageEntry& e) override { position(e, e.recno); }
  // Past e even when e itself is gone: the first (key, record number) above e's.
  void seek_after(const PageEntry& e) override { position(e, e.recno + 1); }
  std::string error_message() const override { return file_.error_message(); }

 protected:
  virtual Key key() const = 0;
  // The key values e keeps (PageEntry::keys) put back into a record, ready to position on.
  virtual void load_key(const PageEntry& e, R& into) const = 0;
  IndexedFile<R>& file() { return file_; }
  // What a read of the file that returned false means: the end of the key, or a failure.
  ReadResult not_read() const { return file_.failed() ? ReadResult::Failed : ReadResult::End; }

 private:
  void position(const PageEntry& e, std::int32_t recno) {
    R k;
    load_key(e, k);
    file_.set_position_at(key(), k, recno);
  }

  IndexedFile<R>& file_;
};

// What the list does after a key of the screen's own.
enum class ListStep { Stay, Leave };

// How a list ended.
enum class ListEnd {
  Escaped,  // Esc or Shift-Esc
  Left,     // the screen's own key asked to leave (ListStep::Leave)
  Picked,   // Enter picked the highlighted record (RecordListRules::enter_picks); ACTION_DONE
  Empty,    // the list was empty and no record was added (or it is still empty afterwards)
  Aborted,  // the source stopped a read (the user stopped a slow filtered fill)
};

struct RecordListRules {
  // The page after a completed delete: from the line above the deleted record (the row above
  // it, or the record before it when it was on the first row), or the page from the same first
  // row with the highlight on the same row (the first page when it was the only row).
  enum class AfterDelete { LineAbove, SamePage };
  AfterDelete after_delete = AfterDelete::LineAbove;
  bool adds_when_empty = true;  // false: an empty list ends at once (a chooser)
  bool edits = true;            // false: Ins, Enter and Del go to the screen's key() (a chooser)
  bool enter_picks = false;     // Enter reads the highlighted record into the buffer and ends
                                // the list with ACTION_DONE (a lookup); Ins and Del still edit
};

class RecordListHandler {
 public:
  virtual ~RecordListHandler() = default;
  // Reads the record recno into the buffer (as the list's form expects it): Ok; End when it is
  // no longer on file; Failed when it could not be read, after the stop dialog said why
  // (fetch_record() below does all three).
  virtual ReadResult fetch(std::int32_t recno) = 0;
  // Blanks the buffer for an add.
  virtual void clear() = 0;
  // The list's form, in the mode of ACTION; ACTION_DONE afterwards when it was completed.
  virtual void form() = 0;
  // The page entry of the record in the buffer, to show the page from it after a completed
  // add (recno 0: the record just added) or change (recno: the record changed).
  virtual PageEntry saved(std::int32_t recno) = 0;
  // Whether the record just saved is one the list shows; when not (it left a list kept in
  // memory), the page is shown again from the same first row instead of from saved().
  virtual bool lists_saved() { return true; }
  // Called before every wait, after ACTION was put back (status lines, counts ...).
  virtual void before_wait() {}
  // A key the list does not handle itself (F-keys, and Ins, Enter and Del when !edits).
  virtual ListStep key(const ListEngine::Event& /*e*/) { return ListStep::Stay; }
};

// For fetch(): record recno of file into buf.
template <class R>
ReadResult fetch_record(Screen& screen, IndexedFile<R>& file, std::int32_t recno, R& buf) {
  if (file.get(recno, buf)) return ReadResult::Ok;
  return stop_if_failed(screen, file) ? ReadResult::Failed : ReadResult::End;
}

// Runs the list until it ends. The page must have been built (show_first(), show_at() ...).
ListEnd browse_records(ListEngine& list, const RecordListRules& rules, RecordListHandler& handler,
                       std::int16_t& ACTION);

// Reads the highlighted record through the handler; when it is gone, refreshes the page and
// returns false (false too when it could not be read). For a screen's own keys that work on
// the highlighted record.
bool fetch_highlighted(ListEngine& list, RecordListHandler& handler);

}  // namespace rostella
