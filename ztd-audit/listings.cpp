// Makes the listings from member records and merges the members' content scans. It reads a
// member's name, flags, method, DOS date and time, CRC-32, sizes, the host that wrote it and
// its external attributes; it ignores extra fields (so neither a Unicode path field nor an
// extended time stamp, which unzip would show in place of the name or the DOS fields, is
// shown), the archive comment and the archive's own name.
#include "listings.h"

#include <cstdio>
#include <unordered_set>

#include "ascii.h"

namespace ztd_audit {

namespace {

// unzip keeps names in a 4096-byte buffer and cuts longer ones, with a warning.
constexpr std::size_t k_longest_unzip_name = 4095;
// unzip -v's columns before the date: "%8s  %-7s%8s %3s%% ".
constexpr std::size_t k_date_offset = 31;

// unzip's table from code page 850 to Latin-1 for the bytes 0x80 to 0xff; box-drawing
// characters become '+', '-', '_', '=' or the broken bar 0xa6, and 0xd5 (a dotless i) 'i'.
constexpr unsigned char k_oem_to_latin1[128] = {
    0xc7, 0xfc, 0xe9, 0xe2, 0xe4, 0xe0, 0xe5, 0xe7, 0xea, 0xeb, 0xe8, 0xef, 0xee, 0xec, 0xc4, 0xc5,
    0xc9, 0xe6, 0xc6, 0xf4, 0xf6, 0xf2, 0xfb, 0xf9, 0xff, 0xd6, 0xdc, 0xf8, 0xa3, 0xd8, 0xd7, 0x83,
    0xe1, 0xed, 0xf3, 0xfa, 0xf1, 0xd1, 0xaa, 0xba, 0xbf, 0xae, 0xac, 0xbd, 0xbc, 0xa1, 0xab, 0xbb,
    0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xc1, 0xc2, 0xc0, 0xa9, 0xa6, 0xa6, 0x2b, 0x2b, 0xa2, 0xa5, 0x2b,
    0x2b, 0x2d, 0x2d, 0x2b, 0x2d, 0x2b, 0xe3, 0xc3, 0x2b, 0x2b, 0x2d, 0x2d, 0xa6, 0x2d, 0x2b, 0xa4,
    0xf0, 0xd0, 0xca, 0xcb, 0xc8, 0x69, 0xcd, 0xce, 0xcf, 0x2b, 0x2b, 0xa6, 0x5f, 0xa6, 0xcc, 0xaf,
    0xd3, 0xdf, 0xd4, 0xd2, 0xf5, 0xd5, 0xb5, 0xfe, 0xde, 0xda, 0xdb, 0xd9, 0xfd, 0xdd, 0xaf, 0xb4,
    0xad, 0xb1, 0x3d, 0xbe, 0xb6, 0xa7, 0xf7, 0xb8, 0xb0, 0xa8, 0xb7, 0xb9, 0xb3, 0xb2, 0xa6, 0xa0,
};

// Whether text ends in suffix, folding only A to Z, as grep -i does in the C locale.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         common::equals_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// unzip maps names from MS-DOS hosts (unless a Unix mode and a version 2.5, 2.6 or 4.0 say the
// name came from a Unix-aware tool), from OS/2 HPFS hosts, and from NTFS hosts of version 5.0.
bool maps_code_page(NameOrigin origin) {
  const unsigned host = origin.version_made_by >> 8;
  const unsigned version = origin.version_made_by & 0xffu;
  const bool unix_mode = (origin.external_attributes >> 16) != 0;
  if (host == 0) return !(unix_mode && (version == 25 || version == 26 || version == 40));
  return host == 6 || (host == 11 && version == 50);
}

bool is_media_name(std::string_view listed) {
  return ends_with_ignoring_case(listed, ".ani") || ends_with_ignoring_case(listed, ".wav");
}

std::string method_text(const Member& member) {
  // Deflate's kinds (normal, maximum, fast, super fast) come from flag bits 1 and 2.
  const char kind = "NXFS"[(member.flags >> 1) & 3];
  switch (member.method) {
  case 0:
    return "Stored";
  case 1:
    return "Shrunk";
  case 2:
  case 3:
  case 4:
  case 5:
    return "Reduce" + std::to_string(member.method - 1);
  case 6:
    return "Implode";
  case 7:
    return "Token";
  case 8:
    return std::string("Defl:") + kind;
  case 9:
    return std::string("Def64") + kind;
  case 10:
    return "ImplDCL";
  case 12:
    return "BZip2";
  case 14:
    return "LZMA";
  case 18:
    return "Terse";
  case 19:
    return "IBMLZ77";
  case 97:
    return "WavPack";
  case 98:
    return "PPMd";
  default:
    break;
  }
  char text[8];
  std::snprintf(text, sizeof text, member.method <= 999 ? "Unk:%03u" : "Unk%04X",
                static_cast<unsigned>(member.method));
  return text;
}

// A 32-bit int's value of the low 32 bits, as unzip's casts of its quotients give it.
std::int64_t as_int32(std::uint64_t value) {
  const std::uint32_t low = static_cast<std::uint32_t>(value);
  return low >= 0x80000000u ? static_cast<std::int64_t>(low) - 0x100000000 : low;
}

// unzip's ratio in tenths of a percent, rounded to nearest: computed on 64-bit unsigned numbers
// that may wrap and cut to a 32-bit int, so that even absurd ratios come out as unzip's do.
std::int64_t ratio_per_mille(std::uint64_t length, std::uint64_t packed) {
  if (length == 0) return 0;
  const bool shrank = length >= packed;
  const std::uint64_t gap = shrank ? length - packed : packed - length;
  std::uint64_t quotient;
  if (length > 2000000) {
    const std::uint64_t unit = length / 1000;
    quotient = (gap + (unit >> 1)) / unit;
  } else {
    quotient = (1000 * gap + (length >> 1)) / length;
  }
  const std::int64_t cut = as_int32(quotient);
  return shrank ? cut : as_int32(static_cast<std::uint64_t>(-cut));
}

// The rounded percentage, unpadded. A loss below half a percent still shows as "-0%", but one
// that rounds to 100% (a member twice its size, give or take) shows as "100%", unsigned.
std::string ratio_text(std::int64_t per_mille) {
  const std::uint64_t magnitude = per_mille < 0 ? static_cast<std::uint64_t>(-per_mille)
                                                : static_cast<std::uint64_t>(per_mille);
  const std::uint64_t percent = (magnitude + 5) / 10;
  return (per_mille < 0 && percent != 100 ? "-" : "") + std::to_string(percent) + '%';
}

// Lays out the four numbers before the date as unzip does; where they need more than the 31
// columns, the widest run of padding blanks (of equal ones, the rightmost) gives up one blank at
// a time, the leading run down to none and the others down to one, and past that the ratio,
// then the method, then the packed size are left out, so that the date, CRC-32 and name never
// move.
void append_numbers(std::string& out, const std::string (&fields)[4]) {
  auto padding = [](std::size_t width, std::size_t size) {
    return size < width ? width - size : 0;
  };
  std::size_t gaps[4] = {padding(8, fields[0].size()), 2,
                         padding(7, fields[1].size()) + padding(8, fields[2].size()),
                         1 + padding(4, fields[3].size())};
  const std::size_t least[4] = {0, 1, 1, 1};
  std::size_t width = 1;
  for (int i = 0; i < 4; ++i) width += gaps[i] + fields[i].size();
  while (width > k_date_offset) {
    int widest = -1;
    std::size_t most = 0;
    for (int i = 0; i < 4; ++i)
      if (gaps[i] > least[i] && gaps[i] - least[i] >= most) most = gaps[i] - least[i], widest = i;
    if (widest < 0) break;
    --gaps[widest];
    --width;
  }
  if (width <= k_date_offset) {
    for (int i = 0; i < 4; ++i) out.append(gaps[i], ' ').append(fields[i]);
    out += ' ';
    return;
  }
  for (int kept = 3; kept >= 1; --kept) {
    std::string text = fields[0];
    for (int i = 1; i < kept; ++i) text.append(1, ' ').append(fields[i]);
    text += ' ';
    if (text.size() > k_date_offset && kept > 1) continue;
    out.append(k_date_offset - text.size(), ' ').append(text);
    return;
  }
}

// Appends each line of text (each ending in a line feed) that seen does not hold yet.
// With `numbers`, each line's number in the member goes with it into `listing_numbers`.
ListingError append_new_lines(const MemberScan& scan, std::size_t member, const std::string& text,
                              std::unordered_set<std::string_view>& seen, std::string& listing,
                              std::vector<std::size_t>& members, const char* name,
                              std::size_t limit,
                              const std::vector<std::uint64_t>* numbers = nullptr,
                              std::vector<std::uint64_t>* listing_numbers = nullptr) {
  std::size_t start = 0;
  for (std::size_t index = 0; start < text.size(); ++index) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + start, end - start);
    start = end;
    if (!seen.insert(line).second) continue;
    if (line.size() > limit - listing.size())
      return {ListingFault::ListingTooLarge, scan.member, name, limit};
    listing.append(line);
    members.push_back(member);
    if (numbers != nullptr) listing_numbers->push_back((*numbers)[index]);
  }
  return {};
}

} // namespace

