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
#include "archive/member.h"
#include "report/collection.h"
#include "shell_quote.h"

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
enum class HintKind { WrongTopFolder, ShortInternalName, Backslash, ValueCut, KeepDuplicate };
constexpr std::size_t k_hint_kinds = 5;

// A kind of hint: its name, as the list above gives it, and what it is about.
struct HintForm {
  const char* name;
  std::string_view summary;
  std::string_view description;
};

// One row per kind, in the order of HintKind.
inline constexpr HintForm k_hint_forms[k_hint_kinds] = {
    {"wrong_top_folder", "The archive was made from the wrong folder.",
     "Every member lies under one top folder that is not animals/, so no path that a config "
     "names can match: the archive was zipped from the folder above the one it should be."},
    {"short_internal_name", "The config's name is longer than the internal name.",
     "The audit matches paths by the first 8 characters of the config's name; the archive's "
     "animal folder has the longer name, so the references into the shorter one are missing."},
    {"backslash", "A missing reference differs from a member only in \\ against /.",
     "A reference that the archive lacks matches a member but for \\ where the member has /: "
     "write the path as the archive holds it."},
    {"value_cut", "Only the first word of a config value is read.",
     "A value of the uca or ai file holds a blank; only the word before it is read as the path, "
     "which is seldom what was meant."},
    {"keep_duplicate", "Of two equal text files, a config names the later one.",
     "The duplicate finding names the later of two equal copies, but that is the one that a "
     "config names and the earlier one is named by none: keep the later and remove the "
     "earlier."},
};

struct HintFinder {
  const Places* places = nullptr;
  Hint hints[k_hint_kinds]; // by HintKind
  bool found[k_hint_kinds] = {};
  // Each member by its lower-cased name with / for \, as a reference is compared; made for the
  // first missing reference.
  std::unordered_map<std::string, std::size_t> by_slashed;
  bool have_slashed = false;
};

// Starts a run's hints: those that the members alone give, with commands for `shell`.
void start_hints(HintFinder& finder, const Places& places,
                 common::Shell shell = common::k_native_shell);

// A watcher that looks at every finding for the hints.
FindingWatcher hint_watcher(HintFinder& finder);

// A duplicate whose later copy, `member`, a config names, and whose earlier copy none does.
void hint_kept_duplicate(HintFinder& finder, std::size_t member, std::size_t earlier);

// The hints found, in the order of HintKind.
std::vector<Hint> hints_of(const HintFinder& finder);

} // namespace ztd_audit
