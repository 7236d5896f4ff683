#include "refaudit/file_list.h"

#include "common/lookup_queue.h"

namespace refaudit {

bool add_file(FileList& list, std::string_view name, const char* checksum,
              findings::Origin origin) {
  list.input = origin.input;
  return common::append_record(list.records, name, checksum, origin.line);
}

void find_files(const void* list, const std::string_view* names, std::size_t count, void** found) {
  const FileList& files = *static_cast<const FileList*>(list);
  // A queue hands over at most its capacity at once.
  char* flags[common::LookupQueue::k_capacity];
  common::find_records(files.by_name, files.records, names, count, flags);
  for (std::size_t i = 0; i < count; ++i) found[i] = flags[i];
}

void release_file_list(FileList& list) {
  common::release_index(list.by_name);
  common::release_records(list.records);
}

} // namespace refaudit
