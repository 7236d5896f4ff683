/*
 * Turns the hints, counts, verdict and pruned members of a run into lines of text and prints them
 * to a stream that the caller passes. The text is mostly built apart from the printing: a builder
 * returns a line or a list of lines without line feeds, and a writer adds them. An empty string
 * from a count builder means that there is nothing to say, and its writer then prints nothing.
 * Text that carries names from an archive goes through shown() with the caller's style before it
 * is printed.
 */
#include "ztd-audit/report/side_notes.h"

#include "ztd-audit/report/writer.h"

#include <algorithm>

namespace ztd_audit {

// The whole line is escaped at once, so control characters in the file name are covered as well as
// those in the message.
std::vector<std::string> hint_lines(const std::vector<Hint>& hints, Style style) {
  std::vector<std::string> lines;
  for (const Hint& hint : hints)
    lines.push_back(shown(
        "ztd-audit: hint: " + file_and_line(hint.file, hint.line) + ": " + hint.message, style));
  return lines;
}

void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style) {
  write_lines(file, hint_lines(hints, style));
}

std::string note_count_line(const Totals& totals) {
  if (totals.notes == 0) return "";
  return "ztd-audit: note: " + counted(totals.notes, "missing reference", "missing references") +
         " outside the animal's folder passed over; --format long shows them";
}

std::string unneeded_count_line(const Totals& totals, std::uint64_t archive_bytes) {
  if (totals.unneeded_members == 0) return "";
  return "ztd-audit: note: " +
         unneeded_text(static_cast<std::size_t>(totals.unneeded_members), totals.unneeded_bytes,
                       archive_bytes) +
         "; --format long lists them";
}

// The noun, the verb and the closing pronoun all follow the count: 1 takes "member is" and ends in
// "lists it", 2 takes "members are" and ends in "lists them".
std::string shared_count_line(std::size_t members) {
  if (members == 0) return "";
  return "ztd-audit: note: " +
         counted(static_cast<long long>(members), "member is", "members are") +
         " also in another archive of the run; --format long lists " +
         (members == 1 ? "it" : "them");
}

void write_note_count(std::FILE* file, const Totals& totals) {
  const std::string line = note_count_line(totals);
  // The line goes in as an argument and not as the format, so a % in it could not be read as a
  // conversion.
  if (!line.empty()) std::fprintf(file, "%s\n", line.c_str());
}

void write_unneeded_count(std::FILE* file, const Totals& totals, std::uint64_t archive_bytes) {
  const std::string line = unneeded_count_line(totals, archive_bytes);
  if (!line.empty()) std::fprintf(file, "%s\n", line.c_str());
}

void write_shared_count(std::FILE* file, std::size_t members) {
  const std::string line = shared_count_line(members);
  if (!line.empty()) std::fprintf(file, "%s\n", line.c_str());
}

namespace {

// The kinds of member that the report names, each under its heading.
enum class NamedKind { Litter, Animation, Unread };

struct NamedForm {
  NamedKind kind;
  const char* heading;
};

// The order here is the order of the headings in the output. A new kind needs a row here and a
// case in is_named_as.
constexpr NamedForm k_named_forms[] = {
    {NamedKind::Litter, "litter, which no game reads"},
    {NamedKind::Animation, "animations that no config of the archive names"},
    {NamedKind::Unread, "members that no audit reads"},
};

// Whether the report names the member under `kind`; an animation's frames go with it.
bool is_named_as(const MemberVerdict& verdict, std::size_t index, NamedKind kind) {
  switch (kind) {
  case NamedKind::Litter:
    return verdict.state == MemberState::Unneeded && verdict.reason == findings::Kind::Litter;
  case NamedKind::Animation:
    // An animation's verdict holds its own index and a frame's holds that of its animation. With
    // an animation at 4 and frames at 5 and 6 that hold 4, only member 4 passes.
    return verdict.state == MemberState::Unneeded &&
           verdict.reason == findings::Kind::UnreferencedAnimation && verdict.animation == index;
  case NamedKind::Unread:
    // Unread leaves the switch for the return below it, which also gives the function a result on
    // each path.
    break;
  }
  return verdict.state == MemberState::Unread;
}

std::string named_line(const Member& member, const MemberVerdict& verdict, NamedKind kind) {
  std::string line = "  " + member.name;
  if (kind == NamedKind::Litter) line += " (" + std::string(verdict.detail) + ")";
  if (kind == NamedKind::Animation && verdict.frames > 0)
    line += verdict.frames == 1 ? " and its frame"
                                : " and its " + std::to_string(verdict.frames) + " frames";
  return line;
}

} // namespace

// `verdicts` runs parallel to `members` and must be at least as long, since both are read at the
// same index. Each kind takes its own pass over all the members, which keeps its lines together
// under one heading.
std::vector<std::string> unneeded_name_lines(const std::vector<Member>& members,
                                             const std::vector<MemberVerdict>& verdicts,
                                             Style style) {
  std::vector<std::string> lines;
  for (const NamedForm& form : k_named_forms) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (!is_named_as(verdicts[i], i, form.kind)) continue;
      // The heading waits for the first match, so a kind without members leaves no line at all.
      if (count == 0) lines.push_back("ztd-audit: note: " + std::string(form.heading) + ":");
      if (count < k_names_shown)
        lines.push_back(shown(named_line(members[i], verdicts[i], form.kind), style));
      // Counting goes on past the limit to give the remainder: 13 matches make a heading, ten
      // names and "and 3 more", while exactly ten make no such line.
      ++count;
    }
    if (count > k_names_shown)
      lines.push_back("  and " + std::to_string(count - k_names_shown) + " more");
  }
  return lines;
}

void write_lines(std::FILE* file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
}

void write_pruned_list(std::FILE* file, const Pruned& pruned, const std::vector<Member>& members,
                       std::uint64_t archive_bytes, Style style) {
  // The width is measured on the names as shown, because escaping can lengthen them. It is the
  // maximum over the same strings that are printed below, so the unsigned width - name.size()
  // cannot wrap below zero.
  std::size_t width = 0;
  for (const std::size_t index : pruned.members)
    width = std::max(width, shown(members[index].name, style).size());
  if (!pruned.members.empty())
    std::fprintf(file, "%s\n", shown("ztd-audit: left out of " + pruned.out + ":", style).c_str());
  for (std::size_t k = 0; k < pruned.members.size(); ++k) {
    // `pruned.members` holds indices into `members`, while `pruned.reasons` is read by the
    // position k in that list. The two pruned lists must therefore keep the same order.
    const Member& member = members[pruned.members[k]];
    const std::string name = shown(member.name, style);
    // The empty string printed with %*s is the padding: with names of 5 and 9 bytes the width is
    // 9, and the shorter name gets 4 blanks before the size column.
    std::fprintf(file, "  %s%*s  %9s  %s\n", name.c_str(), static_cast<int>(width - name.size()),
                 "", size_text(member.compressed_size).c_str(),
                 std::string(findings::kind_name(pruned.reasons[k])).c_str());
  }
  const std::size_t count = pruned.members.size();
  // This total is printed even when nothing was left out, and then says "0 members".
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

std::string verdict_line(const ArchiveVerdict& verdict, Style style) {
  return shown("ztd-audit: " + verdict_text(verdict, VerdictForm::Line), style);
}

} // namespace ztd_audit
