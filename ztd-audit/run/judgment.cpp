#include "ztd-audit/run/judgment.h"

#include "common/ascii.h"
#include "common/glob.h"
#include "common/output.h"
#include "refaudit/refaudit_command_line.h"
#include "refaudit/run_state.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/hints.h"

#include <memory>
#include <unordered_set>
#include <utility>

namespace ztd_audit {
namespace {

constexpr std::string_view k_animals = "animals/";

// The folder of a config's internal name, "animals/NAME/".
std::string internal_folder(const Config& config) {
  return std::string(k_animals) +
         std::string(refaudit::view_of(refaudit::derive_internal_name(config.heading))) + "/";
}

// Whether a config's audit finds a reference into its internal name's folder missing.
struct MissedOwnFolder final : findings::Sink {
  explicit MissedOwnFolder(std::string folder) : folder(std::move(folder)) {}
  void take(const findings::Finding& finding) override {
    if (finding.kind == findings::Kind::MissingFile &&
        finding.path.substr(0, folder.size()) == folder)
      missed = true;
  }
  std::string folder;
  bool missed = false;
};

// Audits each config for what it marks in `uses`, its findings thrown away but whether one
// misses a file of its own folder (`missed`, by config); `named_by`, when given, takes for each
// member the first config that names it. False when memory ran out.
bool audit_configs(const ArchiveRecords& records, const std::vector<SavedFinding>& saved,
                   const std::vector<Config>& configs, MemberUses& uses, std::vector<bool>& missed,
                   std::vector<std::uint32_t>* named_by) {
  auto out = std::make_unique<common::Output>();
  std::string discarded;
  common::output_to_string(*out, &discarded);
  missed.assign(configs.size(), false);
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const Config& config = configs[i];
    const ConfigToAudit to_audit{config.heading, config.content, input_of(config)};
    MissedOwnFolder own{internal_folder(config)};
    if (run_reference_audit(records, saved, to_audit, false, *out, own, uses) !=
        common::StageFailure::None)
      return false;
    missed[i] = own.missed;
    if (config.member != SIZE_MAX) uses.bits[config.member] |= k_audited_config;
    if (named_by == nullptr) continue;
    for (std::size_t member = 0; member < uses.bits.size(); ++member)
      if ((uses.bits[member] & k_named) != 0 && (*named_by)[member] == k_named_by_none)
        (*named_by)[member] = static_cast<std::uint32_t>(i);
  }
  return true;
}

// The first folder of a name, with its '/'; "" for a name at the top.
std::string_view top_of(std::string_view name) {
  const std::size_t slash = name.find('/');
  return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

// The folder that every name lies under, when it holds animals/ and every config member lies
// right in it: the folder zipped in place of its contents.
std::string zipped_folder(const std::vector<std::string>& names,
                          const std::vector<Config>& configs) {
  if (names.empty()) return {};
  const std::string_view top = top_of(names.front());
  if (top.empty() || common::equals_ignoring_case(top, k_animals)) return {};
  bool holds_animals = false;
  for (const std::string& name : names) {
    if (name.compare(0, top.size(), top) != 0) return {};
    holds_animals = holds_animals || common::starts_with_ignoring_case(
                                         std::string_view(name).substr(top.size()), k_animals);
  }
  for (const Config& config : configs) {
    if (config.member == SIZE_MAX) continue;
    if (names[config.member].find('/', top.size()) != std::string::npos) return {};
  }
  return holds_animals ? std::string(top) : std::string();
}

// Whether two of the names are one as the audits compare them (A to Z folded).
bool names_meet(const std::vector<Member>& members) {
  std::unordered_set<std::string> seen;
  for (const Member& member : members)
    if (!member.name.empty() && !seen.insert(common::lower_cased(member.name)).second) return true;
  return false;
}

} // namespace

JudgedLayout judged_layout(const Run& run, const Judgment& judgment) {
  if (judgment.repair.members.empty()) return {run.archive.members, run.listed};
  return {judgment.repair.members, judgment.repaired_listed};
}

std::uint32_t input_of(const Config& config) {
  return config.member != SIZE_MAX ? input_of_member(config.member) : k_disk_config;
}

LayoutRepair find_layout_repair(const std::vector<Member>& members,
                                const std::vector<Config>& configs) {
  LayoutRepair repair;
  std::vector<std::string> names(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    names[i] = members[i].name;
    if (names[i].find('\\') == std::string::npos) continue;
    for (char& c : names[i])
      if (c == '\\') c = '/';
    ++repair.backslashed;
  }
  const std::string top = zipped_folder(names, configs);
  if (top.empty() && repair.backslashed == 0) return {};
  repair.members = members;
  for (std::size_t i = 0; i < members.size(); ++i)
    repair.members[i].name = names[i].substr(top.size());
  repair.top_folder = members.front().name.substr(0, top.size());
  // A repair that would give two members one name is no single repair.
  if (names_meet(repair.members)) return {};
  return repair;
}

std::string layout_without_repair(const std::vector<Member>& members,
                                  const std::vector<Config>& configs,
                                  const std::vector<bool>& missed) {
  bool in_animals = false;
  for (const Member& member : members)
    in_animals = in_animals || common::starts_with_ignoring_case(member.name, k_animals);
  if (!in_animals) {
    const std::string top = near_animals_folder(members);
    if (top.empty()) return {};
    return "the animal's files lie under " + top +
           ", not animals/, the only folder that the game reads them from";
  }
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const Config& config = configs[i];
    if (!missed[i]) continue;
    const std::string folder = internal_folder(config);
    std::string other;
    bool holds = false;
    for (const Member& member : members) {
      if (common::starts_with_ignoring_case(member.name, folder)) holds = true;
      const std::size_t slash = member.name.find('/', k_animals.size());
      if (other.empty() && slash != std::string::npos &&
          common::starts_with_ignoring_case(member.name, k_animals))
        other = member.name.substr(0, slash + 1);
    }
    if (!holds && !other.empty())
      return "no file lies under " + folder + ", the folder of the internal name that " +
             config.heading + " gives (the first 8 letters of its name), but under " + other;
  }
  return {};
}

