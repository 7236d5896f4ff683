#pragma once
// Turns the value of a reference line into the archive path it stands for, looks the path up in
// the ani or wav list, marks the first listed file of that path used, and warns about a missing
// file of the animal's own folder. The general-info reference is looked up in the txt list.
// Lookups go through the run's lookup queue, which answers them in batches and in order; the
// scan answers the queued ones before anything else it reports and at its end.
#include "refaudit/config_scan.h"
#include "refaudit/run_state.h"

#include <string_view>

namespace refaudit {

// The list that a reference is looked up in; a dropped reference is looked up nowhere.
enum class SearchList { Dropped, Ani, Wav };

// Builds the candidate path of `token` into `path` and tells which list to search; a bare name
// that begins with two digits is dropped.
SearchList build_candidate_path(SectionKind kind, std::string_view token,
                                const ConfigScratch& directories, const InternalName& name,
                                TextBuffer& path);

// Makes the run's lookup queue answer into the run: a found file is marked used, a missing one
// warned about.
void start_lookups(RunState& run);

// Looks up the file that the reference at `origin` names. NameMemory when the candidate path
// could not be built or queued.
StageFailure resolve_reference(RunState& run, SectionKind kind, std::string_view token,
                               Origin origin);

// Looks up the general-info reference at `origin` in the txt list.
StageFailure check_general_info(RunState& run, std::string_view reference, Origin origin);

} // namespace refaudit
