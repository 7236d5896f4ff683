#include "ztd-audit/archive/archive_pass.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace ztd_audit {
namespace {

// The dir1 text that a member's scan holds before it is handed to the archive's lines.
constexpr std::size_t k_dir1_block = std::size_t{1} << 20;

// The lines of one kind that the scans found, each at its first occurrence in archive order:
// its member and its place among the member's lines.
struct FirstLines {
  struct Occurrence {
    std::size_t member;
    std::size_t ordinal;
    std::uint64_t line;
    OtherHolders others;
  };
  const char* listing;
  std::mutex mutex;
  std::unordered_map<std::string, Occurrence> lines;
  std::size_t bytes = 0; // of the lines with a line feed each, as a listing holds them
};

void add_holder(OtherHolders& others, std::size_t member) {
  if (!others.members.empty() && others.members.back() == member) return;
  if (others.members.size() < k_holders_kept) {
    others.members.push_back(member);
  } else {
    others.more = true;
  }
}

// Takes one member's lines (each ended by a line feed in `text`); false when the lines kept
// would grow past `limit` bytes.
bool take_lines(FirstLines& first, std::size_t member, const std::string& text,
                const std::vector<std::uint64_t>* numbers, std::size_t limit,
                std::size_t first_ordinal = 0) {
  std::lock_guard<std::mutex> lock(first.mutex);
  std::size_t ordinal = first_ordinal;
  for (std::size_t start = 0; start < text.size(); ++ordinal) {
    const std::size_t end = text.find('\n', start);
    const std::uint64_t line = numbers != nullptr ? (*numbers)[ordinal - first_ordinal] : 0;
    FirstLines::Occurrence here{member, ordinal, line, {}};
    const auto [at, added] = first.lines.try_emplace(text.substr(start, end - start), here);
    if (added) {
      first.bytes += end - start + 1;
      if (first.bytes > limit) return false;
    } else if (member != at->second.member) {
      FirstLines::Occurrence& held = at->second;
      // The first in archive order stands for the line; the others are counted beside it.
      std::size_t other = member;
      if (member < held.member) {
        other = held.member;
        here.others = std::move(held.others);
        held = std::move(here);
      }
      add_holder(held.others, other);
    }
    start = end + 1;
  }
  return true;
}

// Where one member's chunks go.
struct MemberSink final : ChunkSink {
  ContentScanner* scanner;
  std::string* content; // null when the content is not kept
  std::size_t content_limit;
  bool content_too_long = false;
  // The member's dir1 lines go to the archive's as they come, a block at a time, so that a
  // member of many long lines does not hold them all a second time.
  FirstLines* dir1 = nullptr;
  std::size_t member = 0;
  std::size_t listing_limit = 0;
  std::size_t dir1_taken = 0; // the member's lines handed over so far
  bool dir1_too_large = false;

  MemberSink(ContentScanner* scanner, std::string* content, std::size_t content_limit)
      : scanner(scanner), content(content), content_limit(content_limit) {}
  bool take(const char* data, std::size_t size) override;
};

// Hands the dir1 lines that the scan holds to the archive's; false when they pass the limit.
bool take_dir1_lines(MemberSink& sink) {
  MemberScan& scan = sink.scanner->scan;
  if (!take_lines(*sink.dir1, sink.member, scan.dir1_lines, &scan.dir1_line_numbers,
                  sink.listing_limit, sink.dir1_taken)) {
    sink.dir1_too_large = true;
    return false;
  }
  sink.dir1_taken += scan.dir1_line_numbers.size();
  scan.dir1_lines.clear();
  scan.dir1_line_numbers.clear();
  return true;
}

bool MemberSink::take(const char* data, std::size_t size) {
  if (scan_chunk(*scanner, data, size) != ListingFault::None) return false;
  if (dir1 != nullptr && scanner->scan.dir1_lines.size() >= k_dir1_block && !take_dir1_lines(*this))
    return false;
  if (content == nullptr) return true;
  if (size > content_limit - content->size()) {
    content_too_long = true;
    return false;
  }
  content->append(data, size);
  return true;
}

// The lines in the order of their first occurrences, moved out of `first`, so that a line is
// never held twice.
template <typename Record, typename Make>
std::vector<Record> in_archive_order(FirstLines& first, Make make) {
  using Node = typename decltype(first.lines)::node_type;
  std::vector<Node> order;
  order.reserve(first.lines.size());
  while (!first.lines.empty()) order.push_back(first.lines.extract(first.lines.begin()));
  std::sort(order.begin(), order.end(), [](const Node& a, const Node& b) {
    return a.mapped().member != b.mapped().member ? a.mapped().member < b.mapped().member
                                                  : a.mapped().ordinal < b.mapped().ordinal;
  });
  std::vector<Record> records;
  records.reserve(order.size());
  for (Node& node : order) records.push_back(make(std::move(node.key()), node.mapped()));
  return records;
}

// The first kept member at which the kept contents, added up in archive order, pass their
// limit; SIZE_MAX for none. The directory's sizes are those that each read checks, so every
// number of threads names the same member.
std::size_t first_past_contents_limit(const Archive& archive, const std::vector<bool>& keep,
                                      const PassLimits& limits) {
  std::uint64_t total = limits.contents_held;
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    if (!keep[i]) continue;
    const std::uint64_t size = archive.members[i].uncompressed_size;
    if (total > limits.contents_limit || size > limits.contents_limit - total) return i;
    total += size;
  }
  return SIZE_MAX;
}

