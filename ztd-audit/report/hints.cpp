#include "ztd-audit/report/hints.h"

#include "common/ascii.h"
#include "common/shell_quote.h"
#include "common/utf8_files.h"
#include "refaudit/config_scan.h"
#include "refaudit/refaudit_command_line.h"
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/report/verdict.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace ztd_audit {
namespace {

const HintForm& form_of(HintKind kind) {
  return k_hint_forms[static_cast<std::size_t>(kind)];
}

bool has_ending(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         common::equals_ignoring_case(name.substr(name.size() - ending.size()), ending);
}

std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string with_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The first folder of every member's name, when they share one that is not animals/. The way
// to zip it again is told for the shell of `shell`: Windows has no zip command of its own. In
// plain words it is told as for Windows, whose users make an archive with the file manager.
bool find_wrong_top_folder(const Places& places, common::Shell shell, Hint& hint) {
  const std::vector<Member>& members = *places.members;
  if (members.empty()) return false;
  const std::size_t slash = members.front().name.find('/');
  if (slash == std::string::npos) return false;
  const std::string top = members.front().name.substr(0, slash + 1);
  if (common::equals_ignoring_case(top, "animals/")) return false;
  for (const Member& member : members)
    if (member.name.compare(0, top.size(), top) != 0) return false;
  // A folder named nearly animals/ is the near name's hint: zipping inside it is no help.
  if (near_animals_folder(members) == top) return false;
  hint.kind = form_of(HintKind::WrongTopFolder).name;
  hint.file = places.archive;
  hint.message = "every member lies under " + top + ", not animals/: the archive was made from " +
                 "the wrong folder; ";
  if (places.folder) {
    hint.message += "audit " + joined_path(places.archive, top, k_path_separator) + " instead";
    return true;
  }
  const std::string plain = hint.message + "make a new archive of the files and folders inside " +
                            "the folder " + common::windows_quoted(top.substr(0, top.size() - 1)) +
                            ", not of the folder itself";
  if (shell == common::Shell::Windows) {
    hint.message = plain;
    return true;
  }
  hint.plain = plain;
  // A folder whose name starts with '-' would be read by cd as an option.
  const std::string inside = (top[0] == '-' ? "./" : "") + top.substr(0, top.size() - 1);
  hint.message += "zip it again from inside " + top + ", into a new archive (cd " +
                  common::posix_quoted(inside) + " && zip -r ../new.ztd .)";
  return true;
}

bool find_near_animals_folder(const Places& places, Hint& hint) {
  const std::string top = near_animals_folder(*places.members);
  if (top.empty()) return false;
  hint.kind = form_of(HintKind::NearAnimalsFolder).name;
  hint.file = places.archive;
  hint.message = "the animal's files lie under " + top + ", not animals/, the only folder that " +
                 "the game reads them from: rename " + top + " to animals/";
  return true;
}

// The members stored with \ in their names, told once for the archive. The command that
// writes the cleaned copy is told for a POSIX shell; on Windows, and in plain words, the copy
// is named without a command.
bool find_backslash_members(const Places& places, bool copy_slashes, common::Shell shell,
                            Hint& hint) {
  std::size_t count = 0;
  for (const Member& member : *places.members)
    if (member.name.find('\\') != std::string::npos) ++count;
  if (count == 0) return false;
  hint.kind = form_of(HintKind::BackslashMembers).name;
  hint.file = places.archive;
  const std::string cause =
      (count == 1 ? std::string("1 member is") : std::to_string(count) + " members are") +
      " stored with \\ in " + (count == 1 ? "its name" : "their names") +
      ": the archive was made by a tool that writes \\, and the game reads /; ";
  if (!copy_slashes) {
    hint.message = cause + "make the archive again with a tool that writes /";
    return true;
  }
  const std::string plain =
      cause + "the cleaned copy stores " + (count == 1 ? "it" : "them") + " with /";
  const std::string copy = copy_beside(places.archive, places.folder);
  if (shell == common::Shell::Windows || copy.empty()) {
    hint.message = plain;
    return true;
  }
  hint.plain = plain;
  hint.message = cause + prune_command(copy, places.archive, shell) + " writes a copy that " +
                 "stores " + (count == 1 ? "it" : "them") + " with /";
  return true;
}

// A reference into the folder of the internal name itself that is missing, when the config's
// name is longer than the internal name and the archive holds the longer folder.
bool find_short_internal_name(HintFinder& finder, const AuditedConfig& config, const Found& found,
                              Hint& hint) {
  const Places& places = *finder.places;
  if (found.kind != findings::Kind::MissingFile || config.internal_name.size() != 8) return false;
  const std::string short_folder = "animals/" + config.internal_name + "/";
  if (path_of(found).compare(0, short_folder.size(), short_folder) != 0) return false;
  // Once the hint is found, each reference into the short folder is one more that it stands for.
  if (!finder.short_folder.empty()) return finder.short_folder == short_folder;
  // The config's name up to its first '.', as the internal name is taken, but whole.
  const std::string_view base = common::base_name(config.heading);
  const std::string name = common::lower_cased(base.substr(0, base.find('.')));
  if (name.size() <= config.internal_name.size()) return false;
  const std::string folder = "animals/" + name + "/";
  for (const Member& member : *places.members) {
    if (!common::starts_with_ignoring_case(member.name, folder)) continue;
    hint.kind = form_of(HintKind::ShortInternalName).name;
    finder.short_folder = short_folder;
    hint.member = config.member;
    hint.file = config.file;
    hint.message = "the audit matches paths by the internal name " + config.internal_name +
                   ", the first 8 characters of " + name + ", so a reference without a " +
                   "folder looks in animals/" + config.internal_name + "/, not in " +
                   member.name.substr(0, folder.size());
    return true;
  }
  return false;
}

// The folders under animals/, as the first member under each names it.
const std::vector<std::string>& animal_folders(HintFinder& finder) {
  if (!finder.have_animal_folders) {
    std::unordered_set<std::string> seen;
    for (const Member& member : *finder.places->members) {
      if (!common::starts_with_ignoring_case(member.name, "animals/")) continue;
      const std::size_t slash = member.name.find('/', 8);
      if (slash == std::string::npos || slash == 8) continue;
      const std::string folder = member.name.substr(0, slash + 1);
      if (seen.insert(common::lower_cased(folder)).second) finder.animal_folders.push_back(folder);
    }
    finder.have_animal_folders = true;
  }
  return finder.animal_folders;
}

// A missing reference into the internal name's folder, when the archive's only folder under
// animals/ has another name. A folder of the config's whole, longer name is short_internal_name's.
bool find_animal_folder_name(HintFinder& finder, const AuditedConfig& config, const Found& found,
                             Hint& hint) {
  if (found.kind != findings::Kind::MissingFile || config.internal_name.empty()) return false;
  const std::string own = "animals/" + config.internal_name + "/";
  if (!common::starts_with_ignoring_case(path_of(found), own)) return false;
  const std::vector<std::string>& folders = animal_folders(finder);
  if (folders.size() != 1 || common::equals_ignoring_case(folders.front(), own)) return false;
  const std::string& folder = folders.front();
  // A folder that another config of the archive is named for is that config's, not this one's
  // misnamed.
  const std::string name = folder.substr(8, folder.size() - 9);
  for (const Member& member : *finder.places->members)
    if (is_config_member(member.name) &&
        common::equals_ignoring_case(refaudit::view_of(refaudit::derive_internal_name(member.name)),
                                     name))
      return false;
  hint.kind = form_of(HintKind::AnimalFolderName).name;
  hint.member = config.member;
  hint.file = config.file;
  hint.message = std::string(common::base_name(config.heading)) + " looks for its files in " + own +
                 ", the folder of its internal name " + config.internal_name +
                 ", but the archive's only animal folder is " + folder + ": rename " + folder +
                 " to " + own;
  // The internal name is at most 8 characters: a longer folder name cannot be a config's.
  const std::string_view config_name = common::base_name(config.heading);
  const std::size_t dot = config_name.rfind('.');
  if (name.size() <= 8)
    hint.message += ", or the config to " + name +
                    std::string(dot == std::string_view::npos ? "" : config_name.substr(dot));
  return true;
}

bool is_missing_reference(const Found& found) {
  return found.kind == findings::Kind::MissingFile ||
         found.kind == findings::Kind::MissingGeneralInfo ||
         found.kind == findings::Kind::OutsideAnimal;
}

const std::unordered_map<std::string, std::size_t>& slashed_members(HintFinder& finder) {
  if (!finder.have_slashed) {
    const std::vector<Member>& members = *finder.places->members;
    for (std::size_t i = 0; i < members.size(); ++i)
      finder.by_slashed.emplace(with_slashes(name_as_audited(members[i])), i);
    finder.have_slashed = true;
  }
  return finder.by_slashed;
}

// A member named with \ that a reference written with / names.
bool find_backslash(HintFinder& finder, const Found& found, Hint& hint) {
  if (!is_missing_reference(found)) return false;
  const auto& by_slashed = slashed_members(finder);
  const auto match = by_slashed.find(with_slashes(std::string(path_of(found))));
  if (match == by_slashed.end()) return false;
  const Member& member = (*finder.places->members)[match->second];
  if (member.name.find('\\') == std::string::npos || name_as_audited(member) == path_of(found))
    return false;
  hint.kind = form_of(HintKind::Backslash).name;
  hint.member = found.member;
  hint.file = found.file;
  hint.line = found.line;
  hint.message = "the archive holds " + member.name + ", which differs from " +
                 std::string(path_of(found)) +
                 " only in \\ against /: the game reads /, so store the member with /, as a " +
                 "cleaned copy does";
  return true;
}

// The paths that a reference written with \ would name with /: the whole path, as a value
// with a / is taken; and, for a value without one, which the audit puts after the animal's or
// the animation's folder, the value alone (from the path's last /).
std::vector<std::string> slashed_candidates(const std::string& path) {
  std::vector<std::string> candidates{with_slashes(path)};
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && path.find('\\', slash) != std::string::npos)
    candidates.push_back(with_slashes(path.substr(slash + 1)));
  return candidates;
}

bool find_backslash_path(HintFinder& finder, const Found& found, Hint& hint) {
  if (!is_missing_reference(found) || path_of(found).find('\\') == std::string::npos) return false;
  const auto& by_slashed = slashed_members(finder);
  for (const std::string& candidate : slashed_candidates(std::string(path_of(found)))) {
    const auto match = by_slashed.find(candidate);
    if (match == by_slashed.end()) continue;
    const Member& member = (*finder.places->members)[match->second];
    // A member that is itself named with \ is the other hint's.
    if (member.name.find('\\') != std::string::npos) continue;
    hint.kind = form_of(HintKind::BackslashPath).name;
    hint.member = found.member;
    hint.file = found.file;
    hint.line = found.line;
    hint.message = std::string(path_of(found)) +
                   " is written with \\, but the game reads /: with / it is " + candidate +
                   ", which the archive holds";
    if (member.name != candidate) hint.message += " as " + member.name;
    return true;
  }
  return false;
}

// Whether the archive holds a .pal member, and the folders that hold one.
void count_palettes(HintFinder& finder) {
  if (finder.have_palette_count) return;
  std::unordered_set<std::string> seen;
  for (const Member& member : *finder.places->members) {
    if (!has_ending(member.name, ".pal")) continue;
    finder.holds_palettes = true;
    const std::size_t slash = member.name.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string folder = member.name.substr(0, slash + 1);
    if (seen.insert(common::lower_cased(folder)).second) finder.palette_folders.push_back(folder);
  }
  finder.have_palette_count = true;
}

// The first missing dir1 setting of an archive without a single .pal member.
bool find_no_palettes(HintFinder& finder, const Found& found, Hint& hint) {
  if (found.kind != findings::Kind::Dir1Missing) return false;
  count_palettes(finder);
  if (finder.holds_palettes) return false;
  hint.kind = form_of(HintKind::NoPalettes).name;
  hint.member = found.member;
  hint.file = found.file;
  hint.line = found.line;
  hint.message = "the archive holds no .pal file at all, so every dir1 setting is reported "
                 "missing: the palettes are missing, not the settings";
  return true;
}

constexpr std::size_t k_few_characters = 3;

// A missing dir1 setting whose folder, in any case, is within two edits of the name of a folder
// that holds palettes ("emberro" against animals/emberoo/).
bool find_dir1_near_folder(HintFinder& finder, const Found& found, Hint& hint) {
  if (found.kind != findings::Kind::Dir1Missing) return false;
  count_palettes(finder);
  const std::string value = common::lower_cased(path_of(found));
  // Names of a few characters are all within two edits of one another.
  if (value.size() <= k_few_characters) return false;
  for (const std::string& folder : finder.palette_folders) {
    if (finder.dir1_comparisons == k_most_comparisons) return false;
    ++finder.dir1_comparisons;
    const std::string_view inner = std::string_view(folder).substr(0, folder.size() - 1);
    const std::string name = common::lower_cased(file_name_of(inner));
    if (name.size() <= k_few_characters || name == value || !within_two_edits(value, name))
      continue;
    hint.kind = form_of(HintKind::Dir1NearFolder).name;
    hint.member = found.member;
    hint.file = found.file;
    hint.line = found.line;
    hint.message = "the dir1 setting names " + std::string(path_of(found)) +
                   ", which the archive lacks, but " + folder + " holds palettes: did you mean " +
                   std::string(file_name_of(inner)) + "?";
    return true;
  }
  return false;
}

// Whether another hint tells why the reference is missing: a member that it names but for
// \ against /, or a folder of the internal name cut to 8 characters.
bool explained_otherwise(HintFinder& finder, const Found& found) {
  const auto& by_slashed = slashed_members(finder);
  for (const std::string& candidate : slashed_candidates(std::string(path_of(found))))
    if (by_slashed.count(candidate) != 0) return true;
  const std::string& folder = finder.short_folder;
  return !folder.empty() && path_of(found).compare(0, folder.size(), folder) == 0;
}

void keep_missing_reference(HintFinder& finder, const Found& found) {
  if (finder.found[static_cast<std::size_t>(HintKind::DidYouMean)]) return;
  if (found.kind != findings::Kind::MissingFile && found.kind != findings::Kind::MissingGeneralInfo)
    return;
  if (finder.missing.size() >= k_missing_kept || explained_otherwise(finder, found)) return;
  finder.missing.push_back({std::string(path_of(found)), found.member, found.file, found.line});
}

bool find_value_cut(const Found& found, Hint& hint) {
  if (found.kind != findings::Kind::ValueCut) return false;
  hint.kind = form_of(HintKind::ValueCut).name;
  hint.member = found.member;
  hint.file = found.file;
  hint.line = found.line;
  hint.message = message_of(found);
  return true;
}

// "purr, roar and 3 more": the values that a section in another case passes over, of which
// the first are kept.
std::string listed_values(const std::vector<std::string>& first, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (i > 0) text += count > first.size() || i + 1 < first.size() ? ", " : " and ";
    text += first[i];
  }
  if (count > first.size()) text += " and " + std::to_string(count - first.size()) + " more";
  return text;
}