std::string unzip_name(std::string_view name, NameOrigin origin) {
  name = name.substr(0, name.find('\0'));
  std::string seen(name.substr(0, k_longest_unzip_name));
  if (maps_code_page(origin))
    for (char& c : seen)
      if (static_cast<unsigned char>(c) >= 0x80)
        c = static_cast<char>(k_oem_to_latin1[static_cast<unsigned char>(c) - 0x80]);
  return seen;
}

std::string name_as_audited(const Member& member) {
  return common::lower_cased(name_as_listed(member.name, origin_of(member)));
}

std::string name_as_listed(std::string_view name, NameOrigin origin) {
  const std::string seen = unzip_name(name, origin);
  std::string listed;
  listed.reserve(seen.size());
  // Only the bytes below 0x20 are shown as ^X: DEL and the upper half go out as they are.
  for (const char c : seen) {
    if (static_cast<unsigned char>(c) < 0x20) {
      listed += '^';
      listed += static_cast<char>(c + 0x40);
    } else {
      listed += c;
    }
  }
  return listed;
}

bool is_animation_member(std::string_view name, NameOrigin origin) {
  // The pattern's '*' also matches '/' and a leading '.'; unzip matches the mapped, cut name.
  return ends_with_ignoring_case(unzip_name(name, origin), ".ani");
}

