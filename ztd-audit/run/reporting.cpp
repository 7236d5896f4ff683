#include "ztd-audit/run/reporting.h"

#include "common/terminal.h"
#include "refaudit/refaudit_command_line.h"
#include "refaudit/refaudit_exit_codes.h"
#include "ztd-audit/archive/listed_names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace ztd_audit {
namespace {

// How the output takes the findings: coloured in the text formats when asked or on a terminal
// that NO_COLOR leaves alone, control characters shown on a terminal and always in long, whose
// lines editors and CI runners read one finding a line. A file that -o names is no terminal.
Style output_style(const Options& options) {
  const bool terminal = options.output_file.empty() && common::is_terminal(stdout);
  const char* no_colour = std::getenv("NO_COLOR");
  const bool wanted =
      options.colour == ColourWhen::Always || (options.colour == ColourWhen::Auto && terminal &&
                                               (no_colour == nullptr || *no_colour == '\0'));
  const bool text = options.format == Format::Report || options.format == Format::Long;
  Style style{wanted && text, terminal || options.format == Format::Long};
  if (style.colour) common::allow_colour(stdout);
  return style;
}

// Standard error shows control characters as ^X whatever it is, so that a name's line feed
// cannot end a line and start one of the name's choosing.
Style error_style() {
  return {false, true};
}

AuditedConfig audited_config(const Config& config, const Places& places) {
  AuditedConfig audited;
  audited.heading = config.heading;
  if (config.member != SIZE_MAX) audited.member = (*places.members)[config.member].name;
  audited.file = audited.member.empty() ? config.heading : member_file(places, audited.member);
  audited.internal_name =
      std::string(refaudit::view_of(refaudit::derive_internal_name(config.heading)));
  return audited;
}

// A heading line is the program's own, so a name's control characters are shown in it as ^X
// wherever it goes.
void write_heading(common::Output& out, const std::string& heading, bool first) {
  if (!first) write_text(out, "\n");
  write_text(out, "=== ");
  write_text(out, common::shown(heading));
  write_text(out, " ===\n");
}

// Of two equal text files, when a config names the later and none so far the earlier, the
// duplicate's finding says to keep the later: removing every member that the efficiency lines
// name would remove both.
void decide_kept_copies(AuditedConfig& audited, const MemberUses& uses, HintFinder& hints) {
  const std::vector<Member>& members = *hints.places->members;
  for (const DuplicatePair& pair : audited.duplicates) {
    if ((uses.bits[pair.member] & k_named) == 0 || (uses.bits[pair.earlier] & k_named) != 0)
      continue;
    if (pair.found != SIZE_MAX) audited.found[pair.found].keep = members[pair.member].name;
    hint_kept_duplicate(hints, pair.member, pair.earlier);
  }
}

// The finding about a member that its verdict gives, if the configs' findings do not tell it
// already: litter, an animation that no config names (its frames counted with it), or a
// member that no audit reads.
bool member_finding(const MemberVerdict& verdict, std::size_t index, findings::Finding& finding,
                    std::string& detail) {
  // An unused sound, text or palette is told by its config's finding.
  if (verdict.state == MemberState::Needed ||
      findings::has_trait(verdict.reason, findings::k_calls_unneeded))
    return false;
  finding.kind = verdict.reason;
  finding.severity = findings::about(verdict.reason).severity;
  finding.detail = verdict.detail;
  if (verdict.reason != findings::Kind::UnreferencedAnimation) return true;
  // An animation's frames are told with it.
  if (verdict.animation != index) return false;
  detail = verdict.frames == 0   ? "it is"
           : verdict.frames == 1 ? "it and its frame are"
                                 : "it and its " + std::to_string(verdict.frames) + " frames are";
  finding.detail = detail;
  return true;
}

// The note about a member that other archives of the run hold too.
Found conflict_found(const MemberConflict& conflict, const std::vector<Member>& members,
                     const Places& places, Reporting& report) {
  const Member& member = members[conflict.member];
  const std::string detail = conflict_detail(*report.shared, conflict);
  const std::string path = name_as_audited(member);
  findings::Finding finding;
  finding.kind = findings::Kind::ArchiveConflict;
  finding.severity = findings::Severity::Note;
  finding.path = path;
  finding.detail = detail;
  finding.origin = origin_of_member(conflict.member);
  const AuditedConfig none;
  Found found = placed(finding, places, none);
  count_finding(report.archive_totals, found.severity);
  return found;
}

} // namespace