// The state that the threads share: the next member to take, the first member that failed,
// the lines found and the member at which the kept contents pass their limit.
struct SharedPass {
  SharedPass(const Archive& archive, const std::vector<bool>& keep, const PassLimits& limits,
             ArchivePass& pass, PassProgress* progress)
      : archive(archive), keep(keep), limits(limits), pass(pass), progress(progress),
        first_failed(archive.members.size()) {}
  const Archive& archive;
  const std::vector<bool>& keep;
  const PassLimits& limits;
  ArchivePass& pass;
  PassProgress* progress; // or none
  FirstLines dir1{"dir1", {}, {}, 0};
  FirstLines pals{"pals", {}, {}, 0};
  std::atomic<std::size_t> next{0};
  std::size_t contents_over = SIZE_MAX;
  std::mutex mutex; // guards the three below
  std::size_t first_failed;
  PassProblem problem;
  std::size_t done = 0; // members read, for the progress
};

void tell_progress(SharedPass& shared) {
  if (shared.progress == nullptr) return;
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.progress->member_read(++shared.done, shared.archive.members.size());
}

// Takes the problem over without copying it, so that recording one cannot run out of memory.
void record_failure(SharedPass& shared, std::size_t index, PassProblem problem) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  if (index >= shared.first_failed) return;
  shared.first_failed = index;
  shared.problem = std::move(problem);
}

ListingError too_large(const Member& member, const FirstLines& first, std::size_t limit) {
  return {ListingFault::ListingTooLarge, member.name, first.listing, limit};
}

// The problem of member `index`, or none.
PassProblem read_one_member(SharedPass& shared, ArchiveFile& handle, ContentScanner& scanner,
                            std::size_t index) {
  const Member& member = shared.archive.members[index];
  std::string* content = shared.keep[index] ? &shared.pass.contents[index] : nullptr;
  MemberSink sink(&scanner, content, shared.limits.line_limit);
  sink.dir1 = &shared.dir1;
  sink.member = index;
  sink.listing_limit = shared.limits.listing_limit;
  begin_member(scanner, member);
  PassProblem problem;
  problem.archive =
      read_member(shared.archive, handle, index, sink, &shared.pass.crcs[index],
                  shared.pass.data_crcs.empty() ? nullptr : &shared.pass.data_crcs[index],
                  shared.pass.extents.empty() ? nullptr : &shared.pass.extents[index]);
  MemberScan scan;
  problem.listing = end_member(scanner, scan);
  if (problem.listing.fault != ListingFault::None) {
    problem.archive = {};
  } else if (sink.dir1_too_large) {
    problem.archive = {};
    problem.listing = too_large(member, shared.dir1, shared.limits.listing_limit);
  } else if (sink.content_too_long) {
    problem.archive = {ArchiveError::TooLarge, member.name,
                       "a config of more than " + std::to_string(shared.limits.line_limit) +
                           " bytes; see --max-line-mib"};
  } else if (problem.archive.error == ArchiveError::None) {
    shared.pass.content[index] = static_cast<std::uint8_t>(
        (scan.pal_names.empty() ? 0 : k_names_palette) |
        (scan.dir1_lines.empty() && sink.dir1_taken == 0 ? 0 : k_holds_dir1));
    const std::size_t limit = shared.limits.listing_limit;
    if (!take_lines(shared.dir1, index, scan.dir1_lines, &scan.dir1_line_numbers, limit,
                    sink.dir1_taken)) {
      problem.listing = too_large(member, shared.dir1, limit);
    } else if (!take_lines(shared.pals, index, scan.pal_names, nullptr, limit)) {
      problem.listing = too_large(member, shared.pals, limit);
    } else if (index == shared.contents_over) {
      problem.archive = {ArchiveError::TooLarge, member.name,
                         "the configs together hold more than " +
                             std::to_string(shared.limits.contents_limit) +
                             " bytes; see --max-configs-mib"};
    }
  }
  return problem;
}

