#pragma once
// The hints of a run: a likely cause behind many findings, each kind given at most once. They
// are found while the findings come, one at a time:
//   wrong_top_folder     every member lies under one top folder that is not animals/
//   near_animals_folder  no member lies under animals/, but one lies under a top folder of a
//                        name within two edits of it, such as animal/ or Animals /
//   short_internal_name  the config's name is longer than the 8 characters that the audit
//                        matches by, the archive's animal folder has the longer name, and
//                        references into the shorter one are missing
//   animal_folder_name   references into the internal name's folder are missing, and the
//                        archive's only folder under animals/ has another name
//   backslash            a missing reference that a member matches but for \ against /
//   backslash_members    members stored with \ in their names, told once for the archive
//   value_cut            a config value with an inner blank, of which the first word is read
//   keep_duplicate       of two equal text files, the later is the one that a config names and
//                        the earlier is named by none: the duplicate line names the one to keep
//   backslash_path       a missing reference written with \ that a member matches with /
//   section_case         a section header that names a known section but for its case, so
//                        that the references below it are passed over
//   did_you_mean         a missing reference and an unneeded member of the same kind whose
//                        names are within two edits, or the same but for the folder
//   no_palettes          dir1 settings reported missing in an archive that holds no palette
//   dir1_near_folder     a missing dir1 setting within two edits of a folder that holds
//                        palettes
//   hidden_palettes      the palette name written with \ that keeps the palette audit from
//                        judging any palette unused, and how many it would have judged so
#include "common/shell_quote.h"
#include "ztd-audit/archive/member.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/member_states.h"

#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ztd_audit {

// Advice about a likely cause of many findings.
struct Hint {
  const char* kind = ""; // as the list above names them
  std::string member;    // "" for none
  std::string file;
  std::size_t line = 0;
  std::string message;
  // The message in plain words, with no command to type, for a reader in a browser; "" when
  // the message has none.
  std::string plain;
  std::uint16_t suppression = 0; // as a finding's (Found::suppression)
};

// The kinds, in the order that hints are given.
enum class HintKind {
  WrongTopFolder,
  NearAnimalsFolder,
  ShortInternalName,
  AnimalFolderName,
  Backslash,
  BackslashMembers,
  ValueCut,
  KeepDuplicate,
  BackslashPath,
  SectionCase,
  DidYouMean,
  NoPalettes,
  Dir1NearFolder,
  HiddenPalettes,
};
constexpr std::size_t k_hint_kinds = static_cast<std::size_t>(HintKind::HiddenPalettes) + 1;

// A kind of hint: the kind, its name, as the list above gives it, what it is about, and what it
// means for the game and what to do, in plain words for a modder.
struct HintForm {
  HintKind kind;
  const char* name;
  std::string_view summary;
  std::string_view description;
  std::string_view explanation;
};

