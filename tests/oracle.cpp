/*
 * Computes the expected output of both audits from whole texts held in memory, using plain linear
 * searches and no index, so that the results of faster code can be compared with it. Each audit
 * first turns its listings into a list of names, then walks the settings or wanted names, marks
 * the entries they reach and writes a message for what is missing. What is still unmarked is
 * reported last, so the marking has to be complete by then. Output order follows input order, and
 * shared helpers define lines, blanks and values for both.
 */
#include "tests/oracle.h"

#include <vector>

namespace oracle {

namespace {

// Physical lines with their line feeds; a NUL byte ends a line's text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    // The cut at a NUL also drops the line feed behind it: "ab", NUL, "cd", line feed gives just
    // "ab". The next line still starts after the line feed, because the end was found in the uncut
    // text.
    lines.push_back(line.substr(0, line.find('\0')));
    start = end;
  }
  return lines;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
std::string lower(std::string s) {
  for (char& c : s) c = lower(c);
  return s;
}
bool letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool blank(char c) {
  return c == ' ' || c == '\t';
}
bool line_end(char c) {
  return c == '\r' || c == '\n';
}
// Removes two line-end characters at most, enough for a carriage return and line feed. A line
// ending in two carriage returns and a line feed keeps one carriage return.
std::string strip_two(std::string s) {
  for (int i = 0; i < 2 && !s.empty() && line_end(s.back()); ++i) s.pop_back();
  return s;
}
bool prefix_ignoring_case(const std::string& s, std::size_t at, const std::string& p) {
  if (p.empty()) return true;
  // Has to precede substr, which throws when the start lies beyond the end of the string.
  if (s.size() < at + p.size()) return false;
  return lower(s.substr(at, p.size())) == lower(p);
}

struct Entry {
  std::string name, crc;
  bool used = false;
};

// Returns the first of several equal names, so later duplicates are never marked as used and get
// reported. The pointer goes into the vector and holds only until the list grows.
Entry* first_named(std::vector<Entry>& list, const std::string& name) {
  for (Entry& e : list)
    if (e.name == name) return &e;
  return nullptr;
}

// The value after the '=' at `eq`, lower-cased, up to a blank, line end or ';'.
std::string value_at(const std::string& line, std::size_t eq) {
  // For "m = Animals/Lion ; x" the result is "animals/lion". An empty result means that nothing
  // but blanks stood before the end or the semicolon, and callers skip such lines.
  std::size_t i = eq + 1;
  while (i < line.size() && blank(line[i])) ++i;
  std::string value;
  while (i < line.size() && !blank(line[i]) && !line_end(line[i]) && line[i] != ';')
    value += lower(line[i++]);
  return value;
}

// A semicolon starts a comment, so "walk ; a = b" has no equals sign as far as this search goes.
std::size_t equals_from(const std::string& line, std::size_t from) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '=') return i;
    if (line_end(line[i]) || line[i] == ';') return std::string::npos;
  }
  return std::string::npos;
}

} // namespace