bool find_section_case(const AuditedConfig& config, Hint& hint) {
  const OtherCaseSection& section = config.other_case;
  if (section.line == 0) return false;
  const std::string_view known = refaudit::section_header_text(section.kind);
  const bool paths = section.kind == refaudit::SectionKind::AnimPath;
  const char* one = paths ? "folder" : "reference";
  const char* many = paths ? "folders" : "references";
  hint.kind = form_of(HintKind::SectionCase).name;
  hint.member = config.member;
  hint.file = config.file;
  hint.line = section.line;
  hint.message = "[" + section.written + " is not [" + std::string(known) +
                 ": section headers are matched in their case, so ";
  if (section.values == 0) {
    hint.message += std::string("the ") + many + " below it would be passed over";
  } else {
    hint.message += "the audit passes over " +
                    (section.values == 1 ? std::string("its ") + one
                                         : "its " + std::to_string(section.values) + " " + many) +
                    " (" + listed_values(section.first_values, section.values) + ")";
  }
  return true;
}

// What a member or reference is, as a pair must share it: its name's ending, lower-cased.
std::string_view ending_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

// The unneeded members that a missing reference may be a typo for: sounds, texts and
// animations that no config names, by ending and length, and by file name.
struct UnneededIndex {
  std::vector<std::string> names; // as audited, by member index ("" for the others)
  std::unordered_map<std::string, std::vector<std::size_t>> by_length;
  std::unordered_map<std::string, std::vector<std::size_t>> by_file_name;
};

