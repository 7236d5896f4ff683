#pragma once
// What each member of the archive is to the audits, once every config is audited: needed (a
// config names it, directly or as its general-info file; it is a frame of an animation that a
// config names, an image, a palette that an image names or that the palette audit marks as
// keeping a dir1 setting found, or a config itself), unneeded with its reason (an unused sound,
// text or palette; litter that other systems leave; an animation of the animal's folder that no
// config names, with its frames), or unread (no audit reads it, so none can tell whether the game
// needs it).
#include "findings/finding.h"
#include "ztd-audit/archive/archive_pass.h"
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/archive/member.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// What the audits did with each member, gathered as each config is audited.
struct MemberUses {
  std::vector<std::uint8_t> bits; // by member index
  // A palette name written with backslashes: the palette audit lists no unused palettes, so
  // none is known to be unneeded.
  bool palettes_unjudged = false;
};

constexpr std::uint8_t k_listed = 1;          // a config's audit lists it among its files
constexpr std::uint8_t k_named = 2;           // a config names it
constexpr std::uint8_t k_palette_named = 4;   // an image names it
constexpr std::uint8_t k_audited_config = 8;  // it is a config that was audited
constexpr std::uint8_t k_palette_listed = 16; // the palette audit lists it among its palettes
constexpr std::uint8_t k_keeps_dir1 = 32;     // the palette audit needs it for a dir1 setting

enum class MemberState : unsigned char { Needed, Unneeded, Unread };

struct MemberVerdict {
  MemberState state = MemberState::Needed;
  // Why it is not needed: UnusedFile, UnusedPalette, Litter, UnreferencedAnimation, or Unread.
  findings::Kind reason = findings::Kind::Unread;
  // A palette left unjudged by a palette name with backslashes that no image names and that
  // keeps no dir1 setting: the palette audit would judge it unused.
  bool hidden_unused = false;
  std::string_view detail;     // for Litter, what leaves such a file; for Unread, why
  std::uint32_t animation = 0; // for a frame of an unreferenced animation, that animation
  std::uint32_t frames = 0;    // for an unreferenced animation, its frames
};

// What a cleaned copy left out.
struct Pruned {
  std::string out;                     // the copy, as --prune names it
  std::vector<std::size_t> members;    // by member index, in archive order
  std::vector<findings::Kind> reasons; // why each of them was left out, in the same order
  std::string repair;                  // what the copy repaired of the layout, or ""
  std::uint64_t size = 0;              // their sizes together
  std::uint64_t stored_size = 0;       // the bytes that they took in the archive
};

// The name of a state for machines: "needed", "unneeded" or "unread".
std::string_view state_name(MemberState state);

// Whether a reason is one that a cleaned copy acts on by default, or only with --prune-notes.
bool pruned_by_default(findings::Kind reason);

// What leaves the member behind when it is litter, or empty.
std::string_view litter_source(std::string_view name);

// The verdict on every member, by member index.
std::vector<MemberVerdict> judge_members(const std::vector<Member>& members,
                                         const std::vector<ListedMember>& listed,
                                         const ArchivePass& pass, const MemberUses& uses);

// Bytes as people read them: "11 bytes", "262 KiB", "1.5 MiB", "2.1 GiB".
std::string size_text(std::uint64_t bytes);

// "N unneeded members, 262 KiB of 369 KiB (71%)".
std::string unneeded_text(std::size_t members, std::uint64_t bytes, std::uint64_t archive_bytes);

} // namespace ztd_audit
