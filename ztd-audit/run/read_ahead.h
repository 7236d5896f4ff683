#pragma once
// The threads of a run of several archives, started once for the whole run: they open every
// archive, then read the archives ahead of the one being reported, each small one on one thread,
// several side by side, and a large one alone on every thread of the run. What they read waits
// for its turn: the run reports the archives one after the other in their order, and no more
// than a window of archives is read ahead of the one it waits for, so that what is held stays
// bounded. The steps say nothing on any output; the run tells what they found in its own turn.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace ztd_audit {

// What the threads do to each archive, by its place in the run.
struct ReadAheadSteps {
  // Opens the archive; true when it is to be read alone, on every thread.
  virtual bool open(std::size_t archive) = 0;
  // Reads the opened archive on `threads` threads.
  virtual void read(std::size_t archive, unsigned threads) = 0;

protected:
  ~ReadAheadSteps() = default;
};

struct ReadAhead {
  ReadAheadSteps* steps = nullptr;
  std::size_t count = 0; // archives
  unsigned threads = 1;  // of the run; a large archive's read takes them all
  std::size_t window = 1;
  std::vector<std::thread> pool;
  std::mutex mutex; // guards what follows, and is the one the condition waits on
  std::condition_variable changed;
  std::size_t next_open = 0;
  std::size_t opened = 0; // archives opened so far
  std::size_t next_read = 0;
  std::size_t reported = 0; // archives that the run is done with, in its order
  std::size_t reading = 0;  // reads under way
  bool alone = false;       // a large archive is read on every thread
  bool stop = false;
  std::vector<char> large; // by archive, once opened
  std::vector<char> state; // by archive: opened, then read
};

// Starts `threads` threads (fewer when no more can be started; with none, the run's own thread
// does the steps as it waits) for `count` archives, reading at most `window` of them ahead of
// the one that the run waits for.
void start_read_ahead(ReadAhead& ahead, ReadAheadSteps& steps, std::size_t count, unsigned threads,
                      std::size_t window);

// Waits until every archive is opened.
void wait_until_opened(ReadAhead& ahead);

// Waits until `archive` is read; the archives before it must have been told reported.
void wait_until_read(ReadAhead& ahead, std::size_t archive);

// The run is done with the next archive in its order: one more may be read ahead.
void tell_reported(ReadAhead& ahead);

// Ends the threads once the reads under way are done; nothing more is read.
void stop_read_ahead(ReadAhead& ahead);

} // namespace ztd_audit