// One row per kind, in the order of HintKind.
inline constexpr HintForm k_hint_forms[] = {
    {HintKind::WrongTopFolder, "wrong_top_folder", "The archive was made from the wrong folder.",
     "Every member lies under one top folder that is not animals/, so no path that a config "
     "names can match: the archive was zipped from the folder above the one it should be.",
     "Every file of the archive lies inside one folder that is not animals, so no path that a "
     "config names can match. The archive was made of that folder itself instead of what it holds. "
     "Make a new archive of the files and folders inside that folder."},
    {HintKind::NearAnimalsFolder, "near_animals_folder",
     "The animal's folder lies under a near name of animals/.",
     "No member lies under animals/, but members lie under a top folder whose name is within "
     "two edits of it, such as animal/ or Animals /: the game reads an animal's files only from "
     "animals/.",
     "The animal's files lie in a folder whose name is close to animals but not the same, such as "
     "animal or animls. The game reads an animal's files only from the folder animals, so it "
     "finds none of them. Rename the folder to animals and make the archive again."},
    {HintKind::ShortInternalName, "short_internal_name",
     "The config's name is longer than the internal name.",
     "The audit matches paths by the first 8 characters of the config's name; the archive's "
     "animal folder has the longer name, so the references into the shorter one are missing.",
     "Paths are matched by the first 8 characters of the config's name, but the animal's folder "
     "has the longer name, so the files that the config names without a folder are looked for in "
     "a folder that does not exist. Rename the folder to the first 8 characters of the name, or "
     "give the animal a name of 8 characters at most."},
    {HintKind::AnimalFolderName, "animal_folder_name",
     "The animal's folder is not named after the internal name.",
     "References into the folder of the config's internal name are missing, and the archive's "
     "only folder under animals/ has another name: rename the folder, or the config.",
     "The files that the config names without a folder are looked for in the folder named after "
     "the config's internal name, the first 8 characters of the config's name, but the animal's "
     "only folder has another name. Rename the folder to the internal name, or rename the config "
     "after the folder."},
    {HintKind::Backslash, "backslash",
     "A missing reference differs from a member only in / against \\.",
     "A reference that the archive lacks matches a member whose name is stored with \\ where "
     "the reference has /: the game reads /, so store the member with /, as a cleaned copy "
     "does.",
     "A file that a config names is in the archive after all, but the archive stores its name "
     "with backslashes where the config writes forward slashes, and the game reads forward "
     "slashes. Keep the config as it is and store the file with forward slashes: the cleaned copy "
     "does, or make the archive again with a tool that writes forward slashes."},
    {HintKind::BackslashMembers, "backslash_members", "Members are stored with \\ in their names.",
     "The archive stores members with \\ between their folders, as a tool that writes \\ made "
     "it; the game reads /, and a cleaned copy (--prune) stores them with /.",
     "The archive stores some file names with backslashes between their folders, as some "
     "archiving tools on Windows write them. The game reads forward slashes, so it may not find "
     "these files. The cleaned copy stores their names with forward slashes."},
    {HintKind::ValueCut, "value_cut", "Only the first word of a config value is read.",
     "A value of the uca or ai file holds a blank; only the word before it is read as the path, "
     "which is seldom what was meant.",
     "A value in the config holds a blank, and only the word before the blank is read as the path. "
     "The rest of the value is lost, which is seldom what was meant. Remove the blank, or rename "
     "the file so that its name has none."},
    {HintKind::KeepDuplicate, "keep_duplicate",
     "Of two equal text files, a config names the later one.",
     "The duplicate finding names the later of two equal copies, but that is the one that a "
     "config names and the earlier one is named by none: keep the later and remove the "
     "earlier.",
     "Of two text files with the same content, the later one is reported as the duplicate, but "
     "that is the one the config names, and no config names the earlier one. Keep the later file "
     "and remove the earlier one."},
    {HintKind::BackslashPath, "backslash_path",
     "A reference is written with \\, and the game reads /.",
     "A reference that the archive lacks is written with \\ between its folders; written with "
     "/, as the game reads paths, it names a member of the archive.",
     "A config writes a path with backslashes between its folders, while the game reads forward "
     "slashes. Written with forward slashes, it names a file that the archive holds. Write "
     "the path in the config with forward slashes."},
    {HintKind::SectionCase, "section_case",
     "A section header names a known section in another case.",
     "Section headers are matched in their case: a header such as [sounds] is not [Sounds], so "
     "the references below it are passed over without a word.",
     "A section header of the config differs from a known section only in its capital letters, "
     "such as [sounds] for [Sounds]. Headers must match exactly, so the lines below it are passed "
     "over. Write the header exactly as the known section is written."},
    {HintKind::DidYouMean, "did_you_mean", "A missing reference is close to an unneeded member.",
     "A reference that the archive lacks and a member of the same kind that no config names "
     "have names within two edits, or the same name in another folder: one is likely a typo "
     "for the other.",
     "A file that a config names is missing, and a file of the same kind that no config names has "
     "a very similar name, or the same name in another folder. One is most likely a typo for the "
     "other. Correct the name in the config, or rename the file."},
    {HintKind::NoPalettes, "no_palettes", "The archive holds no palette at all.",
     "dir1 settings are reported missing, but the archive holds no .pal file at all: the "
     "palettes are missing, not the settings.",
     "The animations' palette folders are reported missing, but the archive holds no palette file "
     "at all. The palettes themselves are missing, not the dir1 lines. Add the animal's palette "
     "files to the archive."},
    {HintKind::Dir1NearFolder, "dir1_near_folder",
     "A missing dir1 setting is close to a folder of palettes.",
     "A dir1 setting is reported missing, and a folder of the archive that holds palettes has a "
     "name within two edits of the folder it names: one is likely a typo for the other.",
     "An animation's dir1 line names a palette folder that the archive lacks, and a folder that "
     "holds palettes has a very similar name. One is most likely a typo for the other. Correct "
     "the dir1 line, or rename the folder."},
    {HintKind::HiddenPalettes, "hidden_palettes",
     "A palette name with \\ hides the unused palettes.",
     "While an image names a missing palette with \\, the palette audit judges no palette "
     "unused; the hint names the image and the name, and says how many palettes it would "
     "have judged unused.",
     "An image names a missing palette with backslashes, and while it does, no palette can be told "
     "unused. The hint says how many palettes no image names, which would be reported as unused. "
     "Correct that palette name first, then audit the archive again."},
};
static_assert(std::size(k_hint_forms) == k_hint_kinds, "one row per hint kind");

