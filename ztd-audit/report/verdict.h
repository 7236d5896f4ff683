#pragma once
// What an archive's run comes to, in one line: how many errors, warnings and efficiency
// messages it has, and how many members can go and how to leave them out; or that it has no
// problem at all. Every output that gives the verdict takes its text from here: the text
// formats as a line on standard error with the command that writes the cleaned copy, the HTML
// report (and so the page) as a plain sentence.
#include "common/shell_quote.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ztd_audit {

struct ArchiveVerdict {
  std::string archive; // the ARCHIVE as given
  std::size_t configs = 0;
  std::size_t members = 0;
  long long errors = 0, warnings = 0, efficiency = 0;
  // The members that a cleaned copy leaves out, and the bytes they take in the archive.
  std::size_t can_go = 0;
  std::uint64_t can_go_bytes = 0;
  // The cleaned copy that leaves them out: the one that --prune wrote, or the one that the
  // command writes; "" where the layout allows no copy.
  std::string copy;
  bool copy_written = false;
};

enum class VerdictForm {
  Line,     // "lion.ztd: 2 errors; 4 members (1004 bytes) can go: ztd-audit --prune ..."
  Sentence, // "2 errors; 4 members (1004 bytes) can go; the cleaned copy leaves them out."
};

// The verdict's text; the command's names quoted for `shell`.
std::string verdict_text(const ArchiveVerdict& verdict, VerdictForm form,
                         common::Shell shell = common::k_native_shell);

// The name that an archive's cleaned copy and downloads are named after: a zip's name without
// its .ztd or .zip ending (in any case), so that lion.ztd gives lion-clean.ztd; a folder's name
// whole, and so a name that is nothing but the ending.
std::string copy_stem(std::string_view name, bool folder);

// The cleaned copy that the verdict names: STEM-clean.ztd beside the archive (or folder) as
// given; "" when no name can be made for it (a root folder).
std::string copy_beside(std::string_view archive, bool folder);

// The command that writes the cleaned copy `copy` of `archive`, its words quoted for `shell`.
std::string prune_command(const std::string& copy, const std::string& archive, common::Shell shell);

} // namespace ztd_audit