Problem judge_archive(const Run& run, Judgment& judgment) {
  return guarded([&]() -> Problem {
    judgment = Judgment{};
    const std::vector<Member>& members = run.archive.members;
    const std::vector<Config>& configs = run.choice.configs;
    judgment.uses = run.uses;
    judgment.named_by.assign(members.size(), k_named_by_none);
    std::vector<bool> missed;
    if (!audit_configs(records_of(run), run.saved, configs, judgment.uses, missed,
                       &judgment.named_by))
      return out_of_memory();
    judgment.repair = find_layout_repair(members, configs);
    std::vector<Config> repaired_configs;
    if (!judgment.repair.members.empty()) {
      // A config of the archive is headed by its repaired name, from which its internal name
      // comes.
      repaired_configs = configs;
      for (Config& config : repaired_configs)
        if (config.member != SIZE_MAX) config.heading = judgment.repair.members[config.member].name;
      judgment.repaired_listed = list_members(judgment.repair.members);
      const ArchiveRecords records{&judgment.repair.members, &judgment.repaired_listed, &run.pass};
      MemberUses uses;
      uses.bits.assign(members.size(), 0);
      std::vector<SavedFinding> saved;
      if (run_palette_audit(records, saved, uses) != common::StageFailure::None ||
          !audit_configs(records, saved, repaired_configs, uses, missed, nullptr))
        return out_of_memory();
      judgment.uses = std::move(uses);
    }
    const JudgedLayout judged = judged_layout(run, judgment);
    judgment.verdicts = judge_members(judged.members, judged.listed, run.pass, judgment.uses);
    // The top folder's own entry goes with the layout that the repair leaves behind.
    for (std::size_t i = 0; i < judged.members.size(); ++i)
      if (judged.members[i].name.empty()) judgment.verdicts[i] = MemberVerdict{};
    judgment.no_copy = layout_without_repair(
        judged.members, repaired_configs.empty() ? configs : repaired_configs, missed);
    return {};
  });
}

std::string repair_text(const LayoutRepair& repair) {
  std::string text;
  if (!repair.top_folder.empty())
    text = "every member lay under " + repair.top_folder +
           ", which the copy leaves out of their names, as an archive made from inside that "
           "folder has them";
  if (repair.backslashed > 0) {
    if (!text.empty()) text += "; ";
    text +=
        std::to_string(repair.backslashed) +
        (repair.backslashed == 1 ? " member stored with \\ is" : " members stored with \\ are") +
        " named with /, as the game's paths are";
  }
  return text;
}

Problem members_to_leave_out(const Run& run, const Judgment& judgment, bool notes,
                             const std::vector<std::string>& keep_patterns, LeftOut& left_out) {
  return guarded([&]() -> Problem {
    const std::vector<Member>& members = run.archive.members;
    const JudgedLayout judged = judged_layout(run, judgment);
    const bool repaired = !judgment.repair.members.empty();
    const std::size_t count = members.size();
    // A pattern matches a member by the name it has, or the one that the repair gives it.
    const auto kept = [&](std::size_t i) {
      for (const std::string& pattern : keep_patterns)
        if (common::glob_matches(pattern, members[i].name) ||
            (repaired && common::glob_matches(pattern, judged.members[i].name)))
          return true;
      return false;
    };
    left_out.drop.assign(count, false);
    left_out.reason.assign(count, findings::Kind::Unread);
    for (std::size_t i = 0; i < count; ++i) {
      const MemberVerdict& verdict = judgment.verdicts[i];
      if (verdict.state == MemberState::Needed) continue;
      if (!notes && (verdict.state == MemberState::Unread || !pruned_by_default(verdict.reason)))
        continue;
      if (kept(i)) continue;
      left_out.drop[i] = true;
      left_out.reason[i] = verdict.reason;
    }
    // What is left is judged again, as an audit of the copy would judge it: a palette that only
    // the members left out named, or that a dir1 setting needs only while another palette
    // stands before it, goes too. Each round only leaves out more, so the rounds end.
    for (bool more = true; more;) {
      more = false;
      MemberUses uses;
      uses.bits.assign(count, 0);
      std::vector<SavedFinding> saved;
      if (run_palette_audit({&judged.members, &judged.listed, &run.pass, &left_out.drop}, saved,
                            uses) != common::StageFailure::None)
        return out_of_memory();
      if (uses.palettes_unjudged && !notes) break;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t bits = uses.bits[i];
        if (left_out.drop[i] || (bits & k_palette_listed) == 0 ||
            (bits & (k_palette_named | k_keeps_dir1)) != 0 || kept(i))
          continue;
        left_out.drop[i] = true;
        left_out.reason[i] = findings::Kind::UnusedPalette;
        more = true;
      }
    }
    return {};
  });
}

} // namespace ztd_audit