std::string length_key(std::string_view ending, std::size_t length) {
  return std::string(ending) + '\0' + std::to_string(length);
}

UnneededIndex index_unneeded(const std::vector<Member>& members,
                             const std::vector<MemberVerdict>& verdicts) {
  UnneededIndex index;
  index.names.resize(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberVerdict& verdict = verdicts[i];
    const bool unused =
        verdict.reason == findings::Kind::UnusedFile ||
        (verdict.reason == findings::Kind::UnreferencedAnimation && verdict.animation == i);
    if (verdict.state != MemberState::Unneeded || !unused) continue;
    index.names[i] = name_as_audited(members[i]);
    const std::string_view name = index.names[i];
    index.by_length[length_key(ending_of(name), name.size())].push_back(i);
    index.by_file_name[std::string(file_name_of(name))].push_back(i);
  }
  return index;
}

// The unneeded member that `path` is likely a typo for, or SIZE_MAX; each comparison within
// two edits counts against `budget`.
std::size_t closest_unneeded(const UnneededIndex& index, std::string_view path,
                             std::size_t& budget) {
  const std::string_view ending = ending_of(path);
  for (const std::size_t length :
       {path.size(), path.size() - 1, path.size() + 1, path.size() - 2, path.size() + 2}) {
    if (length > path.size() + 2) continue; // below 0
    const auto bucket = index.by_length.find(length_key(ending, length));
    if (bucket == index.by_length.end()) continue;
    for (const std::size_t member : bucket->second) {
      if (budget == 0) return SIZE_MAX;
      --budget;
      if (within_two_edits(path, index.names[member])) return member;
    }
  }
  const auto same = index.by_file_name.find(std::string(file_name_of(path)));
  if (same != index.by_file_name.end() && !ending.empty()) return same->second.front();
  return SIZE_MAX;
}

