// One diagnostic line per finding, notes included, as editors and CI runners read them, and the
// totals.
#include "ztd-audit/report/writer.h"

namespace ztd_audit {
namespace {

class LongWriter final : public TextWriter {
public:
  LongWriter(common::Output& out, Style style, bool several) : TextWriter(out, style, several) {}

  unsigned tells() const override { return k_tells_hints | k_tells_pruned | k_tells_verdict; }

  void begin_archive(const Places& places, std::uint64_t archive_bytes) override {
    reasons_ = places.suppressions;
    TextWriter::begin_archive(places, archive_bytes);
  }

  void config(const AuditedConfig& config) override {
    for (const Found& found : config.found) archive_finding(found);
  }

  // A finding about a whole file is at its line 1, as linters give such findings, so that an
  // editor's FILE:LINE matcher takes every line.
  void archive_finding(const Found& found) override {
    const Style style = this->style();
    const std::size_t line_number = found.line == 0 ? 1 : found.line;
    std::string line = shown(file_and_line(found.file, line_number), style) + ": ";
    if (style.colour) line += colour_of(found.severity);
    line += findings::severity_name(found.severity);
    line += ":";
    if (style.colour) line += k_colour_end;
    std::string message = full_message(found);
    // A finding set aside is listed all the same, with why.
    if (const SuppressionReason* reason = suppression_of(reasons_, found.suppression))
      message += reason->kind == SuppressionKind::Baseline
                     ? " (in the baseline)"
                     : " (suppressed: " + suppression_text(*reason) + ")";
    line += " " + shown(message, style) + "\n";
    write_text(out(), line);
  }

  void end_archive(const RunEnd& end) override {
    const Totals& totals = end.totals;
    write_text(out(), "totals: " + counted(totals.errors, "error", "errors") + ", " +
                          counted(totals.warnings, "warning", "warnings") + ", " +
                          counted(totals.efficiency, "efficiency message", "efficiency messages") +
                          ", " + counted(totals.notes, "note", "notes") + "; " +
                          unneeded_text(static_cast<std::size_t>(totals.unneeded_members),
                                        totals.unneeded_bytes, end.archive_bytes) +
                          set_aside_text(totals) + "\n");
  }

private:
  // "; of them N suppressed, N in the baseline", when any is set aside.
  static std::string set_aside_text(const Totals& totals) {
    if (totals.suppressed == 0 && totals.baseline == 0) return "";
    return "; of them " + std::to_string(totals.suppressed) + " suppressed, " +
           std::to_string(totals.baseline) + " in the baseline";
  }

  const std::vector<SuppressionReason>* reasons_ = nullptr;
};

} // namespace

std::unique_ptr<Writer> make_long_writer(common::Output& out, Style style, bool several) {
  return std::make_unique<LongWriter>(out, style, several);
}

} // namespace ztd_audit
