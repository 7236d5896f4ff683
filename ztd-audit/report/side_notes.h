#pragma once
// What a run says on standard error besides its output: the hints and notes as the text formats
// give them, what a cleaned copy left out, and the verdict.
#include "ztd-audit/archive/member.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/report/style.h"
#include "ztd-audit/report/verdict.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ztd_audit {

// "ztd-audit: hint: FILE:LINE: MESSAGE" lines, each without its line feed.
std::vector<std::string> hint_lines(const std::vector<Hint>& hints, Style style);

// "ztd-audit: hint: FILE:LINE: MESSAGE" lines.
void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style);

// For the report, which shows no notes: one line that says how many there are, if any; and one
// for the unneeded members, if any. The *_line forms give the line without its line feed, ""
// for none.
std::string note_count_line(const Totals& totals);
std::string unneeded_count_line(const Totals& totals, std::uint64_t archive_bytes);
std::string shared_count_line(std::size_t members);
void write_note_count(std::FILE* file, const Totals& totals);
void write_unneeded_count(std::FILE* file, const Totals& totals, std::uint64_t archive_bytes);
// And with several archives, one for the members that other archives hold too, if any.
void write_shared_count(std::FILE* file, std::size_t members);

// For the report, which names no member that only the archive's own findings tell: the lines
// that name the litter, the animations that no config names and the members that no audit
// reads, at most k_names_shown of each kind and then how many more.
constexpr std::size_t k_names_shown = 10;
std::vector<std::string> unneeded_name_lines(const std::vector<Member>& members,
                                             const std::vector<MemberVerdict>& verdicts,
                                             Style style);

// Each line, with its line feed.
void write_lines(std::FILE* file, const std::vector<std::string>& lines);

// What a cleaned copy left out, with sizes and the total, and what it repaired, for standard
// error.
void write_pruned_list(std::FILE* file, const Pruned& pruned, const std::vector<Member>& members,
                       std::uint64_t archive_bytes, Style style);

// "ztd-audit: VERDICT", the archive's last line.
std::string verdict_line(const ArchiveVerdict& verdict, Style style);

} // namespace ztd_audit
