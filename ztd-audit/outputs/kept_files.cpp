#include "ztd-audit/outputs/kept_files.h"

#include "common/atomic_file.h"
#include "common/utf8_files.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

// The longest file name, in bytes, that the common file systems take (in UTF-16 units on
// Windows, never more than the bytes of its UTF-8).
constexpr std::size_t k_longest_file_name = 255;

// Each file is there whole or not at all, and never written through a link.
bool write_file(const fs::path& path, std::string_view text, std::string& problem) {
  common::AtomicFile file;
  if (!common::open_atomic_file(file, common::generic_utf8(path), problem)) return false;
  common::write_atomic_file(file, text);
  return common::commit_atomic_file(file, problem);
}

} // namespace

std::string kept_config_name(std::string_view name, std::size_t position) {
  const std::string_view base = common::base_name(name);
  // Backslashes and colons separate folders or name streams on some systems, the names of the
  // listings are taken, and a member's name can be longer than a file's may be.
  static const std::set<std::string_view> taken = {
      "", ".", "..", "media.lst", "txt.lst", "pal.lst", "dir1.lst", "pals.lst", "tintaudit.out"};
  const bool safe = taken.count(base) == 0 && base.find_first_of("\\:") == std::string_view::npos &&
                    base.find('\0') == std::string_view::npos && base.size() <= k_longest_file_name;
  return safe ? std::string(base) : "config-" + std::to_string(position);
}

bool write_kept_files(const std::string& folder, const Listings& listings, std::string_view saved,
                      const std::vector<KeptConfig>& configs, std::string& problem) {
  const fs::path root = common::path_of_utf8(folder);
  std::error_code error;
  fs::create_directories(root, error);
  if (error) {
    problem = "cannot make the folder " + folder + ": " + error.message();
    return false;
  }
  const struct {
    const char* name;
    std::string_view text;
  } files[] = {{"media.lst", listings.media}, {"txt.lst", listings.txt},
               {"pal.lst", listings.pal},     {"dir1.lst", listings.dir1},
               {"pals.lst", listings.pals},   {"tintaudit.out", saved}};
  for (const auto& file : files)
    if (!write_file(root / file.name, file.text, problem)) return false;
  // Two configs of one base name: the later ones go to folders named after their positions.
  std::set<std::string> used;
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const std::string name = kept_config_name(configs[i].name, i + 1);
    fs::path target = root / common::path_of_utf8(name);
    if (!used.insert(name).second) {
      fs::create_directories(root / std::to_string(i + 1), error);
      target = root / std::to_string(i + 1) / common::path_of_utf8(name);
    }
    if (!write_file(target, configs[i].content, problem)) return false;
  }
  return true;
}

} // namespace ztd_audit
