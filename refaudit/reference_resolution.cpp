#include "reference_resolution.h"

#include "exit_codes.h"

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

void resolve_reference(RunState& run, SectionKind kind, std::string_view token) {
  TextBuffer& path = run.scan.candidate_path;
  const SearchList list = build_candidate_path(kind, token, run.scan, run.internal_name, path);
  if (list == SearchList::Dropped) return;
  if (path.failed) end_for_memory(run, Allocation::NoName, k_exit_late_name_memory);
  const FileList& files = list == SearchList::Wav ? run.wav_list : run.ani_list;
  if (FileEntry* entry = find_entry(files.by_name, view_of(path))) {
    entry->used = 'Y';
    return;
  }
  if (!has_internal_name(view_of(path), run.internal_name)) return;
  ++run.warning_count;
  if (run.compact) return;
  write_text(*run.out, "*** Warning: ");
  write_text(*run.out, view_of(path));
  write_text(*run.out, " is not in ztd.\n");
}
