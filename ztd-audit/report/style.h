#pragma once
// How text goes to a terminal: severities coloured, control characters from the archive shown
// as ^X, so that archive content cannot drive the terminal. A pipe or a file gets the bytes.
#include "findings/finding.h"

#include <string>
#include <string_view>

namespace ztd_audit {

struct Style {
  bool colour = false;
  bool escape = false;
};

// `text` with its control characters shown as ^X when `style` asks for it.
std::string shown(std::string_view text, Style style);

// The sequence that starts the colour of `severity`, and the one that ends every colour.
std::string_view colour_of(findings::Severity severity);
constexpr std::string_view k_colour_end = "\x1b[0m";

// The report line with its prefix ("***** Error:" and so on) coloured and control characters
// shown, as `style` asks, and its line feed.
void append_styled_line(std::string& out, std::string_view line, findings::Severity severity,
                        Style style);

} // namespace ztd_audit
