#include "common/wildcard_operands.h"

#include "common/ascii.h"
#include "common/glob.h"
#include "common/utf8_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace common {
namespace {

namespace fs = std::filesystem;

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

bool has_wildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

// The operand cut into its components, each with the separators that follow it.
std::vector<std::string> components_of(const std::string& operand) {
  std::vector<std::string> components;
  std::string component;
  for (std::size_t i = 0; i < operand.size(); ++i) {
    component += operand[i];
    const bool ends =
        is_separator(operand[i]) && (i + 1 == operand.size() || !is_separator(operand[i + 1]));
    if (ends) components.push_back(std::move(component)), component.clear();
  }
  if (!component.empty()) components.push_back(std::move(component));
  return components;
}

std::string without_separators(const std::string& component) {
  std::size_t end = component.size();
  while (end > 0 && is_separator(component[end - 1])) --end;
  return component.substr(0, end);
}

// The path of the file system for `written`, with '/' for each '\', which Windows takes too.
fs::path path_of(const std::string& written) {
  std::string path = written.empty() ? "." : written;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path_of_utf8(path);
}

// The names in the folder at `written` (the current folder when empty), sorted bytewise.
std::vector<std::string> names_in(const std::string& written) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entries(path_of(written), error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error))
    names.push_back(generic_utf8(entries->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

bool is_folder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path_of(path), error);
}

bool exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path_of(path), error));
}

void expand_from(const std::vector<std::string>& components, std::size_t next,
                 const std::string& written, std::vector<std::string>& paths) {
  if (next == components.size()) {
    // Components without wildcards after the last one must name what is there.
    if (exists(written)) paths.push_back(written);
    return;
  }
  const std::string& component = components[next];
  if (!has_wildcard(component))
    return expand_from(components, next + 1, written + component, paths);
  const std::string pattern = without_separators(component);
  const std::string separators = component.substr(pattern.size());
  const bool last = next + 1 == components.size();
  for (const std::string& name : names_in(written)) {
    if (name[0] == '.' && pattern[0] != '.') continue;
    if (!glob_matches(pattern, name)) continue;
    const std::string path = written + name;
    // A pattern that ends in a separator, or has components after it, matches only folders.
    if ((!last || !separators.empty()) && !is_folder(path)) continue;
    expand_from(components, next + 1, path + separators, paths);
  }
}

} // namespace

std::vector<std::string> expand_wildcards(const std::string& operand) {
  if (!has_wildcard(operand)) return {operand};
  std::vector<std::string> paths;
  expand_from(components_of(operand), 0, "", paths);
  if (paths.empty()) return {operand};
  std::sort(paths.begin(), paths.end(),
            [](const std::string& a, const std::string& b) { return folded_before(a, b); });
  return paths;
}

std::vector<std::string> expand_wildcard_operands(const std::vector<std::string>& operands) {
  std::vector<std::string> expanded;
  for (const std::string& operand : operands)
    for (std::string& path : expand_wildcards(operand)) expanded.push_back(std::move(path));
  return expanded;
}

} // namespace common
