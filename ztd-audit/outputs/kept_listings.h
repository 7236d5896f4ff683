#pragma once
// The five listings that tintaudit and refaudit read, as the recipes of their usage texts make
// them with unzip, grep, strings and awk (LC_ALL=C), for -k to keep:
//   media  unzip -Z1 | grep -E -i "[.]ani$|[.]wav$"
//   txt    unzip -v  | grep -i "[.]txt$"
//   pal    unzip -Z1 | grep -i "[.]pal$"
//   dir1   unzip -p "*.[aA][nN][iI]" | grep -a -i dir1 | awk '!seen[$0]++'
//   pals   unzip -p | strings | grep -i "[.]pal$" | awk '!seen[$0]++'
// They are made from the same records that the audits take. Where the recipes differ from us
// on purpose: the txt listing holds only member rows (no archive header or comment line that
// happens to end in "txt"), and a row keeps its CRC-32 and name at offsets 48 and 58 even where
// unzip's numbers would push them right; dir1 lines and printable runs never run on from one
// member's content into the next one's.
#include "ztd-audit/archive/archive_pass.h"
#include "ztd-audit/archive/listed_names.h"

#include <string>
#include <vector>

namespace ztd_audit {

// The listings' texts, each line ending in a line feed.
struct Listings {
  std::string media, txt, pal, dir1, pals;
};

// Appends the member's unzip -v row and its line feed.
void append_verbose_row(std::string& out, const Member& member);

// Makes the five listings of the archive.
Listings make_listings(const std::vector<Member>& members, const std::vector<ListedMember>& listed,
                       const ArchivePass& pass);

} // namespace ztd_audit
