/*
 * Looks through the members and located findings for four likely causes, and gives at most one
 * hint for each. find_hints runs one finder after another; a finder returns at its first match or,
 * for value_cut, goes on to clear those findings from every config. It must run after
 * locate_findings, because hints copy the member, file and line of a finding, and before the
 * findings are written or counted, because it changes `configs`.
 */
#include "hints.h"

#include "ascii.h"
#include "listings.h"
#include "utf8_files.h"

#include <algorithm>
#include <unordered_map>

namespace ztd_audit {
namespace {

std::string with_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The first folder of every member's name, when they share one that is not animals/.
bool find_wrong_top_folder(const std::vector<Member>& members, const std::string& archive,
                           bool folder, Hint& hint) {
  if (members.empty()) return false;
  const std::size_t slash = members.front().name.find('/');
  if (slash == std::string::npos) return false;
  // The slash is kept in `top`, so "lion/" does not match a member "lions/a.ani".
  const std::string top = members.front().name.substr(0, slash + 1);
  // animals/ is accepted in any case, while the members below must share the first one's exact
  // spelling.
  if (common::equals_ignoring_case(top, "animals/")) return false;
  // A single member elsewhere, or at the top level, rules the hint out.
  for (const Member& member : members)
    if (member.name.compare(0, top.size(), top) != 0) return false;
  hint.kind = "wrong_top_folder";
  hint.file = archive;
  hint.message = "every member lies under " + top + ", not animals/: the archive was made from " +
                 "the wrong folder; ";
  if (folder) {
    hint.message += "audit " + archive + "/" + top + " instead";
  } else {
    // The slash is dropped for the cd command: "lion/" gives "cd lion".
    const std::string inside = top.substr(0, top.size() - 1);
    hint.message += "zip it again from inside " + top + ", into a new archive (cd " + inside +
                    " && zip -r ../new.ztd .)";
  }
  return true;
}

// Whether a reference into the folder of the internal name itself was missed.
bool misses_in_folder(const AuditedConfig& config, const std::string& folder) {
  // `folder` ends in a slash and is compared as a prefix, so only references below that very
  // folder count.
  for (const Found& found : config.found)
    if (found.kind == findings::Kind::MissingFile &&
        found.path.compare(0, folder.size(), folder) == 0)
      return true;
  return false;
}

// Needs three things of one config: a name longer than its 8-character internal name, a file
// missed in the short folder, and a member in the long one. "Crocodile.cfg" gives "crocodile", 9
// characters, against "crocodil".
bool find_short_internal_name(const std::vector<Member>& members,
                              const std::vector<AuditedConfig>& configs, Hint& hint) {
  for (const AuditedConfig& config : configs) {
    // The config's name up to its first '.', as the internal name is taken, but whole.
    const std::string_view base = common::base_name(config.heading);
    const std::string name = common::lower_cased(base.substr(0, base.find('.')));
    // A name that fits was not shortened, so its missing files have some other cause.
    if (name.size() <= config.internal_name.size() || config.internal_name.size() != 8) continue;
    if (!misses_in_folder(config, "animals/" + config.internal_name + "/")) continue;
    const std::string folder = "animals/" + name + "/";
    for (const Member& member : members) {
      if (!common::starts_with_ignoring_case(member.name, folder)) continue;
      hint.kind = "short_internal_name";
      hint.member = config.member;
      hint.file = config.file;
      // The folder is quoted from the member and not from `folder`, which is lower-cased; the
      // match ignores case only, so both have the same length.
      hint.message = "the audit matches paths by the internal name " + config.internal_name +
                     ", the first 8 characters of " + name + ", so a reference without a " +
                     "folder looks in animals/" + config.internal_name + "/, not in " +
                     member.name.substr(0, folder.size());
      return true;
    }
  }
  return false;
}

// OutsideAnimal belongs here because locate_findings has dropped those whose path is in the
// archive.
bool is_missing_reference(const Found& found) {
  return found.kind == findings::Kind::MissingFile ||
         found.kind == findings::Kind::MissingGeneralInfo ||
         found.kind == findings::Kind::OutsideAnimal;
}

bool find_backslash(const std::vector<Member>& members, const std::vector<AuditedConfig>& configs,
                    Hint& hint) {
  // Each member by its lower-cased name with / for \, as a reference is compared.
  std::unordered_map<std::string, const Member*> by_slashed;
  for (const Member& member : members)
    by_slashed.emplace(with_slashes(name_as_audited(member)), &member);
  for (const AuditedConfig& config : configs) {
    for (const Found& found : config.found) {
      if (!is_missing_reference(found)) continue;
      const auto match = by_slashed.find(with_slashes(found.path));
      // Equal audited names mean that the slashes already agree, so they don't explain the
      // finding. For the member "animals/a/n" the reference "animals\a\n" gives the hint,
      // "animals/a/n" does not.
      if (match == by_slashed.end() || name_as_audited(*match->second) == found.path) continue;
      hint.kind = "backslash";
      hint.member = found.member;
      hint.file = found.file;
      hint.line = found.line;
      hint.message = "the archive holds " + match->second->name + ", which differs from " +
                     found.path + " only in \\ against /: write the path as the archive holds it";
      return true;
    }
  }
  return false;
}

// Only the first cut value becomes the hint, but the loop runs on through all configs so that the
// erase reaches each of them.
bool find_value_cut(std::vector<AuditedConfig>& configs, Hint& hint) {
  bool found_one = false;
  for (AuditedConfig& config : configs) {
    std::vector<Found>& found = config.found;
    for (const Found& each : found) {
      if (each.kind != findings::Kind::ValueCut || found_one) continue;
      found_one = true;
      hint.kind = "value_cut";
      hint.member = each.member;
      hint.file = each.file;
      hint.line = each.line;
      // Copied before the erase below destroys the finding.
      hint.message = each.message;
    }
    found.erase(
        std::remove_if(found.begin(), found.end(),
                       [](const Found& each) { return each.kind == findings::Kind::ValueCut; }),
        found.end());
  }
  return found_one;
}

} // namespace

std::vector<Hint> find_hints(const std::vector<Member>& members, const std::string& archive,
                             bool folder, std::vector<AuditedConfig>& configs) {
  std::vector<Hint> hints;
  Hint hint;
  if (find_wrong_top_folder(members, archive, folder, hint)) hints.push_back(hint);
  // Finders set only the fields they use, so a fresh Hint keeps an earlier one's text out of the
  // next: the wrong_top_folder hint, for one, sets no member or line.
  hint = Hint{};
  if (find_short_internal_name(members, configs, hint)) hints.push_back(hint);
  hint = Hint{};
  if (find_backslash(members, configs, hint)) hints.push_back(hint);
  hint = Hint{};
  // The finders before this one look at other kinds of finding, so the removal here takes nothing
  // from them.
  if (find_value_cut(configs, hint)) hints.push_back(hint);
  return hints;
}

} // namespace ztd_audit
