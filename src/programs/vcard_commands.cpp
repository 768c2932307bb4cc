/*
 * Carries the names out as vCard text and reads them back in. The export first sees to it that the
 * names have UIDs, gathers UIDs, category descriptions and tied dates in memory, then walks the
 * names once, sending each card to standard output, to one file or to its own file in a folder.
 * The import turns each card into a name record, lets the UID decide between changing and adding,
 * and writes through one BulkRun. It works in app.nam and the label fields of App, so it
 * overwrites what they held. Categories serves both directions, code to description and back.
 */
#include "programs/vcard_commands.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/name_keys.hpp"
#include "data/text_file.hpp"
#include "platform/cp437.hpp"
#include "procedures/catalogue.hpp"
#include "programs/command_line.hpp"
#include "programs/vdir.hpp"
#include "rules/layout_code.hpp"
#include "rules/vcard_names.hpp"
#include "system/bulk_run.hpp"

namespace rostella {
namespace {

namespace fs = std::filesystem;

// The form in which category texts are compared: "  Family " becomes "family". Only spaces are
// trimmed, not tabs. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which the bytes of non-ASCII text can be.
std::string lower_trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether two texts of one name's file say the same: a server may store the lines of a card in
// another order and form.
bool same_card(const std::string& a, const std::string& b) {
  // Both texts are parsed and compared as names. A text that does not hold exactly one card counts
  // as different, so the export writes the file anew.
  const VcardFile fa = parse_vcards(a), fb = parse_vcards(b);
  if (fa.cards.size() != 1 || fb.cards.size() != 1) return false;
  const CardName x = name_of_card(fa.cards[0]), y = name_of_card(fb.cards[0]);
  auto rev = [](const Vcard& c) {
    const VcardProperty* p = c.first("REV");
    return p ? p->value : std::string();
  };
  // Categories compare in their order, so the same ones listed another way count as a change. A
  // REV missing on both sides counts as equal.
  return x.nam == y.nam && x.extras.uid == y.extras.uid && x.extras.categories == y.extras.categories &&
         x.extras.bday == y.extras.bday && x.extras.anniversary == y.extras.anniversary &&
         rev(fa.cards[0]) == rev(fb.cards[0]);
}

// The descriptions of the codes (UTF-8), and the codes of descriptions and codes as typed.
struct Categories {
  std::map<std::string, std::string> description_of;  // code (clipped) -> description
  std::map<std::string, std::string> code_of;         // lower-case description or code -> code

