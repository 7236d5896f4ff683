/*
 * Copies findings from an audit into Found records and later ties each to a member, file and line.
 * While the audit runs, the sink from sink_of calls take for each finding, which renders its
 * texts, echoes the report line if asked and stores the record. After that, locate_findings uses
 * the listings in Where to turn listing line numbers into members, and rewrites some messages with
 * the members' real names. Texts are rendered through a TextWriter, which has to be started before
 * its first use.
 */
#include "found.h"

#include "terminal.h"

#include <algorithm>
#include <unordered_set>

namespace ztd_audit {
namespace {

// The output keeps the address of writer.text, so a started TextWriter must stay where it is, and
// so must the Collector that holds one. Moving it would leave the output writing into the old
// string.
void start_writer(TextWriter& writer) {
  writer.out = std::make_unique<common::Output>();
  common::output_to_string(*writer.out, &writer.text);
}

// What `write` writes for `finding`, without its line feed.
std::string written(TextWriter& writer, void (*write)(common::Output&, const findings::Finding&),
                    const findings::Finding& finding) {
  // The writer is reused for each text, so the previous one is cleared first. The flush is needed
  // before reading, as the output may still hold the text in its buffer; the caller gets a copy
  // that the next call can't change.
  writer.text.clear();
  write(*writer.out, finding);
  common::flush_output(*writer.out);
  if (!writer.text.empty() && writer.text.back() == '\n') writer.text.pop_back();
  return writer.text;
}

// The sink's callback; `context` is the Collector that sink_of passed. Each finding is stored,
// even one that the echo leaves out.
void take(void* context, const findings::Finding& finding) {
  Collector& collector = *static_cast<Collector*>(context);
  Found found;
  found.kind = finding.kind;
  found.severity = finding.severity;
  found.path = finding.path;
  found.related = finding.related;
  found.detail = finding.detail;
  found.place = finding.place;
  found.related_place = finding.related_place;
  found.report_line = written(collector.writer, findings::write_report_line, finding);
  found.message = written(collector.writer, findings::write_message, finding);
  // Echoing comes before the push, which moves report_line away. Compact runs echo only what
  // shown_when_compact accepts.
  if (collector.echo != nullptr && finding.severity != findings::Severity::Note &&
      (!collector.compact || findings::shown_when_compact(finding))) {
    std::string line;
    append_styled_line(line, found.report_line, found.severity, collector.style);
    write_text(*collector.echo, line);
  }
  collector.found->push_back(std::move(found));
}

// The member that line `line` of a listing comes from.
std::size_t member_of_line(const std::vector<std::size_t>& members, std::size_t line) {
  return line >= 1 && line <= members.size() ? members[line - 1] : SIZE_MAX;
}

std::size_t member_of(const findings::Place& place, const Where& where) {
  const Listings& listings = *where.listings;
  switch (place.input) {
  case findings::Input::MediaListing:
    return member_of_line(listings.media_members, place.line);
  case findings::Input::TxtListing:
    return member_of_line(listings.txt_members, place.line);
  case findings::Input::PalListing:
    return member_of_line(listings.pal_members, place.line);
  case findings::Input::Dir1Listing:
    return member_of_line(listings.dir1_members, place.line);
  case findings::Input::PalsListing:
    return member_of_line(listings.pals_members, place.line);
  case findings::Input::Config:
    // SIZE_MAX for a config on disk, which place() then names by config_file.
    return where.config_member;
  case findings::Input::None:
  case findings::Input::SavedOutput:
    break;
  }
  return SIZE_MAX;
}

// The message of a finding about a member itself, with the names as the archive holds them (as
// `zip -d` needs them) in place of the lower-cased ones.
std::string message_with_member_names(const Found& found, TextWriter& writer) {
  // Renders the message a second time from a rebuilt finding. A related path that belongs to no
  // member keeps the text the core gave.
  findings::Finding finding;
  finding.kind = found.kind;
  finding.severity = found.severity;
  finding.path = found.member;
  finding.related = found.related_member.empty() ? found.related : found.related_member;
  finding.detail = found.detail;
  return written(writer, findings::write_message, finding);
}

bool is_about_member(findings::Kind kind) {
  return kind == findings::Kind::UnusedFile || kind == findings::Kind::Duplicate ||
         kind == findings::Kind::UnusedPalette;
}

// Fills in the member, then the file, the line and the related member, and last the message, which
// needs both member names.
void place(Found& found, const Where& where, TextWriter& writer) {
  const std::size_t member = member_of(found.place, where);
  if (member != SIZE_MAX) {
    found.member = (*where.members)[member].name;
    found.file = member_file(where.archive, where.folder, found.member);
  } else if (found.place.input == findings::Input::Config) {
    found.file = where.config_file;
  } else {
    found.file = where.archive;
  }
  found.line = 0;
  // Only a config or a dir1 listing leads to a line inside the named file. For the other listings
  // the line number merely selects a member, so the line stays 0.
  if (found.place.input == findings::Input::Config) found.line = found.place.line;
  const std::vector<std::uint64_t>& dir1_lines = where.listings->dir1_member_lines;
  if (found.place.input == findings::Input::Dir1Listing && found.place.line >= 1 &&
      found.place.line <= dir1_lines.size())
    found.line = dir1_lines[found.place.line - 1];
  const std::size_t related = member_of(found.related_place, where);
  if (related != SIZE_MAX) found.related_member = (*where.members)[related].name;
  // Other kinds keep the message rendered in take.
  if (member != SIZE_MAX && is_about_member(found.kind))
    found.message = message_with_member_names(found, writer);
}

} // namespace

// Call this before handing out sink_of: take writes through the writer started here. The collector
// keeps pointers to `found` and `echo`, so both must outlive the audit.
void start_collector(Collector& collector, std::vector<Found>& found, common::Output* echo,
                     bool compact, Style style) {
  collector.found = &found;
  collector.echo = echo;
  collector.compact = compact;
  collector.style = style;
  start_writer(collector.writer);
}

std::string shown(std::string_view text, Style style) {
  return style.escape ? common::shown(text) : std::string(text);
}

std::string member_file(const std::string& archive, bool folder, const std::string& member) {
  // With the folder "work", the member "animals/a.ani" gives "work/animals/a.ani"; in an archive
  // file it stays "animals/a.ani".
  return folder ? archive + "/" + member : member;
}

// Bold red, magenta and cyan; a note is only bold.
std::string_view colour_of(findings::Severity severity) {
  switch (severity) {
  case findings::Severity::Error:
    return "\x1b[1;31m";
  case findings::Severity::Warning:
    return "\x1b[1;35m";
  case findings::Severity::Efficiency:
    return "\x1b[1;36m";
  case findings::Severity::Note:
    break;
  }
  return "\x1b[1m";
}

findings::Sink sink_of(Collector& collector) {
  // The sink points at the collector and doesn't own it.
  return {take, &collector};
}

void append_styled_line(std::string& out, std::string_view line, findings::Severity severity,
                        Style style) {
  // The prefix runs to the first ':' of "***** Error:", "* Efficiency:" or "Warning:".
  const std::size_t colon = line.find(':');
  const bool prefixed = (line.substr(0, 1) == "*" || line.substr(0, 8) == "Warning:") &&
                        colon != std::string_view::npos;
  // Only the prefix is coloured, and it is cut from `line` so that it isn't written twice. In "*
  // Efficiency: x" the colour covers "* Efficiency:" and " x" follows plain. Without colour the
  // whole line goes through shown().
  if (style.colour && prefixed) {
    out += colour_of(severity);
    out += line.substr(0, colon + 1);
    out += k_colour_end;
    line.remove_prefix(colon + 1);
  }
  out += shown(line, style);
  out += '\n';
}

void locate_findings(std::vector<Found>& found, const Where& where,
                     const std::vector<Found>& palette) {
  // A reference outside the animal's folder is in no list of the core, but may well be in the
  // archive: only a missing one is noted.
  const auto outside = [](const Found& each) { return each.kind == findings::Kind::OutsideAnimal; };
  // The set of names is built only when some finding needs it.
  if (std::any_of(found.begin(), found.end(), outside)) {
    std::unordered_set<std::string> members;
    for (const Member& member : *where.members) members.insert(name_as_audited(member));
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const Found& each) {
                                 return outside(each) && members.count(each.path) != 0;
                               }),
                found.end());
  }
  TextWriter writer;
  start_writer(writer);
  for (Found& each : found) {
    const std::size_t saved = each.place.line;
    // Line n of the saved output stands for palette[n - 1]. A replayed finding whose line is out
    // of that range falls through to place(), which names the archive with no line.
    if (each.kind == findings::Kind::Replayed && each.place.input == findings::Input::SavedOutput &&
        saved >= 1 && saved <= palette.size()) {
      // The assignment below replaces the whole record, so the two values to keep are taken out
      // first.
      std::string report_line = std::move(each.report_line);
      const findings::Severity severity = each.severity;
      each = palette[saved - 1];
      each.report_line = std::move(report_line);
      each.severity = severity;
      // The palette finding was placed already; placing it again with this config's Where could
      // change its file.
      continue;
    }
    place(each, where, writer);
  }
}

std::string file_and_line(const std::string& file, std::size_t line) {
  return line == 0 ? file : file + ":" + std::to_string(line);
}

} // namespace ztd_audit
