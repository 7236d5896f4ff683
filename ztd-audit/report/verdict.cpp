/*
 * Words the outcome of an archive's audit and works out the path and the command for its cleaned
 * copy. verdict_text joins the problem counts with what can be left out, and in the line form may
 * end in the command from prune_command. copy_beside derives the copy's path from the archive's
 * own, using copy_stem for the last part of the name. Nothing here writes a file; only a path of
 * "." or ".." makes it ask for the current folder.
 */
#include "ztd-audit/report/verdict.h"

#include "common/ascii.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/report/writer.h"

#include <filesystem>
#include <system_error>

namespace ztd_audit {
namespace {

bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The errors, warnings and efficiency messages that there are, "" for none.
std::string problems_text(const ArchiveVerdict& verdict) {
  std::string text;
  // Counts of zero are skipped and the comma comes only between parts: 2 errors, no warnings and 1
  // efficiency message give "2 errors, 1 efficiency message".
  const auto add = [&](long long count, const char* one, const char* many) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += counted(count, one, many);
  };
  add(verdict.errors, "error", "errors");
  add(verdict.warnings, "warning", "warnings");
  add(verdict.efficiency, "efficiency message", "efficiency messages");
  return text;
}

// A word of the command: a name that starts with '-' is written below the current folder, so
// that it is not read as an option.
std::string command_word(const std::string& name, common::Shell shell) {
  if (name.empty() || name.front() != '-') return common::quoted_for(shell, name);
  return common::quoted_for(shell, (shell == common::Shell::Windows ? ".\\" : "./") + name);
}

std::string can_go_text(const ArchiveVerdict& verdict, VerdictForm form, common::Shell shell) {
  const bool one = verdict.can_go == 1;
  std::string text = counted(static_cast<long long>(verdict.can_go), "member", "members") + " (" +
                     size_text(verdict.can_go_bytes) + ") can go";
  if (verdict.copy.empty()) return text;
  // The form is tested before copy_written, so a sentence never carries the copy's name or a
  // command. A line names the copy once it is written, and until then gives the command that
  // writes it.
  if (form == VerdictForm::Sentence)
    return text + "; the cleaned copy leaves " + (one ? "it" : "them") + " out";
  if (verdict.copy_written)
    return text + "; " + verdict.copy + " leaves " + (one ? "it" : "them") + " out";
  return text + ": " + prune_command(verdict.copy, verdict.archive, shell);
}

} // namespace

std::string verdict_text(const ArchiveVerdict& verdict, VerdictForm form, common::Shell shell) {
  const std::string problems = problems_text(verdict);
  std::string text;
  // This test has to come first: with no configs and all counts at zero, the next branch would
  // report that no problems were found.
  if (verdict.configs == 0) {
    // A run whose configs were all missing has nothing to judge the members by.
    text = form == VerdictForm::Sentence ? "No config audited" : "no config audited";
  } else if (problems.empty() && verdict.can_go == 0) {
    text = std::string(form == VerdictForm::Sentence ? "No" : "no") + " problems found (" +
           counted(static_cast<long long>(verdict.configs), "config", "configs") + ", " +
           counted(static_cast<long long>(verdict.members), "member", "members") + ")";
  } else {
    text = problems;
    // The semicolon is needed only after problems; without them the text starts with the members
    // that can go.
    if (verdict.can_go > 0)
      text += (problems.empty() ? "" : "; ") + can_go_text(verdict, form, shell);
  }
  return form == VerdictForm::Sentence ? text + "." : verdict.archive + ": " + text;
}

std::string copy_stem(std::string_view name, bool folder) {
  constexpr std::size_t k_ending = 4;
  // A name of four characters or fewer stays whole, so ".ztd" does not become an empty stem, while
  // "a.ZIP" gives "a".
  if (folder || name.size() <= k_ending) return std::string(name);
  const std::string_view ending = name.substr(name.size() - k_ending);
  if (common::equals_ignoring_case(ending, ".ztd") || common::equals_ignoring_case(ending, ".zip"))
    return std::string(name.substr(0, name.size() - k_ending));
  return std::string(name);
}

std::string prune_command(const std::string& copy, const std::string& archive,
                          common::Shell shell) {
  return "ztd-audit --prune " + command_word(copy, shell) + " " + command_word(archive, shell);
}

std::string copy_beside(std::string_view archive, bool folder) {
  std::string_view path = archive;
  while (path.size() > 1 && is_separator(path.back())) path.remove_suffix(1);
  // Walks back to the last separator, which stays with the folder part: "mods/lion.ztd" splits
  // into "mods/" and "lion.ztd" and gives "mods/lion-clean.ztd".
  std::size_t start = path.size();
  while (start > 0 && !is_separator(path[start - 1])) --start;
  const std::string_view base = path.substr(start);
  if (base.empty() || base == "." || base == "..") {
    // A folder named by "." or "..": its copy is named after the folder it stands for.
    std::error_code error;
    // In /home/me/mods, "." normalises to "/home/me/mods/", and the second call drops the last
    // slash and returns "/home/me/mods-clean.ztd". For "/" the full path equals the input, and
    // returning there is what ends the recursion.
    const std::filesystem::path full =
        std::filesystem::absolute(std::filesystem::path(std::string(archive)), error)
            .lexically_normal();
    const std::string whole = full.string();
    // A root folder is named by nothing but its separators.
    if (error || whole.empty() || whole == archive) return "";
    return copy_beside(whole, folder);
  }
  return std::string(path.substr(0, start)) + copy_stem(base, folder) + "-clean.ztd";
}

} // namespace ztd_audit
