/*
 * Expands a word with * or ? into paths, one component at a time. expand_wildcards hands the word
 * to expand_below, which moves text from the unexpanded rest to the finished front and calls
 * itself below each folder that matching_names returns. Separators stay as written. Names are
 * sorted within their folder, so the paths come out depth first and not as one sorted list.
 */
#include "wildcards.h"

#include "ascii.h"
#include "utf8_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace common {
namespace {

namespace fs = std::filesystem;

char folded(char c, bool fold_case) {
  return fold_case ? to_lower_ascii(c) : c;
}

bool is_separator(char c, const PathRules& rules) {
  return rules.separators.find(c) != std::string_view::npos;
}

// The names in `folder` that `part` stands for, in the order of names.
std::vector<std::string> matching_names(const std::string& folder, std::string_view part,
                                        const PathRules& rules) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened or read ends the loop instead of throwing,
  // and adds no further names.
  fs::directory_iterator entry(path_of_utf8(folder.empty() ? "." : folder), error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const std::string name = generic_utf8(entry->path().filename());
    // A hidden name is matched only by a part that begins with its dot.
    if (name.front() == '.' && part.front() != '.') continue;
    if (wildcard_matches(part, name, rules.fold_case)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return comes_before_by_name(a, b);
  });
  return names;
}

// Expands `rest` below `done`, the part of a path already expanded, into `paths`.
void expand_below(const std::string& done, std::string_view rest, const PathRules& rules,
                  std::vector<std::string>& paths) {
  std::size_t start = 0;
  while (start < rest.size() && is_separator(rest[start], rules)) ++start;
  const std::string folder = done + std::string(rest.substr(0, start));
  rest.remove_prefix(start);
  if (rest.empty()) {
    paths.push_back(folder);
    return;
  }
  std::size_t end = 0;
  while (end < rest.size() && !is_separator(rest[end], rules)) ++end;
  const std::string_view part = rest.substr(0, end), after = rest.substr(end);
  if (!has_wildcards(part)) return expand_below(folder + std::string(part), after, rules, paths);
  for (const std::string& name : matching_names(folder, part, rules)) {
    std::error_code error;
    // Only the last part may match a plain file; with text after it, even a lone separator, the
    // name must be a folder.
    if (after.empty()) {
      paths.push_back(folder + name);
    } else if (fs::is_directory(path_of_utf8(folder + name), error)) {
      expand_below(folder + name, after, rules, paths);
    }
  }
}

} // namespace

bool has_wildcards(std::string_view word) {
  return word.find_first_of("*?") != std::string_view::npos;
}

bool wildcard_matches(std::string_view pattern, std::string_view name, bool fold_case) {
  // The last * and the place in the name that it was tried up to, to try one character more.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || folded(pattern[p], fold_case) == folded(name[n], fold_case))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last * takes one character more: "*ab" on "aab" fails at the second a,
      // goes back to p = 1 with n = 1, and then matches to the end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool comes_before_by_name(std::string_view a, std::string_view b) {
  const std::string lower_a = lower_cased(a), lower_b = lower_cased(b);
  // Names that differ only in case are ordered by their bytes, "A" before "a", so the order does
  // not depend on how the folder was read.
  return lower_a != lower_b ? lower_a < lower_b : a < b;
}

std::vector<std::string> expand_wildcards(const std::string& word, const PathRules& rules) {
  if (!has_wildcards(word)) return {word};
  std::vector<std::string> paths;
  expand_below("", word, rules, paths);
  if (paths.empty()) return {word};
  return paths;
}

} // namespace common
