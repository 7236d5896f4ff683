// The content scanner: it reads the bytes of one member after another and writes each
// member's dir1 lines and palette names to a MemberScan. It knows nothing of the archive.
//   dir1 lines: grep -a -i dir1 in the C locale splits at line feeds only, so a carriage
//     return or a NUL byte stays in the line; a last line without a line feed still counts.
//   palette names: strings takes a tab or a byte from 0x20 to 0x7e as printable and prints each
//     run of at least 4 such bytes on a line of its own; grep -i "[.]pal$" then keeps the runs
//     that end in ".pal", since such a line holds no carriage return before its end.
#include "ztd-audit/archive/content_scan.h"

#include "ztd-audit/archive/listed_names.h"

#include <algorithm>
#include <cstring>

#include "common/ascii.h"

namespace ztd_audit {

namespace {

// A buffer that grew past this while holding a long line is given back when the line ends.
constexpr std::size_t k_kept_capacity = std::size_t{64} << 10;

struct PrintableTable {
  bool printable[256] = {};
  constexpr PrintableTable() {
    printable[static_cast<unsigned char>('\t')] = true;
    for (int c = 0x20; c <= 0x7e; ++c) printable[c] = true;
  }
};
constexpr PrintableTable k_table;

bool is_printable(char c) {
  return k_table.printable[static_cast<unsigned char>(c)];
}

bool is_dir(const char* p) {
  return common::equals_ignoring_case(std::string_view(p, 3), "dir");
}

bool ends_in_pal(const char* last_four) {
  return common::equals_ignoring_case(std::string_view(last_four, 4), ".pal");
}

// Whether "dir1" in any case occurs in data.
bool holds_dir1(const char* data, std::size_t size) {
  // The digit has no case: looking for it first lets memchr skip the rest.
  for (std::size_t i = 3; i < size;) {
    const void* one = std::memchr(data + i, '1', size - i);
    if (one == nullptr) return false;
    i = static_cast<std::size_t>(static_cast<const char*>(one) - data);
    if (is_dir(data + i - 3)) return true;
    ++i;
  }
  return false;
}

// Whether "dir1" in any case occurs in tail (the line's last few bytes so far) and data.
bool finds_dir1(const char* tail, std::size_t tail_size, const char* data, std::size_t size) {
  char seam[6];
  std::memcpy(seam, tail, tail_size);
  const std::size_t head = size < 3 ? size : 3;
  std::memcpy(seam + tail_size, data, head);
  for (std::size_t i = 3; i < tail_size + head; ++i)
    if (seam[i] == '1' && is_dir(seam + i - 3)) return true;
  return holds_dir1(data, size);
}

// Keeps the last `kept` bytes of tail followed by data in tail.
void update_tail(char* tail, std::size_t& tail_size, std::size_t kept, const char* data,
                 std::size_t size) {
  if (size >= kept) {
    std::memcpy(tail, data + size - kept, kept);
    tail_size = kept;
    return;
  }
  const std::size_t old = tail_size + size > kept ? kept - size : tail_size;
  std::memmove(tail, tail + tail_size - old, old);
  std::memcpy(tail + old, data, size);
  tail_size = old + size;
}

void fail(ContentScanner& s, ListingFault fault, const char* listing, std::size_t limit) {
  s.fault = fault;
  s.fault_listing = listing;
  s.fault_limit = limit;
}

void give_back(std::vector<char>& buffer) {
  buffer.clear();
  if (buffer.capacity() > k_kept_capacity) std::vector<char>().swap(buffer);
}

// Appends to a buffer that never needs more than limit bytes, and so never holds more.
void append_within(std::vector<char>& buffer, const char* data, std::size_t size,
                   std::size_t limit) {
  if (size > buffer.capacity() - buffer.size())
    buffer.reserve(std::min(limit, std::max(2 * buffer.capacity(), buffer.size() + size)));
  buffer.insert(buffer.end(), data, data + size);
}

void keep_line(ContentScanner& s, std::string& found, const char* listing, const char* data,
               std::size_t size) {
  if (size >= s.listing_limit - found.size()) {
    fail(s, ListingFault::ListingTooLarge, listing, s.listing_limit);
    return;
  }
  found.append(data, size).append(1, '\n');
}

void add_to_line(ContentScanner& s, const char* data, std::size_t size) {
  if (!s.line_has_dir1) s.line_has_dir1 = finds_dir1(s.line_tail, s.line_tail_size, data, size);
  update_tail(s.line_tail, s.line_tail_size, 3, data, size);
  s.line_length += size;
  if (!s.line_dropped && s.line_length > s.line_limit) {
    s.line_dropped = true;
    give_back(s.line);
  }
  if (!s.line_dropped) append_within(s.line, data, size, s.line_limit);
  if (s.line_dropped && s.line_has_dir1) fail(s, ListingFault::LineTooLong, "dir1", s.line_limit);
}

void start_line(ContentScanner& s) {
  give_back(s.line);
  s.line_length = 0;
  s.line_dropped = s.line_has_dir1 = false;
  s.line_tail_size = 0;
}

void keep_dir1_line(ContentScanner& s, const char* data, std::size_t size, std::uint64_t number) {
  keep_line(s, s.scan.dir1_lines, "dir1", data, size);
  if (s.fault == ListingFault::None) s.scan.dir1_line_numbers.push_back(number);
}

void end_line(ContentScanner& s) {
  if (s.line_has_dir1 && s.fault == ListingFault::None)
    keep_dir1_line(s, s.line.data(), s.line.size(), s.line_number);
  start_line(s);
}

// The offset after the last line feed of data[from, size), or `from` when there is none.
std::size_t after_last_feed(const char* data, std::size_t from, std::size_t size) {
#ifdef __GLIBC__
  const void* feed = memrchr(data + from, '\n', size - from);
  return feed == nullptr ? from
                         : static_cast<std::size_t>(static_cast<const char*>(feed) - data) + 1;
#else
  for (std::size_t i = size; i > from; --i)
    if (data[i - 1] == '\n') return i;
  return from;
#endif
}

// The dir1 lines of a chunk. Most lines hold no "dir1": the chunk is searched for the digit, and
// only a line that holds "dir1" is cut out; the line that runs on past the chunk is carried.
// The line feeds are counted only up to each line that is kept, and then to the chunk's end.
void scan_lines(ContentScanner& s, const char* data, std::size_t size) {
  std::size_t i = 0;
  std::size_t counted_to = 0;
  std::uint64_t feeds = 0; // in data[0, counted_to)
  if (s.line_length > 0) {
    const char* feed = static_cast<const char*>(std::memchr(data, '\n', size));
    const std::size_t part = feed == nullptr ? size : static_cast<std::size_t>(feed - data);
    add_to_line(s, data, part);
    if (feed == nullptr || s.fault != ListingFault::None) return;
    end_line(s);
    i = part + 1;
  }
  const std::size_t carried = after_last_feed(data, i, size);
  // Lines from i to `carried` are whole: each ends in a line feed before `carried`.
  for (std::size_t from = i; from + 3 < carried && s.fault == ListingFault::None;) {
    const void* one = std::memchr(data + from + 3, '1', carried - from - 3);
    if (one == nullptr) break;
    const std::size_t digit = static_cast<std::size_t>(static_cast<const char*>(one) - data);
    if (!is_dir(data + digit - 3)) {
      from = digit - 2;
      continue;
    }
    const std::size_t start = after_last_feed(data, i, digit);
    const std::size_t end = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(data + digit, '\n', carried - digit)) - data);
    if (end - start > s.line_limit) {
      fail(s, ListingFault::LineTooLong, "dir1", s.line_limit);
      return;
    }
    feeds += static_cast<std::uint64_t>(std::count(data + counted_to, data + start, '\n'));
    counted_to = start;
    keep_dir1_line(s, data + start, end - start, s.feeds_before + feeds + 1);
    from = end + 1;
  }
  s.feeds_before +=
      feeds + static_cast<std::uint64_t>(std::count(data + counted_to, data + size, '\n'));
  if (carried < size && s.fault == ListingFault::None) {
    if (s.line_length == 0) s.line_number = s.feeds_before + 1;
    add_to_line(s, data + carried, size - carried);
  }
}

