#pragma once
// The findings of a run in the forms other than the report, written one config at a time as
// its audit ends, between a start and an end of the run:
//   long    FILE:LINE: SEVERITY: MESSAGE (or FILE: SEVERITY: MESSAGE), notes included, then
//           "totals: N errors, N warnings, N efficiency messages, N notes"
//   json    one document: the archive, each config with its findings and totals, the hints
//   github  GitHub Actions workflow commands: ::error, ::warning, and ::notice for efficiency
//           messages, notes and hints
// and the hints and notes as the text formats give them, on standard error.
#include "command_line.h"
#include "output.h"
#include "report/collection.h"
#include "report/hints.h"
#include "report/json_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ztd_audit {

// Whether a finding of `severity` or a graver one is counted in `totals`; never for Note.
bool has_finding_at(const Totals& totals, findings::Severity severity);

// Where a run's findings go, and in what form.
struct RunWriter {
  common::Output* out = nullptr;
  Format format = Format::Report;
  Style style;
  JsonWriter json; // the JSON document, while it is written
};

// What comes before the first config.
void write_run_start(RunWriter& writer, const std::string& archive);
// One config's findings. Names and texts that are not UTF-8 have each bad byte replaced by
// U+FFFD in JSON.
void write_config(RunWriter& writer, const AuditedConfig& config);
// What comes after the last config: the totals and the hints where the format holds them.
void write_run_end(RunWriter& writer, const std::vector<Hint>& hints, const Totals& totals);

// "ztd-audit: hint: FILE:LINE: MESSAGE" lines.
void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style);

// For the report, which shows no notes: one line that says how many there are, if any.
void write_note_count(std::FILE* file, const Totals& totals);

} // namespace ztd_audit
