#include "lookup_queue.h"

#include <algorithm>

namespace common {

bool make_room_for_key(LookupQueue& queue, std::size_t more) {
  TextBuffer& keys = queue.keys;
  std::size_t capacity = keys.capacity < 4096 ? 4096 : keys.capacity;
  while (capacity - keys.length < more) {
    if (capacity > SIZE_MAX / 2) return false;
    capacity *= 2;
  }
  auto* data = static_cast<char*>(reallocate_memory(keys.data, capacity));
  if (data == nullptr) return false;
  keys.data = data;
  keys.capacity = capacity;
  return true;
}

void answer_lookups(LookupQueue& queue) {
  const std::size_t count = queue.count;
  std::string_view keys[LookupQueue::k_capacity];
  void* found[LookupQueue::k_capacity];
  bool done[LookupQueue::k_capacity] = {};
  for (std::size_t i = 0; i < count; ++i)
    keys[i] = {queue.keys.data + queue.entries[i].start, queue.entries[i].length};
  // One batch per index: the lookups of a batch go to the same table.
  bool one_index = true;
  for (std::size_t i = 1; i < count && one_index; ++i)
    one_index = queue.entries[i].index == queue.entries[0].index &&
                queue.entries[i].find == queue.entries[0].find;
  if (one_index && count > 0) {
    queue.entries[0].find(queue.entries[0].index, keys, count, found);
    std::fill(done, done + count, true);
  }
  for (std::size_t first = 0; first < count; ++first) {
    if (done[first]) continue;
    const LookupQueue::Entry& group = queue.entries[first];
    std::string_view batch[LookupQueue::k_capacity];
    void* results[LookupQueue::k_capacity];
    std::size_t positions[LookupQueue::k_capacity];
    std::size_t size = 0;
    for (std::size_t i = first; i < count; ++i) {
      const LookupQueue::Entry& entry = queue.entries[i];
      if (done[i] || entry.index != group.index || entry.find != group.find) continue;
      done[i] = true;
      batch[size] = keys[i];
      positions[size++] = i;
    }
    group.find(group.index, batch, size, results);
    for (std::size_t i = 0; i < size; ++i) found[positions[i]] = results[i];
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (found[i] != nullptr) {
      if (queue.found_flag != 0) *static_cast<char*>(found[i]) |= queue.found_flag;
      continue;
    }
    const LookupQueue::Entry& entry = queue.entries[i];
    queue.answer(queue.context, {keys[i], entry.what, entry.origin});
  }
  queue.count = 0;
  queue.keys.length = 0;
}

void release_lookup_queue(LookupQueue& queue) {
  release_text(queue.keys);
  queue.count = 0;
}

} // namespace common
