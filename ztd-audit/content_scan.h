#pragma once
// Scans one member's content at a time, handed over in chunks of any size, for what the dir1
// and pals listings take from it: the lines of an animation member that hold "dir1" in any
// case, and the printable runs (as strings finds them) that end in ".pal" in any case. It
// keeps only the line and the run it is in, each up to a limit; a longer line or run that it
// needs is a fault, a longer one that it does not need is passed over. A member's last line
// or run ends with the member: nothing runs on into the next member's content.
// One scanner serves one thread; scans of several threads merge with merge_member_scans.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "listings.h"
#include "member.h"

namespace ztd_audit {

// The scanner's limits and the state of the member it is scanning.
struct ContentScanner {
  std::size_t line_limit = k_default_line_limit;       // longest dir1 line or palette name
  std::size_t listing_limit = k_default_listing_limit; // most text one member's scan holds
  // The rest is the scanner's own.
  MemberScan scan;
  bool animation = false;
  std::uint64_t feeds_before = 0; // the line feeds of an animation member before this chunk
  std::uint64_t line_number = 1;  // of the line that runs on from one chunk into the next
  ListingFault fault = ListingFault::None;
  const char* fault_listing = "";
  std::size_t fault_limit = 0;
  std::vector<char> line; // the current line's bytes while it is no longer than line_limit
  std::uint64_t line_length = 0;
  bool line_dropped = false;
  bool line_has_dir1 = false;
  char line_tail[3] = {};
  std::size_t line_tail_size = 0;
  std::vector<char> run; // the current printable run's bytes while it is no longer than line_limit
  std::uint64_t run_length = 0;
  bool run_dropped = false;
  char run_tail[4] = {};
};

// Starts a member: its lines are looked at only if unzip -p "*.[aA][nN][iI]" would extract it.
void begin_member(ContentScanner& scanner, const Member& member);
// Scans the next bytes of the member; returns the member's fault once it has one.
ListingFault scan_chunk(ContentScanner& scanner, const char* data, std::size_t size);
// Ends the member and moves what it found into out; returns its fault, if any.
ListingError end_member(ContentScanner& scanner, MemberScan& out);
// The bytes the scanner holds for the current line and run.
std::size_t buffered_bytes(const ContentScanner& scanner);

} // namespace ztd_audit
