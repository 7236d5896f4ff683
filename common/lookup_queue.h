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

// An index that a queue looks keys up in: for each of `count` keys, whether the index holds it.
// What a lookup marks in what it finds (a record's flags, say) is the index's own.
struct LookupIndex {
  virtual void find(const std::string_view* keys, std::size_t count, bool* found) = 0;

protected:
  ~LookupIndex() = default;
};

// A lookup as it was queued: the key (lower-cased in a queue that lower-cases), what it is for
// and where it came from, both the queuer's own.
struct QueuedLookup {
  std::string_view key;
  unsigned what;
  Origin origin;
};

// Takes each lookup that found nothing.
struct MissedLookups {
  virtual void missed(const QueuedLookup& lookup) = 0;

protected:
  ~MissedLookups() = default;
};

struct LookupQueue {
  static constexpr std::size_t k_capacity = 64;
  MissedLookups* misses = nullptr;
  bool lower_case = false; // keys are looked up lower-cased
  // The rest is the queue's own.
  struct Entry {
    LookupIndex* index;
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

// Makes the queued lookups, in order, and hands each one that found nothing to the misses.
void answer_lookups(LookupQueue& queue);

// Grows the empty queue's text to hold a key of `size` bytes; false when memory ran out.
bool make_room_for_key(LookupQueue& queue, std::size_t size);

// Queues a lookup of `key` in `index`, first answering the queued ones when the queue is full;
// false, with nothing queued, when memory ran out.
inline bool queue_lookup(LookupQueue& queue, LookupIndex& index, std::string_view key,
                         unsigned what, Origin origin) {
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
  queue.entries[i] = {&index, what, origin};
  queue.keys[i] = {copy, key.size()};
  queue.mixed |= &index != queue.entries[0].index;
  return true;
}

void release_lookup_queue(LookupQueue& queue);

} // namespace common
