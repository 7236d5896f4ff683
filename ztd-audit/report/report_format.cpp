// The report as the two programs print it: each config's lines as its audit gives them, after a
// "=== NAME ===" heading, and the run's notes on standard error.
#include "common/terminal.h"
#include "refaudit/refaudit_exit_codes.h"
#include "ztd-audit/report/writer.h"

namespace ztd_audit {
namespace {

class ReportWriter final : public TextWriter {
public:
  ReportWriter(common::Output& out, Style style, bool compact, bool several)
      : TextWriter(out, style, several), compact_(compact) {}

  unsigned tells() const override {
    return k_tells_counts | k_tells_hints | k_tells_pruned | k_tells_verdict;
  }
  ReportEcho echo() override { return {&out(), compact_}; }

  // A heading line is the program's own, so a name's control characters are shown in it as ^X
  // wherever it goes.
  void config_heading(const std::string& heading, bool first) override {
    if (!first) write_text(out(), "\n");
    write_text(out(), "=== ");
    write_text(out(), common::shown(heading));
    write_text(out(), " ===\n");
  }

  // The lines went out as the audit gave them.
  void config(const AuditedConfig&) override {}
  void archive_finding(const Found&) override {}
  void end_archive(const RunEnd&) override {}

  // Where the report would have been, the audit's own memory message, as the reference audit
  // writes it.
  void memory_failure(common::StageFailure failure) override {
    common::write_memory_message(out(), failure, refaudit::k_failure_texts);
  }

private:
  bool compact_;
};

} // namespace

std::unique_ptr<Writer> make_report_writer(common::Output& out, Style style, bool compact,
                                           bool several) {
  return std::make_unique<ReportWriter>(out, style, compact, several);
}

} // namespace ztd_audit