bool find_did_you_mean(HintFinder& finder, const std::vector<MemberVerdict>& verdicts, Hint& hint) {
  if (finder.missing.empty()) return false;
  const std::vector<Member>& members = *finder.places->members;
  const UnneededIndex index = index_unneeded(members, verdicts);
  std::size_t budget = k_most_comparisons;
  for (const MissingReference& missing : finder.missing) {
    const std::size_t member = closest_unneeded(index, missing.path, budget);
    if (member == SIZE_MAX) {
      if (budget == 0) return false;
      continue;
    }
    hint.kind = form_of(HintKind::DidYouMean).name;
    hint.member = missing.member;
    hint.file = missing.file;
    hint.line = missing.line;
    hint.message = "did you mean " + members[member].name + "? The line names " + missing.path +
                   ", which the archive lacks, and no config names " + members[member].name;
    return true;
  }
  return false;
}

bool find_hidden_palettes(const HintFinder& finder, std::size_t hidden, Hint& hint) {
  if (!finder.saw_backslash_palette || hidden == 0) return false;
  const Found& found = finder.backslash_palette;
  hint.kind = form_of(HintKind::HiddenPalettes).name;
  hint.member = found.member;
  hint.file = found.file;
  hint.line = found.line;
  const std::string image = found.member.empty() ? "an image" : found.member;
  hint.message = image + " names the palette " + std::string(path_of(found)) +
                 " with \\, which the archive " +
                 "lacks; while it does, the palette audit judges no palette unused, and hides " +
                 (hidden == 1 ? std::string("1 palette") : std::to_string(hidden) + " palettes") +
                 " that no image names";
  return true;
}