std::string oracle_refaudit(const std::string& media, const std::string& txt,
                            const std::string& config, const std::string& saved,
                            const std::string& config_path, bool compact) {
  // Without a slash, rfind gives npos, and adding 1 wraps it to 0, which keeps the whole path. The
  // name then ends at the first dot or after 8 characters: "lion.uca" gives "lion",
  // "crocodile.uca" gives "crocodil".
  const std::string base = config_path.substr(config_path.rfind('/') + 1);
  const std::string name = lower(base.substr(0, std::min(base.find('.'), std::size_t{8})));
  std::string out;
  long long warnings = 0, efficiencies = 0;

  std::vector<Entry> ani, wav, texts;
  for (const std::string& line : lines_of(media)) {
    std::string path = lower(line.substr(0, line.find_first_of("\r\n")));
    // Position 8 is the first character after "animals/". The length test also ensures that back()
    // below has a character to read.
    if (path.size() < 15 || !prefix_ignoring_case(path, 8, name)) continue;
    (path.back() == 'v' ? wav : ani).push_back({path, ""});
  }

  for (const std::string& line : lines_of(txt)) {
    const std::string text = strip_two(line);
    // At least 73 characters must remain, which makes the fixed columns 1, 48 to 55, 58 and 66
    // valid to read. The path starts at 58, so its part after "animals/" starts at 66.
    if (text.size() < 73 || letter(line[1]) || !letter(line[58]) ||
        !prefix_ignoring_case(line, 66, name))
      continue;
    Entry entry{lower(text.substr(58)), text.substr(48, 8)};
    // The entry is added only after this search, so it cannot match itself, and the break gives
    // one message per entry: three files with one checksum produce two messages.
    for (const Entry& earlier : texts) {
      if (earlier.crc != entry.crc) continue;
      ++efficiencies;
      if (!compact) out += "* Efficiency: " + entry.name + " is duplicate of another.\n";
      break;
    }
    texts.push_back(entry);
  }

  enum Kind { None, Anim, FAnim, MAnim, YAnim, Path, Sounds } kind = None;
  std::string dir_f, dir_m, dir_y;
  for (const std::string& line : lines_of(config)) {
    std::size_t p = 0;
    while (p < line.size() && blank(line[p])) ++p;
    const std::string rest = line.substr(p);
    if (!rest.empty() && rest[0] == '[') {
      const std::pair<const char*, Kind> headers[] = {
          {"[Animations]", Anim},    {"[f/Animations]", FAnim}, {"[m/Animations]", MAnim},
          {"[y/Animations]", YAnim}, {"[AnimPath]", Path},      {"[Sounds]", Sounds}};
      // An unknown header also ends the section before it, so its lines are not taken for that
      // section's settings.
      kind = None;
      for (const auto& [header, k] : headers)
        if (rest.compare(0, std::string(header).size(), header) == 0) {
          kind = k;
          break;
        }
      continue;
    }
    if (kind == None) {
      // The key has 20 characters, and the search for the equals sign starts right behind it.
      if (rest.compare(0, 20, "cGeneralInfoFileName") != 0) continue;
      const std::size_t eq = equals_from(line, p + 20);
      if (eq == std::string::npos) continue;
      const std::string ref = value_at(line, eq);
      if (ref.empty()) continue;
      if (Entry* e = first_named(texts, ref)) {
        e->used = true;
        continue;
      }
      ++warnings;
      if (compact) continue;
      out += ref.find(name) != std::string::npos
                 ? "*** Warning: " + ref + " is not in ztd.\n"
                 : "Warning: " + ref + " does not have internal name " + name + ".\n";
      continue;
    }
    const std::size_t eq = equals_from(line, p);
    if (eq == std::string::npos) continue;
    const std::string v = value_at(line, eq);
    if (v.empty()) continue;
    if (kind == Path) {
      // Only the first letter of the key is looked at, and a later setting replaces an earlier
      // one. Animation lines use the value held when they are read, so the order of sections
      // matters.
      if (line[p] == 'f') dir_f = v;
      if (line[p] == 'm') dir_m = v;
      if (line[p] == 'y') dir_y = v;
      continue;
    }
    // With the directory animals/lion, "walk" becomes animals/lion/walk/walk.ani, while a value
    // with a slash is a full path that may only lack its ending. Values without a slash that start
    // with two digits are skipped.
    const bool slash = v.find('/') != std::string::npos, dot = v.find('.') != std::string::npos;
    std::string path;
    if (slash) {
      path = dot ? v : v + (kind == Sounds ? ".wav" : ".ani");
    } else if (v.size() >= 2 && isdigit(static_cast<unsigned char>(v[0])) &&
               isdigit(static_cast<unsigned char>(v[1]))) {
      continue;
    } else if (kind == Sounds) {
      path = "animals/" + name + "/" + v + (dot ? "" : ".wav");
    } else {
      const std::string& dir = kind == FAnim ? dir_f : kind == YAnim ? dir_y : dir_m;
      path = dir + "/" + v + "/" + v + (dot ? "" : ".ani");
    }
    if (Entry* e = first_named(kind == Sounds ? wav : ani, path)) {
      e->used = true;
      continue;
    }
    // A missing path is reported only if it belongs to the audited name: for lion, a missing
    // animals/tiger/x.wav passes silently.
    if (!name.empty() && (path.size() < 8 + name.size() || path.compare(8, name.size(), name) != 0))
      continue;
    ++warnings;
    if (!compact) out += "*** Warning: " + path + " is not in ztd.\n";
  }

  // Saved lines that start with an asterisk are copied in compact form too, and do not add to the
  // totals.
  for (const std::string& line : lines_of(saved)) {
    const std::string text = strip_two(line);
    if (!text.empty() && text[0] == '*') {
      out += text + "\n";
    } else if (text.find(name) != std::string::npos) {
      ++efficiencies;
      if (!compact) out += "* Efficiency: " + text + " not used, so not needed.\n";
    }
  }
  // Unused sounds come first, then texts. Unused .ani entries are not reported.
  for (const std::vector<Entry>* list : {&wav, &texts})
    for (const Entry& e : *list) {
      if (e.used) continue;
      ++efficiencies;
      if (!compact) out += "* Efficiency: " + e.name + " not in uca, so not needed.\n";
    }
  if (compact) {
    if (warnings == 1) out += "NOTE: There was 1 Warning for the ztd.\n";
    if (warnings > 1)
      out += "NOTE: There were " + std::to_string(warnings) + " Warnings for the ztd.\n";
    if (efficiencies == 1) out += "NOTE: There was 1 Efficiency message for the ztd.\n";
    if (efficiencies > 1)
      out += "NOTE: There were " + std::to_string(efficiencies) +
             " Efficiency messages for the ztd.\n";
  }
  return out;
}

