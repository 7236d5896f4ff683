#include "ztd-audit/run/conflicts.h"

#include "common/ascii.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace ztd_audit {
namespace {

// A member of one archive, by their indexes.
struct Place {
  std::size_t archive = 0;
  std::size_t member = 0;
};

// The member's CRC-32: the directory's, or for a folder listed without them, read from its file.
// False when it cannot be read; the archive's own pass tells why.
bool crc_of(const Archive& archive, std::size_t member, std::uint32_t& crc) {
  if (archive.crc_known) {
    crc = archive.members[member].crc32;
    return true;
  }
  ArchiveFile handle;
  DiscardChunks discard;
  return read_member(archive, handle, member, discard, &crc).error == ArchiveError::None;
}

// Numbers the holders by their bytes: equal sizes, then equal CRC-32s, share a number. A member
// whose CRC-32 cannot be read has a number of its own.
void number_bytes(const std::vector<const Archive*>& archives, const std::vector<Place>& places,
                  SharedPath& path) {
  const auto size_of = [&](std::size_t holder) {
    return archives[places[holder].archive]->members[places[holder].member].uncompressed_size;
  };
  std::vector<std::size_t> order(places.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return size_of(x) < size_of(y); });
  std::size_t next = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> crcs; // with their holders
  for (std::size_t start = 0, end = 0; start < order.size(); start = end) {
    end = start + 1;
    while (end < order.size() && size_of(order[end]) == size_of(order[start])) ++end;
    if (end - start == 1) {
      path.holders[order[start]].bytes = next++;
      continue;
    }
    crcs.clear();
    for (std::size_t k = start; k < end; ++k) {
      const Place& place = places[order[k]];
      std::uint32_t crc = 0;
      if (crc_of(*archives[place.archive], place.member, crc))
        crcs.push_back({crc, order[k]});
      else
        path.holders[order[k]].bytes = next++;
    }
    std::stable_sort(crcs.begin(), crcs.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t k = 0; k < crcs.size(); ++k) {
      if (k > 0 && crcs[k].first != crcs[k - 1].first) ++next;
      path.holders[crcs[k].second].bytes = next;
    }
    if (!crcs.empty()) ++next;
  }
  path.bytes_count.assign(next, 0);
  for (const Holder& holder : path.holders) ++path.bytes_count[holder.bytes];
}

} // namespace

SharedPaths find_conflicts(const std::vector<const Archive*>& archives) {
  SharedPaths shared;
  shared.conflicts.resize(archives.size());
  for (const Archive* archive : archives) shared.archives.push_back(archive->path);
  // Each lower-cased path once, with its members in the order of the archives.
  std::unordered_map<std::string, std::size_t> groups;
  std::vector<std::vector<Place>> holders;
  for (std::size_t a = 0; a < archives.size(); ++a) {
    const std::vector<Member>& members = archives[a]->members;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const std::string& name = members[m].name;
      if (name.empty() || name.back() == '/') continue;
      const auto [group, added] = groups.try_emplace(common::lower_cased(name), holders.size());
      if (added) holders.emplace_back();
      std::vector<Place>& held = holders[group->second];
      if (held.empty() || held.back().archive != a) held.push_back({a, m});
    }
  }
  groups.clear();
  for (const std::vector<Place>& places : holders) {
    if (places.size() < 2) continue;
    SharedPath path;
    for (const Place& place : places)
      path.holders.push_back({place.archive, archives[place.archive]->members[place.member].name});
    number_bytes(archives, places, path);
    for (std::size_t h = 0; h < places.size(); ++h)
      shared.conflicts[places[h].archive].push_back({places[h].member, shared.paths.size(), h});
    shared.paths.push_back(std::move(path));
  }
  for (std::vector<MemberConflict>& list : shared.conflicts)
    std::sort(list.begin(), list.end(),
              [](const MemberConflict& x, const MemberConflict& y) { return x.member < y.member; });
  return shared;
}

std::string conflict_detail(const SharedPaths& shared, const MemberConflict& conflict) {
  const SharedPath& path = shared.paths[conflict.path];
  const Holder& own = path.holders[conflict.holder];
  const auto named = [&](const Holder& other) {
    std::string text = shared.archives[other.archive];
    if (other.member != own.member) text += " (as " + other.member + ")";
    return text;
  };
  const std::size_t others = path.holders.size() - 1;
  const std::size_t same = path.bytes_count[own.bytes] - 1;
  if (others == 1)
    return named(path.holders[conflict.holder == 0 ? 1 : 0]) +
           (same == 1 ? ", with the same bytes (CRC-32 and size)"
                      : ", with other bytes (CRC-32 or size)");
  std::string detail = std::to_string(others) + " other archives, ";
  detail += same == others ? "each with the same bytes (CRC-32 and size)"
            : same == 0
                ? "each with other bytes (CRC-32 or size)"
                : "with the same bytes (CRC-32 and size) in " + std::to_string(same) + " of them";
  detail += ": ";
  const std::size_t listed = std::min(others, k_named_holders);
  std::size_t written = 0;
  for (std::size_t h = 0; h < path.holders.size() && written < listed; ++h) {
    if (h == conflict.holder) continue;
    if (written > 0) detail += written + 1 == others ? " and " : ", ";
    detail += named(path.holders[h]);
    ++written;
  }
  if (listed < others) detail += " and " + std::to_string(others - listed) + " more";
  return detail;
}

} // namespace ztd_audit
