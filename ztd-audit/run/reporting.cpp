#include "ztd-audit/run/reporting.h"

#include "common/terminal.h"
#include "refaudit/refaudit_command_line.h"
#include "refaudit/refaudit_exit_codes.h"
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/side_notes.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace ztd_audit {
namespace {

// Standard error shows control characters as ^X whatever it is, so that a name's line feed
// cannot end a line and start one of the name's choosing.
Style error_style() {
  return {false, true};
}

// One archive's report while it is written.
struct Reporting {
  const AuditSettings* settings = nullptr;
  const Run* run = nullptr;
  const Judgment* judgment = nullptr;
  Shares shares;
  Suppressor* suppressor = nullptr; // or none
  Places places;                    // the run's, with the suppressor's reasons
  const Writers* writers = nullptr;
  // The report, whose lines are each config's own as they come, takes a writer of its own; the
  // other formats keep a config's findings and see an efficiency line about a member that the
  // archive needs as a note.
  ReportEcho echo;
  Style echo_style;
  bool keep = false;
  HintFinder hints;
  Totals totals;         // the configs' findings
  Totals archive_totals; // the findings about the archive's members, and the unneeded ones
  ArchiveView view;
  MemberUses uses; // the palette audit's marks, and what each config names
};

AuditedConfig audited_config(const Config& config, const Places& places) {
  AuditedConfig audited;
  audited.heading = config.heading;
  if (config.member != SIZE_MAX) audited.member = (*places.members)[config.member].name;
  audited.file = audited.member.empty() ? config.heading : member_file(places, audited.member);
  audited.internal_name =
      std::string(refaudit::view_of(refaudit::derive_internal_name(config.heading)));
  return audited;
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

// Marks a finding about the archive's members and counts it.
void count_archive_finding(Suppressor* suppressor, const Places& places, Found& found,
                           Totals& totals) {
  count_finding(totals, found.severity);
  if (suppressor == nullptr) return;
  suppressor->mark("", found);
  if (const SuppressionReason* reason = suppression_of(places.suppressions, found.suppression))
    count_set_aside(totals, *reason, found.severity);
}

// The note about a member that other archives of the run hold too.
Found conflict_found(const MemberConflict& conflict, const std::vector<Member>& members,
                     const Places& places, const SharedPaths& shared, Totals& totals,
                     Suppressor* suppressor) {
  const Member& member = members[conflict.member];
  const std::string detail = conflict_detail(shared, conflict);
  const std::string path = name_as_audited(member);
  findings::Finding finding;
  finding.kind = findings::Kind::ArchiveConflict;
  finding.severity = findings::Severity::Note;
  finding.path = path;
  finding.detail = detail;
  finding.origin = origin_of_member(conflict.member);
  const AuditedConfig none;
  Found found = placed(finding, places, none);
  count_archive_finding(suppressor, places, found, totals);
  return found;
}

void start_report(Reporting& report) {
  const Judgment& judgment = *report.judgment;
  report.view = ArchiveView{&judgment.verdicts,
                            &judgment.named_by,
                            &judgment.uses.bits,
                            {},
                            !judgment.repair.members.empty(),
                            0};
  for (const Config& config : report.run->choice.configs)
    report.view.config_names.push_back(config.heading);
  report.uses = report.run->uses;
  report.places = report.run->places;
  if (report.suppressor != nullptr) report.places.suppressions = &report.suppressor->reasons;
  start_hints(report.hints, report.places, judgment.repair.backslashed > 0);
  for (Writer* writer : *report.writers) {
    const ReportEcho echo = writer->echo();
    if (echo.out != nullptr && report.echo.out == nullptr) {
      report.echo = echo;
      report.echo_style = writer->style();
    }
    report.keep = report.keep || echo.out == nullptr;
  }
  for (Writer* writer : *report.writers)
    writer->begin_archive(report.places, stored_bytes(report.run->archive));
}

// Audits one config, hands its findings to the writers and marks in `uses` what it names. A
// failure of memory has been told where the report would have been; its problem has no message.
Problem report_config(const Config& config, bool first, Reporting& report) {
  const AuditSettings& settings = *report.settings;
  const Run& run = *report.run;
  for (Writer* writer : *report.writers) writer->config_heading(config.heading, first);
  AuditedConfig audited = audited_config(config, report.places);
  Collector collector;
  collector.places = &report.places;
  collector.marker = report.suppressor;
  collector.config = &audited;
  collector.echo = report.echo.out;
  collector.compact = report.echo.compact;
  collector.style = report.echo_style;
  collector.keep = report.keep;
  collector.max_findings = settings.max_findings;
  collector.max_finding_bytes = settings.findings_limit;
  collector.watcher = &report.hints;
  if (report.echo.out == nullptr) collector.archive = &report.view;
  // Outside the report, -c changes nothing.
  common::Output& out =
      report.echo.out != nullptr ? *report.echo.out : report.writers->front()->out();
  const ConfigToAudit to_audit{config.heading, config.content, input_of(config),
                               &audited.other_case};
  common::StageFailure failure = run_reference_audit(
      records_of(run), run.saved, to_audit, collector.compact, out, collector, report.uses);
  if (failure == common::StageFailure::None && collector.out_of_memory)
    failure = common::StageFailure::NameMemory;
  if (failure != common::StageFailure::None) {
    write_memory_failure(*report.writers, failure);
    return {k_exit_no_memory, ""};
  }
  if (collector.too_many)
    return {k_exit_bad_archive, config.heading + ": more than " +
                                    std::to_string(settings.max_findings) +
                                    " findings to hold in memory; see --max-findings"};
  if (collector.too_large)
    return {k_exit_bad_archive, config.heading + ": findings that take more than " +
                                    std::to_string(settings.findings_limit / k_mib) +
                                    " MiB to hold in memory; see --max-findings-mib"};
  if (config.member != SIZE_MAX) report.uses.bits[config.member] |= k_audited_config;
  hint_config_scan(report.hints, audited);
  decide_kept_copies(audited, report.uses, report.hints);
  for (Writer* writer : *report.writers) writer->config(audited);
  add_totals(report.totals, audited.totals);
  ++report.view.config;
  return {};
}

// Hands the writers the findings about the archive's members, as the judgment gives them:
// litter, animations that no config names, members that no audit reads, and members that
// another archive of the run holds too.
void report_members(Reporting& report) {
  const std::vector<Member>& members = report.run->archive.members;
  const std::vector<MemberVerdict>& verdicts = report.judgment->verdicts;
  const std::size_t hidden_palettes = static_cast<std::size_t>(
      std::count_if(verdicts.begin(), verdicts.end(),
                    [](const MemberVerdict& verdict) { return verdict.hidden_unused; }));
  hint_judged_members(report.hints, verdicts, hidden_palettes);
  for (Writer* writer : *report.writers) writer->begin_archive_findings();
  const Places& places = report.places;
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
    Found found = placed(finding, places, none);
    count_archive_finding(report.suppressor, places, found, report.archive_totals);
    for (Writer* writer : *report.writers) writer->archive_finding(found);
  }
  if (report.shares.conflicts == nullptr) return;
  for (const MemberConflict& conflict : *report.shares.conflicts) {
    const Found found = conflict_found(conflict, members, places, *report.shares.shared,
                                       report.archive_totals, report.suppressor);
    for (Writer* writer : *report.writers) writer->archive_finding(found);
  }
}

// What the writers' formats say on standard error after the archive's output, each once; with
// `held`, kept there for the caller instead.
void tell_side_notes(const Reporting& report, const RunEnd& end, SideNotes* held) {
  unsigned tells = 0;
  for (const Writer* writer : *report.writers) tells |= writer->tells();
  // Made before the first line is written, so that memory that runs out leaves its one line.
  // With no config audited, the members are unread for that alone: none is named.
  std::vector<std::string> lines;
  if ((tells & k_tells_counts) != 0) {
    for (const std::string& line :
         {note_count_line(report.totals), unneeded_count_line(end.totals, end.archive_bytes),
          report.shares.conflicts != nullptr ? shared_count_line(report.shares.conflicts->size())
                                             : std::string()})
      if (!line.empty()) lines.push_back(line);
    if (!report.run->choice.configs.empty())
      for (std::string& line : unneeded_name_lines(*end.members, *end.verdicts, error_style()))
        lines.push_back(std::move(line));
  }
  if ((tells & k_tells_hints) != 0) {
    for (std::string& line : hint_lines(end.hints, error_style())) lines.push_back(std::move(line));
    if (!end.repair.empty())
      lines.push_back(shown("ztd-audit: note: the members are judged as a cleaned copy repairs "
                            "the layout: " +
                                end.repair,
                            error_style()));
  }
  // In every format: the rules that set nothing aside, and what was set aside.
  if (report.suppressor != nullptr) {
    for (const StaleRule& stale : end.stale_rules)
      lines.push_back(shown("ztd-audit: " + file_and_line(stale.file, stale.line) +
                                ": the rule matched nothing",
                            error_style()));
    const std::string set_aside = set_aside_line(end.totals, *report.suppressor);
    if (!set_aside.empty()) lines.push_back(shown("ztd-audit: " + set_aside, error_style()));
  }
  std::string verdict =
      (tells & k_tells_verdict) != 0 ? verdict_line(end.verdict, error_style()) : "";
  if (held != nullptr) {
    held->lines = std::move(lines);
    held->verdict = std::move(verdict);
    return;
  }
  write_lines(stderr, lines);
  if ((tells & k_tells_pruned) != 0 && end.pruned != nullptr)
    write_pruned_list(stderr, *end.pruned, *end.members, end.archive_bytes, error_style());
  if (!verdict.empty()) std::fprintf(stderr, "%s\n", verdict.c_str());
}

// What the archive's run comes to: its findings, and the members that the copy left out, or
// that a copy made with --prune alone would leave out, where the layout allows a copy.
Problem verdict_of(const Reporting& report, const Totals& totals, const Pruned* pruned,
                   ArchiveVerdict& verdict) {
  const Run& run = *report.run;
  verdict.archive = run.places.archive;
  verdict.configs = run.choice.configs.size();
  verdict.members = run.archive.members.size();
  verdict.errors = totals.errors;
  verdict.warnings = totals.warnings;
  verdict.efficiency = totals.efficiency;
  if (pruned != nullptr) {
    verdict.can_go = pruned->members.size();
    verdict.can_go_bytes = pruned->stored_size;
    verdict.copy = pruned->out;
    verdict.copy_written = true;
    return {};
  }
  if (!report.judgment->no_copy.empty()) return {};
  LeftOut left_out;
  if (Problem problem = members_to_leave_out(run, *report.judgment, false, {}, left_out);
      problem.failed())
    return problem;
  for (std::size_t i = 0; i < left_out.drop.size(); ++i) {
    if (!left_out.drop[i]) continue;
    ++verdict.can_go;
    verdict.can_go_bytes += run.archive.members[i].compressed_size;
  }
  verdict.copy = copy_beside(run.places.archive, run.places.folder);
  return {};
}

// Ends the archive's report; gives its exit code.
int end_report(Reporting& report, const Pruned* pruned, SideNotes* held) {
  Totals totals = report.archive_totals;
  add_totals(totals, report.totals);
  try {
    RunEnd end;
    end.hints = hints_of(report.hints);
    if (Suppressor* suppressor = report.suppressor; suppressor != nullptr) {
      // A hint fails no run and is in no count: its mark is for the formats that show it.
      for (Hint& hint : end.hints) suppressor->mark_hint(hint);
      end.stale_rules = stale_rules_of(*suppressor);
    }
    end.totals = totals;
    end.archive_bytes = stored_bytes(report.run->archive);
    end.members = &report.run->archive.members;
    end.verdicts = &report.judgment->verdicts;
    end.pruned = pruned;
    end.repair = repair_text(report.judgment->repair);
    // Made only for the formats that show it; its only failure is memory, which ends the report
    // as it does anywhere here.
    bool verdict = false;
    for (const Writer* writer : *report.writers)
      verdict = verdict || writer->shows_verdict() || (writer->tells() & k_tells_verdict) != 0;
    if (verdict && verdict_of(report, totals, pruned, end.verdict).failed()) throw std::bad_alloc();
    for (Writer* writer : *report.writers) writer->end_archive(end);
    // Output that was lost ends the run with its own message and nothing more.
    bool lost = false;
    for (Writer* writer : *report.writers) lost = !common::flush_output(writer->out()) || lost;
    if (lost) return k_exit_output_lost;
    tell_side_notes(report, end, held);
  } catch (const std::bad_alloc&) {
    for (Writer* writer : *report.writers) common::flush_output(writer->out());
    std::fputs("ztd-audit: out of memory\n", stderr);
    return k_exit_no_memory;
  }
  return has_finding_at(totals, report.settings->fail_on) ? k_exit_findings : k_exit_ok;
}

} // namespace

void write_memory_failure(const Writers& writers, common::StageFailure failure) {
  for (Writer* writer : writers) writer->memory_failure(failure);
  const common::FailureTexts& texts = refaudit::k_failure_texts;
  std::string_view text =
      failure == common::StageFailure::EntryMemory ? texts.entry_memory : texts.name_memory;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  common::write_shown_line(stderr, {"ztd-audit: ", text});
}

Problem start_output(const Writers& writers) {
  return guarded([&]() -> Problem {
    for (Writer* writer : writers) writer->begin_output();
    return {};
  });
}

Problem report_archive(const AuditSettings& settings, const Run& run, const Judgment& judgment,
                       const Shares& shares, const Writers& writers, CopyStep* copy, int& code,
                       SideNotes* held, Suppressor* suppressor) {
  Reporting report;
  report.settings = &settings;
  report.suppressor = suppressor;
  report.run = &run;
  report.judgment = &judgment;
  report.shares = shares;
  report.writers = &writers;
  Pruned pruned;
  Problem problem = guarded([&]() -> Problem {
    start_report(report);
    const std::vector<Config>& configs = run.choice.configs;
    for (std::size_t i = 0; i < configs.size(); ++i)
      if (Problem failed = report_config(configs[i], i == 0, report); failed.failed())
        return failed;
    report_members(report);
    return {};
  });
  if (!problem.failed() && copy != nullptr) problem = copy->write(pruned);
  if (problem.failed()) return problem;
  code = end_report(report, copy != nullptr ? &pruned : nullptr, held);
  return {};
}

int end_output_of_reports(const Writers& writers) {
  try {
    for (Writer* writer : writers) writer->end_output();
  } catch (const std::bad_alloc&) {
    for (Writer* writer : writers) common::flush_output(writer->out());
    std::fputs("ztd-audit: out of memory\n", stderr);
    return k_exit_no_memory;
  }
  bool lost = false;
  for (Writer* writer : writers) lost = !common::flush_output(writer->out()) || lost;
  return lost ? k_exit_output_lost : k_exit_ok;
}

} // namespace ztd_audit
