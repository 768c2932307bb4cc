/*
 * Reads vCard text into cards of properties and converts property values to and from their escaped
 * form. parse_vcards() has the text unfolded by logical_lines(), splits each result with
 * parse_line(), and gathers properties between BEGIN and END. A faulty card becomes an error entry
 * and reading goes on with the next one. Stored values still carry their backslash escapes: use
 * vcard_unescape() for a plain value or vcard_components() for a structured one, not both, or
 * backslashes are consumed twice.
 */
#include "rules/vcard.hpp"

#include <algorithm>
#include <cctype>

namespace rostella {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// One code point as UTF-8.
void append_utf8(std::string& out, char32_t c) {
  // Three bytes at most, which covers code points up to 0xFFFF and so all that latin1_to_utf8()
  // passes in. 0x20AC becomes E2 82 AC.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// windows-1252's characters at 0x80..0x9F (ISO-8859-1 has controls there, never meant as text).
constexpr char32_t kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      append_utf8(out, c < 0xA0 ? kCp1252High[c - 0x80] : char32_t{c});
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string quoted_printable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // "=41" gives 4 * 16 + 1 = 65, "A". An "=" without two hex digits after it is copied as it
    // stands.
    if (s[i] == '=' && i + 2 < s.size()) {
      const int h = hex_value(s[i + 1]);
      const int l = hex_value(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The number is that of the first physical line, so errors point to where a folded line begins.
struct Line {
  std::string text;
  int number = 0;
};

// The physical lines, unfolded into logical ones. A quoted-printable value that ends in "="
// goes on on the next line whatever that line begins with.
std::vector<Line> logical_lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  bool qp_soft_break = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // This comes before the fold test because a leading blank here belongs to the value and must
    // stay. The flag is set only when the text ends in "=", so pop_back() has a character to
    // remove.
    if (qp_soft_break && !lines.empty()) {
      lines.back().text.pop_back();  // the "="
      lines.back().text += l;
    } else if (!l.empty() && (l[0] == ' ' || l[0] == '\t') && !lines.empty()) {
      lines.back().text += l.substr(1);
    } else {
      if (l.empty()) {
        qp_soft_break = false;
        continue;
      }
      lines.push_back({std::string(l), number});
    }
    // Looked at again after every join, on the whole logical line, since the encoding is named
    // only in its first piece and the next piece may end in "=" too.
    const std::string& t = lines.back().text;
    const std::string head = upper(t.substr(0, t.find(':')));
    qp_soft_break = !t.empty() && t.back() == '=' && head.find("QUOTED-PRINTABLE") != std::string::npos;
  }
  return lines;
}

// A content line: [group "."] name *(";" param) ":" value. false when it is not one.
bool parse_line(const Line& line, VcardProperty& p) {
  const std::string& t = line.text;
  std::size_t i = 0;
  while (i < t.size() && t[i] != ';' && t[i] != ':') ++i;
  if (i == t.size()) return false;
  std::string name = t.substr(0, i);
  // A group prefix is dropped: "item1.TEL" becomes "TEL".
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
  if (name.empty()) return false;
  // From here on p may be partly filled when false is returned, so the result must be checked
  // before p is used.
  p.name = upper(name);
  p.line = line.number;
  p.params.clear();
  while (i < t.size() && t[i] == ';') {
    ++i;
    std::string pname, pvalue;
    while (i < t.size() && t[i] != '=' && t[i] != ';' && t[i] != ':') pname += t[i++];
    bool has_value = i < t.size() && t[i] == '=';
    if (has_value) {
      ++i;
      // Each value of a comma list becomes its own pair: "TYPE=home,work" is stored as TYPE home
      // and TYPE work, so has_param() finds either.
      for (;;) {
        std::string v;
        // Inside quotes ",", ";" and ":" are part of the value and do not end it.
        if (i < t.size() && t[i] == '"') {
          const std::size_t close = t.find('"', i + 1);
          if (close == std::string::npos) return false;
          v = t.substr(i + 1, close - i - 1);
          i = close + 1;
        } else {
          while (i < t.size() && t[i] != ',' && t[i] != ';' && t[i] != ':') v += t[i++];
        }
        p.params.emplace_back(upper(pname), v);
        if (i < t.size() && t[i] == ',') {
          ++i;
          continue;
        }
        break;
      }
    } else {
      // vCard 2.1: "TEL;WORK;VOICE:" names its types bare.
      p.params.emplace_back("TYPE", pname);
    }
  }
  if (i >= t.size() || t[i] != ':') return false;
  std::string value = t.substr(i + 1);
  std::string charset;
  bool qp = false;
  for (const auto& [n, v] : p.params) {
    // A bare QUOTED-PRINTABLE was stored above under TYPE, hence the second test.
    if ((n == "ENCODING" && iequal(v, "QUOTED-PRINTABLE")) || (n == "TYPE" && iequal(v, "QUOTED-PRINTABLE")))
      qp = true;
    if (n == "CHARSET") charset = upper(v);
  }
  // This must precede the charset step, which works on real bytes: "=E9" first becomes byte E9,
  // then C3 A9 in UTF-8.
  if (qp) value = quoted_printable(value);
  // Any other named charset is read as windows-1252; a value with no charset is left as it is.
  if (!charset.empty() && charset != "UTF-8" && charset != "US-ASCII") value = latin1_to_utf8(value);
  p.value = std::move(value);
  return true;
}

}  // namespace

// Stored parameter names are upper case and compared exactly, so pname must be upper case; pvalue
// may be in any case.
bool VcardProperty::has_param(std::string_view pname, std::string_view pvalue) const {
  for (const auto& [n, v] : params)
    if (n == pname && iequal(v, pvalue)) return true;
  return false;
}

// The pointer refers into properties and is valid only while that vector is unchanged.
const VcardProperty* Vcard::first(std::string_view name) const {
  for (const VcardProperty& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

VcardFile parse_vcards(std::string_view text) {
  VcardFile file;
  bool inside = false;
  int depth = 0;  // a card inside a card (2.1's AGENT) is passed over
  Vcard card;
  std::string failure;
  for (const Line& line : logical_lines(text)) {
    VcardProperty p;
    const bool parsed = parse_line(line, p);
    const bool begin = parsed && p.name == "BEGIN" && iequal(p.value, "VCARD");
    const bool end = parsed && p.name == "END" && iequal(p.value, "VCARD");
    if (!inside) {
      if (begin) {
        inside = true;
        // Also gives card a fresh state after an earlier one was moved into the file.
        card = Vcard{line.number, {}};
        failure.clear();
      } else if (!line.text.empty()) {
        file.errors.push_back({line.number, "outside a card: " + line.text.substr(0, 40)});
      }
      continue;
    }
    if (begin) {
      ++depth;
      continue;
    }
    if (end) {
      if (depth > 0) {
        --depth;
        continue;
      }
      inside = false;
      // Only the first failure is kept, so a bad line is reported rather than a missing VERSION.
      if (failure.empty() && !card.first("VERSION")) failure = "no VERSION";
      if (failure.empty())
        file.cards.push_back(std::move(card));
      else
        file.errors.push_back({card.line, failure});
      continue;
    }
    // Lines of an inner card are skipped even when they do not parse, so they cannot fail the
    // outer card.
    if (depth > 0) continue;
    if (!parsed) {
      if (failure.empty()) failure = "line " + std::to_string(line.number) + " is not a property";
      continue;
    }
    card.properties.push_back(std::move(p));
  }
  // A card still open at the end of the text is not added; the error carries the line of its
  // BEGIN.
  if (inside) file.errors.push_back({card.line, "no END:VCARD"});
  return file;
}

std::string vcard_unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char n = v[++i];
      out += n == 'n' || n == 'N' ? '\n' : n;
    } else {
      out += v[i];
    }
  }
  return out;
}

