#pragma once
// Stage 3: the animal's uca or ai file, read line by line. Header lines ("[Animations]" and its
// f/, m/ and y/ forms, "[AnimPath]", "[Sounds]"; any other header) set the current section. In
// a reference section each "key = value" line hands its value to reference resolution; in
// AnimPath the keys beginning with f, m and y set the animation directories; outside any known
// section only a "cGeneralInfoFileName" line counts, and it names a text file of the txt list.
// A ';' before the '=' makes a line a comment; every line that fits no form is passed over.
// When the run asks, the scan also records the first header that names a known section in
// another case, with the values that it passes over below it (RunState::other_case).
#include "common/line_reader.h"
#include "findings/finding.h"
#include "refaudit/run_state.h"

#include <cstdint>
#include <string_view>

namespace refaudit {

// The known section that a header names by the text after its '[': matched in its case, as the
// scan matches it, or with A to Z folded. None for any other header.
SectionKind section_of_header(std::string_view after_bracket, bool ignoring_case = false);

// A known section's header as the scan matches it, after its '[': "Sounds]".
std::string_view section_header_text(SectionKind kind);

// Scans the file to its end, or to the first failure, which it hands back; the origins of its
// findings are lines of `input`. Every lookup is answered before it returns.
StageFailure scan_config_file(common::LineReader& reader, RunState& run, std::uint32_t input);

// scan_config_file for the program's own uca/ai file.
inline StageFailure load_config_file(common::LineReader& reader, RunState& run) {
  return scan_config_file(reader, run, static_cast<std::uint32_t>(findings::Input::Config));
}

// The lower-cased value that starts after the '=' at `equals`, up to the first blank, line end
// or ';'; empty when there is none or when `token` could not hold it (then `token.failed` is
// set). The text lives in `token` until the next call.
std::string_view read_value_token(std::string_view line, std::size_t equals, TextBuffer& token);

} // namespace refaudit
