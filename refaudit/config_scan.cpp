#include "refaudit/config_scan.h"

#include "common/ascii.h"
#include "findings/grammar.h"
#include "refaudit/reference_resolution.h"

namespace refaudit {
namespace {

constexpr std::string_view k_general_info_key = "cGeneralInfoFileName";

struct SectionHeader {
  std::string_view text; // what follows the '['
  SectionKind kind;
};

constexpr SectionHeader k_section_headers[] = {
    {"Animations]", SectionKind::Animations},    {"f/Animations]", SectionKind::FAnimations},
    {"m/Animations]", SectionKind::MAnimations}, {"y/Animations]", SectionKind::YAnimations},
    {"AnimPath]", SectionKind::AnimPath},        {"Sounds]", SectionKind::Sounds},
};

// The position of the key's '=', or npos when a line end or ';' comes first.
std::size_t find_equals(std::string_view line, std::size_t from) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '=') return i;
    if (common::is_line_end(line[i]) || line[i] == ';') break;
  }
  return std::string_view::npos;
}

// The value that starts after the '=' at `equals`, as written, up to the first blank, line end
// or ';'.
std::string_view written_value(std::string_view line, std::size_t equals) {
  std::size_t start = equals + 1;
  while (start < line.size() && common::is_blank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !findings::is_value_terminator(line[end])) ++end;
  return line.substr(start, end - start);
}

// The value of the key that starts at `key`; empty when the line has none. `equals` is the
// position of its '='.
std::string_view value_after_key(std::string_view line, std::size_t key, TextBuffer& token,
                                 std::size_t& equals) {
  equals = find_equals(line, key);
  if (equals == std::string_view::npos) return {};
  return read_value_token(line, equals, token);
}

// The value after the '=' at `equals` whose first word is `token`, all of its words: up to a ';'
// or the line's end, without the blanks around it.
std::string_view whole_value(std::string_view line, std::size_t equals, std::string_view token) {
  std::size_t start = equals + 1;
  while (start < line.size() && common::is_blank(line[start])) ++start;
  std::size_t end = start + token.size();
  while (end < line.size() && !common::is_line_end(line[end]) && line[end] != ';') ++end;
  while (end > start && common::is_blank(line[end - 1])) --end;
  return line.substr(start, end - start);
}

// Reports a value of which only the first word, `token`, is read. The lookups queued before it
// are answered first, so that the findings keep the order of the lines.
void report_cut_value(RunState& run, std::string_view value, std::string_view token,
                      Origin origin) {
  findings::Finding finding;
  finding.kind = findings::Kind::ValueCut;
  finding.severity = findings::Severity::Note;
  finding.path = token;
  finding.origin = origin;
  finding.detail = value;
  common::answer_lookups(run.lookups);
  report(run, finding);
}

// Notes a value of which only the first word is read: more words follow it before a ';' or the
// line's end.
void note_cut_value(RunState& run, std::string_view line, std::size_t equals,
                    std::string_view token, Origin origin) {
  const std::string_view value = whole_value(line, equals, token);
  if (value.size() != token.size()) report_cut_value(run, value, token, origin);
}

// Records the header after its '[', when it is the scan's first to name a known section but
// for its case; the lines below it are passed over up to the next header.
StageFailure note_header(RunState& run, std::string_view after_bracket, SectionKind kind,
                         Origin origin) {
  HeaderInOtherCase& header = run.other_case;
  run.scan.below_other_case = false;
  if (kind != SectionKind::None || header.line != 0) return StageFailure::None;
  const SectionKind named = section_of_header(after_bracket, true);
  if (named == SectionKind::None) return StageFailure::None;
  header.line = origin.line;
  header.kind = named;
  common::assign_text(header.written, after_bracket.substr(0, section_header_text(named).size()));
  run.scan.below_other_case = true;
  return header.written.failed ? StageFailure::NameMemory : StageFailure::None;
}

