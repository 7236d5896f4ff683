/*
 * Builds the archive path that a reference stands for, queues its lookup and turns lookups that
 * found nothing into findings. resolve_reference picks the path and the list and puts the lookup
 * into the run's queue; check_general_info queues its reference as it is. A miss comes back later
 * through MissedReferences::missed, where the tag stored with the lookup picks the kind of
 * warning. start_lookups has to connect the queue to the run before misses can arrive there.
 */
#include "refaudit/reference_resolution.h"

#include "findings/grammar.h"

namespace refaudit {
namespace {

// What a queued lookup is for.
enum : unsigned { k_reference, k_general_info };

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Animations and MAnimations share the m directory, which is also the fallback for every other
// kind.
const TextBuffer& directory_of(SectionKind kind, const ConfigScratch& directories) {
  if (kind == SectionKind::FAnimations) return directories.f_directory;
  if (kind == SectionKind::YAnimations) return directories.y_directory;
  return directories.m_directory;
}

// A miss is worth a Warning only for a path into the animal's own folder: no other path can be
// in the lists. An empty internal name is in every path, however short.
bool has_internal_name(std::string_view path, const InternalName& name) {
  if (name.length == 0) return true;
  // The size is checked first, because substr throws when the offset lies past the end. With
  // "lion", "a/b.wav" has 7 characters, fewer than 8 + 4, and is refused here.
  return path.size() >= findings::k_animal_folder_offset + name.length &&
         path.substr(findings::k_animal_folder_offset, name.length) == view_of(name);
}

findings::Finding missing(findings::Kind kind, std::string_view path, Origin origin) {
  findings::Finding finding;
  finding.kind = kind;
  finding.severity = findings::Severity::Warning;
  finding.path = path;
  finding.origin = origin;
  return finding;
}

// A miss outside the animal's folder is no Warning, only a note.
void warn_reference_missing(RunState& run, std::string_view path, Origin origin) {
  if (has_internal_name(path, run.internal_name)) {
    // Counted before the report, so a compact run that prints no line still has the right count.
    // The Note below is not counted.
    ++run.warning_count;
    return report(run, missing(findings::Kind::MissingFile, path, origin));
  }
  findings::Finding finding = missing(findings::Kind::OutsideAnimal, path, origin);
  finding.severity = findings::Severity::Note;
  finding.detail = view_of(run.internal_name);
  report(run, finding);
}

void warn_general_info_missing(RunState& run, std::string_view reference, Origin origin) {
  ++run.warning_count;
  const std::string_view name = view_of(run.internal_name);
  findings::Finding finding = missing(findings::Kind::MissingGeneralInfo, reference, origin);
  // The name is added as detail only when the reference lacks it, which hints at a reference to
  // another animal's file.
  if (reference.find(name) == std::string_view::npos) finding.detail = name;
  report(run, finding);
}

StageFailure queue_lookup(RunState& run, FileList& list, std::string_view key, unsigned what,
                          Origin origin) {
  return common::queue_lookup(run.lookups, list, key, what, origin) ? StageFailure::None
                                                                    : StageFailure::NameMemory;
}

} // namespace

void MissedReferences::missed(const common::QueuedLookup& lookup) {
  if (lookup.what == k_general_info) {
    warn_general_info_missing(*run, lookup.key, lookup.origin);
  } else {
    warn_reference_missing(*run, lookup.key, lookup.origin);
  }
}

SearchList build_candidate_path(SectionKind kind, std::string_view token,
                                const ConfigScratch& directories, const InternalName& name,
                                TextBuffer& path) {
  const bool sound = kind == SectionKind::Sounds;
  const bool has_slash = token.find('/') != std::string_view::npos;
  const bool has_dot = token.find('.') != std::string_view::npos;
  // A dot anywhere in the token suppresses the extension, even one in a folder name: "a.d/b" stays
  // as it is.
  const std::string_view extension = has_dot ? "" : sound ? ".wav" : ".ani";
  path.length = 0;
  if (has_slash) {
    // Tested after the slash, so "12/x" is kept while "12x" is dropped. "7" and "1x" have no two
    // leading digits and go on.
    append_text(path, token);
  } else if (token.size() >= 2 && is_digit(token[0]) && is_digit(token[1])) {
    return SearchList::Dropped;
  } else if (sound) {
    append_text(path, "animals/");
    append_text(path, view_of(name));
    append_text(path, "/");
    append_text(path, token);
  } else {
    // An animation lies in a folder of its own name, so the token is written twice: "walk" under
    // "animals/lion/m" becomes "animals/lion/m/walk/walk.ani".
    append_text(path, view_of(directory_of(kind, directories)));
    append_text(path, "/");
    append_text(path, token);
    append_text(path, "/");
    append_text(path, token);
  }
  append_text(path, extension);
  return sound ? SearchList::Wav : SearchList::Ani;
}

void start_lookups(RunState& run) {
  // Both pointers lead into this very RunState, so a copy of it would still report its misses to
  // the old one. Call this again after a run has been reset.
  run.missed_references.run = &run;
  run.lookups.misses = &run.missed_references;
}

StageFailure resolve_reference(RunState& run, SectionKind kind, std::string_view token,
                               Origin origin) {
  TextBuffer& path = run.scan.candidate_path;
  const SearchList which = build_candidate_path(kind, token, run.scan, run.internal_name, path);
  if (which == SearchList::Dropped) return StageFailure::None;
  // The appends hand back nothing; a failure among them shows only in this flag, so it is read
  // before the path is used.
  if (path.failed) return StageFailure::NameMemory;
  FileList& list = which == SearchList::Wav ? run.wav_list : run.ani_list;
  return queue_lookup(run, list, view_of(path), k_reference, origin);
}

StageFailure check_general_info(RunState& run, std::string_view reference, Origin origin) {
  return queue_lookup(run, run.txt_list, reference, k_general_info, origin);
}

} // namespace refaudit
