#include "config_scan.h"

#include "ascii.h"
#include "exit_codes.h"
#include "reference_resolution.h"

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

SectionKind section_of_header(std::string_view after_bracket) {
  for (const SectionHeader& header : k_section_headers)
    if (after_bracket.substr(0, header.text.size()) == header.text) return header.kind;
  return SectionKind::None;
}

bool is_value_terminator(char c) {
  return is_blank(c) || is_line_end(c) || c == ';';
}

// The position of the key's '=', or npos when a line end or ';' comes first.
std::size_t find_equals(std::string_view line, std::size_t from) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '=') return i;
    if (is_line_end(line[i]) || line[i] == ';') break;
  }
  return std::string_view::npos;
}

std::string_view value_after_key(std::string_view line, std::size_t key, RunState& run) {
  const std::size_t equals = find_equals(line, key);
  if (equals == std::string_view::npos) return {};
  const std::string_view token = read_value_token(line, equals, run.scan.token);
  if (run.scan.token.failed) end_scan_for_memory(run);
  return token;
}

void set_anim_path(RunState& run, char key, std::string_view directory) {
  TextBuffer* target = key == 'f'   ? &run.scan.f_directory
                       : key == 'm' ? &run.scan.m_directory
                       : key == 'y' ? &run.scan.y_directory
                                    : nullptr;
  if (target == nullptr) return;
  assign_text(*target, directory);
  if (target->failed) end_scan_for_memory(run);
}

} // namespace

std::string_view read_value_token(std::string_view line, std::size_t equals, TextBuffer& token) {
  std::size_t start = equals + 1;
  while (start < line.size() && is_blank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !is_value_terminator(line[end])) ++end;
  assign_text(token, line.substr(start, end - start));
  if (token.failed) return {};
  for (std::size_t i = 0; i < token.length; ++i) token.data[i] = to_lower_ascii(token.data[i]);
  return view_of(token);
}

void scan_config_file(LineReader& reader, RunState& run) {
  SectionKind kind = SectionKind::None;
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) {
    std::size_t p = 0;
    while (p < line.size() && is_blank(line[p])) ++p;
    if (p < line.size() && line[p] == '[') {
      kind = section_of_header(line.substr(p + 1));
      continue;
    }
    if (kind == SectionKind::None) {
      if (line.substr(p, k_general_info_key.size()) != k_general_info_key) continue;
      const std::string_view reference = value_after_key(line, p + k_general_info_key.size(), run);
      if (!reference.empty()) check_general_info(run, reference);
      continue;
    }
    const std::string_view token = value_after_key(line, p, run);
    if (token.empty()) continue;
    if (kind == SectionKind::AnimPath) {
      set_anim_path(run, line[p], token);
    } else {
      resolve_reference(run, kind, token);
    }
  }
  if (status == ReadStatus::OutOfMemory) end_scan_for_memory(run);
  resolve_queued_lookups(run);
}
