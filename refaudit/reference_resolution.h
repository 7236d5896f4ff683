#pragma once
// Turns the value of a reference line into the archive path it stands for, looks the path up in
// the ani or wav list, marks the first listed file of that path used, and warns about a missing
// file of the animal's own folder. The general-info reference is looked up in the txt list.
#include "config_scan.h"
#include "run_state.h"

#include <string_view>

namespace refaudit {

// The list that a reference is looked up in; a dropped reference is looked up nowhere.
enum class SearchList { Dropped, Ani, Wav };

// Builds the candidate path of `token` into `path` and tells which list to search; a bare name
// that begins with two digits is dropped.
SearchList build_candidate_path(SectionKind kind, std::string_view token,
                                const ConfigScratch& directories, const InternalName& name,
                                TextBuffer& path);

// Looks up the file that the reference on config line `line` names: marks it used, or warns
// when the animal's own folder lacks it (a miss elsewhere is a note). NameMemory when the
// candidate path could not be built.
StageFailure resolve_reference(RunState& run, SectionKind kind, std::string_view token,
                               std::size_t line);

// Looks up the general-info reference on config line `line` in the txt list: marks it used, or
// warns.
void check_general_info(RunState& run, std::string_view reference, std::size_t line);

} // namespace refaudit
