/*
 * A pool of threads opens archives and then reads them ahead of the caller, who waits for each
 * result in turn. Each worker first helps to open archives until none is left to claim, then turns
 * to reading them in index order. One mutex guards the shared counters and states, and one
 * condition variable announces each change to them. The caller's tell_reported moves the reading
 * window forward, and stop_read_ahead ends the pool.
 */
#include "ztd-audit/run/read_ahead.h"

#include <new>
#include <system_error>

namespace ztd_audit {
namespace {

constexpr char k_opened = 1;
constexpr char k_read = 2;

// Whether the next archive in order may be read now: opened, within the window, no large one
// being read, and for a large one no other read under way.
bool may_read_next(const ReadAhead& ahead) {
  // With reported 2 and window 3, archives 2 to 4 may be read; archive 5 waits until reported is
  // 3.
  const std::size_t next = ahead.next_read;
  if (ahead.state[next] < k_opened || next >= ahead.reported + ahead.window || ahead.alone)
    return false;
  // Reads start in order, so a large archive at the front holds back those behind it until the
  // reads under way drain to 0.
  return ahead.large[next] == 0 || ahead.reading == 0;
}

void open_all(ReadAhead& ahead) {
  for (;;) {
    std::size_t archive = 0;
    {
      std::lock_guard<std::mutex> lock(ahead.mutex);
      if (ahead.stop || ahead.next_open >= ahead.count) return;
      archive = ahead.next_open++;
    }
    // Runs without the lock, so that several archives can be opened at once.
    const bool large = ahead.steps->open(archive);
    std::lock_guard<std::mutex> lock(ahead.mutex);
    ahead.large[archive] = large ? 1 : 0;
    ahead.state[archive] = k_opened;
    ++ahead.opened;
    ahead.changed.notify_all();
  }
}

void read_all(ReadAhead& ahead) {
  std::unique_lock<std::mutex> lock(ahead.mutex);
  for (;;) {
    ahead.changed.wait(
        lock, [&] { return ahead.stop || ahead.next_read >= ahead.count || may_read_next(ahead); });
    if (ahead.stop || ahead.next_read >= ahead.count) return;
    const std::size_t archive = ahead.next_read++;
    const bool large = ahead.large[archive] != 0;
    ++ahead.reading;
    // Set before the lock is released, or another worker could start a read beside the large one.
    ahead.alone = large;
    lock.unlock();
    ahead.steps->read(archive, large ? ahead.threads : 1);
    lock.lock();
    --ahead.reading;
    if (large) ahead.alone = false;
    ahead.state[archive] = k_read;
    ahead.changed.notify_all();
  }
}

void work(ReadAhead& ahead) {
  open_all(ahead);
  read_all(ahead);
}

} // namespace

void start_read_ahead(ReadAhead& ahead, ReadAheadSteps& steps, std::size_t count, unsigned threads,
                      std::size_t window) {
  ahead.steps = &steps;
  ahead.count = count;
  ahead.threads = threads == 0 ? 1 : threads;
  // A window of 0 would let no archive be read, as 0 >= 0 + 0 already holds for the first.
  ahead.window = window == 0 ? 1 : window;
  ahead.large.assign(count, 0);
  ahead.state.assign(count, 0);
  // A thread that cannot be started means fewer threads, not a failure.
  try {
    ahead.pool.reserve(ahead.threads);
    for (unsigned i = 0; i < ahead.threads; ++i) ahead.pool.emplace_back(work, std::ref(ahead));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

void wait_until_opened(ReadAhead& ahead) {
  // With no thread started, the caller does the work itself, here and in wait_until_read.
  if (ahead.pool.empty()) return open_all(ahead);
  std::unique_lock<std::mutex> lock(ahead.mutex);
  ahead.changed.wait(lock, [&] { return ahead.opened == ahead.count; });
}

void wait_until_read(ReadAhead& ahead, std::size_t archive) {
  if (ahead.pool.empty()) {
    if (ahead.state[archive] < k_read) ahead.steps->read(archive, ahead.threads);
    ahead.state[archive] = k_read;
    return;
  }
  std::unique_lock<std::mutex> lock(ahead.mutex);
  ahead.changed.wait(lock, [&] { return ahead.state[archive] == k_read; });
}

void tell_reported(ReadAhead& ahead) {
  std::lock_guard<std::mutex> lock(ahead.mutex);
  ++ahead.reported;
  ahead.changed.notify_all();
}

void stop_read_ahead(ReadAhead& ahead) {
  {
    std::lock_guard<std::mutex> lock(ahead.mutex);
    ahead.stop = true;
    ahead.changed.notify_all();
  }
  // Joined with the mutex released, since workers need it to finish a step and see stop.
  for (std::thread& thread : ahead.pool) thread.join();
  ahead.pool.clear();
}

} // namespace ztd_audit
