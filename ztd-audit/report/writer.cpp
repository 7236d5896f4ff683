#include "ztd-audit/report/writer.h"

#include "common/terminal.h"

namespace ztd_audit {

void Writer::config_heading(const std::string&, bool) {}

void Writer::memory_failure(common::StageFailure) {}

std::unique_ptr<Writer> make_writer(const WriterSettings& settings, common::Output& out) {
  // Severities are coloured in the text formats when asked or on a terminal that NO_COLOR leaves
  // alone; control characters are shown on a terminal, and always in long, whose lines editors
  // and CI runners read one finding a line.
  const bool colour =
      settings.colour == ColourWhen::Always ||
      (settings.colour == ColourWhen::Auto && settings.terminal && !settings.no_colour);
  const Style text{colour, settings.terminal};
  const Style plain{false, settings.terminal};
  switch (settings.format) {
  case Format::Report:
    return make_report_writer(out, text, settings.compact, settings.several);
  case Format::Long:
    return make_long_writer(out, {colour, true}, settings.several);
  case Format::Json:
    return make_json_writer(out, settings.several);
  case Format::Github:
    return make_github_writer(out, plain, settings.several);
  case Format::Sarif:
    return make_sarif_writer(out);
  case Format::CodeQuality:
    return make_codequality_writer(out, settings.several);
  case Format::Html:
    break;
  }
  return make_html_writer(out);
}

bool has_finding_at(const Totals& totals, findings::Severity severity) {
  using findings::Severity;
  const auto standing = [&](long long count, Severity of) {
    return count - totals.set_aside[static_cast<std::size_t>(of)] > 0;
  };
  switch (severity) {
  case Severity::Efficiency:
    if (standing(totals.efficiency, Severity::Efficiency)) return true;
    [[fallthrough]];
  case Severity::Warning:
    if (standing(totals.warnings, Severity::Warning)) return true;
    [[fallthrough]];
  case Severity::Error:
    return standing(totals.errors, Severity::Error);
  case findings::Severity::Note:
    break;
  }
  return false;
}

// The heading is the program's own line: a name's control characters are shown in it as ^X
// wherever it goes, so that no name ends it and starts a line of its choosing (in github, a
// workflow command).
void TextWriter::begin_archive(const Places& places, std::uint64_t) {
  if (!several_) return;
  if (archives_++ > 0) write_text(out(), "\n");
  write_text(out(), "##### " + common::shown(places.archive) + " #####\n");
}

std::string counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace ztd_audit
