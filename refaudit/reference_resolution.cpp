#include "reference_resolution.h"

namespace refaudit {
namespace {

constexpr std::size_t k_internal_name_offset = 8; // after "animals/"

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

const TextBuffer& directory_of(SectionKind kind, const ConfigScratch& directories) {
  if (kind == SectionKind::FAnimations) return directories.f_directory;
  if (kind == SectionKind::YAnimations) return directories.y_directory;
  return directories.m_directory;
}

// A miss is worth a Warning only for a path into the animal's own folder: no other path can be
// in the lists. An empty internal name is in every path, however short.
bool has_internal_name(std::string_view path, const InternalName& name) {
  if (name.length == 0) return true;
  return path.size() >= k_internal_name_offset + name.length &&
         path.substr(k_internal_name_offset, name.length) == view_of(name);
}

findings::Finding missing(findings::Kind kind, std::string_view path, std::size_t line) {
  findings::Finding finding;
  finding.kind = kind;
  finding.severity = findings::Severity::Warning;
  finding.path = path;
  finding.place = {findings::Input::Config, line};
  return finding;
}

// A miss outside the animal's folder is no Warning, only a note.
void warn_reference_missing(RunState& run, std::string_view path, std::size_t line) {
  findings::Finding finding = missing(findings::Kind::MissingFile, path, line);
  if (!has_internal_name(path, run.internal_name)) {
    if (!keeps_findings(run)) return;
    finding.kind = findings::Kind::OutsideAnimal;
    finding.severity = findings::Severity::Note;
    finding.detail = view_of(run.internal_name);
  } else {
    ++run.warning_count;
  }
  report(run, finding);
}

void warn_general_info_missing(RunState& run, std::string_view reference, std::size_t line) {
  ++run.warning_count;
  const std::string_view name = view_of(run.internal_name);
  findings::Finding finding = missing(findings::Kind::MissingGeneralInfo, reference, line);
  if (reference.find(name) == std::string_view::npos) finding.detail = name;
  report(run, finding);
}

} // namespace

SearchList build_candidate_path(SectionKind kind, std::string_view token,
                                const ConfigScratch& directories, const InternalName& name,
                                TextBuffer& path) {
  const bool sound = kind == SectionKind::Sounds;
  const bool has_slash = token.find('/') != std::string_view::npos;
  const bool has_dot = token.find('.') != std::string_view::npos;
  const std::string_view extension = has_dot ? "" : sound ? ".wav" : ".ani";
  path.length = 0;
  if (has_slash) {
    append_text(path, token);
  } else if (token.size() >= 2 && is_digit(token[0]) && is_digit(token[1])) {
    return SearchList::Dropped;
  } else if (sound) {
    append_text(path, "animals/");
    append_text(path, view_of(name));
    append_text(path, "/");
    append_text(path, token);
  } else {
    append_text(path, view_of(directory_of(kind, directories)));
    append_text(path, "/");
    append_text(path, token);
    append_text(path, "/");
    append_text(path, token);
  }
  append_text(path, extension);
  return sound ? SearchList::Wav : SearchList::Ani;
}

StageFailure resolve_reference(RunState& run, SectionKind kind, std::string_view token,
                               std::size_t line) {
  TextBuffer& path = run.scan.candidate_path;
  const SearchList which = build_candidate_path(kind, token, run.scan, run.internal_name, path);
  if (which == SearchList::Dropped) return StageFailure::None;
  if (path.failed) return StageFailure::NameMemory;
  const FileList& list = which == SearchList::Wav ? run.wav_list : run.ani_list;
  if (char* flags = find_entry(list.by_name, list, view_of(path))) {
    *flags |= k_used;
  } else {
    warn_reference_missing(run, view_of(path), line);
  }
  return StageFailure::None;
}

void check_general_info(RunState& run, std::string_view reference, std::size_t line) {
  if (char* flags = find_entry(run.txt_list.by_name, run.txt_list, reference)) {
    *flags |= k_used;
  } else {
    warn_general_info_missing(run, reference, line);
  }
}

} // namespace refaudit
