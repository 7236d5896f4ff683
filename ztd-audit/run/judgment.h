#pragma once
// The archive's verdict on each member, decided once, before any config's findings are written,
// for every output and the cleaned copy. Every config is audited first for its marks alone, so
// that a member that any config of the archive needs, directly or through an animation that it
// names, is needed, whichever config's own audit finds no use for it. Where the layout is wrong
// in a way that has one repair (every member under one top folder that holds animals/ and the
// configs, as when a folder is zipped in place of its contents; members stored with \), the
// members are judged, and the cleaned copy made, on the repaired layout. Where it is wrong with
// no single repair, no copy can be made, and the judgment says why.
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/archive/member.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/run/configs.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/run_stages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztd_audit {

// The names that a repair of the layout gives the members, by member index.
struct LayoutRepair {
  std::string top_folder;      // the folder that every member lay under, as held; "" for none
  std::size_t backslashed = 0; // the members stored with \, named with / once repaired
  std::vector<Member> members; // as repaired, by member index; empty when no repair applies;
                               // a top folder's own entry has an empty name and is not copied
};

struct Judgment {
  std::vector<MemberVerdict> verdicts; // by member index, of the repaired layout if there is one
  std::vector<std::uint32_t>
      named_by;    // by member: the first config that names it, or k_named_by_none
  MemberUses uses; // the marks that the verdicts come from
  LayoutRepair repair;
  std::vector<ListedMember> repaired_listed; // the repaired members as the audits list them
  std::string no_copy; // why the layout has no single repair and no copy can be made, or ""
};

// The members as the judgment judges them, repaired or as the archive holds them, and as the
// audits list them.
struct JudgedLayout {
  const std::vector<Member>& members;
  const std::vector<ListedMember>& listed;
};
JudgedLayout judged_layout(const Run& run, const Judgment& judgment);

// The input that a config's lines lie in.
std::uint32_t input_of(const Config& config);

// The repair of the members' layout, if exactly one applies.
LayoutRepair find_layout_repair(const std::vector<Member>& members,
                                const std::vector<Config>& configs);

// Why the layout of `members` (repaired already) has no single repair, or "": no animals/ but
// a near name, or a config whose audit misses files of its internal name's folder (`missed`,
// by config), which holds no file while another animal folder does.
std::string layout_without_repair(const std::vector<Member>& members,
                                  const std::vector<Config>& configs,
                                  const std::vector<bool>& missed);

// Judges every member of the run's archive over all of its configs; run.uses must hold the
// palette audit's marks alone. A failure is one of memory.
Problem judge_archive(const Run& run, Judgment& judgment);

// What a repair does, for people: "every member lay under Red Panda Mod/, which the copy leaves
// out of their names; 3 members stored with \ are named with /".
std::string repair_text(const LayoutRepair& repair);

// The members that a cleaned copy leaves out, by member index, with why: those that the
// verdicts call unneeded (with `notes`, also the animations that no config names and the
// members that no audit reads), but none that a --keep pattern matches; then, judged again on
// what is left, each palette that nothing left needs any more, until nothing more goes.
struct LeftOut {
  std::vector<bool> drop;             // by member index
  std::vector<findings::Kind> reason; // by member index, for those dropped
};
Problem members_to_leave_out(const Run& run, const Judgment& judgment, bool notes,
                             const std::vector<std::string>& keep_patterns, LeftOut& left_out);

} // namespace ztd_audit
