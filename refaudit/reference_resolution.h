#pragma once
// Turns the value of a reference line into the archive path it stands for, looks the path up in
// the ani or wav list, marks the first listed file of that path used, and warns about a missing
// file of the animal's own folder. The general-info reference is looked up in the txt list the
// same way. Lookups wait in a queue and run in batches, so that their memory reads overlap; the
// marks and warnings come in the order of the references all the same.
#include "config_scan.h"
#include "run_state.h"

#include <string_view>

// Builds the candidate path of `token` into `path` and tells which list to search; a bare name
// that begins with two digits is dropped.
SearchList build_candidate_path(SectionKind kind, std::string_view token,
                                const ConfigScratch& directories, const InternalName& name,
                                TextBuffer& path);

// Builds the candidate path of a reference and queues its lookup.
void resolve_reference(RunState& run, SectionKind kind, std::string_view token);

// Queues the lookup of the general-info reference in the txt list.
void check_general_info(RunState& run, std::string_view reference);

// Runs every queued lookup; the scan calls it at its end.
void resolve_queued_lookups(RunState& run);

// Runs the queued lookups, whose warnings come first, then prints the message for memory that
// ran out during the scan and ends the run.
[[noreturn]] void end_scan_for_memory(RunState& run);