constexpr bool every_hint_explained() {
  for (const HintForm& form : k_hint_forms)
    if (form.explanation.empty()) return false;
  return true;
}
static_assert(every_hint_explained(), "every hint kind says what it means for the game");

// The kind of hint called `name` (as Hint::kind names it), or null.
const HintForm* hint_form_named(std::string_view name);

// A reference that the archive lacks, where its config names it.
struct MissingReference {
  std::string path; // as the audit compares it
  std::string member;
  std::string file;
  std::size_t line = 0;
};

constexpr std::size_t k_missing_kept = 100000;
// The most pairs of names compared within two edits in one run, so that an archive of many
// missing references and unneeded members stays fast.
constexpr std::size_t k_most_comparisons = 1000000;

// Looks at every finding for the hints.
struct HintFinder final : FindingWatcher {
  const Places* places = nullptr;
  Hint hints[k_hint_kinds]; // by HintKind
  bool found[k_hint_kinds] = {};
  // By HintKind, the findings after the first that a hint found stands for as well.
  std::size_t more[k_hint_kinds] = {};
  // Each member by its lower-cased name with / for \, as a reference is compared; made for the
  // first missing reference.
  std::unordered_map<std::string, std::size_t> by_slashed;
  bool have_slashed = false;
  // The missing references of every config, as the pairs of did_you_mean are looked for once
  // the members are judged; at most k_missing_kept.
  std::vector<MissingReference> missing;
  std::string short_folder; // "animals/NAME/" of the short_internal_name hint, once found
  // The folders under animals/, "animals/NAME/" as the first member under each holds it, found
  // for the first missing reference into the internal name's folder.
  bool have_animal_folders = false;
  std::vector<std::string> animal_folders;
  // Whether the archive holds a .pal member, found for the first missing dir1 setting, and the
  // folders that hold one, each as the first such member names it.
  bool have_palette_count = false;
  bool holds_palettes = false;
  std::vector<std::string> palette_folders;
  // The dir1 values compared with palette folders' names, at most k_most_comparisons.
  std::size_t dir1_comparisons = 0;
  // The first palette name written with backslashes, as its finding placed it.
  bool saw_backslash_palette = false;
  Found backslash_palette;

  void watch(const AuditedConfig& config, const Found& found) override;
};

// Starts a run's hints: those that the members alone give, with commands for `shell`.
// `copy_slashes` tells whether a cleaned copy stores the members named with \ with /.
void start_hints(HintFinder& finder, const Places& places, bool copy_slashes,
                 common::Shell shell = common::k_native_shell);

// A duplicate whose later copy, `member`, a config names, and whose earlier copy none does.
void hint_kept_duplicate(HintFinder& finder, std::size_t member, std::size_t earlier);

// A config's section header in another case, as the config's scan recorded it.
void hint_config_scan(HintFinder& finder, const AuditedConfig& config);

// Once every member is judged: the missing references that an unneeded member is close to, and
// the `hidden_palettes` palettes that a palette name with backslashes kept from being judged
// unused.
void hint_judged_members(HintFinder& finder, const std::vector<MemberVerdict>& verdicts,
                         std::size_t hidden_palettes);

// The top folder that members lie under whose name, in any case, is within two edits of
// animals/ but not animals/ itself, as the first such member names it ("animal/"), when no
// member lies under animals/; "" otherwise.
std::string near_animals_folder(const std::vector<Member>& members);

// Whether `a` becomes `b` by at most two insertions, deletions or substitutions.
bool within_two_edits(std::string_view a, std::string_view b);

// The hints found, in the order of HintKind.
std::vector<Hint> hints_of(const HintFinder& finder);

} // namespace ztd_audit