void write_memory_failure(common::Output& out, Format format, common::StageFailure failure) {
  const common::FailureTexts& texts = refaudit::k_failure_texts;
  if (format == Format::Report) common::write_memory_message(out, failure, texts);
  std::string_view text =
      failure == common::StageFailure::EntryMemory ? texts.entry_memory : texts.name_memory;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  common::write_shown_line(stderr, {"ztd-audit: ", text});
}

Problem start_output(const Options& options, std::size_t archives, common::Output& out,
                     Reporting& report) {
  return guarded([&]() -> Problem {
    report.writer = RunWriter{};
    report.writer.out = &out;
    report.writer.format = options.format;
    report.writer.style = output_style(options);
    report.writer.several = archives > 1;
    write_output_start(report.writer);
    return {};
  });
}

Problem start_report(const Options& options, const Places& places, std::uint64_t archive_bytes,
                     const Judgment& judgment, const std::vector<Config>& configs,
                     Reporting& report) {
  return guarded([&]() -> Problem {
    report.judgment = &judgment;
    report.view = ArchiveView{&judgment.verdicts,
                              &judgment.named_by,
                              &judgment.uses.bits,
                              {},
                              !judgment.repair.members.empty(),
                              0};
    for (const Config& config : configs) report.view.config_names.push_back(config.heading);
    report.totals = Totals{};
    report.archive_totals = Totals{};
    report.pruned = Pruned{};
    report.archive_bytes = archive_bytes;
    start_hints(report.hints, places);
    RunWriter& writer = report.writer;
    const bool text = options.format == Format::Report || options.format == Format::Long ||
                      options.format == Format::Github;
    // The heading is the program's own line: a name's control characters are shown in it as
    // ^X wherever it goes, so that no name ends it and starts a line of its choosing (in
    // github, a workflow command).
    if (writer.several && text) {
      if (writer.runs > 0) write_text(*writer.out, "\n");
      write_text(*writer.out, "##### " + common::shown(places.archive) + " #####\n");
    }
    ++writer.runs;
    write_run_start(writer, places, archive_bytes);
    return {};
  });
}

Problem report_config(const Options& options, const ArchiveRecords& records,
                      const std::vector<SavedFinding>& saved, const Config& config, bool first,
                      MemberUses& uses, Reporting& report) {
  return guarded([&]() -> Problem {
    RunWriter& writer = report.writer;
    common::Output& out = *writer.out;
    const bool whole_report = options.format == Format::Report;
    if (whole_report) write_heading(out, config.heading, first);
    AuditedConfig audited = audited_config(config, *report.hints.places);
    hint_config_text(report.hints, audited, config.content);
    Collector collector;
    collector.places = report.hints.places;
    collector.config = &audited;
    collector.echo = whole_report ? &out : nullptr;
    collector.compact = whole_report && options.compact;
    collector.style = writer.style;
    collector.keep = !whole_report;
    collector.max_findings = options.max_findings;
    collector.max_finding_bytes = options.findings_limit;
    collector.watcher = &report.hints;
    if (!whole_report) collector.archive = &report.view;
    // Outside the report, -c changes nothing.
    const ConfigToAudit to_audit{config.heading, config.content, input_of(config)};
    common::StageFailure failure =
        run_reference_audit(records, saved, to_audit, collector.compact, out, collector, uses);
    if (failure == common::StageFailure::None && collector.out_of_memory)
      failure = common::StageFailure::NameMemory;
    if (failure != common::StageFailure::None) {
      write_memory_failure(out, options.format, failure);
      return {k_exit_no_memory, ""};
    }
    if (collector.too_many)
      return {k_exit_bad_archive, config.heading + ": more than " +
                                      std::to_string(options.max_findings) +
                                      " findings to hold in memory; see --max-findings"};
    if (collector.too_large)
      return {k_exit_bad_archive, config.heading + ": findings that take more than " +
                                      std::to_string(options.findings_limit / k_mib) +
                                      " MiB to hold in memory; see --max-findings-mib"};
    if (config.member != SIZE_MAX) uses.bits[config.member] |= k_audited_config;
    decide_kept_copies(audited, uses, report.hints);
    write_config(writer, audited);
    add_totals(report.totals, audited.totals);
    ++report.view.config;
    return {};
  });
}

