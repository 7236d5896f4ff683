// Makes the listings for -k from the member records and the lines the pass found. A row of the
// txt listing reads a member's method and flags, DOS date and time, CRC-32 and sizes; the other
// listings are names and lines as the audits took them.
#include "ztd-audit/outputs/kept_listings.h"

#include <cstdio>

namespace ztd_audit {

namespace {

// unzip -v's columns before the date: "%8s  %-7s%8s %3s%% ".
constexpr std::size_t k_date_offset = 31;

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

} // namespace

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

Listings make_listings(const std::vector<Member>& members, const std::vector<ListedMember>& listed,
                       const ArchivePass& pass) {
  Listings listings;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    switch (listed[i].listing) {
    case Listing::None:
      break;
    case Listing::Media:
      listings.media += listed[i].name + '\n';
      break;
    case Listing::Txt:
      append_verbose_row(listings.txt, members[i]);
      break;
    case Listing::Pal:
      listings.pal += listed[i].name + '\n';
      break;
    }
  }
  for (const Dir1Line& line : pass.dir1_lines) listings.dir1 += line.text + '\n';
  for (const PaletteName& name : pass.palette_names) listings.pals += name.text + '\n';
  return listings;
}

} // namespace ztd_audit
