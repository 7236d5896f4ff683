#pragma once
// FileList: the listed files of the archive in listing order, each record keeping the line of
// its origin, with an index that finds the first entry of a name without a walk. All entries of
// a list come from one input.
#include "common/lookup_queue.h"
#include "common/record_list.h"
#include "findings/finding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace refaudit {

constexpr char k_used = 1;   // a reference of the uca/ai file has named the entry
constexpr char k_repeat = 2; // an earlier entry has the same checksum
constexpr std::size_t k_checksum_size = 8;

struct FileList final : common::LookupIndex {
  FileList() = default;
  explicit FileList(std::size_t tag_size) { records.tag_size = tag_size; }
  common::RecordList records;
  common::RecordIndex by_name{common::KeyKind::Name};
  std::uint32_t input = 0; // the input that every entry's origin is in
  // A batch lookup of names in the name index, for a lookup queue: each entry found is used.
  void find(const std::string_view* names, std::size_t count, bool* found) override;
};

// Appends an unused entry for a lower-cased copy of `name` from `origin`, with the 8 characters
// at `checksum` in a list that keeps them; false when memory ran out.
bool add_file(FileList& list, std::string_view name, const char* checksum, findings::Origin origin);

inline findings::Origin origin_of(const FileList& list, const common::Record& entry) {
  return {list.input, common::number_of(entry)};
}

void release_file_list(FileList& list);

} // namespace refaudit
