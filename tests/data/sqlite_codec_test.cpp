#include "data/sqlite_codec.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.hpp"

namespace rostella {
namespace {

// One column of text, stored byte for byte as given (SQLite does not check UTF-8), read back.
class Column {
 public:
  Column() {
    sqlite3_open(":memory:", &db_);
    sqlite3_prepare_v2(db_, "SELECT ?1", -1, &s_, nullptr);
  }
  ~Column() {
    sqlite3_finalize(s_);
    sqlite3_close(db_);
  }
  sqlite3_stmt* row(const std::string& bytes) {
    sqlite3_reset(s_);
    sqlite3_bind_text(s_, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s_), SQLITE_ROW);
    return s_;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* s_ = nullptr;
};

std::string cut_or_padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// A field reads what the whole-text conversion gives, cut or padded to its width, whatever the
// text: plain, accented, control bytes, malformed or overlong UTF-8, a character cut by the width.
TEST(SqliteCodec, TextFieldReadsAsTheFullConversionCutToItsWidth) {
  const std::string texts[] = {
      "",
      "Smith",
      "O'Brien-Jones, 12 High St.",
      "Caf\xC3\xA9",                   // é at the end
      "\xC3\x89mile Zola",             // É first
      "M\xC3\xBCller Stra\xC3\x9F 5",  // ü and ß inside
      "Zo\xC3\xAB \xE2\x82\xAC 5",     // ë, then € which the code page lacks
      "\xE2\x94\x80\xE2\x95\x90 box",  // drawing glyphs
      "Tab\there",                     // a control byte
      "del\x7F!",                      // 0x7F, a glyph of its own in the code page
      "abc\xC3",                       // cut short at the end
      "ab\xC0\xAFxy",                  // overlong '/'
      "ab\xED\xA0\x80xy",              // a surrogate
      "\x80\x80plain after",           // lone continuation bytes
      "\xF0\x9F\x98\x80 smile",        // four bytes, outside the code page
      "Abcdefghijklmnopqrstuvwxyz0123456789 longer than any field \xC3\xA9\xC3\xA9",
  };
  Column col;
  for (const std::string& t : texts) {
    const std::string full = utf8_to_cp437(t).text;
    for (std::size_t width : {0u, 1u, 3u, 4u, 6u, 12u, 40u}) {
      std::string field(width, '#');
      read_text_field(col.row(t), 0, field.data(), width);
      EXPECT_EQ(field, cut_or_padded(full, width)) << "text \"" << t << "\" width " << width;
    }
  }
}

// A field is stored as its UTF-8 without the trailing blanks, read eight bytes at a time: a byte
// that is not plain ASCII at any place of a word, and blanks of every length, inside and after.
TEST(SqliteCodec, TextFieldBindsItsConversionWithoutTrailingBlanks) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ?1", -1, &s, nullptr), SQLITE_OK);
  auto bound = [&](const std::string& cp437) {
    sqlite3_reset(s);
    EXPECT_EQ(bind_text_field(s, 1, cp437), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
  };
  for (const char odd : {'\x01', '\x1F', '\x7F', '\x80', '\x82', '\xE9', '\xFF'}) {
    for (std::size_t at = 0; at < 17; ++at) {
      for (std::size_t blanks : {0u, 1u, 7u, 8u, 9u, 16u}) {
        std::string text = "Abcdefghijklmnopq";
        text[at] = odd;
        if (at % 3 == 0) text[(at + 5) % text.size()] = ' ';  // a blank inside stays
        const std::string field = text + std::string(blanks, ' ');
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        EXPECT_EQ(bound(field), cp437_to_utf8(trimmed))
            << "byte " << int(static_cast<unsigned char>(odd)) << " at " << at << ", " << blanks << " blanks";
      }
    }
  }
  for (std::size_t blanks : {0u, 3u, 8u, 33u}) EXPECT_EQ(bound(std::string(blanks, ' ')), "");
  EXPECT_EQ(bound("Plain text of twenty  " + std::string(11, ' ')), "Plain text of twenty");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST(SqliteCodec, NoteLinesReadAsTheFullConversionOfEachLine) {
  const std::string lines[] = {"plain line", "Caf\xC3\xA9 \xE2\x82\xAC", "bad \xC3", "",
                               std::string(70, 'x') + "\xC3\xA9"};
  std::string all;
  for (const auto& l : lines) all += (all.empty() ? "" : "\n") + l;
  Column col;
  NoteLines notes;
  for (auto& l : notes) l = "junk";
  read_field(col.row(all), 0, notes);
  for (std::size_t l = 0; l < notes.size(); ++l) {
    const std::string want = l < std::size(lines) ? utf8_to_cp437(lines[l]).text : "";
    EXPECT_EQ(std::string(notes[l].view()), cut_or_padded(want, notes[l].size)) << "line " << l;
  }
}

}  // namespace
}  // namespace rostella
