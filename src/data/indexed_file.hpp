// IndexedFile: the indexed record files NAMES.FIL, CATS.FIL and DATES.FIL, each an SQLite
// database with one table (a column per field, the record number as rowid, one key column per
// key). Positioned reads in key order, get by key or record number, add / put / delete, count,
// key rebuild, batched commits. Every operation leaves an error code (0 = success) and a text.
//
// Position model: after a positioning the file stands *between* records; next() reads the
// record after that point and moves past it, previous() reads the one before it and moves back
// over it (so next() then previous() reads the same record twice). get(), add(), put() and
// remove() leave the position alone; a record deleted or added is seen (or not) by the next
// read as its key says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "data/file_error.hpp"
#include "data/record_schema.hpp"
#include "data/records.hpp"

namespace rostella {

template <class R>
class IndexedFile {
 public:
  using Record = R;
  using Key = typename RecordSchema<R>::Key;

  IndexedFile();
  ~IndexedFile();  // commits an open batch, then closes
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;
  IndexedFile(IndexedFile&&) noexcept;
  IndexedFile& operator=(IndexedFile&&) noexcept;

  // Creates a new empty file of this kind; fails (and writes nothing) when path exists.
  static bool create(const std::filesystem::path& path, std::string& error_text);

  // Opens an existing file. Never creates one: a missing file, a file that is not one of ours
  // of this kind, or one that cannot be read and written fails, and nothing is written to it.
  bool open(const std::filesystem::path& path);
  void close();
  bool is_open() const;
  const std::filesystem::path& path() const;

  // Positioning in a key.
  void set_before_first(Key k);                                      // before the first record
  void set_after_last(Key k);                                        // after the last record
  void set_position(Key k, const R& buf);                            // before the first key >= buf's
  void set_position_at(Key k, const R& buf, std::int32_t recno);     // before (buf's key, recno)
  Key current_key() const;

  // Reads in the order of the last positioning. false at the end (eof()) / beginning (bof());
  // the buffer is then unchanged and the error is EndOfFile. eof() and bof() tell what the last
  // read found, they do not look ahead: a loop tests the result of next() itself, so that the
  // last record is never taken twice.
  bool next(R& buf);
  bool previous(R& buf);
  bool eof() const;
  bool bof() const;

  // Moves the position over n records (n < 0: backwards) without reading them into a buffer.
  // Returns how many were passed; fewer than |n| sets eof() / bof() and EndOfFile.
  int skip(int n);

  // The first record (lowest record number) whose key k equals the key fields of buf.
  bool get(Key k, R& buf);
  // The record with this record number.
  bool get(std::int32_t recno, R& buf);

  // The record number of the record last read (or added); 0 before any.
  std::int32_t record_number() const;

  // Adds buf as a new record; record_number() is its number afterwards (never reused).
  bool add(const R& buf);
  // Rewrites the record last read (or added) from buf.
  bool put(const R& buf);
  // Deletes the record last read (or added); record_number() is 0 afterwards.
  bool remove();

  std::int64_t count();

  // Rebuilds key k from the whole file (NAM_ZIPKEY before a pass in zip order). Every key is
  // also kept current on every write, so this is a repair, never a requirement.
  bool build_key(Key k);

  static void clear(R& buf) { buf = R{}; }

  // Batched commits for bulk writers: from begin_batch(n) on, writes are committed every n
  // writes; end_batch() commits what is done and returns to one commit per write. A batch
  // still open when the file is closed is committed. committed_writes() counts writes whose
  // commit has returned (durable: synchronous=FULL).
  bool begin_batch(int commit_every);
  bool end_batch();
  bool in_batch() const;
  std::int64_t committed_writes() const;

  int error_code() const { return static_cast<int>(error()); }
  FileError error() const;
  const std::string& error_text() const;

  // The bytes stored in key k's column for buf (components cut, padded, letters upper-cased,
  // blanks lowest). Keys compare as these bytes do.
  static std::string key_bytes(Key k, const R& buf);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

using NamesFile = IndexedFile<NameRecord>;
using CatsFile = IndexedFile<CatRecord>;
using DatesFile = IndexedFile<DateRecord>;

extern template class IndexedFile<NameRecord>;
extern template class IndexedFile<CatRecord>;
extern template class IndexedFile<DateRecord>;

}  // namespace rostella