std::string oracle_tintaudit(const std::string& pal, const std::string& dir1,
                             const std::string& pals) {
  struct Palette {
    std::string name;
    bool head = false, used = false;
  };
  std::vector<Palette> list;
  std::string head_key;
  for (const std::string& line : lines_of(pal)) {
    const std::string name = lower(line.substr(0, line.find_first_of("\r\n")));
    if (name.size() < 15) continue;
    // The added NUL lets the shortest accepted name, 15 characters, still yield 8 from position 8.
    // A name is a head when its key differs from the last head's, so a key that returns after
    // another one makes a new head.
    const std::string key = (name + '\0').substr(8, 8);
    const bool head = list.empty() || key != head_key;
    if (head) head_key = key;
    list.push_back({name, head});
  }

  std::string out;
  for (const std::string& line : lines_of(dir1)) {
    std::size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    if (line.compare(i, 4, "dir1") != 0) continue;
    i += 4;
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size() || line[i] != '=') continue;
    const std::string value = value_at(line, i);
    if (value.empty()) continue;
    bool found = false;
    // Only heads are compared, and the value need only be a prefix from position 8: "lion" matches
    // animals/lion/a.pal.
    for (const Palette& p : list)
      if (p.head && p.name.size() >= 8 + value.size() &&
          p.name.compare(8, value.size(), value) == 0) {
        found = true;
        break;
      }
    if (!found) out += "***** Error: \".ani\" dir1 setting of " + value + " is not in ztd.\n";
  }

  bool backslash = false;
  for (const std::string& line : lines_of(pals)) {
    if (line.size() <= 4) continue;
    const std::string name = strip_two(line);
    if (name.size() <= 4) continue;
    const std::string ending = name.substr(name.size() - 4);
    // Just these three spellings of the ending count; a name ending in ".pAl" is skipped.
    if (ending != ".pal" && ending != ".PAL" && ending != ".Pal") continue;
    bool found = false;
    const std::string wanted = lower(name);
    for (Palette& p : list)
      if (p.name == wanted) {
        p.used = found = true;
        break;
      }
    if (found) continue;
    // Such names get no line of their own, only the one message below.
    if (name.find('\\') != std::string::npos) {
      backslash = true;
    } else {
      out += "***** Error: " + name + " is not in ztd.\n";
    }
  }
  // Returns before the unused palettes are listed, so that list appears only when no missing name
  // held a backslash.
  if (backslash) return out + "***** Error: Pal file path has backslash.\n";
  for (const Palette& p : list)
    if (!p.used) out += p.name + "\n";
  return out;
}

} // namespace oracle