// Tries one kind of hint: the first found is the one given, and each found after it is one
// more that it stands for.
template <typename Find> void try_hint(HintFinder& finder, HintKind kind, Find find) {
  const auto slot = static_cast<std::size_t>(kind);
  if (!finder.found[slot]) {
    finder.found[slot] = find(finder.hints[slot]);
    return;
  }
  Hint other;
  if (find(other)) ++finder.more[slot];
}

// "(and 3 more lines like it)" after a hint at a line that stands for several; "(it stands
// for 4 lines)" after one that is told for a config or a member.
std::string count_text(const Hint& hint, std::size_t more) {
  if (hint.line == 0) return " (it stands for " + std::to_string(more + 1) + " lines)";
  return " (and " + std::to_string(more) + (more == 1 ? " more line" : " more lines") + " like it)";
}

} // namespace

void HintFinder::watch(const AuditedConfig& config, const Found& found) {
  HintFinder& finder = *this;
  try_hint(finder, HintKind::ShortInternalName,
           [&](Hint& hint) { return find_short_internal_name(finder, config, found, hint); });
  if (!finder.found[static_cast<std::size_t>(HintKind::ShortInternalName)])
    try_hint(finder, HintKind::AnimalFolderName,
             [&](Hint& hint) { return find_animal_folder_name(finder, config, found, hint); });
  try_hint(finder, HintKind::BackslashPath,
           [&](Hint& hint) { return find_backslash_path(finder, found, hint); });
  try_hint(finder, HintKind::Backslash,
           [&](Hint& hint) { return find_backslash(finder, found, hint); });
  try_hint(finder, HintKind::ValueCut, [&](Hint& hint) { return find_value_cut(found, hint); });
  try_hint(finder, HintKind::NoPalettes,
           [&](Hint& hint) { return find_no_palettes(finder, found, hint); });
  try_hint(finder, HintKind::Dir1NearFolder,
           [&](Hint& hint) { return find_dir1_near_folder(finder, found, hint); });
  keep_missing_reference(finder, found);
  if (found.kind == findings::Kind::Backslash && !finder.saw_backslash_palette) {
    finder.backslash_palette = found;
    finder.saw_backslash_palette = true;
  }
}

