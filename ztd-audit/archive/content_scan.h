#pragma once
// Scans one member's content at a time, handed over in chunks of any size, for what the dir1
// and pals listings take from it: the lines of an animation member that hold "dir1" in any
// case, and the printable runs (as strings finds them) that end in ".pal" in any case. It
// keeps only the line and the run it is in, each up to a limit; a longer line or run that it
// needs is a fault, a longer one that it does not need is passed over. A member's last line
// or run ends with the member: nothing runs on into the next member's content.
// One scanner serves one thread.
#include "ztd-audit/archive/member.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztd_audit {

// What went wrong while scanning: a line or name too long to hold, or more than may be held.
enum class ListingFault { None, LineTooLong, ListingTooLarge };

// A fault, the member it happened in and the limit it broke.
struct ListingError {
  ListingFault fault = ListingFault::None;
  std::string member;       // the member's name as the archive holds it
  const char* listing = ""; // "dir1" or "pals"
  std::size_t limit = 0;
};

// A one-line description of a fault for a message: "MEMBER: line longer than N bytes".
std::string describe(const ListingError& error);

// What one member's content scan found, in the member's order, repeats kept: each dir1 line
// and each palette name followed by a line feed.
struct MemberScan {
  std::string member; // the member's name as the archive holds it
  std::string dir1_lines;
  std::string pal_names;
  std::vector<std::uint64_t> dir1_line_numbers; // each dir1 line's line in the member, from 1
};

// The scanner's limits and the state of the member it is scanning.
struct ContentScanner {
  std::size_t line_limit = SIZE_MAX;    // longest dir1 line or palette name
  std::size_t listing_limit = SIZE_MAX; // most text one member's scan holds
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
