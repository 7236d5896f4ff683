#pragma once
// Members that several archives of one run hold at the same path, letters A to Z in either
// case: the game loads only one of them. Each path is grouped once, with the archives that hold
// it in their order, and each archive's member gets one conflict that points into its group,
// so that time and memory grow with the members of the run, not with the square of the
// archives that share a path. Two holders have the same bytes when their CRC-32s and sizes are
// equal; a CRC-32 that a folder's listing does not give is read from the file, once, and only
// for a member whose size another holder's equals.
#include "ztd-audit/archive/archive.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ztd_audit {

// The most other archives that a conflict's note names; it counts the rest.
constexpr std::size_t k_named_holders = 10;

// One archive's member at a shared path.
struct Holder {
  std::size_t archive = 0; // its place in SharedPaths::archives
  std::string member;      // its name, as the archive holds it
  std::size_t bytes = 0;   // holders with the same bytes share this number, and only they
};

// The archives that hold one path, in their order, and how many hold each holder's bytes.
struct SharedPath {
  std::vector<Holder> holders;
  std::vector<std::size_t> bytes_count; // by Holder::bytes
};

struct MemberConflict {
  std::size_t member = 0; // its index in its archive
  std::size_t path = 0;   // its group, in SharedPaths::paths
  std::size_t holder = 0; // its archive's place among the group's holders
};

struct SharedPaths {
  std::vector<std::string> archives; // as the command line names them
  std::vector<SharedPath> paths;     // each held by two archives or more
  // For each archive, by its place in `archives`, its conflicts in the order of its members.
  std::vector<std::vector<MemberConflict>> conflicts;
};

// The paths that the archives share. Directory entries conflict with nothing, and a path that
// one archive holds twice is that archive's own matter: its first member at the path counts.
SharedPaths find_conflicts(const std::vector<const Archive*>& archives);

// What a conflict's note says after "PATH is also in ": for one other archive, that archive,
// its member's name where it differs from this archive's, and whether the two hold the same
// bytes; for more, how many, in how many of them the bytes are the same, and the first
// k_named_holders of them, each named so, with the count of the rest.
std::string conflict_detail(const SharedPaths& shared, const MemberConflict& conflict);

} // namespace ztd_audit