std::string vcard_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      // With CR dropped below, a CR LF pair becomes a single "\n" escape.
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

std::vector<std::vector<std::string>> vcard_components(std::string_view value) {
  // Starting with one component of one empty text keeps back().back() valid throughout. "a,b;;c"
  // gives {a, b}, {""}, {c}, and an empty value gives one empty text.
  std::vector<std::vector<std::string>> out(1, std::vector<std::string>(1));
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      out.back().back() += n == 'n' || n == 'N' ? '\n' : n;
    } else if (c == ';') {
      out.emplace_back(1);
    } else if (c == ',') {
      out.back().emplace_back();
    } else {
      out.back().back() += c;
    }
  }
  return out;
}

std::string vcard_fold(std::string_view line) {
  std::string out;
  if (line.size() <= 75) {  // most lines: as they are
    out.reserve(line.size() + 2);
    out.append(line);
    return out.append("\r\n");
  }
  std::size_t width = 0, limit = 75;
  // Advances by whole UTF-8 characters, so a fold never splits a well-formed one. The width counts
  // bytes without the CR LF.
  for (std::size_t i = 0; i < line.size();) {
    std::size_t len = 1;
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    // A character cut short at the end of the line must not carry i past it.
    len = std::min(len, line.size() - i);
    if (width + len > limit) {
      out += "\r\n ";
      // The blank that opens a continuation counts, leaving 74 bytes for text: 100 ASCII
      // characters fold into 75 and a blank plus 25.
      width = 1;
    }
    out.append(line.substr(i, len));
    width += len;
    i += len;
  }
  return out + "\r\n";
}

}  // namespace rostella