const HintForm* hint_form_named(std::string_view name) {
  for (const HintForm& form : k_hint_forms)
    if (name == form.name) return &form;
  return nullptr;
}

void start_hints(HintFinder& finder, const Places& places, bool copy_slashes, common::Shell shell) {
  finder = HintFinder{};
  finder.places = &places;
  try_hint(finder, HintKind::WrongTopFolder,
           [&](Hint& hint) { return find_wrong_top_folder(places, shell, hint); });
  try_hint(finder, HintKind::NearAnimalsFolder,
           [&](Hint& hint) { return find_near_animals_folder(places, hint); });
  try_hint(finder, HintKind::BackslashMembers,
           [&](Hint& hint) { return find_backslash_members(places, copy_slashes, shell, hint); });
}

std::string near_animals_folder(const std::vector<Member>& members) {
  for (const Member& member : members)
    if (common::starts_with_ignoring_case(member.name, "animals/")) return {};
  for (const Member& member : members) {
    const std::size_t slash = member.name.find('/');
    if (slash == std::string::npos || slash == 0) continue;
    const std::string name = common::lower_cased(std::string_view(member.name).substr(0, slash));
    if (name != "animals" && within_two_edits(name, "animals"))
      return member.name.substr(0, slash + 1);
  }
  return {};
}