  // Reads the whole categories file once, moving its position. Codes go into code_of in a second
  // pass so that they win over an equal description of another category. XMAS with "Holiday card
  // list" can then be found by "xmas" and by "holiday card list".
  explicit Categories(CatsFile& cats) {
    CatRecord c;
    cats.set_before_first(CatKey::Code);
    while (cats.next(c)) {
      const std::string code = c.CAT_CODE.clipped();
      description_of[code] = cp437_to_utf8(c.CAT_DESC.clipped());
      code_of[lower_trimmed(cp437_to_utf8(c.CAT_DESC.clipped()))] = code;
    }
    for (const auto& [code, desc] : description_of) code_of[lower_trimmed(cp437_to_utf8(code))] = code;
  }
};

struct Dates {
  std::string bday, anniversary;
};

}  // namespace

int export_vcard(App& app, const fs::path& file, const fs::path& vdir, std::ostream& out, std::ostream& err) {
  NamesFile& names = app.names_file;
  // Must come before uids(): the loop looks up uid_of by record number, and a name without an
  // entry would get an empty UID there.
  if (!names.ensure_uids()) {
    err << "rostella: export: " << names.error_message() << "\n";
    return kExitFailed;
  }
  std::vector<NamesFile::Uid> kept = names.uids();
  std::unordered_map<std::int32_t, NamesFile::Uid> uid_of;
  uid_of.reserve(kept.size());
  for (NamesFile::Uid& u : kept) uid_of.emplace(u.recno, std::move(u));
  const Categories cats(app.cats_file);
  // The birthdays and anniversaries of the names, from one pass over the dates.
  std::map<std::int32_t, Dates> dates_of;
  {
    DateRecord d;
    app.dates_file.set_before_first(DateKey::Date);
    const int year = app.current_year();
    while (app.dates_file.next(d)) {
      if (d.DAT_KIND != "D" || d.DAT_NAMEPTR == 0) continue;
      Dates& x = dates_of[d.DAT_NAMEPTR];
      // The first match in date order is kept; a later birthday of the same name does not replace
      // it.
      if (x.bday.empty() && is_birthday(d))
        x.bday = card_date(d, year);
      else if (x.anniversary.empty() && is_anniversary(d))
        x.anniversary = card_date(d, year);
    }
    if (app.dates_file.failed()) {
      err << "rostella: export: " << app.dates_file.error_message() << "\n";
      return kExitFailed;
    }
  }

  std::string error;
  if (!vdir.empty() && !make_vdir(vdir, error)) {
    err << "rostella: export: " << error << "\n";
    return kExitFailed;
  }
  TextFileWriter whole;
  if (vdir.empty() && !file.empty() && !whole.create(file)) {
    err << "rostella: export: " << file.string() << ": " << whole.error_text() << "\n";
    return kExitFailed;
  }
  std::int64_t written = 0, rewritten = 0;
  NameRecord n;
  names.set_before_first(NameKey::Name);
  std::unordered_set<std::int32_t> present;  // the names on file, for the cards of those gone
  while (names.next(n)) {
    const std::int32_t recno = names.record_number();
    present.insert(recno);
    // Works on the local copy, which is not written back, so the names file stays as it is.
    undo_substitutions(n);
    CardExtras x;
    x.uid = uid_of[recno].uid;
    for (const auto& code : n.NAM_CATS) {
      if (code.blank()) continue;
      const auto it = cats.description_of.find(code.clipped());
      // A code with no description on file, or a blank one, goes out as the code itself.
      x.categories.push_back(it != cats.description_of.end() && !it->second.empty()
                                 ? it->second
                                 : cp437_to_utf8(code.clipped()));
    }
    if (const auto it = dates_of.find(recno); it != dates_of.end()) {
      x.bday = it->second.bday;
      x.anniversary = it->second.anniversary;
    }
    const std::string card = card_of_name(n, x);
    ++written;
    if (vdir.empty()) {
      // The card whole, its last line end the writer's own.
      const std::string_view text = std::string_view(card).substr(0, card.size() - 2);
      // The writer adds a line end of its own, so it gets the card without its last two bytes;
      // this relies on card_of_name ending the card with a two-byte line end.
      const bool good = file.empty() ? static_cast<bool>(out << card) : whole.write_utf8_line(text);
      if (!good) {
        err << "rostella: export: " << (file.empty() ? std::string("standard output") : whole.error_text())
            << "\n";
        return kExitFailed;
      }
      continue;
    }
    const fs::path target = vdir / vdir_href(x.uid, uid_of[recno].href, ".vcf");
    const VdirWrite w = write_if_changed(target, card, same_card, error);
    if (w == VdirWrite::Failed) {
      err << "rostella: export: " << error << "\n";
      return kExitFailed;
    }
    if (w == VdirWrite::Written) ++rewritten;
  }
  // next() also returns false on a read error. This test must come before the commit and the
  // removal: after a broken-off pass, present lacks names still on file, and their cards would be
  // removed as gone.
  if (names.failed()) {
    err << "rostella: export: " << names.error_message() << "\n";
    return kExitFailed;
  }
  if (vdir.empty()) {
    if (!file.empty() && !whole.commit()) {
      err << "rostella: export: " << file.string() << ": " << whole.error_text() << "\n";
      return kExitFailed;
    }
    if (!file.empty()) out << "Exported " << written << " name(s) to " << file.string() << "\n";
    return kExitDone;
  }
  // The cards of names deleted since: their files go, and their UIDs.
  const std::int64_t removed = remove_gone_files(names, uid_of, present, vdir, ".vcf");
  out << "Exported " << written << " name(s) to " << vdir.string() << ": " << rewritten
      << " file(s) written, " << removed << " removed\n";
  return kExitDone;
}

int import_vcard(App& app, const fs::path& file, const fs::path& vdir, std::ostream& out, std::ostream& err) {
  // The cards to read: the file's, or one file each of the folder's .vcf files, in name order.
  std::vector<VdirSource> sources;
  std::string listing_error;
  if (!vdir_sources(file, vdir, ".vcf", sources, listing_error)) {
    err << "rostella: import: " << listing_error << "\n";
    return kExitFailed;
  }
  const Categories cats(app.cats_file);
  NamesFile& names = app.names_file;
  BulkRun run(app, "Import vCard");
  std::int64_t added = 0, changed = 0, unchanged = 0, skipped = 0;
  for (const VdirSource& src : sources) {
    std::string text;
    if (!read_whole_file(src.path, text)) {
      err << "rostella: import: " << src.path.string() << ": cannot be read\n";
      // An unreadable single file ends the import; in a folder it is counted as skipped and the
      // rest go on.
      if (vdir.empty()) return kExitFailed;
      ++skipped;
      continue;
    }
    const VcardFile parsed = parse_vcards(text);
    for (const VcardFile::Error& e : parsed.errors) {
      err << "rostella: " << src.path.string() << ":" << e.line << ": card skipped: " << e.text << "\n";
      ++skipped;
    }
    for (const Vcard& card : parsed.cards) {
      const std::string where = src.path.string() + ":" + std::to_string(card.line);
      CardName cn = name_of_card(card);
      if (!cn.error.empty()) {
        err << "rostella: " << where << ": card skipped: " << cn.error << "\n";
        ++skipped;
        continue;
      }
      std::size_t slot = 0;
      for (const std::string& c : cn.extras.categories) {
        // Matches fill the slots from the first without gaps: Family, an unknown one and Friends
        // give FAM and FRND. Matches beyond the last slot are left out.
        const auto it = cats.code_of.find(lower_trimmed(c));
        if (it == cats.code_of.end()) {
          err << "rostella: " << where << ": category \"" << c << "\" matches no code, left out\n";
        } else if (slot < cn.nam.NAM_CATS.size()) {
          cn.nam.NAM_CATS[slot++] = it->second;
        }
      }
      // 0 means no known record. A card without a UID is therefore added each time it is read.
      const std::int32_t known = cn.extras.uid.empty() ? 0 : names.recno_of_uid(cn.extras.uid);
      NameRecord stored;
      const bool update = known != 0 && names.get(known, stored);
      // A card that names no categories leaves those on file as they are.
      if (update && cn.extras.categories.empty()) cn.nam.NAM_CATS = stored.NAM_CATS;
      app.nam = cn.nam;
      app.nam.NAM_CHANGED = app.today();
      app.LAYOUT_CODE = LAYOUT_LABEL;
      // The label is laid out only to learn whether the address fits, which ADDR_OVERFLOW tells
      // below.
      FMT_LABL(app);
      if ((app.nam.NAM_LAST.view()[0] == ' ' && app.nam.NAM_COMPANY.view()[0] == ' ') ||
          app.ADDR_OVERFLOW == 1) {
        err << "rostella: " << where << ": card skipped: "
            << (app.ADDR_OVERFLOW == 1 ? "the address does not fit the label" : "no last name nor company")
            << "\n";
        ++skipped;
        continue;
      }
      FIX_KEYS(app);
      if (update) {
        NameRecord now = app.nam;
        NameRecord was = stored;
        // The changed date is levelled on two copies, since app.nam already carries today's and
        // would differ from the stored record; app.nam keeps its date for the put.
        now.NAM_CHANGED = was.NAM_CHANGED = 0;
        if (now == was) {
          ++unchanged;
          if (!src.href.empty()) names.set_uid(known, cn.extras.uid, src.href);
          continue;
        }
        // The break leaves only this file's cards; the test after the loop ends the walk over the
        // sources.
        if (!run.put(app.nam)) break;
        ++changed;
        if (!src.href.empty() && !names.set_uid(known, cn.extras.uid, src.href)) break;
        continue;
      }
      if (!run.add(app.nam)) break;
      ++added;
      // Keeps the card's UID with the new record, so that reading the same card again changes this
      // name and adds no second one.
      if (!cn.extras.uid.empty() && !names.set_uid(names.record_number(), cn.extras.uid, src.href)) break;
    }
    if (run.failed() || names.failed()) break;
  }
  const bool finished = run.finish();
  if (!finished || names.failed()) {
    err << "rostella: import: " << (run.failed() ? run.error_message() : names.error_message()) << "\n";
    return kExitFailed;
  }
  out << "Imported " << added << " name(s), changed " << changed << ", unchanged " << unchanged
      << ", skipped " << skipped << "\n";
  return kExitDone;
}

}  // namespace rostella
