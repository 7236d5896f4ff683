#pragma once
// The command line of ztd-audit: `ztd-audit [-c] [-j N] [-k DIR] [--format F] [-o FILE]
// [--fail-on S] [--color W] ARCHIVE [CONFIG...]`, `ztd-audit --watch [OPTION...] FOLDER` or
// `ztd-audit --explain [KIND]`, with options
// before or after the operands, combined short options, `--` to end the options, and the limits on
// what must be held in memory.
#include "ztd-audit/outputs/prune.h"
#include "ztd-audit/report/writer.h"
#include "ztd-audit/run/settings.h"

#include <string>
#include <vector>

namespace ztd_audit {

// The command line, by the layer that reads each setting.
struct Options {
  WriterSettings writer;        // --format, -c and --color; the rest the run knows
  ReadSettings read;            // -j and the limits on what is held of an archive
  AuditSettings audit;          // --fail-on and the limits on what the findings take
  SuppressionSettings suppress; // --ignore, --baseline and --max-baseline-mib
  PruneSettings prune;          // --prune, --prune-notes and --keep
  std::string keep_folder;      // -k: where to write the listings; empty for none
  std::string output_file;      // -o: where the findings go; empty for standard output
  std::string archive;          // the ARCHIVE as given
  std::vector<std::string> configs;
  std::vector<std::string> archives; // every archive to audit, in turn (operands.h)
  std::string explain; // --explain: the kind to tell of; empty for the list of every kind
  bool watch = false;  // --watch: audit the folder ARCHIVE again whenever it changes
};

// Explain: --explain, with a kind that is known; UnknownKind: with one that is not, which
// `problem` names.
enum class CommandLineResult { Run, Help, Version, Explain, UnknownKind, Usage, OutOfMemory };

// Reads the arguments into `options`; Usage with `problem` set when they fit no form.
CommandLineResult read_command_line(int argc, const char* const* argv, Options& options,
                                    std::string& problem);

// The usage text, ended by a line feed.
std::string usage_text();

// What a run without any argument shows, as when the program is double-clicked: what it is
// for and the ways to start it, few enough lines for a window that shows only its last ones.
// Ended by a line feed.
const char* start_text();

} // namespace ztd_audit
