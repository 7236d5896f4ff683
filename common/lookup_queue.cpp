/*
 * Answers the queued lookups in batches and then empties the queue. When all of them go to one
 * index, the keys are passed to it as they stand; otherwise they are sorted into a batch per
 * index, and the results are put back at the positions they came from.
 */
#include "common/lookup_queue.h"

namespace common {
namespace {

constexpr std::size_t k_first_text_capacity = 4096;

// The lookups of a queue whose lookups go to several indexes: one batch per index, each in the
// order its lookups came.
void find_by_index(const LookupQueue& queue, bool* found) {
  const std::size_t count = queue.count;
  bool done[LookupQueue::k_capacity] = {};
  // With lookups for indexes A, B, A, the first round takes positions 0 and 2, and the second
  // takes position 1.
  for (std::size_t first = 0; first < count; ++first) {
    if (done[first]) continue;
    const LookupQueue::Entry& group = queue.entries[first];
    std::string_view batch[LookupQueue::k_capacity];
    bool results[LookupQueue::k_capacity];
    std::size_t positions[LookupQueue::k_capacity];
    std::size_t size = 0;
    for (std::size_t i = first; i < count; ++i) {
      const LookupQueue::Entry& entry = queue.entries[i];
      if (done[i] || entry.index != group.index) continue;
      done[i] = true;
      batch[size] = queue.keys[i];
      positions[size++] = i;
    }
    group.index->find(batch, size, results);
    for (std::size_t i = 0; i < size; ++i) found[positions[i]] = results[i];
  }
}

} // namespace

bool make_room_for_key(LookupQueue& queue, std::size_t size) {
  return grow_block(queue.text.data, queue.text.capacity, size, k_first_text_capacity);
}

void answer_lookups(LookupQueue& queue) {
  const std::size_t count = queue.count;
  bool found[LookupQueue::k_capacity];
  if (queue.mixed) {
    find_by_index(queue, found);
  } else if (count > 0) {
    queue.entries[0].index->find(queue.keys, count, found);
  }
  // Misses are reported in queue order, whatever the batches were. Their keys point into the
  // queue's text, so it is emptied only afterwards.
  for (std::size_t i = 0; i < count; ++i) {
    if (found[i]) continue;
    const LookupQueue::Entry& entry = queue.entries[i];
    queue.misses->missed({queue.keys[i], entry.what, entry.origin});
  }
  queue.count = 0;
  queue.mixed = false;
  // The capacity stays, for the next keys to reuse.
  queue.text.length = 0;
}

void release_lookup_queue(LookupQueue& queue) {
  release_text(queue.text);
  queue.count = 0;
  queue.mixed = false;
}

} // namespace common
