/*
 * Decides from the disk what each command line operand names, and turns the operands into the list
 * of archives to audit. A folder is classified by one scan of its top level, a file by its first
 * four bytes; the name alone decides for a path that is not there. The public functions share
 * these helpers and keep no state between calls, so each one looks at the disk again. The checks
 * hand back an empty Problem to accept, and choose_archives also rewrites the Options that it is
 * given.
 */
#include "ztd-audit/cli/operands.h"

#include "common/ascii.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/archive/zip_format.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/run/run_stages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

constexpr const char* k_how_to_audit_several =
    "to audit several archives, name only archives, or a folder that holds them";

// Four characters are enough, so a bare ".ztd" counts, unlike in part_of_mod, where something must
// stand before the ending.
bool ends_in_ztd(const std::string& name) {
  if (name.size() < 4) return false;
  return common::lower_cased(std::string_view(name).substr(name.size() - 4)) == ".ztd";
}

bool is_zip_file(const std::string& path) {
  std::error_code error;
  // Asked before opening, since opening or reading a pipe could block.
  if (!fs::is_regular_file(common::path_of_utf8(path), error)) return false;
  std::FILE* file = common::open_utf8(path, "rb");
  if (file == nullptr) return false;
  // Zeroed because get32 reads all four bytes before `read` is tested, and a shorter file fills
  // only some of them.
  char start[4] = {};
  const bool read = std::fread(start, 1, sizeof start, file) == sizeof start;
  std::fclose(file);
  // A local header, or the end record of an empty zip.
  const std::uint32_t signature = zip_format::get32(start);
  return read &&
         (signature == zip_format::k_local_signature || signature == zip_format::k_end_signature);
}

// What a folder holds at its top, as far as telling its kind needs.
struct FolderTop {
  bool animals = false;
  bool config = false;
  std::vector<std::string> archives; // the names of its .ztd files
};

// Looks at the top level only. An error ends the scan without throwing and keeps what was found so
// far, so a folder that cannot be opened looks the same as an empty one.
FolderTop top_of(const std::string& folder) {
  FolderTop top;
  std::error_code error;
  fs::directory_iterator entries(common::path_of_utf8(folder), error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = common::generic_utf8(entries->path().filename());
    // Kept apart from `error`, which ends the loop: an entry whose kind cannot be told counts as a
    // file and the scan goes on.
    std::error_code kind_error;
    const bool is_folder = entries->is_directory(kind_error);
    if (is_folder && common::lower_cased(name) == "animals") top.animals = true;
    if (!is_folder && is_config_member(name)) top.config = true;
    if (!is_folder && ends_in_ztd(name)) top.archives.push_back(name);
  }
  return top;
}

bool is_folder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(common::path_of_utf8(path), error);
}

// The ending of the names of what a mod holds besides its archive, and what to call it.
struct PartOfMod {
  std::string_view ending;
  const char* what;
  bool config;
};

// The endings must be in lower case, because part_of_mod lowers the name before it compares.
constexpr PartOfMod k_parts_of_mod[] = {
    {".uca", "a config", true},
    {".ai", "a config", true},
    {".cfg", "a config", true},
    {".wav", "an animal's sound", false},
    {".ani", "an animal's animation", false},
    {".pal", "an animal's palette", false},
    {".txt", "an animal's text file", false},
    {".psd", "an image editor's source", false},
    {".xcf", "an image editor's source", false},
};

// Points into the constant table, so the result stays valid for the whole run; null when no ending
// fits. "Roar.WAV" is lowered to "roar.wav", whose last four characters pick the ".wav" entry.
const PartOfMod* part_of_mod(const std::string& name) {
  const std::string lower = common::lower_cased(name);
  for (const PartOfMod& part : k_parts_of_mod)
    if (lower.size() > part.ending.size() &&
        std::string_view(lower).substr(lower.size() - part.ending.size()) == part.ending)
      return &part;
  return nullptr;
}

// The path with the separator of this system's paths.
std::string shown_path(const fs::path& path) {
  std::string shown = common::generic_utf8(path);
  std::replace(shown.begin(), shown.end(), '/', k_path_separator);
  return shown;
}

Problem check_folder_operand(const std::string& archive) {
  const FolderTop top = top_of(archive);
  // Contents win over the name: a folder called animals that itself holds an animals folder or a
  // config is accepted.
  if (top.animals || top.config) return {};
  fs::path path = common::path_of_utf8(archive);
  // "mod/animals/" has an empty last component; its parent path is "mod/animals", whose file name
  // can then be compared.
  if (!path.has_filename()) path = path.parent_path();
  if (common::lower_cased(common::generic_utf8(path.filename())) == "animals") {
    const fs::path above = path.parent_path();
    // Empty for a bare "animals", where the path names no folder above; "mod/animals" adds ", mod"
    // to the message.
    const std::string named = above.empty() ? "" : ", " + shown_path(above);
    return {k_exit_usage, archive + ": this is the animals folder itself; drop the folder above " +
                              "it" + named + " (or the .ztd made of it)"};
  }
  return {};
}

