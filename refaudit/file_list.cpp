/*
 * Appends, marks and frees file entries through the common record functions.
 */
#include "refaudit/file_list.h"

namespace refaudit {

bool add_file(FileList& list, std::string_view name, const char* checksum,
              findings::Origin origin) {
  // The record is given only the line; the input, one for all entries, stays in the list.
  list.input = origin.input;
  return common::append_record(list.records, name, checksum, origin.line);
}

void FileList::find(const std::string_view* names, std::size_t count, bool* found) {
  common::mark_records(by_name, records, names, count, k_used, found);
}

void release_file_list(FileList& list) {
  common::release_index(list.by_name);
  common::release_records(list.records);
}

} // namespace refaudit
