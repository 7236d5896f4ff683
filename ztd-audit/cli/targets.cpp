#include "ztd-audit/cli/targets.h"

#include "common/atomic_file.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/outputs/kept_files.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

// The names of the listings and the saved palette audit that -k writes.
constexpr std::string_view k_kept_listings[] = {"media.lst", "txt.lst",  "pal.lst",
                                                "dir1.lst",  "pals.lst", "tintaudit.out"};

// Where a name puts a file: its folder with every link and spelling resolved, and its base
// name. A name with no base name of its own (".", "..", "dir/") is the folder that it names.
fs::path place_of(const fs::path& name) {
  std::error_code error;
  const fs::path path = fs::absolute(name, error).lexically_normal();
  if (error) return name.lexically_normal();
  const fs::path base = path.filename();
  if (base.empty() || base == "." || base == "..") {
    const fs::path folder = fs::weakly_canonical(path, error);
    return error ? path : folder;
  }
  const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
  return (error ? path.parent_path() : folder) / base;
}

// What the name leads to, through a link at the name itself too.
fs::path resolved(const fs::path& name) {
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
  return error ? place_of(name) : path;
}

// Whether `place` is `folder` or lies below it, component by component.
bool lies_in(const fs::path& place, const fs::path& folder) {
  auto inside = place.begin();
  for (const fs::path& part : folder) {
    if (part.empty()) continue; // the empty last part of a folder that ends in a separator
    if (inside == place.end() || *inside != part) return false;
    ++inside;
  }
  return true;
}

// A file that the run reads: the places that writing over would change it.
struct Input {
  std::string name;
  const char* kind; // "archive" or "config"
  std::vector<fs::path> places;
  fs::path path; // as the command line gives it
};

// A file or folder that the run writes.
struct Output {
  std::string option;  // "-o", "--prune" or "-k"
  std::string name;    // as the command line gives it, or for a file that -k writes, below it
  const char* kind;    // "file" or "folder"
  fs::path place;      // what is replaced
  fs::path written_to; // what is written through, for a target written in place
  fs::path path;       // as the command line gives it
};

Output output(const std::string& option, const std::string& name, const char* kind) {
  const fs::path path = common::path_of_utf8(name);
  Output made{option, name, kind, place_of(path), {}, path};
  if (common::writes_in_place(name)) made.written_to = resolved(path);
  return made;
}

bool writes_over(const Output& target, const fs::path& place) {
  return target.place == place || (!target.written_to.empty() && target.written_to == place);
}

// Whether the target `target` and the file `other`, both there, are one file, however the
// system spells their places (a link in their folders that a path resolution does not see, as
// under Windows' emulation on a Unix file system, still makes them one). A link at the target's
// own name is replaced, not followed, so it is no other file.
bool same_existing_file(const fs::path& target, const fs::path& other) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(target, error))) return false;
  return fs::exists(target, error) && fs::exists(other, error) &&
         fs::equivalent(target, other, error) && !error;
}

// The names that -k gives the files it writes: the listings and the configs of the command
// line. A config that is a member of the archive takes a name that only its audit knows.
std::vector<std::string> kept_names(const Options& options) {
  std::vector<std::string> names(std::begin(k_kept_listings), std::end(k_kept_listings));
  for (std::size_t i = 0; i < options.configs.size(); ++i)
    names.push_back(kept_config_name(options.configs[i], i + 1));
  return names;
}

// Whether a file named `base` that lies in the -k folder may be one that -k writes: a listing,
// a config of the command line, or a config of the archive, which is kept under its base name,
// as config-N, or in a folder N/.
bool may_be_kept(const std::string& base, const std::vector<std::string>& kept) {
  if (std::find(kept.begin(), kept.end(), base) != kept.end()) return true;
  return is_config_member(base) || base.rfind("config-", 0) == 0;
}

Problem refused(const Output& target, const std::string& why) {
  const std::string other =
      target.option == "-k" && target.kind == std::string("file") ? "folder" : target.kind;
  return {k_exit_usage, target.option + ": " + target.name + " " + why + "; name another " + other};
}

} // namespace

Problem check_targets(const Options& options) {
  return guarded([&]() -> Problem {
    std::vector<Input> inputs;
    std::vector<std::string> folders; // the folders that are audited
    std::error_code error;
    for (const std::string& archive : options.archives) {
      const fs::path path = common::path_of_utf8(archive);
      if (fs::is_directory(path, error))
        folders.push_back(archive);
      else
        inputs.push_back({archive, "archive", {place_of(path), resolved(path)}, path});
    }
    // A config that is no file on disk is a member's name, which nothing here can write over.
    for (const std::string& config : options.configs) {
      const fs::path path = common::path_of_utf8(config);
      const fs::file_status status = fs::status(path, error);
      if (fs::exists(status) && !fs::is_directory(status))
        inputs.push_back({config, "config", {place_of(path), resolved(path)}, path});
    }

    std::vector<Output> outputs;
    if (!options.output_file.empty()) outputs.push_back(output("-o", options.output_file, "file"));
    if (!options.prune.out.empty()) outputs.push_back(output("--prune", options.prune.out, "file"));
    const std::vector<std::string> kept = kept_names(options);
    fs::path kept_folder;
    if (!options.keep_folder.empty()) {
      outputs.push_back(output("-k", options.keep_folder, "folder"));
      kept_folder = outputs.back().place;
      for (const std::string& name : kept) {
        const std::string shown = common::generic_utf8(common::path_of_utf8(options.keep_folder) /
                                                       common::path_of_utf8(name));
        outputs.push_back(output("-k", shown, "file"));
      }
    }

    for (const Output& target : outputs) {
      const bool kept_file = target.option == "-k" && target.kind == std::string("file");
      for (const std::string& folder : folders)
        if (!kept_file && lies_in(target.place, resolved(common::path_of_utf8(folder))))
          return refused(target, "lies in " + folder + ", which is audited, and would change it");
      for (const Input& input : inputs) {
        bool over = same_existing_file(target.path, input.path);
        for (const fs::path& place : input.places) over = over || writes_over(target, place);
        if (over)
          return refused(target, (kept_file ? "(which -k writes) is the " : "is the ") +
                                     std::string(input.kind) + " " + input.name);
      }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const Output& target = outputs[i];
      if (target.option == "-k") break; // the -k files are told apart by their names
      for (std::size_t j = i + 1; j < outputs.size(); ++j) {
        const Output& other = outputs[j];
        if (other.option == "-k" && other.kind == std::string("file")) continue;
        if (writes_over(target, other.place) || same_existing_file(target.path, other.path))
          return refused(
              target, "is the " + std::string(other.option == "-k" ? "-k folder" : "--prune copy"));
      }
      if (!kept_folder.empty() && target.place != kept_folder &&
          lies_in(target.place, kept_folder) &&
          may_be_kept(common::generic_utf8(target.place.filename()), kept))
        return refused(target, "lies in the -k folder " + options.keep_folder +
                                   " under a name that -k may write");
    }
    return Problem{};
  });
}

} // namespace ztd_audit
