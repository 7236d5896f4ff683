#pragma once
// The five listings that tintaudit and refaudit read, made from an archive's members as the
// recipes of their usage texts would make them with unzip, grep, strings and awk (LC_ALL=C):
//   media  unzip -Z1 | grep -E -i "[.]ani$|[.]wav$"
//   txt    unzip -v  | grep -i "[.]txt$"
//   pal    unzip -Z1 | grep -i "[.]pal$"
//   dir1   unzip -p "*.[aA][nN][iI]" | grep -a -i dir1 | awk '!seen[$0]++'
//   pals   unzip -p | strings | grep -i "[.]pal$" | awk '!seen[$0]++'
// The first three come from the members' records alone; the last two merge what the content
// scanner (content_scan.h) found in each member. Where the recipes differ from us on purpose:
// the txt listing holds only member rows (no archive header or comment line that happens to
// end in "txt"), and a row keeps its CRC-32 and name at offsets 48 and 58 even where unzip's
// numbers would push them right; dir1 lines and printable runs never run on from one member's
// content into the next one's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "member.h"

namespace ztd_audit {

// Longest dir1 line or printable run that a member's scan keeps.
constexpr std::size_t k_default_line_limit = std::size_t{64} << 20;
// Largest listing that is made.
constexpr std::size_t k_default_listing_limit = std::size_t{1} << 30;
// "Version made by" of a name written on a Unix host: unzip shows such names' bytes as they are.
constexpr std::uint16_t k_made_by_unix = 0x031e;

// What went wrong while making a listing.
enum class ListingFault { None, LineTooLong, ListingTooLarge };

// A fault, the member it happened in and the limit it broke.
struct ListingError {
  ListingFault fault = ListingFault::None;
  std::string member;       // the member's name as the archive holds it
  const char* listing = ""; // "media", "txt", "pal", "dir1" or "pals"
  std::size_t limit = 0;
};

// The listings' texts, each line ending in a line feed, and for each line of a listing the
// index of the member it comes from: for a dir1 line or a palette name, the first member that
// holds it.
struct Listings {
  std::string media, txt, pal, dir1, pals;
  std::vector<std::size_t> media_members, txt_members, pal_members, dir1_members, pals_members;
  std::vector<std::uint64_t> dir1_member_lines; // each dir1 line's line in its member, from 1
};

// What one member's content scan found, in the member's order, repeats kept: each dir1 line
// and each palette name followed by a line feed, as the listing would show it.
struct MemberScan {
  std::string member; // the member's name as the archive holds it
  std::string dir1_lines;
  std::string pal_names;
  std::vector<std::uint64_t> dir1_line_numbers; // each dir1 line's line in the member, from 1
};

// Where a name was written; unzip maps the upper half of names from DOS-like hosts.
struct NameOrigin {
  std::uint16_t version_made_by = k_made_by_unix;
  std::uint32_t external_attributes = 0;
};

// The member's origin as its record gives it.
NameOrigin origin_of(const Member& member);

// The name unzip works with: cut at a NUL byte and after 4095 bytes, and from some hosts'
// archives with the bytes from 0x80 on mapped from the DOS code page 850 to Latin-1.
std::string unzip_name(std::string_view name, NameOrigin origin = {});
// The name as unzip -Z1 and unzip -v print it: unzip_name with each byte below 0x20 as ^@..^_.
std::string name_as_listed(std::string_view name, NameOrigin origin = {});
// The name as the reference audit's lists hold it: name_as_listed, lower-cased.
std::string name_as_audited(const Member& member);
// Whether unzip -p ARCHIVE "*.[aA][nN][iI]" extracts the member.
bool is_animation_member(std::string_view name, NameOrigin origin = {});
// Whether the member is a configuration file: its listed name ends in .uca or .ai, any case.
bool is_config_member(std::string_view name, NameOrigin origin = {});
// Appends the member's unzip -v row and its line feed.
void append_verbose_row(std::string& out, const Member& member);
// Makes the media, txt and pal listings; on a fault, the listings made so far are partial.
ListingError make_name_listings(const std::vector<Member>& members, Listings& listings,
                                std::size_t limit = k_default_listing_limit);
// Makes the dir1 and pals listings from the members' scans, one per member in archive order,
// keeping each line's first time.
ListingError merge_member_scans(const std::vector<MemberScan>& in_archive_order, Listings& listings,
                                std::size_t limit = k_default_listing_limit);
// A one-line description of a fault for a message: "MEMBER: line longer than N bytes".
std::string describe(const ListingError& error);

} // namespace ztd_audit
