#pragma once
// What the run's stages read of the command line: reading an archive (its threads and what may
// be held in memory of it) and auditing it (what its findings may take, and which of them fail
// the run).
#include "findings/finding.h"

#include <cstddef>
#include <string>

namespace ztd_audit {

constexpr std::size_t k_mib = std::size_t{1} << 20;

// What may be held in memory unless the command line says otherwise.
constexpr std::size_t k_default_line_mib = 64;          // a config, a dir1 line or a palette name
constexpr std::size_t k_default_listing_mib = 1024;     // the dir1 lines, and the palette names
constexpr std::size_t k_default_configs_mib = 256;      // the configs' contents together
constexpr std::size_t k_default_max_findings = 1000000; // one config's findings
constexpr std::size_t k_default_findings_mib = 256;     // what one config's findings take
constexpr std::size_t k_default_baseline_mib = 64;      // the --baseline document

struct ReadSettings {
  unsigned jobs = 0; // -j: threads that inflate members; 0 for the default
  std::size_t line_limit = k_default_line_mib * k_mib;
  std::size_t listing_limit = k_default_listing_mib * k_mib;
  std::size_t configs_limit = k_default_configs_mib * k_mib;
  bool check_data = false; // a cleaned copy checks each member's data against what the pass read
};

struct AuditSettings {
  // --fail-on: a finding of this severity or a graver one makes the run end with code 1; Note
  // (from "none") never does.
  findings::Severity fail_on = findings::Severity::Note;
  std::size_t max_findings = k_default_max_findings;
  std::size_t findings_limit = k_default_findings_mib * k_mib;
};

// What sets findings aside: an ignore file in place of each archive's own (the ignore file at
// its top), and a baseline. An ignore file is held whole, as a config is: --max-line-mib bounds
// it.
struct SuppressionSettings {
  std::string ignore_file;   // --ignore; "" for each archive's own
  std::string baseline_file; // --baseline; "" for none
  std::size_t baseline_limit = k_default_baseline_mib * k_mib;
};

// The threads to use: -j N, or else the hardware threads, at most 256.
unsigned thread_count(const ReadSettings& settings);

} // namespace ztd_audit