void add_to_run(ContentScanner& s, const char* data, std::size_t size) {
  std::size_t tail_size = s.run_length < 4 ? static_cast<std::size_t>(s.run_length) : 4;
  update_tail(s.run_tail, tail_size, 4, data, size);
  s.run_length += size;
  if (!s.run_dropped && s.run_length > s.line_limit) {
    s.run_dropped = true;
    give_back(s.run);
  }
  if (!s.run_dropped) append_within(s.run, data, size, s.line_limit);
}

void start_run(ContentScanner& s) {
  give_back(s.run);
  s.run_length = 0;
  s.run_dropped = false;
}

void end_run(ContentScanner& s) {
  if (s.run_length >= 4 && ends_in_pal(s.run_tail)) {
    if (s.run_dropped)
      fail(s, ListingFault::LineTooLong, "pals", s.line_limit);
    else
      keep_line(s, s.scan.pal_names, "pals", s.run.data(), s.run.size());
  }
  start_run(s);
}

// The palette names of a chunk. A name is a printable run that ends in ".pal": the chunk is
// searched for the dot, and only a run that ends right after ".pal" is cut out; the run that
// runs on past the chunk is carried.
void scan_runs(ContentScanner& s, const char* data, std::size_t size) {
  std::size_t i = 0;
  if (s.run_length > 0) {
    while (i < size && is_printable(data[i])) ++i;
    add_to_run(s, data, i);
    if (i == size || s.fault != ListingFault::None) return;
    end_run(s);
    ++i;
  }
  std::size_t carried = size;
  while (carried > i && is_printable(data[carried - 1])) --carried;
  // Runs from i to `carried` end before `carried`, at a byte that is not printable.
  for (std::size_t from = i; from + 4 < carried && s.fault == ListingFault::None;) {
    const void* dot = std::memchr(data + from, '.', carried - from - 4);
    if (dot == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(dot) - data);
    from = at + 1;
    if (!ends_in_pal(data + at) || is_printable(data[at + 4])) continue;
    std::size_t start = at;
    while (start > i && is_printable(data[start - 1])) --start;
    const std::size_t length = at + 4 - start;
    if (length > s.line_limit) {
      fail(s, ListingFault::LineTooLong, "pals", s.line_limit);
      return;
    }
    keep_line(s, s.scan.pal_names, "pals", data + start, length);
    from = at + 5;
  }
  if (carried < size && s.fault == ListingFault::None)
    add_to_run(s, data + carried, size - carried);
}

} // namespace

