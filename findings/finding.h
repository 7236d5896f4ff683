#pragma once
// A finding: one message of an audit's report as a record, with the input line it comes from.
// The cores of both programs hand every finding to a sink; the default sink writes the report's
// own line, and ztd-audit's sinks also keep the findings to show them in other forms.
#include "output.h"

#include <cstddef>
#include <string_view>

namespace findings {

// As the report's prefix says: "*****" an error, "***" or a bare "Warning:" a warning, "*" an
// efficiency message. Notes are never in the report.
enum class Severity : unsigned char { Error, Warning, Efficiency, Note };

enum class Kind : unsigned char {
  MissingFile,        // a reference line names a file of the animal's folder that is not there
  MissingGeneralInfo, // the general-info reference is not in the txt list
  Duplicate,          // a txt file has the CRC-32 of an earlier one
  UnusedFile,         // no reference names a wav or txt file
  UnusedPalette,      // no image names a palette file
  Dir1Missing,        // an animation's dir1 setting names a folder without palettes
  PaletteMissing,     // an image names a palette file that is not there
  Backslash,          // a missing palette name is written with backslashes
  Replayed,           // a line of the saved palette audit, shown again by the reference audit
  OutsideAnimal,      // a reference outside the animal's folder that the archive lacks
  ValueCut,           // a config value with an inner blank, of which the first word is read
};

// The input that a finding's line number counts in.
enum class Input : unsigned char {
  None,
  MediaListing,
  TxtListing,
  Config,
  SavedOutput,
  PalListing,
  Dir1Listing,
  PalsListing,
};

struct Place {
  Input input = Input::None;
  std::size_t line = 0; // from 1; 0 when there is no line
};

// The texts live only as long as the call that hands the finding on. A core with no sink fills
// in only what the report line needs.
struct Finding {
  Kind kind = Kind::MissingFile;
  Severity severity = Severity::Warning;
  std::string_view path; // as the report prints it (for Replayed, the saved line)
  Place place;
  std::string_view related; // the earlier file of a duplicate
  Place related_place;
  // MissingGeneralInfo: the internal name that the reference lacks; empty when it has it.
  // OutsideAnimal: the internal name. ValueCut: the whole value that was cut.
  std::string_view detail;
};

struct Sink {
  void (*take)(void* context, const Finding& finding) = nullptr;
  void* context = nullptr;
};

// Writes the finding's line of the report, line feed included; a note writes nothing. Inline,
// so that where the kind is known the report costs what writing its text costs.
[[gnu::always_inline]] inline void write_report_line(common::Output& out, const Finding& finding) {
  using common::write_text;
  const std::string_view path = finding.path;
  switch (finding.kind) {
  case Kind::MissingFile:
    write_text(out, "*** Warning: ");
    write_text(out, path);
    write_text(out, " is not in ztd.\n");
    return;
  case Kind::MissingGeneralInfo:
    if (finding.detail.empty()) {
      write_text(out, "*** Warning: ");
      write_text(out, path);
      write_text(out, " is not in ztd.\n");
    } else {
      write_text(out, "Warning: ");
      write_text(out, path);
      write_text(out, " does not have internal name ");
      write_text(out, finding.detail);
      write_text(out, ".\n");
    }
    return;
  case Kind::Duplicate:
    write_text(out, "* Efficiency: ");
    write_text(out, path);
    write_text(out, " is duplicate of another.\n");
    return;
  case Kind::UnusedFile:
    write_text(out, "* Efficiency: ");
    write_text(out, path);
    write_text(out, " not in uca, so not needed.\n");
    return;
  case Kind::UnusedPalette:
    write_text(out, path);
    write_text(out, "\n");
    return;
  case Kind::Dir1Missing:
    write_text(out, "***** Error: \".ani\" dir1 setting of ");
    write_text(out, path);
    write_text(out, " is not in ztd.\n");
    return;
  case Kind::PaletteMissing:
    write_text(out, "***** Error: ");
    write_text(out, path);
    write_text(out, " is not in ztd.\n");
    return;
  case Kind::Backslash:
    write_text(out, "***** Error: Pal file path has backslash.\n");
    return;
  case Kind::Replayed:
    if (path.substr(0, 1) == "*") {
      write_text(out, path);
      write_text(out, "\n");
    } else {
      write_text(out, "* Efficiency: ");
      write_text(out, path);
      write_text(out, " not used, so not needed.\n");
    }
    return;
  case Kind::OutsideAnimal:
  case Kind::ValueCut:
    return;
  }
}

// Whether a compact report, which counts Warnings and efficiency messages instead of showing
// them, still shows the finding: the saved palette audit's own lines are shown as they stand.
inline bool shown_when_compact(const Finding& finding) {
  return finding.kind == Kind::Replayed && finding.path.substr(0, 1) == "*";
}

// The finding as a sentence for a diagnostic: the report line without prefix, full stop and
// line feed, with the earlier file named for a duplicate; notes have their own.
void write_message(common::Output& out, const Finding& finding);

// "error", "warning", "efficiency" or "note".
std::string_view severity_name(Severity severity);
// The kind in snake case, for machine-readable output: "missing_file" and so on.
std::string_view kind_name(Kind kind);

// The severity of a saved report line from its prefix of stars.
inline Severity severity_of_line(std::string_view line) {
  std::size_t stars = 0;
  while (stars < line.size() && line[stars] == '*') ++stars;
  if (stars >= 5) return Severity::Error;
  if (stars >= 3) return Severity::Warning;
  return Severity::Efficiency;
}

} // namespace findings