void read_members(SharedPass& shared, ArchiveFile& handle) {
  ContentScanner scanner;
  scanner.line_limit = shared.limits.line_limit;
  scanner.listing_limit = shared.limits.listing_limit;
  for (;;) {
    const std::size_t index = shared.next.fetch_add(1);
    if (index >= shared.archive.members.size()) return;
    // The member at which the contents pass their limit fails, if no earlier one does.
    if (index > shared.contents_over) return;
    {
      // Members after one that failed need not be read; those before it must be, since one of
      // them may fail too and be the first.
      std::lock_guard<std::mutex> lock(shared.mutex);
      if (index > shared.first_failed) return;
    }
    PassProblem problem;
    try {
      problem = read_one_member(shared, handle, scanner, index);
    } catch (const std::bad_alloc&) {
      problem = PassProblem{};
      problem.archive.error = ArchiveError::OutOfMemory;
    }
    if (problem.failed()) record_failure(shared, index, std::move(problem));
    tell_progress(shared);
  }
}

// A thread beside the first: one that cannot have a file handle of its own leaves the members
// to the others.
void run_helper(SharedPass& shared) {
  try {
    ArchiveFile handle;
    if (open_archive_handle(shared.archive, handle).error != ArchiveError::None) return;
    read_members(shared, handle);
  } catch (const std::bad_alloc&) {
    // Only the handle can fail here: its members are read by the others.
  }
}

void collect_lines(SharedPass& shared, ArchivePass& pass) {
  pass.dir1_lines =
      in_archive_order<Dir1Line>(shared.dir1, [](std::string&& text, FirstLines::Occurrence& at) {
        return Dir1Line{std::move(text), at.member, at.line, std::move(at.others)};
      });
  pass.palette_names = in_archive_order<PaletteName>(
      shared.pals, [](std::string&& text, FirstLines::Occurrence& at) {
        return PaletteName{std::move(text), at.member, std::move(at.others)};
      });
}

} // namespace

PassProblem read_all_members(const Archive& archive, const std::vector<bool>& keep,
                             unsigned threads, const PassLimits& limits, ArchivePass& pass,
                             PassProgress* progress, bool data_crcs) {
  PassProblem problem;
  try {
    const std::size_t count = archive.members.size();
    pass.contents.assign(count, std::string{});
    pass.crcs.assign(count, 0);
    const bool copied = data_crcs && archive.kind != ArchiveKind::Folder;
    pass.data_crcs.assign(copied ? count : 0, 0);
    pass.extents.assign(copied ? count : 0, MemberExtent{});
    pass.content.assign(count, 0);
    SharedPass shared(archive, keep, limits, pass, progress);
    shared.contents_over = first_past_contents_limit(archive, keep, limits);
    ArchiveFile handle;
    problem.archive = open_archive_handle(archive, handle);
    if (problem.failed()) return problem;
    const unsigned workers =
        std::max(1u, static_cast<unsigned>(std::min<std::size_t>(threads, count)));
    std::vector<std::thread> pool;
    // A thread that cannot be started means fewer threads, not a failure.
    try {
      pool.reserve(workers);
      for (unsigned i = 1; i < workers; ++i) pool.emplace_back(run_helper, std::ref(shared));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    read_members(shared, handle);
    for (std::thread& thread : pool) thread.join();
    if (shared.problem.failed()) return shared.problem;
    collect_lines(shared, pass);
  } catch (const std::bad_alloc&) {
    problem.archive = {ArchiveError::OutOfMemory, "", "while reading the members"};
  }
  return problem;
}

} // namespace ztd_audit
