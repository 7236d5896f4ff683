#include "ztd-audit/report/alerts.h"

#include "common/hash.h"

namespace ztd_audit {
namespace {

bool starts_name(std::string_view text, std::size_t at) {
  return at == 0 || text[at - 1] == ' ' || text[at - 1] == '"' || text[at - 1] == '(';
}

bool ends_name(std::string_view text, std::size_t end) {
  if (end == text.size()) return true;
  const char c = text[end];
  // A full stop ends a name only where a sentence ends: "a.uca.bak" does not name "a.uca".
  if (c == '.') return end + 1 == text.size() || text[end + 1] == ' ';
  return c == ' ' || c == '"' || c == ',' || c == ')' || c == ':' || c == ';';
}

// Whether `text` names `name` as a whole, not as the end of a longer path ("animals/lion/a.txt"
// names no member "a.txt") nor as the start of a longer name.
bool names_whole(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1))
    if (starts_name(text, at) && ends_name(text, at + name.size())) return true;
  return false;
}

} // namespace

std::string alert_message(const AlertPlace& place, std::size_t line, std::string message) {
  if (place.member.empty()) return message;
  if (line != 0) return file_and_line(place.member, line) + ": " + message;
  if (names_whole(message, place.member)) return message;
  return place.member + ": " + message;
}

AlertPlace alert_place(const Places& places, const std::string& member, const std::string& file,
                       std::size_t line) {
  AlertPlace place;
  if (!member.empty() && !places.folder) {
    place.path = places.archive;
    place.member = member;
  } else {
    place.path = member.empty() ? file : member_file(places, member);
    place.line = line == 0 ? 1 : line;
  }
  // A path of this system's own separators, which on Windows no name holds, with '/' for each,
  // and none of the "./" that a repository's paths never start with.
  if (k_path_separator != '/')
    for (char& c : place.path)
      if (c == k_path_separator) c = '/';
  while (place.path.size() > 2 && place.path.compare(0, 2, "./") == 0) place.path.erase(0, 2);
  return place;
}

std::string fingerprint_file(const AlertPlace& place, const std::string& member,
                             const std::string& file, bool below_archive) {
  if (member.empty()) return file;
  if (!below_archive) return member;
  return place.member.empty() ? place.path : place.path + "/" + place.member;
}

std::string Fingerprints::next(std::string_view kind, std::string_view config,
                               std::string_view file, std::size_t line) {
  // Each part ends with a byte that no part holds, so that moving a byte from one part to the
  // next changes the hash.
  static constexpr std::string_view k_end("\0", 1);
  std::uint64_t hash = common::stable_hash(kind);
  hash = common::stable_hash(k_end, hash);
  hash = common::stable_hash(config, hash);
  hash = common::stable_hash(k_end, hash);
  hash = common::stable_hash(file, hash);
  hash = common::stable_hash(k_end, hash);
  // Mixed once more, so that results a line apart do not share most of their digits.
  hash = common::finish_hash(common::stable_hash(std::to_string(line), hash));

  repeats_ = any_ && hash == last_ ? repeats_ + 1 : 1;
  last_ = hash;
  any_ = true;

  static constexpr char k_hex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (std::size_t i = 0; i < 16; ++i) text[15 - i] = k_hex[(hash >> (4 * i)) & 15];
  if (repeats_ > 1) text += ":" + std::to_string(repeats_);
  return text;
}

} // namespace ztd_audit
