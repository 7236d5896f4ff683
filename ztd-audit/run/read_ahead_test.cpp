#include "ztd-audit/run/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace ztd_audit;

// Steps that note what the threads did: how many reads ran at once, how far ahead of the
// reports they went, and with how many threads each archive was read.
struct NotingSteps final : ReadAheadSteps {
  explicit NotingSteps(std::size_t count) : opened(count), threads(count, 0), alone(count, 1) {}

  bool open(std::size_t archive) override {
    opened[archive] = 1;
    return archive % 7 == 3;
  }

  void read(std::size_t archive, unsigned given) override {
    const int now = ++reading;
    {
      std::lock_guard<std::mutex> lock(mutex);
      threads[archive] = given;
      ahead = std::max(ahead, archive + 1 - reported.load());
      if (now != 1) alone[archive] = 0;
      ++reads;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(archive % 5 * 200));
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (reading.load() != 1) alone[archive] = 0;
    }
    --reading;
  }

  std::vector<char> opened;
  std::mutex mutex;
  std::vector<unsigned> threads;
  std::vector<char> alone; // no other read ran beside it
  std::atomic<int> reading{0};
  std::atomic<std::size_t> reported{0};
  std::size_t ahead = 0; // the most archives read past the ones reported
  std::size_t reads = 0;
};

TEST(ReadAhead, ReadsEachArchiveOnceWithinTheWindowAndALargeOneAlone) {
  for (const unsigned threads : {1u, 8u}) {
    const std::size_t count = 120, window = 2 * threads;
    NotingSteps steps(count);
    ReadAhead ahead;
    start_read_ahead(ahead, steps, count, threads, window);
    wait_until_opened(ahead);
    EXPECT_EQ(std::count(steps.opened.begin(), steps.opened.end(), 1), 120) << threads;
    for (std::size_t i = 0; i < count; ++i) {
      wait_until_read(ahead, i);
      std::lock_guard<std::mutex> lock(steps.mutex);
      const bool large = i % 7 == 3;
      EXPECT_EQ(steps.threads[i], large ? threads : 1u) << i << " on " << threads;
      if (large) {
        EXPECT_TRUE(steps.alone[i]) << i << " on " << threads;
      }
      steps.reported = i + 1;
      tell_reported(ahead);
    }
    stop_read_ahead(ahead);
    EXPECT_EQ(steps.reads, count) << threads;
    EXPECT_LE(steps.ahead, window) << threads;
    // Several small archives ran side by side on eight threads.
    if (threads == 8) {
      EXPECT_LT(std::count(steps.alone.begin(), steps.alone.end(), 1), 60);
    }
  }
}

TEST(ReadAhead, StopsWithArchivesLeftUnread) {
  NotingSteps steps(100);
  ReadAhead ahead;
  start_read_ahead(ahead, steps, 100, 4, 8);
  wait_until_read(ahead, 0);
  stop_read_ahead(ahead);
  // Nothing is read past the window of the one archive waited for.
  EXPECT_LE(steps.reads, 8u);
  EXPECT_TRUE(ahead.pool.empty());
}

} // namespace
