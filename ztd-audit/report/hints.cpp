#include "report/hints.h"

#include "archive/listed_names.h"
#include "ascii.h"
#include "shell_quote.h"
#include "utf8_files.h"

#include <algorithm>

namespace ztd_audit {
namespace {

const HintForm& form_of(HintKind kind) {
  return k_hint_forms[static_cast<std::size_t>(kind)];
}

std::string with_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The first folder of every member's name, when they share one that is not animals/. The way
// to zip it again is told for the shell of `shell`: Windows has no zip command of its own.
bool find_wrong_top_folder(const Places& places, common::Shell shell, Hint& hint) {
  const std::vector<Member>& members = *places.members;
  if (members.empty()) return false;
  const std::size_t slash = members.front().name.find('/');
  if (slash == std::string::npos) return false;
  const std::string top = members.front().name.substr(0, slash + 1);
  if (common::equals_ignoring_case(top, "animals/")) return false;
  for (const Member& member : members)
    if (member.name.compare(0, top.size(), top) != 0) return false;
  hint.kind = form_of(HintKind::WrongTopFolder).name;
  hint.file = places.archive;
  hint.message = "every member lies under " + top + ", not animals/: the archive was made from " +
                 "the wrong folder; ";
  if (places.folder) {
    hint.message += "audit " + places.archive + "/" + top + " instead";
  } else if (shell == common::Shell::Windows) {
    hint.message += "make a new archive of the files and folders inside the folder " +
                    common::windows_quoted(top.substr(0, top.size() - 1)) +
                    ", not of the folder itself";
  } else {
    // A folder whose name starts with '-' would be read by cd as an option.
    const std::string inside = (top[0] == '-' ? "./" : "") + top.substr(0, top.size() - 1);
    hint.message += "zip it again from inside " + top + ", into a new archive (cd " +
                    common::posix_quoted(inside) + " && zip -r ../new.ztd .)";
  }
  return true;
}

// A reference into the folder of the internal name itself that is missing, when the config's
// name is longer than the internal name and the archive holds the longer folder.
bool find_short_internal_name(const Places& places, const AuditedConfig& config, const Found& found,
                              Hint& hint) {
  if (found.kind != findings::Kind::MissingFile || config.internal_name.size() != 8) return false;
  const std::string short_folder = "animals/" + config.internal_name + "/";
  if (found.path.compare(0, short_folder.size(), short_folder) != 0) return false;
  // The config's name up to its first '.', as the internal name is taken, but whole.
  const std::string_view base = common::base_name(config.heading);
  const std::string name = common::lower_cased(base.substr(0, base.find('.')));
  if (name.size() <= config.internal_name.size()) return false;
  const std::string folder = "animals/" + name + "/";
  for (const Member& member : *places.members) {
    if (!common::starts_with_ignoring_case(member.name, folder)) continue;
    hint.kind = form_of(HintKind::ShortInternalName).name;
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

bool is_missing_reference(const Found& found) {
  return found.kind == findings::Kind::MissingFile ||
         found.kind == findings::Kind::MissingGeneralInfo ||
         found.kind == findings::Kind::OutsideAnimal;
}

bool find_backslash(HintFinder& finder, const Found& found, Hint& hint) {
  if (!is_missing_reference(found)) return false;
  const std::vector<Member>& members = *finder.places->members;
  if (!finder.have_slashed) {
    for (std::size_t i = 0; i < members.size(); ++i)
      finder.by_slashed.emplace(with_slashes(name_as_audited(members[i])), i);
    finder.have_slashed = true;
  }
  const auto match = finder.by_slashed.find(with_slashes(found.path));
  if (match == finder.by_slashed.end()) return false;
  const Member& member = members[match->second];
  if (name_as_audited(member) == found.path) return false;
  hint.kind = form_of(HintKind::Backslash).name;
  hint.member = found.member;
  hint.file = found.file;
  hint.line = found.line;
  hint.message = "the archive holds " + member.name + ", which differs from " + found.path +
                 " only in \\ against /: write the path as the archive holds it";
  return true;
}

bool find_value_cut(const Found& found, Hint& hint) {
  if (found.kind != findings::Kind::ValueCut) return false;
  hint.kind = form_of(HintKind::ValueCut).name;
  hint.member = found.member;
  hint.file = found.file;
  hint.line = found.line;
  hint.message = found.message;
  return true;
}

// Tries one kind of hint that has not been found yet.
template <typename Find> void try_hint(HintFinder& finder, HintKind kind, Find find) {
  const auto slot = static_cast<std::size_t>(kind);
  if (!finder.found[slot]) finder.found[slot] = find(finder.hints[slot]);
}

void watch(void* context, const AuditedConfig& config, const Found& found) {
  HintFinder& finder = *static_cast<HintFinder*>(context);
  try_hint(finder, HintKind::ShortInternalName, [&](Hint& hint) {
    return find_short_internal_name(*finder.places, config, found, hint);
  });
  try_hint(finder, HintKind::Backslash,
           [&](Hint& hint) { return find_backslash(finder, found, hint); });
  try_hint(finder, HintKind::ValueCut, [&](Hint& hint) { return find_value_cut(found, hint); });
}

} // namespace

void start_hints(HintFinder& finder, const Places& places, common::Shell shell) {
  finder = HintFinder{};
  finder.places = &places;
  try_hint(finder, HintKind::WrongTopFolder,
           [&](Hint& hint) { return find_wrong_top_folder(places, shell, hint); });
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
  for (std::size_t i = 0; i < k_hint_kinds; ++i)
    if (finder.found[i]) hints.push_back(finder.hints[i]);
  return hints;
}

FindingWatcher hint_watcher(HintFinder& finder) {
  return {watch, &finder};
}

} // namespace ztd_audit