// The operand's archives: a folder of archives its files, any other operand itself.
std::vector<std::string> archives_of(const std::string& operand) {
  // The result always has at least one entry, which choose_archives relies on when it takes the
  // front.
  std::vector<std::string> archives = archives_in_folder(operand);
  if (archives.empty()) archives.push_back(operand);
  return archives;
}

} // namespace

std::vector<std::string> archives_in_folder(const std::string& folder) {
  if (!is_folder(folder)) return {};
  FolderTop top = top_of(folder);
  if (top.animals || top.config) return {};
  // A directory is listed in no particular order; sorting the bare names before the folder is
  // joined to them makes the order the same in each run.
  std::sort(top.archives.begin(), top.archives.end(),
            [](const std::string& a, const std::string& b) { return common::folded_before(a, b); });
  for (std::string& name : top.archives) name = joined_path(folder, name, k_path_separator);
  return top.archives;
}

bool is_archive_operand(const std::string& operand) {
  std::error_code error;
  const fs::file_status status = fs::status(common::path_of_utf8(operand), error);
  // A status that cannot be read also counts as not there, so the ending decides for it too.
  if (!fs::exists(status)) return ends_in_ztd(operand);
  if (fs::is_directory(status)) {
    const FolderTop top = top_of(operand);
    // The same rule as in archives_in_folder, plus the unpacked mod. A folder with a config but no
    // animals folder, or with nothing that counts, is no archive, so choose_archives takes it for
    // a config.
    return top.animals || (!top.config && !top.archives.empty());
  }
  return is_zip_file(operand);
}

Problem check_archive_operand(const std::string& archive) {
  return guarded([&]() -> Problem {
    if (is_folder(archive)) return check_folder_operand(archive);
    std::error_code error;
    // The signature goes before the name, so a zip called lion.uca passes; so does a path that is
    // not there or is no regular file.
    if (!fs::is_regular_file(common::path_of_utf8(archive), error) || is_zip_file(archive))
      return {};
    const PartOfMod* part = part_of_mod(archive);
    if (part == nullptr) return {};
    const std::string shown = archive + ": this is " + part->what + "; ";
    if (!part->config) return {k_exit_usage, shown + what_to_drop()};
    return {k_exit_usage, shown + "drop the folder that holds it and animals" +
                              std::string(1, k_path_separator) + " (or the .ztd made of it)"};
  });
}

Problem choose_archives(Options& options) {
  return guarded([&]() -> Problem {
    options.archives = archives_of(options.archive);
    const bool folder_of_archives = options.archives.size() > 1;
    // SIZE_MAX stands for "none seen". Only the first of each kind is kept, as a message names
    // just one.
    std::size_t first_archive = SIZE_MAX, first_config = SIZE_MAX;
    for (std::size_t i = 0; i < options.configs.size(); ++i) {
      if (is_archive_operand(options.configs[i])) {
        if (first_archive == SIZE_MAX) first_archive = i;
      } else if (first_config == SIZE_MAX) {
        first_config = i;
      }
    }
    // With lion.ztd first and then mine.uca and bear.ztd, first_config is 0 and first_archive is
    // 1, so bear.ztd is the one named. A folder with a single .ztd file does not count as several,
    // so configs may follow it.
    if (first_config != SIZE_MAX && (first_archive != SIZE_MAX || folder_of_archives)) {
      if (first_archive != SIZE_MAX)
        return {k_exit_usage, options.configs[first_archive] + " is an archive, not a config of " +
                                  options.archive + "; " + k_how_to_audit_several};
      return {k_exit_usage, options.configs[first_config] + " is not an archive, and " +
                                options.archive + " is a folder of archives; " +
                                k_how_to_audit_several};
    }
    if (first_archive != SIZE_MAX) {
      for (const std::string& operand : options.configs)
        for (std::string& archive : archives_of(operand)) options.archives.push_back(archive);
      // Nothing is lost: past the check for a mix, each of these operands is an archive and has
      // just been added.
      options.configs.clear();
    }
    if (options.archives.size() < 2) {
      // A folder "mods" that holds only lion.ztd is replaced here by the path of that file. With
      // several archives `options.archive` stays as given, and `options.archives` is the list to
      // use.
      options.archive = options.archives.front();
      return {};
    }
    if (!options.prune.out.empty())
      return {k_exit_usage, "--prune writes the cleaned copy of one archive; with several "
                            "archives, run once per archive"};
    if (!options.keep_folder.empty())
      return {k_exit_usage,
              "-k writes the files of one archive; with several archives, run once per archive"};
    return {};
  });
}

Problem check_watch_operand(const std::string& folder) {
  return guarded([&]() -> Problem {
    std::error_code error;
    const fs::file_status status = fs::status(common::path_of_utf8(folder), error);
    // Tested first, so that a missing path gets its own exit code instead of the usage code.
    if (!fs::exists(status)) return {k_exit_no_input, folder + ": no such folder"};
    if (!fs::is_directory(status))
      return {k_exit_usage, "--watch: " + folder + " is not a folder; watch the folder that " +
                                "the archive is made of"};
    // Refuses a folder with a single .ztd file too, since any entry in the list is enough.
    if (!archives_in_folder(folder).empty())
      return {k_exit_usage,
              "--watch: " + folder + " is a folder of archives; watch the " + "folder of one mod"};
    return check_folder_operand(folder);
  });
}

} // namespace ztd_audit
