#pragma once
// The hints of a run: a likely cause behind many findings, each kind given at most once.
//   wrong_top_folder     every member lies under one top folder that is not animals/
//   short_internal_name  the config's name is longer than the 8 characters that the audit
//                        matches by, the archive's animal folder has the longer name, and
//                        references into the shorter one are missing
//   backslash            a missing reference that a member matches but for \ against /
//   value_cut            a config value with an inner blank, of which the first word is read
// The value_cut notes of the cores are taken out of the configs' findings: the hint stands
// for them.
#include "found.h"
#include "member.h"

#include <string>
#include <vector>

namespace ztd_audit {

std::vector<Hint> find_hints(const std::vector<Member>& members, const std::string& archive,
                             bool folder, std::vector<AuditedConfig>& configs);

} // namespace ztd_audit
