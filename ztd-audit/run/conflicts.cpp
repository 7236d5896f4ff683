#include "ztd-audit/run/conflicts.h"

#include "common/ascii.h"
#include "common/hash.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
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

// A member's path by the hash of its bytes with A to Z lower-cased.
struct Named {
  std::uint64_t hash = 0;
  std::size_t archive = 0;
  std::size_t member = 0;
};

} // namespace

SharedPaths find_conflicts(const std::vector<const Archive*>& archives) {
  SharedPaths shared;
  shared.conflicts.resize(archives.size());
  for (const Archive* archive : archives) shared.archives.push_back(archive->path);
  // Every member once, by the hash of its lower-cased path, in the order of the archives and
  // their members: a run of equal hashes holds each path's members, so that one sort finds the
  // shared paths with no node, nor lower-cased copy, per name.
  std::vector<Named> named;
  std::size_t total = 0;
  for (const Archive* archive : archives) total += archive->members.size();
  named.reserve(total);
  for (std::size_t a = 0; a < archives.size(); ++a) {
    const std::vector<Member>& members = archives[a]->members;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const std::string& name = members[m].name;
      if (name.empty() || name.back() == '/') continue;
      named.push_back({common::folded_hash(name), a, m});
    }
  }
  std::sort(named.begin(), named.end(), [](const Named& x, const Named& y) {
    return x.hash != y.hash
               ? x.hash < y.hash
               : (x.archive != y.archive ? x.archive < y.archive : x.member < y.member);
  });
  // Each path held by two archives or more, with its members in the order of the archives: the
  // first member that an archive holds at it counts.
  const auto name_of = [&](const Named& at) -> const std::string& {
    return archives[at.archive]->members[at.member].name;
  };
  std::vector<std::vector<Place>> groups;
  std::vector<Place> places;
  std::vector<bool> taken;
  for (std::size_t start = 0, end = 0; start < named.size(); start = end) {
    end = start + 1;
    while (end < named.size() && named[end].hash == named[start].hash) ++end;
    if (named[end - 1].archive == named[start].archive) continue; // one archive's alone
    // Paths of equal hashes but other letters part here.
    taken.assign(end - start, false);
    for (std::size_t first = start; first < end; ++first) {
      if (taken[first - start]) continue;
      places.clear();
      for (std::size_t k = first; k < end; ++k) {
        if (taken[k - start]) continue;
        if (k != first && !common::equals_ignoring_case(name_of(named[k]), name_of(named[first])))
          continue;
        taken[k - start] = true;
        if (places.empty() || places.back().archive != named[k].archive)
          places.push_back({named[k].archive, named[k].member});
      }
      if (places.size() >= 2) groups.push_back(places);
    }
  }
  named.clear();
  named.shrink_to_fit();
  // The paths in the order of their first members, as the archives list them.
  std::sort(groups.begin(), groups.end(),
            [](const std::vector<Place>& x, const std::vector<Place>& y) {
              return x.front().archive != y.front().archive ? x.front().archive < y.front().archive
                                                            : x.front().member < y.front().member;
            });
  for (const std::vector<Place>& held : groups) {
    SharedPath path;
    for (const Place& place : held)
      path.holders.push_back({place.archive, archives[place.archive]->members[place.member].name});
    number_bytes(archives, held, path);
    for (std::size_t h = 0; h < held.size(); ++h)
      shared.conflicts[held[h].archive].push_back({held[h].member, shared.paths.size(), h});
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
