/*
 * Runs the reference audit once per config and turns the outcome into output and an exit code.
 * report_configs makes one writer, one hint finder and one set of totals for the whole run, then
 * builds an AuditedConfig for each config and hands it to report_config, whose Collector receives
 * the findings. In the report format the collector echoes findings while the audit runs; in the
 * others it keeps them until write_config. A failed audit or too many findings ends the loop at
 * once, so the run's end, the note count and the hints appear only after every config has
 * finished.
 */
#include "reporting.h"

#include "refaudit/command_line.h"
#include "refaudit/exit_codes.h"
#include "report/formats.h"
#include "report/hints.h"
#include "terminal.h"

#include <cstdio>
#include <new>

namespace ztd_audit {
namespace {

// How standard output takes the findings: coloured in the text formats when asked or on a
// terminal that NO_COLOR leaves alone, control characters shown on a terminal.
Style output_style(const Options& options) {
  const bool terminal = common::is_terminal(stdout);
  const char* no_colour = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset, so with Auto on a terminal NO_COLOR= keeps the colour and
  // NO_COLOR=1 drops it. Always is tested first and wins over both the variable and a redirected
  // output.
  const bool wanted =
      options.colour == ColourWhen::Always || (options.colour == ColourWhen::Auto && terminal &&
                                               (no_colour == nullptr || *no_colour == '\0'));
  const bool text = options.format == Format::Report || options.format == Format::Long;
  // Even Always gives no colour in a format other than Report and Long, while the terminal flag is
  // passed on whatever the format.
  Style style{wanted && text, terminal};
  if (style.colour) common::allow_colour(stdout);
  return style;
}

AuditedConfig audited_config(const Config& config, const Places& places) {
  AuditedConfig audited;
  audited.heading = config.heading;
  // SIZE_MAX marks a config that is not an archive member and has to be tested before indexing.
  // Such a config leaves the member name empty, and its heading then serves as its file.
  if (config.member != SIZE_MAX) audited.member = (*places.members)[config.member].name;
  audited.file = audited.member.empty() ? config.heading : member_file(places, audited.member);
  audited.internal_name =
      std::string(refaudit::view_of(refaudit::derive_internal_name(config.heading)));
  return audited;
}

void write_heading(common::Output& out, const std::string& heading, bool first, Style style) {
  if (!first) write_text(out, "\n");
  write_text(out, "=== ");
  write_text(out, shown(heading, style));
  write_text(out, " ===\n");
}

std::uint32_t input_of(const Config& config) {
  return config.member != SIZE_MAX ? input_of_member(config.member) : k_disk_config;
}

// What ends a run early: memory, or more findings than may be kept.
struct ConfigEnd {
  common::StageFailure failure = common::StageFailure::None;
  bool too_many = false;
};

// One config's audit, its findings written as the format asks.
ConfigEnd report_config(const Options& options, const ArchiveRecords& records,
                        const std::vector<SavedFinding>& saved, const Config& config,
                        AuditedConfig& audited, HintFinder& hints, bool first, RunWriter& writer) {
  common::Output& out = *writer.out;
  const Style style = writer.style;
  const bool report = options.format == Format::Report;
  if (report) write_heading(out, config.heading, first, style);
  Collector collector;
  collector.places = hints.places;
  collector.config = &audited;
  collector.echo = report ? &out : nullptr;
  collector.compact = report && options.compact;
  collector.style = style;
  collector.keep = !report;
  collector.max_findings = options.max_findings;
  collector.watcher = hint_watcher(hints);
  // Outside the report, -c changes nothing.
  const ConfigToAudit to_audit{config.heading, config.content, input_of(config)};
  ConfigEnd end;
  end.failure =
      run_reference_audit(records, saved, to_audit, collector.compact, out, sink_of(collector));
  // The sink's take returns nothing, so memory that ran out in the collector is read from its flag
  // afterwards, and only when the audit itself told no failure.
  if (end.failure == common::StageFailure::None && collector.out_of_memory)
    end.failure = common::StageFailure::NameMemory;
  end.too_many = collector.too_many;
  // A config cut short is not written here, though in the report its findings so far have already
  // been echoed.
  if (end.failure == common::StageFailure::None && !end.too_many) write_config(writer, audited);
  return end;
}

} // namespace

void write_memory_failure(common::Output& out, Format format, common::StageFailure failure) {
  const common::FailureTexts& texts = refaudit::k_failure_texts;
  if (format == Format::Report) return common::write_memory_message(out, failure, texts);
  // Only EntryMemory has a text of its own; the other failures share the name_memory text.
  const std::string_view text =
      failure == common::StageFailure::EntryMemory ? texts.entry_memory : texts.name_memory;
  std::fprintf(stderr, "ztd-audit: %.*s", static_cast<int>(text.size()), text.data());
}

int report_configs(const Options& options, const ArchiveRecords& records,
                   const std::vector<SavedFinding>& saved, const Places& places,
                   const std::vector<Config>& configs, common::Output& out) {
  RunWriter writer{&out, options.format, output_style(options), {}};
  HintFinder hints;
  Totals totals;
  try {
    start_hints(hints, places);
    write_run_start(writer, options.archive);
    for (std::size_t i = 0; i < configs.size(); ++i) {
      AuditedConfig audited = audited_config(configs[i], places);
      const ConfigEnd end =
          report_config(options, records, saved, configs[i], audited, hints, i == 0, writer);
      if (end.failure != common::StageFailure::None) {
        write_memory_failure(out, options.format, end.failure);
        return k_exit_no_memory;
      }
      if (end.too_many) {
        // Flushed before the message so that findings still buffered come out ahead of it when
        // both streams show on one terminal.
        common::flush_output(out);
        std::fprintf(stderr,
                     "ztd-audit: %s: more than %zu findings to hold in memory; see "
                     "--max-findings\n",
                     shown(configs[i].heading, {false, common::is_terminal(stderr)}).c_str(),
                     options.max_findings);
        return k_exit_bad_archive;
      }
      // Only configs that finished reach the totals; audited itself ends with this turn of the
      // loop.
      add_totals(totals, audited.totals);
    }
    const std::vector<Hint> found = hints_of(hints);
    write_run_end(writer, found, totals);
    common::flush_output(out);
    if (options.format == Format::Report) write_note_count(stderr, totals);
    if (options.format == Format::Report || options.format == Format::Long)
      write_hints(stderr, found, {false, common::is_terminal(stderr)});
  } catch (const std::bad_alloc&) {
    common::flush_output(out);
    std::fputs("ztd-audit: out of memory\n", stderr);
    return k_exit_no_memory;
  }
  return has_finding_at(totals, options.fail_on) ? k_exit_findings : k_exit_ok;
}

} // namespace ztd_audit
