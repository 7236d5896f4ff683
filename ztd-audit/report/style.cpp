/*
 * Prepares report text for output according to two independent switches, one for escaping and one
 * for colour. With both off, text passes through unchanged.
 */
#include "ztd-audit/report/style.h"

#include "common/terminal.h"

namespace ztd_audit {

std::string shown(std::string_view text, Style style) {
  return style.escape ? common::shown(text) : std::string(text);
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
  // A Note gets bold without a colour.
  return "\x1b[1m";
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
  // Only the rest of the line is escaped, after the colour sequences are already in `out`;
  // escaping the finished line would break their escape characters too. For "Warning: x" the first
  // 8 characters are coloured and " x" goes through here.
  out += shown(line, style);
  out += '\n';
}

} // namespace ztd_audit
