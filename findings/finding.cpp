/*
 * Builds a finding's texts as strings from the forms in the header, and maps severities to names
 * and saved lines to severities.
 */
#include "findings/finding.h"

#include <iterator>

namespace findings {
namespace {

// Copies the pieces, so the result outlives the views that the finding holds.
std::string text_of(const Text& text, const Finding& finding) {
  std::string out;
  write_pieces(text, finding, [&](std::string_view piece) { out += piece; });
  return out;
}

} // namespace

std::string report_line(const Finding& finding) {
  std::string line = text_of(form_of(finding).report, finding);
  // A note's report text is empty, hence the check before back().
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::string message(const Finding& finding) {
  return text_of(form_of(finding).message, finding);
}

std::string_view severity_name(Severity severity) {
  switch (severity) {
  case Severity::Error:
    return "error";
  case Severity::Warning:
    return "warning";
  case Severity::Efficiency:
    return "efficiency";
  case Severity::Note:
    break;
  }
  return "note";
}

// Goes by thresholds: four stars still make a warning, two an efficiency message.
Severity severity_of_line(std::string_view line) {
  std::size_t stars = 0;
  while (stars < line.size() && line[stars] == '*') ++stars;
  if (stars >= 5) return Severity::Error;
  if (stars >= 3) return Severity::Warning;
  return Severity::Efficiency;
}

} // namespace findings
