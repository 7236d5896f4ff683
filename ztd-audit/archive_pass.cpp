/*
 * Inflates and scans an archive's members on several threads that take their indexes from one
 * shared counter. A worker opens its own handle and scanner, then streams the members it takes
 * through the scanner and, for kept ones, into a string. Results go to slots sized before the
 * threads start, one per member, so they need no lock, while the failure with the lowest index is
 * kept under the mutex. The calling thread is one of the workers and reads the outcome once the
 * others are joined.
 */
#include "archive_pass.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace ztd_audit {
namespace {

// Where one member's chunks go.
struct MemberSink {
  ContentScanner* scanner;
  std::string* content; // null when the content is not kept
  std::size_t content_limit;
  bool content_too_long = false;
};

// Scans before it keeps, so a scan fault is met ahead of a content that is too long; false tells
// the reader to stop.
bool take_chunk(void* context, const char* data, std::size_t size) {
  auto& sink = *static_cast<MemberSink*>(context);
  if (scan_chunk(*sink.scanner, data, size) != ListingFault::None) return false;
  if (sink.content == nullptr) return true;
  // The content starts empty and grows only by chunks that fit, so the subtraction cannot wrap.
  // With a limit of 10 and 8 bytes held, a chunk of 2 fits and one of 3 sets the flag.
  if (size > sink.content_limit - sink.content->size()) {
    sink.content_too_long = true;
    return false;
  }
  sink.content->append(data, size);
  return true;
}

// The state that the threads share: the next member to take, the first member that failed,
// and the bytes that all scans hold.
struct SharedPass {
  SharedPass(const Archive& archive, const std::vector<bool>& keep, const PassLimits& limits,
             ArchivePass& pass)
      : archive(archive), keep(keep), limits(limits), pass(pass),
        first_failed(archive.members.size()) {}
  const Archive& archive;
  const std::vector<bool>& keep;
  const PassLimits& limits;
  ArchivePass& pass;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> scanned_bytes{0};
  std::atomic<bool> too_large{false}; // the scans together hold more than a listing may
  std::mutex mutex;                   // guards the two below
  std::size_t first_failed;
  PassProblem problem;
};

// Arrival order does not matter: if member 7 fails first, 3 replaces it and a later 5 is dropped.
// `first_failed` starts at the member count, above every index.
void record_failure(SharedPass& shared, std::size_t index, const PassProblem& problem) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  if (index >= shared.first_failed) return;
  shared.first_failed = index;
  shared.problem = problem;
}

// The problem of member `index`, or none.
PassProblem read_one_member(SharedPass& shared, ArchiveFile& handle, ContentScanner& scanner,
                            std::size_t index) {
  const Member& member = shared.archive.members[index];
  std::string* content = shared.keep[index] ? &shared.pass.contents[index] : nullptr;
  MemberSink sink{&scanner, content, shared.limits.line_limit};
  begin_member(scanner, member);
  PassProblem problem;
  problem.archive =
      read_member(shared.archive, handle, index, take_chunk, &sink, &shared.pass.crcs[index]);
  // Called after a failed read too, because the scan's fault is taken from its result.
  problem.listing = end_member(scanner, shared.pass.scans[index]);
  if (problem.listing.fault != ListingFault::None) {
    problem.archive = {};
  } else if (sink.content_too_long) {
    problem.archive = {ArchiveError::TooLarge, member.name,
                       "a config of more than " + std::to_string(shared.limits.line_limit) +
                           " bytes; see --max-line-mib"};
  } else if (problem.archive.error == ArchiveError::None) {
    const MemberScan& scan = shared.pass.scans[index];
    const std::size_t bytes = scan.dir1_lines.size() + scan.pal_names.size();
    // `fetch_add` returns the total before the addition, so the bytes are added again to compare
    // the new one: 60 held and 50 more give 110, over a limit of 100.
    if (shared.scanned_bytes.fetch_add(bytes) + bytes > shared.limits.listing_limit)
      shared.too_large = true;
  }
  return problem;
}

void run_worker(SharedPass& shared) {
  ArchiveFile handle;
  const ArchiveProblem opened = open_archive_handle(shared.archive, handle);
  ContentScanner scanner;
  scanner.line_limit = shared.limits.line_limit;
  scanner.listing_limit = shared.limits.listing_limit;
  for (;;) {
    const std::size_t index = shared.next.fetch_add(1);
    // The counter runs past the end, by one step for each worker that finds no member left.
    if (index >= shared.archive.members.size() || shared.too_large) return;
    {
      // Members after one that failed need not be read; those before it must be, since one of
      // them may fail too and be the first.
      std::lock_guard<std::mutex> lock(shared.mutex);
      if (index > shared.first_failed) return;
    }
    PassProblem problem;
    if (opened.error != ArchiveError::None) {
      problem.archive = opened;
    } else {
      problem = read_one_member(shared, handle, scanner, index);
    }
    if (problem.failed()) record_failure(shared, index, problem);
  }
}

} // namespace

PassProblem read_all_members(const Archive& archive, const std::vector<bool>& keep,
                             unsigned threads, const PassLimits& limits, ArchivePass& pass) {
  const std::size_t count = archive.members.size();
  pass.scans.assign(count, MemberScan{});
  pass.contents.assign(count, std::string{});
  pass.crcs.assign(count, 0);
  SharedPass shared(archive, keep, limits, pass);
  // 8 threads for 3 members give 3 workers; an empty archive still gives 1, the caller, which
  // returns at once.
  const unsigned workers =
      std::max(1u, static_cast<unsigned>(std::min<std::size_t>(threads, count)));
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < workers; ++i) pool.emplace_back(run_worker, std::ref(shared));
  run_worker(shared);
  // The threads refer to `shared` on this stack, so they must end before it does; after that its
  // fields can be read without the lock.
  for (std::thread& thread : pool) thread.join();
  if (shared.too_large) {
    PassProblem problem;
    problem.listing = {ListingFault::ListingTooLarge, "", "dir1 or pals", limits.listing_limit};
    return problem;
  }
  return shared.problem;
}

} // namespace ztd_audit
