#include "found.h"

#include "terminal.h"

#include <algorithm>
#include <unordered_set>

namespace ztd_audit {
namespace {

void append_text(std::string& out, std::string_view text, Style style) {
  if (style.escape) {
    common::append_shown(out, text);
  } else {
    out += text;
  }
}

std::string text_of(Collector& collector, void (*write)(common::Output&, const findings::Finding&),
                    const findings::Finding& finding) {
  collector.text.clear();
  write(*collector.scratch, finding);
  common::flush_output(*collector.scratch);
  if (!collector.text.empty() && collector.text.back() == '\n') collector.text.pop_back();
  return collector.text;
}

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
  found.report_line = text_of(collector, findings::write_report_line, finding);
  found.message = text_of(collector, findings::write_message, finding);
  if (collector.echo != nullptr && finding.severity != findings::Severity::Note &&
      (!collector.compact || findings::shown_when_compact(finding))) {
    collector.text.clear();
    append_styled_line(collector.text, found.report_line, found.severity, collector.style);
    write_text(*collector.echo, collector.text);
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
    return where.config_member;
  case findings::Input::None:
  case findings::Input::SavedOutput:
    break;
  }
  return SIZE_MAX;
}

// The message of a finding about a member itself, with the names as the archive holds them (as
// `zip -d` needs them) in place of the lower-cased ones.
std::string message_with_member_names(const Found& found) {
  findings::Finding finding;
  finding.kind = found.kind;
  finding.severity = found.severity;
  finding.path = found.member;
  finding.related = found.related_member.empty() ? found.related : found.related_member;
  finding.detail = found.detail;
  std::string text;
  auto out = std::make_unique<common::Output>();
  common::output_to_string(*out, &text);
  findings::write_message(*out, finding);
  common::flush_output(*out);
  return text;
}

bool is_about_member(findings::Kind kind) {
  return kind == findings::Kind::UnusedFile || kind == findings::Kind::Duplicate ||
         kind == findings::Kind::UnusedPalette;
}

void place(Found& found, const Where& where) {
  const std::size_t member = member_of(found.place, where);
  if (member != SIZE_MAX) {
    found.member = (*where.members)[member].name;
    found.file = where.folder ? where.archive + "/" + found.member : found.member;
  } else if (found.place.input == findings::Input::Config) {
    found.file = where.config_file;
  } else {
    found.file = where.archive;
  }
  found.line = 0;
  if (found.place.input == findings::Input::Config) found.line = found.place.line;
  const std::vector<std::uint64_t>& dir1_lines = where.listings->dir1_member_lines;
  if (found.place.input == findings::Input::Dir1Listing && found.place.line >= 1 &&
      found.place.line <= dir1_lines.size())
    found.line = dir1_lines[found.place.line - 1];
  const std::size_t related = member_of(found.related_place, where);
  if (related != SIZE_MAX) found.related_member = (*where.members)[related].name;
  if (member != SIZE_MAX && is_about_member(found.kind))
    found.message = message_with_member_names(found);
}

} // namespace

void start_collector(Collector& collector, std::vector<Found>& found, common::Output* echo,
                     bool compact, Style style) {
  collector.found = &found;
  collector.echo = echo;
  collector.compact = compact;
  collector.style = style;
  collector.scratch = std::make_unique<common::Output>();
  common::output_to_string(*collector.scratch, &collector.text);
}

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
  return {take, &collector};
}

void append_styled_line(std::string& out, std::string_view line, findings::Severity severity,
                        Style style) {
  // The prefix runs to the first ':' of "***** Error:", "* Efficiency:" or "Warning:".
  const std::size_t colon = line.find(':');
  const bool prefixed = (line.substr(0, 1) == "*" || line.substr(0, 8) == "Warning:") &&
                        colon != std::string_view::npos;
  if (style.colour && prefixed) {
    out += colour_of(severity);
    out += line.substr(0, colon + 1);
    out += k_colour_end;
    line.remove_prefix(colon + 1);
  }
  append_text(out, line, style);
  out += '\n';
}

void locate_findings(std::vector<Found>& found, const Where& where,
                     const std::vector<Found>& palette) {
  // A reference outside the animal's folder is in no list of the core, but may well be in the
  // archive: only a missing one is noted.
  std::unordered_set<std::string> members;
  for (const Member& member : *where.members) members.insert(name_as_audited(member));
  found.erase(std::remove_if(found.begin(), found.end(),
                             [&](const Found& each) {
                               return each.kind == findings::Kind::OutsideAnimal &&
                                      members.count(each.path) != 0;
                             }),
              found.end());
  for (Found& each : found) {
    const std::size_t saved = each.place.line;
    if (each.kind == findings::Kind::Replayed && each.place.input == findings::Input::SavedOutput &&
        saved >= 1 && saved <= palette.size()) {
      std::string report_line = std::move(each.report_line);
      const findings::Severity severity = each.severity;
      each = palette[saved - 1];
      each.report_line = std::move(report_line);
      each.severity = severity;
      continue;
    }
    place(each, where);
  }
}

std::string file_and_line(const std::string& file, std::size_t line) {
  return line == 0 ? file : file + ":" + std::to_string(line);
}

} // namespace ztd_audit
