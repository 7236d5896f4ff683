#pragma once
// Member names as unzip shows and selects them, which is how the audits see them: cut at a NUL
// byte and after 4095 bytes, from some hosts' archives with the bytes from 0x80 on mapped from
// the DOS code page 850 to Latin-1, and with each byte below 0x20 shown as ^@..^_ in listings.
// The listing a member's name selects it for follows from its ending, as the recipes' grep -i
// would select it in the C locale.
#include "ztd-audit/archive/member.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// "Version made by" of a name written on a Unix host: unzip shows such names' bytes as they are.
constexpr std::uint16_t k_made_by_unix = 0x031e;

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

// Which listing of the audits a member's name goes to: the animations and sounds, the text
// files, the palettes, or none. A name has one ending, so a member goes to one at most.
enum class Listing : unsigned char { None, Media, Txt, Pal };

struct ListedMember {
  std::string name; // as listed
  Listing listing = Listing::None;
};

// Every member's listed name and listing, by member index.
std::vector<ListedMember> list_members(const std::vector<Member>& members);

} // namespace ztd_audit
