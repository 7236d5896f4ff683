/*
 * Turns each finding that an audit hands over into a Found with its member, file and line, then
 * counts it and shows or keeps it. Collector::take hands it to collect, which first weighs it
 * against the whole archive, then places it, lets the watcher and the marker see it, adds it to
 * the config's totals, echoes it and keeps it within the limits. A held Found has only a view of
 * its path, and message_of and report_line_of make its texts on demand. The helpers after that
 * look up why a finding is set aside and join paths.
 */
#include "ztd-audit/report/collection.h"

#include "ztd-audit/archive/listed_names.h"

#include <new>

namespace ztd_audit {
namespace {

// The same value as the default of Found::member_index and related_index, so a Found that was
// placed at no member compares equal to it.
constexpr std::size_t k_no_member = SIZE_MAX;

// The member that an origin lies in, if any, and the line there.
std::size_t member_of(const findings::Origin& origin, std::size_t count, std::size_t& line) {
  line = 0;
  std::size_t member = k_no_member;
  if (origin.input == k_member_list) {
    // A list line of 0 wraps round to SIZE_MAX, which the range check at the end turns into no
    // member.
    member = static_cast<std::size_t>(origin.line) - 1;
  } else if (origin.input != k_disk_config && origin.input != 0) {
    member = origin.input - 1;
    line = static_cast<std::size_t>(origin.line);
  }
  return member < count ? member : k_no_member;
}

// The finding as its message names it: a member that it is about by the member's name as the
// archive holds it.
findings::Finding named_finding(findings::Finding finding, const Found& found) {
  // Reads the member and the related member from `found`, so both must be filled in before the
  // message is made. Kinds that are not about a member keep the path that the audit gave.
  if (found.member_index != k_no_member && is_about_member(finding.kind)) {
    finding.path = found.member;
    if (!found.related_member.empty()) finding.related = found.related_member;
  }
  return finding;
}

// The finding that a held Found's texts are made from.
findings::Finding finding_of(const Found& found) {
  // Origins and detail are not restored: a finding is held only when its detail is empty, and its
  // place is already in the Found.
  findings::Finding finding;
  finding.kind = found.kind;
  finding.severity = found.severity;
  finding.path = found.held_path;
  finding.related = found.related;
  finding.replayed = true;
  return finding;
}

} // namespace

Found placed(const findings::Finding& finding, const Places& places, const AuditedConfig& config) {
  const std::vector<Member>& members = *places.members;
  Found found;
  found.kind = finding.kind;
  found.severity = finding.severity;
  // A replayed finding carries no detail; its path is the run's saved palette audit's.
  found.held = finding.replayed && finding.detail.empty();
  if (found.held)
    found.held_path = finding.path;
  else
    found.path = finding.path;
  found.related = finding.related;
  // Notes have no report line, and a held finding gets its line from report_line_of when it is
  // written.
  if (finding.severity != findings::Severity::Note && !found.held)
    found.report_line = findings::report_line(finding);
  std::size_t line = 0;
  const std::size_t member = member_of(finding.origin, members.size(), line);
  if (member != k_no_member) {
    found.member = members[member].name;
    found.member_index = member;
    found.file = member_file(places, found.member);
    found.line = line;
    // Sizes are given only where the finding is about the member itself, not where it merely lies
    // in one, as at a line of a config.
    if (is_about_member(finding.kind)) {
      found.sized = true;
      found.size = members[member].uncompressed_size;
      found.stored_size = members[member].compressed_size;
    }
  } else if (finding.origin.input == k_disk_config) {
    found.file = config.file;
    found.line = static_cast<std::size_t>(finding.origin.line);
  } else {
    // An origin that leads to no member and no config on disk falls back to the archive as a
    // whole, with the line left at 0.
    found.file = places.archive;
  }
  std::size_t related_line = 0;
  const std::size_t related = member_of(finding.related_origin, members.size(), related_line);
  if (related != k_no_member) {
    found.related_member = members[related].name;
    found.related_index = related;
  }
  // Comes last, as named_finding takes the member names set above.
  if (!found.held) found.message = findings::message(named_finding(finding, found));
  return found;
}

// For a finding that is not held, the view points into `found` and lasts no longer than its path
// does.
std::string_view path_of(const Found& found) {
  return found.held ? found.held_path : std::string_view(found.path);
}

std::string report_line_of(const Found& found) {
  if (!found.held) return found.report_line;
  // Keeps the rule of placed(), that a note has an empty report line, for held findings too.
  if (found.severity == findings::Severity::Note) return {};
  return findings::report_line(finding_of(found));
}

std::string message_of(const Found& found) {
  if (!found.held) return found.message;
  return findings::message(named_finding(finding_of(found), found));
}

std::size_t held_bytes(const Found& found) {
  std::size_t bytes = sizeof(Found);
  // Counts capacity, what the strings have reserved, rather than their length. The text behind
  // held_path is the run's and is not counted.
  for (const std::string* text : {&found.path, &found.related, &found.report_line, &found.message,
                                  &found.member, &found.file, &found.related_member, &found.keep})
    bytes += text->capacity();
  return bytes;
}

namespace {

// Whether the archive holds a member of this name as the audit compares names.
bool archive_holds(Collector& collector, std::string_view path) {
  if (!collector.have_audited_names) {
    for (const Member& member : *collector.places->members)
      collector.audited_names.insert(name_as_audited(member));
    // Set only after the loop, so that a set cut short by lack of memory does not pass for a whole
    // one. A flag, unlike a test for an empty set, also keeps an archive without members from
    // being gone through again.
    collector.have_audited_names = true;
  }
  return collector.audited_names.count(std::string(path)) != 0;
}

// What needs a member that one config's efficiency line calls unneeded, where the archive as a
// whole needs it; false where the line stands.
bool needed_by_archive(const ArchiveView& view, const AuditedConfig& audited,
                       const findings::Finding& finding, std::string& detail,
                       const std::string*& config) {
  // `detail` and `config` are written only once the member is known to be needed; on false they
  // are as the caller set them.
  if (!findings::has_trait(finding.kind, findings::k_calls_unneeded)) return false;
  if (finding.origin.input != k_member_list) return false;
  const std::size_t member = static_cast<std::size_t>(finding.origin.line) - 1;
  if (member >= view.verdicts->size() || (*view.verdicts)[member].state != MemberState::Needed)
    return false;
  const std::uint32_t namer = (*view.named_by)[member];
  const std::uint8_t marks = (*view.marks)[member];
  // `named_by` holds just the first config that names the member. Where that is the config being
  // audited, saying that it does not name the member would contradict itself, so the reasons below
  // are tried instead.
  if (namer != k_named_by_none && namer != view.config) {
    // Points into the view's own list, and the Found keeps this pointer: config_names must stay
    // unchanged while findings are kept.
    config = &view.config_names[namer];
    detail = audited.heading + " does not name it, but " + *config + " does";
  } else if ((marks & k_keeps_dir1) != 0) {
    detail = "no image names it, but it keeps a dir1 setting found";
  } else if (view.repaired) {
    detail = "the layout as a cleaned copy repairs it uses it";
  } else {
    detail = "an image names it";
  }
  detail += ", so the archive needs it";
  return true;
}

void collect(Collector& collector, const findings::Finding& given) {
  std::string detail;
  const std::string* needed_by = nullptr;
  findings::Finding finding = given;
  if (collector.archive != nullptr &&
      needed_by_archive(*collector.archive, *collector.config, given, detail, needed_by)) {
    // Recast before it is placed, so that the totals, the echo and the kept finding all go by the
    // new kind and severity.
    finding.kind = findings::Kind::NeededByArchive;
    finding.severity = findings::about(finding.kind).severity;
    finding.detail = detail;
    finding.replayed = false;
  }
  // A reference outside the animal's folder is in no list of the core, but may well be in the
  // archive: only a missing one is noted.
  if (finding.kind == findings::Kind::OutsideAnimal && archive_holds(collector, finding.path))
    return;
  Found found = placed(finding, *collector.places, *collector.config);
  found.needed_by = needed_by;
  if (collector.watcher != nullptr) collector.watcher->watch(*collector.config, found);
  // A cut value is told once, as a hint, not as a finding of its config.
  if (findings::has_trait(finding.kind, findings::k_told_as_hint)) return;
  // Counted before it is marked: a finding set aside is in its severity's count as well. One
  // suppressed warning adds 1 to warnings, to suppressed and to its severity's set_aside, which
  // leaves 0 that stand.
  count_finding(collector.config->totals, found.severity);
  if (collector.marker != nullptr) {
    // Must come before the look-up below, which reads the suppression that the marker sets.
    collector.marker->mark(collector.config->heading, found);
    if (const SuppressionReason* reason =
            suppression_of(collector.places->suppressions, found.suppression))
      count_set_aside(collector.config->totals, *reason, found.severity);
  }
  if (found.sized && findings::has_trait(found.kind, findings::k_calls_unneeded)) {
    ++collector.config->totals.unneeded_members;
    // Adds the bytes taken in the archive, not the uncompressed size.
    collector.config->totals.unneeded_bytes += found.stored_size;
  }
  if (collector.echo != nullptr && finding.severity != findings::Severity::Note &&
      (!collector.compact || findings::shown_when_compact(finding))) {
    std::string line;
    append_styled_line(line, report_line_of(found), found.severity, collector.style);
    write_text(*collector.echo, line);
  }
  const bool pair = found.kind == findings::Kind::Duplicate && found.member_index != SIZE_MAX &&
                    found.related_index != SIZE_MAX;
  // Recorded even when findings are not kept. The last index stays SIZE_MAX unless the finding
  // gets past both limits below.
  if (pair)
    collector.config->duplicates.push_back({found.member_index, found.related_index, SIZE_MAX});
  if (!collector.keep) return;
  if (collector.config->found.size() >= collector.max_findings) {
    collector.too_many = true;
    return;
  }
  const std::size_t bytes = held_bytes(found);
  // Subtracts rather than adds, so that the sum cannot overflow; finding_bytes never exceeds the
  // limit, as it grows only after this check. With a limit of 1000 and 900 taken, 100 bytes still
  // fit and 101 do not. A smaller finding that comes later may still be kept.
  if (bytes > collector.max_finding_bytes - collector.finding_bytes) {
    collector.too_large = true;
    return;
  }
  collector.finding_bytes += bytes;
  // The size before push_back is the index that this finding is about to get.
  if (pair) collector.config->duplicates.back().found = collector.config->found.size();
  collector.config->found.push_back(std::move(found));
}

} // namespace

void Collector::take(const findings::Finding& finding) {
  // After memory ran out nothing more is shown, so that what was shown is the report's start.
  if (out_of_memory) return;
  try {
    collect(*this, finding);
  } catch (const std::bad_alloc&) {
    // The finding may have been counted before memory ran out, so the totals can include one that
    // was neither shown nor kept.
    out_of_memory = true;
  }
}

void count_finding(Totals& totals, findings::Severity severity) {
  switch (severity) {
  case findings::Severity::Error:
    ++totals.errors;
    break;
  case findings::Severity::Warning:
    ++totals.warnings;
    break;
  case findings::Severity::Efficiency:
    ++totals.efficiency;
    break;
  case findings::Severity::Note:
    ++totals.notes;
    break;
  }
}

void add_totals(Totals& totals, const Totals& more) {
  totals.errors += more.errors;
  totals.warnings += more.warnings;
  totals.efficiency += more.efficiency;
  totals.notes += more.notes;
  totals.suppressed += more.suppressed;
  totals.baseline += more.baseline;
  for (std::size_t i = 0; i < 4; ++i) totals.set_aside[i] += more.set_aside[i];
}

const SuppressionReason* suppression_of(const std::vector<SuppressionReason>* table,
                                        std::uint16_t mark) {
  // A mark is 1 + the index in the table: with two reasons, marks 1 and 2 give entries 0 and 1,
  // while 0 and 3 give none. The pointer returned is into the table and holds only while that does
  // not grow.
  if (mark == 0 || table == nullptr || mark > table->size()) return nullptr;
  return &(*table)[mark - 1u];
}

std::string suppression_text(const SuppressionReason& reason) {
  if (reason.kind == SuppressionKind::Baseline) return "in the baseline";
  return reason.reason.empty() ? "by " + reason.rule : reason.reason;
}

void count_set_aside(Totals& totals, const SuppressionReason& reason, findings::Severity severity) {
  ++(reason.kind == SuppressionKind::Baseline ? totals.baseline : totals.suppressed);
  // The severity's value is the index, so it must stay below the four places of Totals::set_aside,
  // which add_totals goes through too.
  ++totals.set_aside[static_cast<std::size_t>(severity)];
}

bool is_about_member(findings::Kind kind) {
  return findings::has_trait(kind, findings::k_about_member);
}

std::string member_file(const Places& places, const std::string& member) {
  return places.folder ? joined_path(places.archive, member, k_path_separator) : member;
}

namespace {

// Appends `text` with its separators as `separator`, a run of them as one; `keep_share` keeps
// a leading pair.
void append_separated(std::string& out, std::string_view text, char separator, bool keep_share) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = separator == '\\' && text[i] == '/' ? '\\' : text[i];
    // Looks at the end of `out`, not of `text`, so a run that spans two calls is joined as well.
    // With '/', "a//b" becomes "a/b"; with '\\' and keep_share, three leading separators become
    // two, as only the second one finds `out` one character long.
    const bool follows = !out.empty() && out.back() == separator;
    if (c == separator && follows && !(keep_share && out.size() == 1)) continue;
    out += c;
  }
}

} // namespace

std::string joined_path(std::string_view folder, std::string_view name, char separator) {
  std::string path;
  append_separated(path, folder, separator, separator == '\\');
  // Nothing is put after a bare drive: "Z:" and "a.txt" give "Z:a.txt", while "Z:" and "/a.txt"
  // keep the name's own separator, as '\\'.
  const bool drive = separator == '\\' && path.size() == 2 && path[1] == ':';
  // An empty folder adds no separator, which would turn a relative name into an absolute path.
  if (!path.empty() && path.back() != separator && !drive) path += separator;
  if (!path.empty() && path.back() == separator)
    while (!name.empty() &&
           (name.front() == separator || (separator == '\\' && name.front() == '/')))
      name.remove_prefix(1);
  append_separated(path, name, separator, false);
  return path;
}

std::string file_and_line(const std::string& file, std::size_t line) {
  return line == 0 ? file : file + ":" + std::to_string(line);
}

std::string full_message(const Found& found) {
  if (found.keep.empty()) return message_of(found);
  return message_of(found) + ". Keep " + found.keep + ", the copy that a config names";
}

} // namespace ztd_audit