void hint_config_scan(HintFinder& finder, const AuditedConfig& config) {
  try_hint(finder, HintKind::SectionCase,
           [&](Hint& hint) { return find_section_case(config, hint); });
}

void hint_judged_members(HintFinder& finder, const std::vector<MemberVerdict>& verdicts,
                         std::size_t hidden_palettes) {
  try_hint(finder, HintKind::DidYouMean,
           [&](Hint& hint) { return find_did_you_mean(finder, verdicts, hint); });
  try_hint(finder, HintKind::HiddenPalettes,
           [&](Hint& hint) { return find_hidden_palettes(finder, hidden_palettes, hint); });
  finder.missing.clear();
  finder.missing.shrink_to_fit();
}

bool within_two_edits(std::string_view a, std::string_view b) {
  // What the two share at either end takes no edit.
  while (!a.empty() && !b.empty() && a.front() == b.front()) {
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  while (!a.empty() && !b.empty() && a.back() == b.back()) {
    a.remove_suffix(1);
    b.remove_suffix(1);
  }
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 2) return false;
  if (a.empty()) return b.size() <= 2;
  // The edit distances of a's prefixes to b's within two of the diagonal: band[k] is the
  // distance of a's first i characters to b's first i + k - 2, capped at 3, more than two.
  constexpr std::size_t k_far = 3, k_width = 5;
  std::size_t band[k_width] = {k_far, k_far, 0, 1, 2};
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t next[k_width];
    std::size_t best = k_far;
    for (std::size_t k = 0; k < k_width; ++k) {
      const std::size_t j = i + k - 2; // wraps below 0, and is then past b's end
      if (j > b.size()) {
        next[k] = k_far;
      } else if (j == 0) {
        next[k] = std::min(i, k_far);
      } else {
        const std::size_t change = band[k] + (a[i - 1] == b[j - 1] ? 0 : 1);
        const std::size_t removal = k + 1 < k_width ? band[k + 1] + 1 : k_far;
        const std::size_t insertion = k > 0 ? next[k - 1] + 1 : k_far;
        next[k] = std::min({change, removal, insertion, k_far});
      }
      best = std::min(best, next[k]);
    }
    if (best >= k_far) return false;
    std::copy(next, next + k_width, band);
  }
  return band[b.size() - a.size() + 2] <= 2;
}

void hint_kept_duplicate(HintFinder& finder, std::size_t member, std::size_t earlier) {
  try_hint(finder, HintKind::KeepDuplicate, [&](Hint& hint) {
    const std::vector<Member>& members = *finder.places->members;
    const std::string& kept = members[member].name;
    hint.kind = form_of(HintKind::KeepDuplicate).name;
    hint.member = kept;
    hint.file = member_file(*finder.places, kept);
    hint.message = "the duplicate line names " + kept + ", but of the two equal copies it is " +
                   "the one that a config names: keep " + kept + " and remove " +
                   members[earlier].name + ", which none names";
    return true;
  });
}

std::vector<Hint> hints_of(const HintFinder& finder) {
  std::vector<Hint> hints;
  for (std::size_t i = 0; i < k_hint_kinds; ++i) {
    if (!finder.found[i]) continue;
    hints.push_back(finder.hints[i]);
    if (finder.more[i] == 0) continue;
    Hint& hint = hints.back();
    const std::string count = count_text(hint, finder.more[i]);
    hint.message += count;
    if (!hint.plain.empty()) hint.plain += count;
  }
  return hints;
}

} // namespace ztd_audit
