#pragma once
// Turns the value of a reference line into the archive path it stands for, looks the path up in
// the ani or wav list, marks the first listed file of that path used, and warns about a missing
// file of the animal's own folder.
#include "config_scan.h"
#include "run_state.h"

#include <string_view>

enum class SearchList { Dropped, Ani, Wav };

// Builds the candidate path of `token` into `path` and tells which list to search; a bare name
// that begins with two digits is dropped.
SearchList build_candidate_path(SectionKind kind, std::string_view token,
                                const ConfigScratch& directories, const InternalName& name,
                                TextBuffer& path);

void resolve_reference(RunState& run, SectionKind kind, std::string_view token);
