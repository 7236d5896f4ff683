#pragma once
// Members that several archives of one run hold at the same path, letters A to Z in either
// case: the game loads only one of them. Each archive's member gets one conflict per other
// archive that holds the path, with whether the two hold the same bytes (CRC-32 and size). A
// CRC-32 that a folder's listing does not give is read from the file, only for a member whose
// size equals the other's.
#include "archive/archive.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ztd_audit {

struct MemberConflict {
  std::size_t member = 0;    // its index in its archive
  std::string other_archive; // the other archive, as the command line names it
  std::string other_member;  // the other archive's member, as it holds the name
  bool same_bytes = false;   // equal CRC-32s and sizes
};

// For each archive, by its place in `archives`, its conflicts in order of its members, then of
// the other archives. Directory entries conflict with nothing.
std::vector<std::vector<MemberConflict>>
find_conflicts(const std::vector<const Archive*>& archives);

} // namespace ztd_audit
