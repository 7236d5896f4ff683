#pragma once
// The hints of a run: a likely cause behind many findings, each kind given at most once. They
// are found while the findings come, one at a time:
//   wrong_top_folder     every member lies under one top folder that is not animals/
//   short_internal_name  the config's name is longer than the 8 characters that the audit
//                        matches by, the archive's animal folder has the longer name, and
//                        references into the shorter one are missing
//   backslash            a missing reference that a member matches but for \ against /
//   value_cut            a config value with an inner blank, of which the first word is read
//   keep_duplicate       of two equal text files, the later is the one that a config names and
//                        the earlier is named by none: the duplicate line names the one to keep
//   backslash_path       a missing reference written with \ that a member matches with /
//   section_case         a section header that names a known section but for its case, so
//                        that the references below it are passed over
//   did_you_mean         a missing reference and an unneeded member of the same kind whose
//                        names are within two edits, or the same but for the folder
//   no_palettes          dir1 settings reported missing in an archive that holds no palette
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
};

// The kinds, in the order that hints are given.
enum class HintKind {
  WrongTopFolder,
  ShortInternalName,
  Backslash,
  ValueCut,
  KeepDuplicate,
  BackslashPath,
  SectionCase,
  DidYouMean,
  NoPalettes,
  HiddenPalettes,
};
constexpr std::size_t k_hint_kinds = static_cast<std::size_t>(HintKind::HiddenPalettes) + 1;

// A kind of hint: its name, as the list above gives it, and what it is about.
struct HintForm {
  const char* name;
  std::string_view summary;
  std::string_view description;
};

// One row per kind, in the order of HintKind.
inline constexpr HintForm k_hint_forms[] = {
    {"wrong_top_folder", "The archive was made from the wrong folder.",
     "Every member lies under one top folder that is not animals/, so no path that a config "
     "names can match: the archive was zipped from the folder above the one it should be."},
    {"short_internal_name", "The config's name is longer than the internal name.",
     "The audit matches paths by the first 8 characters of the config's name; the archive's "
     "animal folder has the longer name, so the references into the shorter one are missing."},
    {"backslash", "A missing reference differs from a member only in / against \\.",
     "A reference that the archive lacks matches a member whose name is written with \\ where "
     "the reference has /: write the path as the archive holds it, or store the member with /."},
    {"value_cut", "Only the first word of a config value is read.",
     "A value of the uca or ai file holds a blank; only the word before it is read as the path, "
     "which is seldom what was meant."},
    {"keep_duplicate", "Of two equal text files, a config names the later one.",
     "The duplicate finding names the later of two equal copies, but that is the one that a "
     "config names and the earlier one is named by none: keep the later and remove the "
     "earlier."},
    {"backslash_path", "A reference is written with \\, and the game's paths use /.",
     "A reference that the archive lacks is written with \\ between its folders; written with "
     "/, as the game's paths are, it names a member of the archive."},
    {"section_case", "A section header names a known section in another case.",
     "Section headers are matched in their case: a header such as [sounds] is not [Sounds], so "
     "the references below it are passed over without a word."},
    {"did_you_mean", "A missing reference is close to an unneeded member.",
     "A reference that the archive lacks and a member of the same kind that no config names "
     "have names within two edits, or the same name in another folder: one is likely a typo "
     "for the other."},
    {"no_palettes", "The archive holds no palette at all.",
     "dir1 settings are reported missing, but the archive holds no .pal file at all: the "
     "palettes are missing, not the settings."},
    {"hidden_palettes", "A palette name with \\ hides the unused palettes.",
     "While an image names a missing palette with \\, the palette audit judges no palette "
     "unused; the hint names the image and the name, and says how many palettes it would "
     "have judged unused."},
};
static_assert(std::size(k_hint_forms) == k_hint_kinds, "one row per hint kind");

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
  // Each member by its lower-cased name with / for \, as a reference is compared; made for the
  // first missing reference.
  std::unordered_map<std::string, std::size_t> by_slashed;
  bool have_slashed = false;
  // The missing references of every config, as the pairs of did_you_mean are looked for once
  // the members are judged; at most k_missing_kept.
  std::vector<MissingReference> missing;
  std::string short_folder; // "animals/NAME/" of the short_internal_name hint, once found
  // Whether the archive holds a .pal member, found for the first missing dir1 setting.
  bool have_palette_count = false;
  bool holds_palettes = false;
  // The first palette name written with backslashes, as its finding placed it.
  bool saw_backslash_palette = false;
  Found backslash_palette;

  void watch(const AuditedConfig& config, const Found& found) override;
};

// Starts a run's hints: those that the members alone give, with commands for `shell`.
void start_hints(HintFinder& finder, const Places& places,
                 common::Shell shell = common::k_native_shell);

// A duplicate whose later copy, `member`, a config names, and whose earlier copy none does.
void hint_kept_duplicate(HintFinder& finder, std::size_t member, std::size_t earlier);

// A config's own text, before its audit: its section headers.
void hint_config_text(HintFinder& finder, const AuditedConfig& config, std::string_view content);

// Once every member is judged: the missing references that an unneeded member is close to, and
// the `hidden_palettes` palettes that a palette name with backslashes kept from being judged
// unused.
void hint_judged_members(HintFinder& finder, const std::vector<MemberVerdict>& verdicts,
                         std::size_t hidden_palettes);

// Whether `a` becomes `b` by at most two insertions, deletions or substitutions.
bool within_two_edits(std::string_view a, std::string_view b);

// The hints found, in the order of HintKind.
std::vector<Hint> hints_of(const HintFinder& finder);

} // namespace ztd_audit