bool is_config_member(std::string_view name, NameOrigin origin) {
  const std::string listed = name_as_listed(name, origin);
  return ends_with_ignoring_case(listed, ".uca") || ends_with_ignoring_case(listed, ".ai");
}

NameOrigin origin_of(const Member& member) {
  return {member.version_made_by, member.external_attributes};
}

void append_verbose_row(std::string& out, const Member& member) {
  // An encrypted member's size leaves out its 12-byte encryption header, wrapping below zero.
  const std::uint64_t packed = member.compressed_size - ((member.flags & 1) != 0 ? 12 : 0);
  const std::string fields[4] = {std::to_string(member.uncompressed_size), method_text(member),
                                 std::to_string(packed),
                                 ratio_text(ratio_per_mille(member.uncompressed_size, packed))};
  append_numbers(out, fields);
  // The DOS fields go out unchecked: a month 0 or 15, an hour 31 or a minute 63 show as such.
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u %08lx  ",
                1980u + (member.dos_date >> 9), (member.dos_date >> 5) & 0xfu,
                member.dos_date & 0x1fu, static_cast<unsigned>(member.dos_time >> 11),
                (member.dos_time >> 5) & 0x3fu, static_cast<unsigned long>(member.crc32));
  out += stamp;
  out += name_as_listed(member.name, origin_of(member));
  out += '\n';
}

ListingError make_name_listings(const std::vector<Member>& members, Listings& listings,
                                std::size_t limit) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& member = members[i];
    const std::string listed = name_as_listed(member.name, origin_of(member));
    // A name has one ending, so a member goes to one listing at most.
    std::string line;
    std::string* listing = nullptr;
    std::vector<std::size_t>* lines_members = nullptr;
    const char* which = "";
    if (is_media_name(listed)) {
      listing = &listings.media, lines_members = &listings.media_members, which = "media";
      line = listed + '\n';
    } else if (ends_with_ignoring_case(listed, ".pal")) {
      listing = &listings.pal, lines_members = &listings.pal_members, which = "pal";
      line = listed + '\n';
    } else if (ends_with_ignoring_case(listed, ".txt")) {
      listing = &listings.txt, lines_members = &listings.txt_members, which = "txt";
      append_verbose_row(line, member);
    } else {
      continue;
    }
    if (line.size() > limit - listing->size())
      return {ListingFault::ListingTooLarge, member.name, which, limit};
    listing->append(line);
    lines_members->push_back(i);
  }
  return {};
}

ListingError merge_member_scans(const std::vector<MemberScan>& in_archive_order, Listings& listings,
                                std::size_t limit) {
  // The sets hold views into the scans, which outlive this call; the listings grow and move.
  std::unordered_set<std::string_view> seen_dir1, seen_pals;
  for (std::size_t i = 0; i < in_archive_order.size(); ++i) {
    const MemberScan& scan = in_archive_order[i];
    ListingError error =
        append_new_lines(scan, i, scan.dir1_lines, seen_dir1, listings.dir1, listings.dir1_members,
                         "dir1", limit, &scan.dir1_line_numbers, &listings.dir1_member_lines);
    if (error.fault == ListingFault::None)
      error = append_new_lines(scan, i, scan.pal_names, seen_pals, listings.pals,
                               listings.pals_members, "pals", limit);
    if (error.fault != ListingFault::None) return error;
  }
  return {};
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

} // namespace ztd_audit