Problem report_members(const ArchiveRecords& records, Reporting& report) {
  return guarded([&]() -> Problem {
    const std::vector<Member>& members = *records.members;
    const std::vector<MemberVerdict>& verdicts = report.judgment->verdicts;
    const std::size_t hidden_palettes = static_cast<std::size_t>(
        std::count_if(verdicts.begin(), verdicts.end(),
                      [](const MemberVerdict& verdict) { return verdict.hidden_unused; }));
    hint_judged_members(report.hints, verdicts, hidden_palettes);
    start_archive_findings(report.writer);
    const Places& places = *report.hints.places;
    const AuditedConfig none;
    std::string detail;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const MemberVerdict& verdict = verdicts[i];
      if (verdict.state == MemberState::Unneeded) {
        ++report.archive_totals.unneeded_members;
        report.archive_totals.unneeded_bytes += members[i].compressed_size;
      }
      findings::Finding finding;
      if (!member_finding(verdict, i, finding, detail)) continue;
      const std::string path = name_as_audited(members[i]);
      finding.path = path;
      finding.origin = origin_of_member(i);
      const Found found = placed(finding, places, none);
      count_finding(report.archive_totals, found.severity);
      write_archive_finding(report.writer, found);
    }
    if (report.conflicts != nullptr)
      for (const MemberConflict& conflict : *report.conflicts)
        write_archive_finding(report.writer, conflict_found(conflict, members, places, report));
    return {};
  });
}

int end_report(const Options& options, Reporting& report) {
  Totals totals = report.archive_totals;
  add_totals(totals, report.totals);
  try {
    RunEnd end;
    end.hints = hints_of(report.hints);
    end.totals = totals;
    end.archive_bytes = report.archive_bytes;
    end.members = report.hints.places->members;
    end.verdicts = &report.judgment->verdicts;
    if (!options.prune_to.empty()) end.pruned = &report.pruned;
    end.repair = repair_text(report.judgment->repair);
    write_run_end(report.writer, end);
    // Output that was lost ends the run with its own message and nothing more.
    if (!common::flush_output(*report.writer.out)) return k_exit_output_lost;
    const bool text = options.format == Format::Report || options.format == Format::Long;
    if (options.format == Format::Report) {
      write_note_count(stderr, report.totals);
      write_unneeded_count(stderr, totals, report.archive_bytes);
      if (report.conflicts != nullptr) write_shared_count(stderr, report.conflicts->size());
    }
    if (text) write_hints(stderr, end.hints, error_style());
    if (text && !end.repair.empty())
      std::fprintf(stderr, "%s\n",
                   shown("ztd-audit: note: the members are judged as a cleaned copy repairs "
                         "the layout: " +
                             end.repair,
                         error_style())
                       .c_str());
    if (end.pruned != nullptr && options.format != Format::Json)
      write_pruned_list(stderr, report.pruned, *end.members, report.archive_bytes, error_style());
  } catch (const std::bad_alloc&) {
    common::flush_output(*report.writer.out);
    std::fputs("ztd-audit: out of memory\n", stderr);
    return k_exit_no_memory;
  }
  return has_finding_at(totals, options.fail_on) ? k_exit_findings : k_exit_ok;
}

int end_output_of_reports(Reporting& report) {
  try {
    write_output_end(report.writer);
  } catch (const std::bad_alloc&) {
    common::flush_output(*report.writer.out);
    std::fputs("ztd-audit: out of memory\n", stderr);
    return k_exit_no_memory;
  }
  return common::flush_output(*report.writer.out) ? k_exit_ok : k_exit_output_lost;
}

} // namespace ztd_audit
