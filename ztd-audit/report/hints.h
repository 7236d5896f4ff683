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

#include <string>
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

struct HintFinder {
  const Places* places = nullptr;
  Hint hints[k_hint_kinds]; // by HintKind
  bool found[k_hint_kinds] = {};
  // Each member by its lower-cased name with / for \, as a reference is compared; made for the
  // first missing reference.
  std::unordered_map<std::string, std::size_t> by_slashed;
  bool have_slashed = false;
};

// Starts a run's hints: those that the members alone give.
void start_hints(HintFinder& finder, const Places& places);

// A watcher that looks at every finding for the hints.
FindingWatcher hint_watcher(HintFinder& finder);

// A duplicate whose later copy, `member`, a config names, and whose earlier copy none does.
void hint_kept_duplicate(HintFinder& finder, std::size_t member, std::size_t earlier);

// The hints found, in the order of HintKind.
std::vector<Hint> hints_of(const HintFinder& finder);

} // namespace ztd_audit
