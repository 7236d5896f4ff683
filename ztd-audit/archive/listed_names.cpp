// Member names as unzip shows them. A member's name, flags, host and external attributes are
// read; extra fields are ignored (so neither a Unicode path field nor an extended time stamp,
// which unzip would show in place of the name, is shown).
#include "ztd-audit/archive/listed_names.h"

#include "common/ascii.h"

namespace ztd_audit {

namespace {

// unzip keeps names in a 4096-byte buffer and cuts longer ones, with a warning.
constexpr std::size_t k_longest_unzip_name = 4095;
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

std::vector<ListedMember> list_members(const std::vector<Member>& members) {
  std::vector<ListedMember> listed(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    ListedMember& each = listed[i];
    each.name = name_as_listed(members[i].name, origin_of(members[i]));
    if (is_media_name(each.name)) {
      each.listing = Listing::Media;
    } else if (ends_with_ignoring_case(each.name, ".pal")) {
      each.listing = Listing::Pal;
    } else if (ends_with_ignoring_case(each.name, ".txt")) {
      each.listing = Listing::Txt;
    }
  }
  return listed;
}

} // namespace ztd_audit
