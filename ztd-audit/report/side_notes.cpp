#include "ztd-audit/report/side_notes.h"

#include "ztd-audit/report/writer.h"

#include <algorithm>

namespace ztd_audit {

void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style) {
  for (const Hint& hint : hints) {
    const std::string text =
        "ztd-audit: hint: " + file_and_line(hint.file, hint.line) + ": " + hint.message;
    std::fprintf(file, "%s\n", shown(text, style).c_str());
  }
}

void write_note_count(std::FILE* file, const Totals& totals) {
  if (totals.notes == 0) return;
  std::fprintf(
      file,
      "ztd-audit: note: %s outside the animal's folder passed over; --format long shows them\n",
      counted(totals.notes, "missing reference", "missing references").c_str());
}

void write_unneeded_count(std::FILE* file, const Totals& totals, std::uint64_t archive_bytes) {
  if (totals.unneeded_members == 0) return;
  std::fprintf(file, "ztd-audit: note: %s; --format long lists them\n",
               unneeded_text(static_cast<std::size_t>(totals.unneeded_members),
                             totals.unneeded_bytes, archive_bytes)
                   .c_str());
}

void write_shared_count(std::FILE* file, std::size_t members) {
  if (members == 0) return;
  std::fprintf(file,
               "ztd-audit: note: %s also in another archive of the run; --format long lists %s\n",
               counted(static_cast<long long>(members), "member is", "members are").c_str(),
               members == 1 ? "it" : "them");
}

void write_pruned_list(std::FILE* file, const Pruned& pruned, const std::vector<Member>& members,
                       std::uint64_t archive_bytes, Style style) {
  std::size_t width = 0;
  for (const std::size_t index : pruned.members)
    width = std::max(width, shown(members[index].name, style).size());
  if (!pruned.members.empty())
    std::fprintf(file, "%s\n", shown("ztd-audit: left out of " + pruned.out + ":", style).c_str());
  for (std::size_t k = 0; k < pruned.members.size(); ++k) {
    const Member& member = members[pruned.members[k]];
    const std::string name = shown(member.name, style);
    std::fprintf(file, "  %s%*s  %9s  %s\n", name.c_str(), static_cast<int>(width - name.size()),
                 "", size_text(member.compressed_size).c_str(),
                 std::string(findings::kind_name(pruned.reasons[k])).c_str());
  }
  const std::size_t count = pruned.members.size();
  std::fprintf(file, "%s\n",
               shown("ztd-audit: wrote " + pruned.out + ", leaving out " + std::to_string(count) +
                         (count == 1 ? " member, " : " members, ") + size_text(pruned.stored_size) +
                         " of " + size_text(archive_bytes),
                     style)
                   .c_str());
  if (!pruned.repair.empty())
    std::fprintf(
        file, "%s\n",
        shown("ztd-audit: repaired in " + pruned.out + ": " + pruned.repair, style).c_str());
}

} // namespace ztd_audit
