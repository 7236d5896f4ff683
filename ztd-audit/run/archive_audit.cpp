/*
 * Feeds the palette audit and the reference audit from records of an archive, by giving each a
 * sources object whose methods the audit calls back. run_palette_audit comes first: SavedSink
 * catches its findings in a vector, which run_reference_audit then takes with a config and replays
 * through ReferenceSources::saved. Listings and lines held only by left-out members are passed
 * over. Each audit adds bits to a MemberUses once it has succeeded, reading them from the run's
 * lists before the run is released. Failures travel as StageFailure values, and a bad_alloc from
 * the copying done here ends up as NameMemory.
 */
#include "ztd-audit/run/archive_audit.h"

#include "refaudit/config_scan.h"
#include "refaudit/final_report.h"
#include "refaudit/media_listing.h"
#include "refaudit/refaudit_command_line.h"
#include "refaudit/reference_audit.h"
#include "refaudit/txt_list.h"
#include "tintaudit/dir1_check.h"
#include "tintaudit/image_palettes.h"
#include "tintaudit/palette_audit.h"
#include "tintaudit/palette_list.h"
#include "ztd-audit/report/collection.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <utility>

namespace ztd_audit {
namespace {

using common::StageFailure;

// A null left_out means that no member is left out; otherwise it is indexed by member, so it needs
// an entry for each one.
bool is_left_out(const ArchiveRecords& records, std::size_t member) {
  return records.left_out != nullptr && (*records.left_out)[member];
}

// Whether a member that is not left out holds the line: its first holder, or another.
template <typename Line> bool held_by_kept(const ArchiveRecords& records, const Line& line) {
  // When others.more is set the list of other holders is not the whole of them, so the line counts
  // as held without looking further.
  if (!is_left_out(records, line.member) || line.others.more) return true;
  for (const std::size_t member : line.others.members)
    if (!is_left_out(records, member)) return true;
  return false;
}

// The members of one listing, each as a record that stands for its member.
template <typename Take>
StageFailure each_listed(const ArchiveRecords& records, Listing listing, Take take) {
  const std::vector<ListedMember>& listed = *records.listed;
  // The position in the listing is the member's index, which is why the same i serves is_left_out
  // and take. The first failure ends the walk and is handed back unchanged.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].listing != listing || is_left_out(records, i)) continue;
    if (const StageFailure failure = take(i, listed[i].name); failure != StageFailure::None)
      return failure;
  }
  return StageFailure::None;
}

// The palette audit's sources: the archive's records.
struct PaletteSources final : tintaudit::AuditSources {
  explicit PaletteSources(const ArchiveRecords& records) : records(records) {}
  StageFailure palettes(tintaudit::TintRun& run) override;
  StageFailure dir1(tintaudit::TintRun& run) override;
  StageFailure pals(tintaudit::TintRun& run) override;
  const ArchiveRecords& records;
};

StageFailure PaletteSources::palettes(tintaudit::TintRun& run) {
  return each_listed(records, Listing::Pal, [&](std::size_t member, std::string_view name) {
    return tintaudit::add_palette(run, name, origin_of_member(member));
  });
}

StageFailure PaletteSources::dir1(tintaudit::TintRun& run) {
  StageFailure failure = tintaudit::start_dir1_check(run);
  for (const Dir1Line& line : records.pass->dir1_lines) {
    // Tested at the top so that a failure of start_dir1_check also stops the loop before its first
    // line.
    if (failure != StageFailure::None) break;
    if (!held_by_kept(records, line)) continue;
    // The origin is made from the record's own member and line, which lets held_dir1_value find
    // the record again from the finding.
    failure = tintaudit::check_dir1_value(run, tintaudit::find_dir1_value(line.text),
                                          {input_of_member(line.member), line.line});
  }
  // Runs after a failure too, so that a check once started is also finished.
  tintaudit::finish_dir1_check(run);
  return failure;
}

StageFailure PaletteSources::pals(tintaudit::TintRun& run) {
  tintaudit::start_image_palettes(run);
  StageFailure failure = StageFailure::None;
  for (const PaletteName& name : records.pass->palette_names) {
    if (failure != StageFailure::None) break;
    if (!held_by_kept(records, name)) continue;
    // Palette names carry no line of their own here, so the origin's line is 0.
    failure = tintaudit::check_palette_name(run, name.text, {input_of_member(name.member), 0});
  }
  tintaudit::finish_image_palettes(run);
  return failure;
}

// Where the palette audit's findings go; memory that runs out is told after the audit.
struct SavedSink final : findings::Sink {
  SavedSink(std::vector<SavedFinding>& saved, const ArchiveRecords& records)
      : saved(saved), records(records) {}
  void take(const findings::Finding& finding) override;
  std::vector<SavedFinding>& saved;
  const ArchiveRecords& records;
  bool out_of_memory = false;
};

// The value of the dir1 line that a missing dir1 value came from, where the records hold it, if
// it reads as the finding does; empty otherwise. The lines stand in archive order, and a
// member's in the order of their lines.
std::string_view held_dir1_value(const ArchiveRecords& records, const findings::Finding& finding) {
  if (finding.kind != findings::Kind::Dir1Missing || finding.origin.input == 0) return {};
  const std::size_t member = finding.origin.input - 1;
  const std::vector<Dir1Line>& lines = records.pass->dir1_lines;
  // The binary search depends on dir1_lines being sorted by member and then by line, the same
  // order that the comparison uses.
  const auto at = std::lower_bound(
      lines.begin(), lines.end(), std::make_pair(member, finding.origin.line),
      [](const Dir1Line& line, const std::pair<std::size_t, std::uint64_t>& place) {
        return line.member != place.first ? line.member < place.first : line.line < place.second;
      });
  if (at == lines.end() || at->member != member || at->line != finding.origin.line) return {};
  const std::string_view value = tintaudit::find_dir1_value(at->text);
  return value == finding.path ? value : std::string_view();
}

// Stores a finding for later replay. No exception leaves it: when memory runs out the flag is set,
// this finding is lost and later ones are ignored, and run_palette_audit reads the flag once the
// audit is over.
void SavedSink::take(const findings::Finding& finding) {
  if (out_of_memory) return;
  try {
    SavedFinding kept{finding.kind, finding.severity, {}, false, {}, finding.origin};
    const std::string_view held = held_dir1_value(records, finding);
    // A value that the records already hold is used from there, which spares a string for it;
    // other paths are copied, since the finding's own text need not last beyond this call.
    if (!held.empty()) {
      kept.held = true;
      kept.held_path = held;
    } else {
      kept.path = std::string(finding.path);
    }
    saved.push_back(std::move(kept));
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
}

// The reference audit's sources: the archive's records, the config and the palette audit's
// findings.
struct ReferenceSources final : refaudit::AuditSources {
  // Keeps references only, so the records, the saved findings and the config must all outlive the
  // audit that uses these sources.
  ReferenceSources(const ArchiveRecords& records, const std::vector<SavedFinding>& saved,
                   const ConfigToAudit& config)
      : records(records), saved_findings(saved), audited(config) {}
  StageFailure media(refaudit::RunState& run) override;
  StageFailure txt(refaudit::RunState& run) override;
  StageFailure config(refaudit::RunState& run) override;
  StageFailure saved(refaudit::RunState& run) override;
  const ArchiveRecords& records;
  const std::vector<SavedFinding>& saved_findings;
  const ConfigToAudit& audited;
};

StageFailure ReferenceSources::media(refaudit::RunState& run) {
  return each_listed(records, Listing::Media, [&](std::size_t member, std::string_view name) {
    return refaudit::add_media_path(run, name, origin_of_member(member));
  });
}

StageFailure ReferenceSources::txt(refaudit::RunState& run) {
  return each_listed(records, Listing::Txt, [&](std::size_t member, std::string_view name) {
    // The CRC-32 as unzip -v writes it.
    char checksum[9];
    // Eight lower-case hex digits with leading zeros and the ending null fill the nine characters
    // exactly: 0x1a2b becomes 00001a2b.
    std::snprintf(checksum, sizeof checksum, "%08lx",
                  static_cast<unsigned long>((*records.members)[member].crc32));
    return refaudit::add_txt_file(run, name, checksum, origin_of_member(member));
  });
}

StageFailure ReferenceSources::config(refaudit::RunState& run) {
  common::LineReader reader = common::line_reader_for_text(audited.content);
  const StageFailure failure = refaudit::scan_config_file(reader, run, audited.input);
  // The result is held in failure first so that the reader is released whether or not the scan
  // succeeded.
  common::release_line_reader(reader);
  return failure;
}

// Replays the findings in the order they were saved, rebuilding each from its kind, severity, path
// and origin.
StageFailure ReferenceSources::saved(refaudit::RunState& run) {
  for (const SavedFinding& each : saved_findings) {
    findings::Finding finding;
    finding.kind = each.kind;
    finding.severity = each.severity;
    finding.path = saved_path(each);
    finding.origin = each.origin;
    refaudit::replay_saved_finding(run, finding);
  }
  return StageFailure::None;
}

// What a list's record flag makes of its member in `uses`.
struct UseMark {
  char flag;
  std::uint8_t bit;
};

// Marks in `uses` the members of a list's records: `listed` on each, and the bit of each mark
// whose flag the record has. The records of ztd-audit's lists are lines of the member list.
void mark_uses(const common::RecordList& list, std::uint8_t listed,
               std::initializer_list<UseMark> marks, MemberUses& uses) {
  // Records differ in where the next one begins, so the walk follows record.next instead of a
  // fixed step.
  for (std::size_t offset = 0; offset < list.size;) {
    const common::Record record = common::record_at(list, offset);
    offset = record.next;
    // Record numbers count from one, so number 5 is member 4. A number of 0 wraps to the largest
    // unsigned value, which the range test below then skips.
    const std::uint64_t member = common::number_of(record) - 1;
    if (member >= uses.bits.size()) continue;
    // Bits are only added, never cleared, so marks from earlier audits into the same MemberUses
    // remain.
    uses.bits[member] |= listed;
    for (const UseMark& mark : marks)
      if (*record.flags & mark.flag) uses.bits[member] |= mark.bit;
  }
}

// The scan's record of its first header in another case, as ztd-audit holds it.
StageFailure copy_other_case(const refaudit::HeaderInOtherCase& header, OtherCaseSection& copy) {
  try {
    copy = OtherCaseSection{};
    if (header.line == 0) return StageFailure::None;
    copy.line = static_cast<std::size_t>(header.line);
    copy.kind = header.kind;
    copy.written = std::string(common::view_of(header.written));
    copy.values = header.values;
    // values keeps the full count, while the loop stops at k_passed_over_kept, so first_values can
    // be shorter than values says.
    for (std::size_t i = 0; i < header.values && i < refaudit::k_passed_over_kept; ++i)
      copy.first_values.emplace_back(common::view_of(header.first_values[i]));
    return StageFailure::None;
  } catch (const std::bad_alloc&) {
    return StageFailure::NameMemory;
  }
}

} // namespace

StageFailure run_palette_audit(const ArchiveRecords& records, std::vector<SavedFinding>& saved,
                               MemberUses& uses) {
  tintaudit::TintRun run;
  run.mark_dir1_keepers = true;
  SavedSink sink(saved, records);
  run.sink = &sink;
  PaletteSources sources(records);
  const tintaudit::AuditEnd end = tintaudit::run_palette_audit(run, sources);
  // After a failed audit the lists may be incomplete, so uses is left as it was.
  if (end.failure == StageFailure::None) {
    mark_uses(run.palettes.records, k_palette_listed,
              {{tintaudit::k_used, k_palette_named}, {tintaudit::k_keeps_dir1, k_keeps_dir1}},
              uses);
    uses.palettes_unjudged = run.backslash;
  }
  // Must come after mark_uses, which reads the records of the run's palette list.
  tintaudit::release_tint_run(run);
  // The audit cannot know that its sink ran out of memory, so that is turned into a failure here;
  // a failure of the audit itself takes precedence.
  if (end.failure == StageFailure::None && sink.out_of_memory) return StageFailure::NameMemory;
  return end.failure;
}

StageFailure run_reference_audit(const ArchiveRecords& records,
                                 const std::vector<SavedFinding>& saved,
                                 const ConfigToAudit& config, bool compact, common::Output& out,
                                 findings::Sink& sink, MemberUses& uses) {
  refaudit::RunState run;
  run.out = &out;
  run.sink = &sink;
  run.compact = compact;
  run.internal_name = refaudit::derive_internal_name(config.name);
  // The scan records a header in another case only when the caller gave somewhere to put it; the
  // copy below tests the same pointer.
  run.record_other_case = config.other_case != nullptr;
  ReferenceSources sources(records, saved, config);
  const refaudit::AuditEnd end = refaudit::run_reference_audit(run, sources);
  StageFailure failure = end.failure;
  if (failure == StageFailure::None)
    for (const refaudit::FileList* list : {&run.ani_list, &run.wav_list, &run.txt_list})
      mark_uses(list->records, k_listed, {{refaudit::k_used, k_named}}, uses);
  // Copied into the caller's own strings before the run state that holds the header is released.
  if (failure == StageFailure::None && config.other_case != nullptr)
    failure = copy_other_case(run.other_case, *config.other_case);
  refaudit::release_run_state(run);
  return failure;
}

// Gives one line for each saved finding, in saved order and ending in a newline, or an empty
// string when there are none. Only kind and path are filled in for report_line.
std::string saved_text(const std::vector<SavedFinding>& saved) {
  std::string text;
  for (const SavedFinding& each : saved) {
    findings::Finding finding;
    finding.kind = each.kind;
    finding.path = saved_path(each);
    text += findings::report_line(finding);
    text += '\n';
  }
  return text;
}

} // namespace ztd_audit