// Counts the value of a key line below the header in another case, keeping the first as written.
StageFailure note_passed_over(RunState& run, std::string_view line, std::size_t key) {
  const std::size_t equals = find_equals(line, key);
  if (equals == std::string_view::npos) return StageFailure::None;
  const std::string_view value = written_value(line, equals);
  if (value.empty()) return StageFailure::None;
  HeaderInOtherCase& header = run.other_case;
  if (header.values < k_passed_over_kept) {
    TextBuffer& kept = header.first_values[header.values];
    common::assign_text(kept, value);
    if (kept.failed) return StageFailure::NameMemory;
  }
  ++header.values;
  return StageFailure::None;
}

StageFailure set_anim_path(ConfigScratch& scan, char key, std::string_view directory) {
  TextBuffer* target = key == 'f'   ? &scan.f_directory
                       : key == 'm' ? &scan.m_directory
                       : key == 'y' ? &scan.y_directory
                                    : nullptr;
  if (target == nullptr) return StageFailure::None;
  common::assign_text(*target, directory);
  return target->failed ? StageFailure::NameMemory : StageFailure::None;
}

// Hands the value of the line at `origin` to where its section sends it.
StageFailure scan_line(std::string_view line, Origin origin, SectionKind& kind, RunState& run) {
  std::size_t p = 0;
  while (p < line.size() && common::is_blank(line[p])) ++p;
  if (p < line.size() && line[p] == '[') {
    kind = section_of_header(line.substr(p + 1));
    if (run.record_other_case) return note_header(run, line.substr(p + 1), kind, origin);
    return StageFailure::None;
  }
  TextBuffer& token_buffer = run.scan.token;
  std::size_t equals;
  if (kind == SectionKind::None) {
    if (line.substr(p, k_general_info_key.size()) != k_general_info_key)
      return run.scan.below_other_case ? note_passed_over(run, line, p) : StageFailure::None;
    const std::string_view reference =
        value_after_key(line, p + k_general_info_key.size(), token_buffer, equals);
    if (token_buffer.failed) return StageFailure::NameMemory;
    if (reference.empty()) return StageFailure::None;
    note_cut_value(run, line, equals, reference, origin);
    return check_general_info(run, reference, origin);
  }
  const std::string_view token = value_after_key(line, p, token_buffer, equals);
  if (token_buffer.failed) return StageFailure::NameMemory;
  if (token.empty()) return StageFailure::None;
  note_cut_value(run, line, equals, token, origin);
  if (kind == SectionKind::AnimPath) return set_anim_path(run.scan, line[p], token);
  return resolve_reference(run, kind, token, origin);
}

} // namespace

SectionKind section_of_header(std::string_view after_bracket, bool ignoring_case) {
  for (const SectionHeader& header : k_section_headers) {
    const std::string_view start = after_bracket.substr(0, header.text.size());
    if (ignoring_case ? common::equals_ignoring_case(start, header.text) : start == header.text)
      return header.kind;
  }
  return SectionKind::None;
}

std::string_view section_header_text(SectionKind kind) {
  for (const SectionHeader& header : k_section_headers)
    if (header.kind == kind) return header.text;
  return {};
}

std::string_view read_value_token(std::string_view line, std::size_t equals, TextBuffer& token) {
  common::assign_text(token, written_value(line, equals));
  if (token.failed) return {};
  for (std::size_t i = 0; i < token.length; ++i)
    token.data[i] = common::to_lower_ascii(token.data[i]);
  return view_of(token);
}

StageFailure scan_config_file(common::LineReader& reader, RunState& run, std::uint32_t input) {
  start_lookups(run);
  SectionKind kind = SectionKind::None;
  std::uint64_t number = 0;
  StageFailure failure = StageFailure::None;
  const common::ReadStatus status = common::read_each_line(reader, [&](std::string_view line) {
    failure = scan_line(line, {input, ++number}, kind, run);
    return failure == StageFailure::None;
  });
  // What the lines before a failure found is reported as it would have been.
  common::answer_lookups(run.lookups);
  return common::failure_of_reading(status, failure);
}

} // namespace refaudit