void begin_member(ContentScanner& s, const Member& member) {
  s.scan = MemberScan{};
  s.scan.member = member.name;
  s.animation = is_animation_member(member.name, origin_of(member));
  s.feeds_before = 0;
  s.line_number = 1;
  s.fault = ListingFault::None;
  start_line(s);
  start_run(s);
}

ListingFault scan_chunk(ContentScanner& s, const char* data, std::size_t size) {
  if (s.fault == ListingFault::None && s.animation) scan_lines(s, data, size);
  if (s.fault == ListingFault::None) scan_runs(s, data, size);
  return s.fault;
}

ListingError end_member(ContentScanner& s, MemberScan& out) {
  // The member's end ends its last line and run, with or without a byte to end them.
  if (s.fault == ListingFault::None && s.line_length > 0) end_line(s);
  if (s.fault == ListingFault::None && s.run_length > 0) end_run(s);
  ListingError error;
  if (s.fault != ListingFault::None)
    error = {s.fault, s.scan.member, s.fault_listing, s.fault_limit};
  out = std::move(s.scan);
  s.scan = MemberScan{};
  start_line(s);
  start_run(s);
  return error;
}

std::string describe(const ListingError& error) {
  const std::string where = error.member.empty() ? "" : name_as_listed(error.member) + ": ";
  switch (error.fault) {
  case ListingFault::None:
    return "";
  case ListingFault::LineTooLong:
    return where + "line longer than " + std::to_string(error.limit) + " bytes; see --max-line-mib";
  case ListingFault::ListingTooLarge:
    return where + "the " + error.listing + " listing would grow past " +
           std::to_string(error.limit) + " bytes; see --max-listing-mib";
  }
  return "";
}

std::size_t buffered_bytes(const ContentScanner& s) {
  return s.line.capacity() + s.run.capacity();
}

} // namespace ztd_audit
