/*
 * Checks the wording of an archive's verdict and the name given to its cleaned copy. Each test
 * walks a table of cases and puts a case's name or path in the failure trace. The wording cases
 * start from one builder, which takes the copy's name from copy_beside, the function that the
 * second test checks on its own, so a change in that naming shows up in both tests. Every verdict
 * is rendered twice from the same data, as a line with the archive's name and as a sentence
 * without it.
 */
#include "ztd-audit/report/verdict.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ztd_audit {
namespace {

using common::Shell;

// The counts start at 1 config and 6 members; a case that needs others changes them afterwards.
// The three finding counts share a type, so the compiler doesn't catch two of them swapped.
ArchiveVerdict verdict_of(const std::string& archive, long long errors, long long warnings,
                          long long efficiency, std::size_t can_go, std::uint64_t bytes) {
  ArchiveVerdict verdict;
  verdict.archive = archive;
  verdict.configs = 1;
  verdict.members = 6;
  verdict.errors = errors;
  verdict.warnings = warnings;
  verdict.efficiency = efficiency;
  verdict.can_go = can_go;
  verdict.can_go_bytes = bytes;
  // Named as for a file, not a folder: lion.ztd gives lion-clean.ztd, the name that the expected
  // --prune commands hold.
  verdict.copy = copy_beside(archive, false);
  return verdict;
}

TEST(Verdict, SaysWhatTheArchiveComesTo) {
  ArchiveVerdict several = verdict_of("zoo.ztd", 0, 0, 0, 0, 0);
  // Two configs and one member turn both plurals round from the builder's 1 config and 6 members.
  several.configs = 2;
  several.members = 1;
  ArchiveVerdict written = verdict_of("lion.ztd", 0, 2, 0, 3, 20480);
  written.copy = "out/clean.ztd";
  // A copy that is already written replaces the --prune command with the copy's own path. Its
  // 20480 bytes are 20 * 1024, shown as 20 KiB.
  written.copy_written = true;
  ArchiveVerdict none_audited = verdict_of("lion.ztd", 0, 0, 0, 0, 0);
  // All finding counts are zero here too, so this case shows that no audited config takes
  // precedence over "no problems found".
  none_audited.configs = 0;
  ArchiveVerdict no_copy = verdict_of("lion.ztd", 1, 0, 0, 2, 10);
  // Without a copy's name, the line ends after the members that can go, and the sentence drops its
  // clause about the cleaned copy.
  no_copy.copy.clear();
  const struct {
    const char* name;
    ArchiveVerdict verdict;
    // Matters to the line alone, since the sentence holds no command to quote.
    Shell shell;
    const char* line;
    const char* sentence;
  } cases[] = {
      {"no problem", verdict_of("kiwi.ztd", 0, 0, 0, 0, 0), Shell::Posix,
       "kiwi.ztd: no problems found (1 config, 6 members)",
       "No problems found (1 config, 6 members)."},
      {"no problem, the other counts", several, Shell::Posix,
       "zoo.ztd: no problems found (2 configs, 1 member)",
       "No problems found (2 configs, 1 member)."},
      {"findings and members that can go", verdict_of("lion.ztd", 2, 1, 4, 4, 1004), Shell::Posix,
       "lion.ztd: 2 errors, 1 warning, 4 efficiency messages; 4 members (1004 bytes) can go: "
       "ztd-audit --prune lion-clean.ztd lion.ztd",
       "2 errors, 1 warning, 4 efficiency messages; 4 members (1004 bytes) can go; the cleaned "
       "copy leaves them out."},
      {"one of each, the zero counts left out", verdict_of("lion.ztd", 0, 1, 1, 1, 1), Shell::Posix,
       "lion.ztd: 1 warning, 1 efficiency message; 1 member (1 byte) can go: ztd-audit --prune "
       "lion-clean.ztd lion.ztd",
       "1 warning, 1 efficiency message; 1 member (1 byte) can go; the cleaned copy leaves it "
       "out."},
      {"findings, nothing to leave out", verdict_of("lion.ztd", 1, 0, 0, 0, 0), Shell::Posix,
       "lion.ztd: 1 error", "1 error."},
      {"a name that needs quotes", verdict_of("My Mods/lion's.ztd", 0, 0, 1, 1, 5), Shell::Posix,
       "My Mods/lion's.ztd: 1 efficiency message; 1 member (5 bytes) can go: ztd-audit --prune "
       "'My Mods/lion'\\''s-clean.ztd' 'My Mods/lion'\\''s.ztd'",
       "1 efficiency message; 1 member (5 bytes) can go; the cleaned copy leaves it out."},
      {"a name that needs quotes on Windows", verdict_of("My Mods/lion.ztd", 0, 0, 1, 1, 5),
       Shell::Windows,
       "My Mods/lion.ztd: 1 efficiency message; 1 member (5 bytes) can go: ztd-audit --prune "
       "\"My Mods/lion-clean.ztd\" \"My Mods/lion.ztd\"",
       "1 efficiency message; 1 member (5 bytes) can go; the cleaned copy leaves it out."},
      {"a name that would be an option", verdict_of("-x.ztd", 0, 0, 1, 1, 5), Shell::Posix,
       "-x.ztd: 1 efficiency message; 1 member (5 bytes) can go: ztd-audit --prune "
       "./-x-clean.ztd ./-x.ztd",
       "1 efficiency message; 1 member (5 bytes) can go; the cleaned copy leaves it out."},
      {"the copy written already", written, Shell::Posix,
       "lion.ztd: 2 warnings; 3 members (20 KiB) can go; out/clean.ztd leaves them out",
       "2 warnings; 3 members (20 KiB) can go; the cleaned copy leaves them out."},
      {"no config audited", none_audited, Shell::Posix, "lion.ztd: no config audited",
       "No config audited."},
      {"a layout that allows no copy", no_copy, Shell::Posix,
       "lion.ztd: 1 error; 2 members (10 bytes) can go", "1 error; 2 members (10 bytes) can go."},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(verdict_text(each.verdict, VerdictForm::Line, each.shell), each.line);
    EXPECT_EQ(verdict_text(each.verdict, VerdictForm::Sentence, each.shell), each.sentence);
  }
}

TEST(Verdict, NamesTheCleanedCopyBesideTheArchive) {
  const struct {
    const char* archive;
    // A folder's name keeps its extension, so mods/lion.ztd gives lion.ztd-clean.ztd as a folder.
    // A file loses .ztd, in either case, or .zip, but keeps .pak.
    bool folder;
    // Empty where the path has no name to build on, as for "/". A file named just .ztd keeps that
    // as its name.
    const char* copy;
  } cases[] = {
      {"lion.ztd", false, "lion-clean.ztd"},
      {"My Mods/lion.ZTD", false, "My Mods/lion-clean.ztd"},
      {"mods/lion.zip", false, "mods/lion-clean.ztd"},
      {"mods/lion.pak", false, "mods/lion.pak-clean.ztd"},
      {".ztd", false, ".ztd-clean.ztd"},
      {"mods/lion.ztd", true, "mods/lion.ztd-clean.ztd"},
      {"work/lion//", true, "work/lion-clean.ztd"},
      {"/", true, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.archive);
    EXPECT_EQ(copy_beside(each.archive, each.folder), each.copy);
  }
  // The current folder's copy is named after the folder, beside it.
  const std::filesystem::path here = std::filesystem::current_path();
  // Run in /work/lion, this expects /work/lion-clean.ztd: "." itself has no usable name, so the
  // absolute path supplies it.
  EXPECT_EQ(copy_beside(".", true),
            (here.parent_path() / (here.filename().string() + "-clean.ztd")).string());
}

} // namespace
} // namespace ztd_audit
