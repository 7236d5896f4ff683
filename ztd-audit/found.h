#pragma once
// The findings of ztd-audit's audits: copied out of the cores as they come, each report line
// shown at once when the report is the output, and then placed in the archive, at the member
// (with its real case) and line that the cores' listing or config line stands for.
#include "finding.h"
#include "listings.h"
#include "member.h"
#include "output.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// How text goes to a terminal: severities coloured, control characters shown as ^X.
struct Style {
  bool colour = false;
  bool escape = false;
};

struct Found {
  findings::Kind kind = findings::Kind::MissingFile;
  findings::Severity severity = findings::Severity::Warning;
  std::string path, related, detail; // as the core's finding gives them
  std::string report_line;           // the report's own line, without its line feed; "" for notes
  std::string message;               // the finding as a sentence for a diagnostic
  findings::Place place, related_place;
  // Where it lies, once located: the member, the file as diagnostics name it, and the line.
  std::string member;   // the member's name as the archive holds it; "" for none
  std::string file;     // the member (under a folder's path), the config on disk, or the archive
  std::size_t line = 0; // from 1; 0 for none
  std::string related_member;
};

// Writes the texts of findings into `text` through one output buffer.
struct TextWriter {
  std::string text;
  std::unique_ptr<common::Output> out;
};

// Keeps the findings that a core hands over; with `echo`, writes each report line there as it
// comes, as the two programs would (not in a compact run, but for the saved lines).
struct Collector {
  std::vector<Found>* found = nullptr;
  common::Output* echo = nullptr;
  bool compact = false;
  Style style;
  TextWriter writer;
};

void start_collector(Collector& collector, std::vector<Found>& found, common::Output* echo,
                     bool compact, Style style);
findings::Sink sink_of(Collector& collector);

// `text` with its control characters shown as ^X when `style` asks for it.
std::string shown(std::string_view text, Style style);

// The file that diagnostics name for a member: the member's name, below the folder's path when
// the archive is a folder.
std::string member_file(const std::string& archive, bool folder, const std::string& member);

// The sequence that starts the colour of `severity`, and the one that ends every colour.
std::string_view colour_of(findings::Severity severity);
constexpr std::string_view k_colour_end = "\x1b[0m";

// The report line with its prefix ("***** Error:" and so on) coloured and control characters
// shown, as `style` asks, and its line feed.
void append_styled_line(std::string& out, std::string_view line, findings::Severity severity,
                        Style style);

// What a place is found through: the archive, the listings' members, and the config audited.
struct Where {
  const std::vector<Member>* members = nullptr;
  const Listings* listings = nullptr;
  std::string archive;     // the path on the command line
  bool folder = false;     // the archive is a folder: members lie under its path
  std::string config_file; // the config's name on the command line or in the archive
  std::size_t config_member = SIZE_MAX;
};

// Places every finding; a replayed line of the saved palette audit takes the place, kind and
// message of the palette finding it came from (`palette`, already placed), and keeps its own
// report line and severity.
void locate_findings(std::vector<Found>& found, const Where& where,
                     const std::vector<Found>& palette);

// One config's audit, as every format shows it.
struct AuditedConfig {
  std::string heading;       // the name in its "=== NAME ===" line
  std::string member;        // the config's member; "" for a config on disk
  std::string file;          // as diagnostics name it
  std::string internal_name; // what the audit matches paths by
  std::vector<Found> found;
};

// Advice about a likely cause of many findings, given at most once per run.
struct Hint {
  const char* kind = ""; // "wrong_top_folder", "short_internal_name", "backslash", "value_cut"
  std::string member;    // "" for none
  std::string file;
  std::size_t line = 0;
  std::string message;
};

// FILE, or FILE:LINE when there is a line.
std::string file_and_line(const std::string& file, std::size_t line);

} // namespace ztd_audit
