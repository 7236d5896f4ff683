/*
 * Groups the members of all archives by lower-cased path, then compares the holders of each shared
 * path pair by pair. Each pair yields two mirrored conflicts, one in each archive's list. Sizes
 * are compared before CRC-32s, so a file is read only when its listing lacks the CRC-32 and the
 * sizes agree. A final sort removes the effect of the hash map's order.
 */
#include "conflicts.h"

#include "ascii.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace ztd_audit {
namespace {

struct Holder {
  std::size_t archive = 0;
  std::size_t member = 0;
};

bool take_nothing(void*, const char*, std::size_t) {
  return true;
}

// The member's CRC-32: the directory's, or for a folder listed without them, read from its file.
// False when it cannot be read; the archive's own pass tells why.
bool crc_of(const Archive& archive, std::size_t member, std::uint32_t& crc) {
  if (archive.crc_known) {
    crc = archive.members[member].crc32;
    return true;
  }
  ArchiveFile handle;
  return read_member(archive, handle, member, take_nothing, nullptr, &crc).error ==
         ArchiveError::None;
}

bool same_bytes(const std::vector<const Archive*>& archives, const Holder& a, const Holder& b) {
  const Member& first = archives[a.archive]->members[a.member];
  const Member& second = archives[b.archive]->members[b.member];
  if (first.uncompressed_size != second.uncompressed_size) return false;
  std::uint32_t first_crc = 0, second_crc = 0;
  // A CRC-32 that cannot be read makes the answer false, so an unreadable member counts as holding
  // other bytes.
  return crc_of(*archives[a.archive], a.member, first_crc) &&
         crc_of(*archives[b.archive], b.member, second_crc) && first_crc == second_crc;
}

} // namespace

std::vector<std::vector<MemberConflict>>
find_conflicts(const std::vector<const Archive*>& archives) {
  std::unordered_map<std::string, std::vector<Holder>> holders;
  for (std::size_t a = 0; a < archives.size(); ++a) {
    const std::vector<Member>& members = archives[a]->members;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const std::string& name = members[m].name;
      if (name.empty() || name.back() == '/') continue;
      // Archives are visited in rising order, so an earlier holder from this same archive can only
      // be the last in the list.
      std::vector<Holder>& held = holders[common::lower_cased(name)];
      // A path that one archive holds twice is that archive's own matter.
      if (held.empty() || held.back().archive != a) held.push_back({a, m});
    }
  }
  std::vector<std::vector<MemberConflict>> conflicts(archives.size());
  for (const auto& [name, held] : holders) {
    if (held.size() < 2) continue;
    // Each pair is met once: three holders give (0,1), (0,2) and (1,2), which adds two conflicts
    // per holder.
    for (std::size_t i = 0; i < held.size(); ++i)
      for (std::size_t j = i + 1; j < held.size(); ++j) {
        const bool same = same_bytes(archives, held[i], held[j]);
        const Holder& a = held[i];
        const Holder& b = held[j];
        conflicts[a.archive].push_back({a.member, archives[b.archive]->path,
                                        archives[b.archive]->members[b.member].name, same});
        conflicts[b.archive].push_back({b.member, archives[a.archive]->path,
                                        archives[a.archive]->members[a.member].name, same});
      }
  }
  // The sort must be stable: one member's conflicts all come from one path's holders and were
  // added in archive order, which has to survive.
  for (std::vector<MemberConflict>& list : conflicts)
    std::stable_sort(
        list.begin(), list.end(),
        [](const MemberConflict& x, const MemberConflict& y) { return x.member < y.member; });
  return conflicts;
}

} // namespace ztd_audit
