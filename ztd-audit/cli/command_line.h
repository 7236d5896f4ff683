#pragma once
// The command line of ztd-audit: `ztd-audit [-c] [-j N] [-k DIR] [--format F] [-o FILE]
// [--fail-on S] [--color W] ARCHIVE [CONFIG...]`, with options before or after the operands,
// combined short options, `--` to end the options, and the limits on what must be held in memory.
#include "findings/finding.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ztd_audit {

constexpr std::size_t k_mib = std::size_t{1} << 20;

// What may be held in memory unless the command line says otherwise.
constexpr std::size_t k_default_line_mib = 64;          // a config, a dir1 line or a palette name
constexpr std::size_t k_default_listing_mib = 1024;     // the dir1 lines, and the palette names
constexpr std::size_t k_default_configs_mib = 256;      // the configs' contents together
constexpr std::size_t k_default_max_findings = 1000000; // one config's findings
constexpr std::size_t k_default_findings_mib = 256;     // what one config's findings take

// How the findings are shown: the report as the two programs print it, one diagnostic line
// each, one JSON document, GitHub Actions workflow commands, a SARIF log or an HTML page.
enum class Format { Report, Long, Json, Github, Sarif, Html };

// When severities are coloured: on a terminal that NO_COLOR does not rule out, always or never.
enum class ColourWhen { Auto, Always, Never };

struct Options {
  bool compact = false;
  Format format = Format::Report;
  // --fail-on: a finding of this severity or a graver one makes the run end with code 1; Note
  // (from "none") never does.
  findings::Severity fail_on = findings::Severity::Note;
  ColourWhen colour = ColourWhen::Auto;
  std::string keep_folder;  // -k: where to write the listings; empty for none
  std::string output_file;  // -o: where the findings go; empty for standard output
  std::string prune_to;     // --prune: where to write the cleaned copy; empty for none
  bool prune_notes = false; // --prune-notes: also leave out what only notes find unneeded
  std::vector<std::string> keep_patterns; // --keep: members kept whatever the audit says
  unsigned jobs = 0;                      // -j: threads that inflate members; 0 for the default
  std::size_t line_limit = k_default_line_mib * k_mib;
  std::size_t listing_limit = k_default_listing_mib * k_mib;
  std::size_t configs_limit = k_default_configs_mib * k_mib;
  std::size_t max_findings = k_default_max_findings;
  std::size_t findings_limit = k_default_findings_mib * k_mib;
  std::string archive;
  std::vector<std::string> configs;
  std::vector<std::string> archives; // every archive to audit, in turn (operands.h)
};

enum class CommandLineResult { Run, Help, Version, Usage, OutOfMemory };

// Reads the arguments into `options`; Usage with `problem` set when they fit no form.
CommandLineResult read_command_line(int argc, const char* const* argv, Options& options,
                                    std::string& problem);

// The usage text, ended by a line feed.
std::string usage_text();

// The threads to use: -j N, or else the hardware threads, at most 256.
unsigned thread_count(const Options& options);

} // namespace ztd_audit
