// The targets of -o, --prune and -k against the run's inputs and each other, in a fresh folder
// that holds an archive, a config, a folder laid out as a mod, a link to the config and a link
// to the folder itself: every spelling and link of one place is that place.
#include "ztd-audit/cli/targets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

// Each row is one run's options with the exact message expected. The rows share one folder, which
// works because check_targets only looks at the disk and writes nothing. Archives and configs are
// set directly, without choose_archives, so a row must list them as that function would leave
// them.
TEST(Targets, RefusesATargetThatWritesOverAnInputOrAnotherOutput) {
  // mkdtemp replaces the X's in this buffer, so the string must be writable and afterwards names
  // the new folder.
  std::string pattern = (fs::temp_directory_path() / "targets_test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // An absolute path, so that it still names the folder after the working directory changes, both
  // on entering and when removing it.
  const fs::path root = fs::canonical(pattern);
  const fs::path before = fs::current_path();
  // Nearly all rows use relative names, which check_targets resolves against the working
  // directory.
  fs::current_path(root);
  // The contents hardly matter: targets are compared by place and by file identity, not by what
  // the files hold.
  std::ofstream("lion.ztd") << "PK";
  std::ofstream("mine.uca") << "[Sounds]\n";
  fs::create_directories("mod/animals/lion");
  std::ofstream("mod/lion.uca") << "[Sounds]\n";
  std::ofstream("mod/animals/lion/roar.wav") << "RIFF";
  // Shows both sides of a link. As a config, link.uca also protects mine.uca, which it leads to;
  // as a target, only its own place counts, so writing there leaves mine.uca alone.
  fs::create_symlink("mine.uca", "link.uca");
  // The link leads to the folder that it lies in, so "here/mine.uca" and "mine.uca" have the same
  // resolved folder and base name, hence one place.
  fs::create_directory_symlink(".", "here");
  const std::string at = root.string();

  const struct {
    const char* name;
    std::string output, prune, keep;
    // An archive that is a folder protects all that lies below it, component by component:
    // "mod/new.txt" is inside "mod", while "mod-report.txt" is not, although the text begins
    // alike.
    std::vector<std::string> archives, configs;
    // Also settles the code expected: empty means k_exit_ok, any text k_exit_usage.
    std::string expected; // the message; empty for none
  } rows[] = {
      {"-o a config on disk",
       "mine.uca",
       "",
       "",
       {"lion.ztd"},
       {"mine.uca"},
       "-o: mine.uca is the config mine.uca; name another file"},
      {"-o a config through a linked folder",
       "here/mine.uca",
       "",
       "",
       {"lion.ztd"},
       {"mine.uca"},
       "-o: here/mine.uca is the config mine.uca; name another file"},
      {"-o what a config's link leads to",
       "mine.uca",
       "",
       "",
       {"lion.ztd"},
       {"link.uca"},
       "-o: mine.uca is the config link.uca; name another file"},
      {"-o a link to a config, which is replaced and not followed",
       "link.uca",
       "",
       "",
       {"lion.ztd"},
       {"mine.uca"},
       ""},
      {"-o a config that is a member's name", "lion.uca", "", "", {"lion.ztd"}, {"lion.uca"}, ""},
      {"-o the archive through a linked folder",
       "here/lion.ztd",
       "",
       "",
       {"lion.ztd"},
       {},
       "-o: here/lion.ztd is the archive lion.ztd; name another file"},
      {"--prune a config of the folder audited",
       "",
       "mod/lion.uca",
       "",
       {"mod"},
       {},
       "--prune: mod/lion.uca lies in mod, which is audited, and would change it; name another "
       "file"},
      {"-o a member of the folder audited",
       "mod/animals/lion/roar.wav",
       "",
       "",
       {"mod"},
       {},
       "-o: mod/animals/lion/roar.wav lies in mod, which is audited, and would change it; name "
       "another file"},
      {"-o a new file in the folder audited, through a linked folder",
       "here/mod/new.txt",
       "",
       "",
       {"mod"},
       {},
       "-o: here/mod/new.txt lies in mod, which is audited, and would change it; name another "
       "file"},
      {"-o beside the folder audited", "mod-report.txt", "", "", {"mod"}, {}, ""},
      {"-o the --prune copy, not there yet, spelled from the root",
       at + "/c.ztd",
       "c.ztd",
       "",
       {"lion.ztd"},
       {},
       "-o: " + at + "/c.ztd is the --prune copy; name another file"},
      {"-o the --prune copy through a linked folder",
       "here/c.ztd",
       "./c.ztd",
       "",
       {"lion.ztd"},
       {},
       "-o: here/c.ztd is the --prune copy; name another file"},
      {"-o and --prune apart", "report.txt", "c.ztd", "", {"lion.ztd"}, {}, ""},
      {"-k the folder audited",
       "",
       "",
       "mod",
       {"mod"},
       {},
       "-k: mod lies in mod, which is audited, and would change it; name another folder"},
      {"-k a folder in the folder audited",
       "",
       "",
       "here/mod/kept",
       {"mod"},
       {},
       "-k: here/mod/kept lies in mod, which is audited, and would change it; name another "
       "folder"},
      {"-k over a config on disk",
       "",
       "",
       ".",
       {"lion.ztd"},
       {"mine.uca"},
       "-k: ./mine.uca (which -k writes) is the config mine.uca; name another folder"},
      {"-k over the archive",
       "",
       "",
       ".",
       {"pals.lst"},
       {},
       "-k: ./pals.lst (which -k writes) is the archive pals.lst; name another folder"},
      {"-o the -k folder",
       "kept",
       "",
       "kept",
       {"lion.ztd"},
       {},
       "-o: kept is the -k folder; name another file"},
      {"-o a listing that -k writes",
       "here/kept/media.lst",
       "",
       "kept",
       {"lion.ztd"},
       {},
       "-o: here/kept/media.lst lies in the -k folder kept under a name that -k may write; name "
       "another file"},
      {"--prune a config that -k may keep",
       "",
       "kept/2/lion.uca",
       "kept",
       {"lion.ztd"},
       {},
       "--prune: kept/2/lion.uca lies in the -k folder kept under a name that -k may write; name "
       "another file"},
      {"-o a report of its own in the -k folder",
       "kept/report.txt",
       "",
       "kept",
       {"lion.ztd"},
       {},
       ""},
  };
  // An archive named like one of the listings that -k writes, so that keeping files in "." would
  // replace it.
  std::ofstream("pals.lst") << "PK";
  for (const auto& row : rows) {
    // All rows fail at the same two lines, so the trace is what tells which row it was.
    SCOPED_TRACE(row.name);
    // Made anew for each row, so no option carries over from the row before.
    Options options;
    options.output_file = row.output;
    options.prune.out = row.prune;
    options.keep_folder = row.keep;
    options.archives = row.archives;
    options.configs = row.configs;
    const Problem problem = check_targets(options);
    // EXPECT rather than ASSERT, so that a failing row lets the others run and the cleanup below
    // is still reached.
    EXPECT_EQ(problem.message, row.expected);
    EXPECT_EQ(problem.code, row.expected.empty() ? k_exit_ok : k_exit_usage);
  }
  // Left before it is removed, so that the process does not stay in a deleted folder and later
  // tests start where this one did.
  fs::current_path(before);
  // Removes links themselves without following them, so "here" does not lead it round in a circle.
  fs::remove_all(root);
}

} // namespace
} // namespace ztd_audit
