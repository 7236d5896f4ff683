#include "reference_resolution.h"

#include "exit_codes.h"

namespace {

constexpr std::size_t k_internal_name_offset = 8; // after "animals/"
constexpr std::size_t k_txt_walks_before_index = 4;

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

// The first entry of the txt list named `reference`, by a walk in listing order.
char* walk_txt_list(const FileList& list, std::string_view reference) {
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    if (entry.name == reference) return entry.flags;
    offset = entry.next;
  }
  return nullptr;
}

// The queued lookups of one list, all at once; their results go to `found` by position.
void look_up(RunState& run, SearchList which, const std::string_view* paths, std::size_t count,
             char** found) {
  FileList& list = which == SearchList::Ani   ? run.ani_list
                   : which == SearchList::Wav ? run.wav_list
                                              : run.txt_list;
  std::string_view keys[k_queued_lookups];
  std::size_t positions[k_queued_lookups];
  char* flags[k_queued_lookups];
  std::size_t key_count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (run.scan.queued[i].list != which) continue;
    // A config names its general-info file once or a few times: walking the txt list is then
    // cheaper than indexing it.
    if (which == SearchList::Txt && list.by_name.slots == nullptr &&
        run.general_info_walks < k_txt_walks_before_index) {
      ++run.general_info_walks;
      found[i] = walk_txt_list(list, paths[i]);
      continue;
    }
    keys[key_count] = paths[i];
    positions[key_count++] = i;
  }
  if (key_count == 0) return;
  if (list.by_name.slots == nullptr && !index_entries(list.by_name, list))
    end_for_memory(run, Allocation::NoName, k_exit_late_name_memory);
  find_entries(list.by_name, list, keys, key_count, flags);
  for (std::size_t i = 0; i < key_count; ++i) found[positions[i]] = flags[i];
}

void warn_reference_missing(RunState& run, std::string_view path) {
  if (!has_internal_name(path, run.internal_name)) return;
  ++run.warning_count;
  if (run.compact) return;
  write_text(*run.out, "*** Warning: ");
  write_text(*run.out, path);
  write_text(*run.out, " is not in ztd.\n");
}

void warn_general_info_missing(RunState& run, std::string_view reference) {
  ++run.warning_count;
  if (run.compact) return;
  const std::string_view name = view_of(run.internal_name);
  Output& out = *run.out;
  if (reference.find(name) != std::string_view::npos) {
    write_text(out, "*** Warning: ");
    write_text(out, reference);
    write_text(out, " is not in ztd.\n");
  } else {
    write_text(out, "Warning: ");
    write_text(out, reference);
    write_text(out, " does not have internal name ");
    write_text(out, name);
    write_text(out, ".\n");
  }
}

void queue_lookup(RunState& run, SearchList list, std::string_view path) {
  ConfigScratch& scan = run.scan;
  const std::size_t start = scan.queued_paths.length;
  append_text(scan.queued_paths, path);
  if (scan.queued_paths.failed) end_scan_for_memory(run);
  scan.queued[scan.queued_count++] = {start, path.size(), list};
  if (scan.queued_count == k_queued_lookups) resolve_queued_lookups(run);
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
  if (path.failed) end_scan_for_memory(run);
  queue_lookup(run, list, view_of(path));
}

void check_general_info(RunState& run, std::string_view reference) {
  queue_lookup(run, SearchList::Txt, reference);
}

void resolve_queued_lookups(RunState& run) {
  ConfigScratch& scan = run.scan;
  const std::size_t count = scan.queued_count;
  std::string_view paths[k_queued_lookups];
  char* found[k_queued_lookups];
  for (std::size_t i = 0; i < count; ++i)
    paths[i] = {scan.queued_paths.data + scan.queued[i].start, scan.queued[i].length};
  look_up(run, SearchList::Ani, paths, count, found);
  look_up(run, SearchList::Wav, paths, count, found);
  look_up(run, SearchList::Txt, paths, count, found);
  for (std::size_t i = 0; i < count; ++i) {
    if (found[i] != nullptr) {
      *found[i] |= k_used;
    } else if (scan.queued[i].list == SearchList::Txt) {
      warn_general_info_missing(run, paths[i]);
    } else {
      warn_reference_missing(run, paths[i]);
    }
  }
  scan.queued_count = 0;
  scan.queued_paths.length = 0;
}

void end_scan_for_memory(RunState& run) {
  resolve_queued_lookups(run);
  end_for_memory(run, Allocation::NoName, k_exit_late_name_memory);
}
