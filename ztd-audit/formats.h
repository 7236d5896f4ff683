#pragma once
// The findings of a run in the forms other than the report:
//   long    FILE:LINE: SEVERITY: MESSAGE (or FILE: SEVERITY: MESSAGE), notes included, then
//           "totals: N errors, N warnings, N efficiency messages, N notes"
//   json    one document: the archive, each config with its findings and totals, the hints
//   github  GitHub Actions workflow commands: ::error, ::warning, and ::notice for efficiency
//           messages, notes and hints
// and the hints as the text formats give them, on standard error.
#include "found.h"
#include "output.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ztd_audit {

struct Totals {
  long long errors = 0, warnings = 0, efficiency = 0, notes = 0;
};

Totals count_findings(const std::vector<Found>& found);
Totals count_findings(const std::vector<AuditedConfig>& configs);

// Whether a finding of `severity` or a graver one was found; never for Note.
bool has_finding_at(const std::vector<AuditedConfig>& configs, findings::Severity severity);

void write_long(common::Output& out, const std::vector<AuditedConfig>& configs, Style style);
void write_github(common::Output& out, const std::vector<AuditedConfig>& configs,
                  const std::vector<Hint>& hints, Style style);
// Names and texts that are not UTF-8 have each bad byte replaced by U+FFFD.
void write_json(common::Output& out, const std::string& archive,
                const std::vector<AuditedConfig>& configs, const std::vector<Hint>& hints);

// "ztd-audit: hint: FILE:LINE: MESSAGE" lines.
void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style);

// For the report, which shows no notes: one line that says how many there are, if any.
void write_note_count(std::FILE* file, const std::vector<AuditedConfig>& configs);

} // namespace ztd_audit
