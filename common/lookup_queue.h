#pragma once
// Lookups handed over one at a time and made in batches through an index's batch lookup, so
// that the memory reads of a batch overlap; the lookups are answered in the order they came,
// when the queue is full or when it is asked to answer. The queue copies each key, so that the
// caller may reuse its buffer at once.
#include "common/ascii.h"
#include "common/memory.h"
#include "common/origin.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace common {

// Looks up `count` keys in `index`, giving each one's result in `found`: what the index finds
// (the record's flags byte, say), or null for none.
using FindBatch = void (*)(const void* index, const std::string_view* keys, std::size_t count,
                           void** found);

// A lookup as it was queued: the key (lower-cased in a queue that lower-cases), what it is for
// and where it came from, both the queuer's own.
struct QueuedLookup {
  std::string_view key;
  unsigned what;
  Origin origin;
};

// Takes a lookup that found nothing.
using Answer = void (*)(void* context, const QueuedLookup& lookup);

struct LookupQueue {
  static constexpr std::size_t k_capacity = 64;
  Answer answer = nullptr;
  void* context = nullptr;
  bool lower_case = false; // keys are looked up lower-cased
  // Set in what a lookup finds, a record's flags byte; 0 for an index whose finds are no flags.
  char found_flag = 0;
  // The rest is the queue's own.
  struct Entry {
    FindBatch find;
    const void* index;
    unsigned what;
    Origin origin;
  };
  Entry entries[k_capacity];
  std::string_view keys[k_capacity]; // the copies in `text`
  std::size_t count = 0;
  bool mixed = false; // the queued lookups go to more than one index
  // Grown only while the queue is empty, so that the keys never move.
  TextBuffer text;
};

// Makes the queued lookups, in order: sets the found flag in what each one found, and answers
// each one that found nothing.
void answer_lookups(LookupQueue& queue);

// Grows the empty queue's text to hold a key of `size` bytes; false when memory ran out.
bool make_room_for_key(LookupQueue& queue, std::size_t size);

// Queues a lookup of `key` in `index`, first answering the queued ones when the queue is full;
// false, with nothing queued, when memory ran out.
inline bool queue_lookup(LookupQueue& queue, FindBatch find, const void* index,
                         std::string_view key, unsigned what, Origin origin) {
  TextBuffer& text = queue.text;
  if (queue.count == LookupQueue::k_capacity || key.size() > text.capacity - text.length) {
    answer_lookups(queue);
    if (key.size() > text.capacity && !make_room_for_key(queue, key.size())) return false;
  }
  char* copy = text.data + text.length;
  if (queue.lower_case) {
    copy_lower_cased(copy, key);
  } else if (!key.empty()) {
    std::memcpy(copy, key.data(), key.size());
  }
  text.length += key.size();
  const std::size_t i = queue.count++;
  queue.entries[i] = {find, index, what, origin};
  queue.keys[i] = {copy, key.size()};
  queue.mixed |= find != queue.entries[0].find || index != queue.entries[0].index;
  return true;
}

void release_lookup_queue(LookupQueue& queue);

} // namespace common
