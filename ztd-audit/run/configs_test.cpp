// The configs to audit: the archive's own with no CONFIG, a file on disk where one is (and is
// no folder), else the member of that name, or with / for \ when none has it as written; a
// CONFIG that is neither only gets its message, and the contents read from disk stay within
// their limits.
#include "ztd-audit/run/configs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, removed with everything in it.
struct ScratchFolder {
  std::string path;
  // mkdtemp writes the chosen letters over the XXXXXX in place, so it needs a writable string, and
  // it creates the folder itself.
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "configs_test.XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { fs::remove_all(path); }
  std::string file(const std::string& name, const std::string& content) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed back. Binary mode keeps the byte counts that the rows expect.
    std::ofstream(path + "/" + name, std::ios::binary) << content;
    return path + "/" + name;
  }
};

// The choice, one line per config (heading, member index or "disk", content) and per message.
std::string described(const ConfigChoice& choice) {
  std::ostringstream text;
  for (const Config& config : choice.configs) {
    text << config.heading << " | ";
    // SIZE_MAX marks a config that comes from disk; printing a word for it keeps the expected
    // texts independent of the width of size_t.
    if (config.member == SIZE_MAX) {
      text << "disk";
    } else {
      text << "member " << config.member;
    }
    text << " | '" << config.content << "'\n";
  }
  text << "keep";
  // Bools print as 1 and 0 in member order, so "keep 0 1" means that only member 1 is kept.
  for (const bool kept : choice.keep) text << ' ' << kept;
  text << "\ndisk bytes " << choice.disk_bytes << "\n";
  for (const std::string& message : choice.unknown) text << "unknown: " << message << "\n";
  return text.str();
}

// Sets only the names, in order, so that a name's position in the list is the member index that
// the rows expect.
std::vector<Member> members_named(const std::vector<std::string>& names) {
  std::vector<Member> members;
  for (const std::string& name : names) members.push_back({name});
  return members;
}

// Runs choose_configs with the fixed archive name a.ztd, which the expected messages repeat. Only
// the test of the limits passes its own; the other keeps the defaults.
Problem choose(const std::vector<std::string>& configs, const std::vector<Member>& members,
               ConfigChoice& choice, std::size_t line_limit = k_default_line_mib * k_mib,
               std::size_t configs_limit = k_default_configs_mib * k_mib) {
  ReadSettings settings;
  settings.line_limit = line_limit;
  settings.configs_limit = configs_limit;
  return choose_configs("a.ztd", configs, settings, members, choice);
}

// Compares the whole choice as text, so that a row also catches a stray keep mark, byte count or
// message. The rows share one member list and one scratch folder.
TEST(Configs, ChoosesTheMembersAndFilesNamed) {
  const ScratchFolder scratch;
  // Nine bytes with the newline: the "disk bytes 9" of the row that reads it together with the
  // empty file.
  const std::string disk = scratch.file("disk.uca", "[Sounds]\n");
  const std::string empty = scratch.file("empty.ai", "");
  // Also the name of member 5. Named as a CONFIG it is read from disk, 8 bytes; with no CONFIG the
  // member is chosen and the disk bytes stay 0.
  const std::string shadowed = scratch.file("shadowed.uca", "on disk\n");
  // A folder with the name of member 6, so that only the folder check sends the lookup on to the
  // archive.
  fs::create_directory(scratch.path + "/folder.uca");
  const std::string folder = scratch.path + "/folder.uca";
  // Members may have any names, here those of the files and the folder above too.
  const std::vector<Member> members =
      members_named({"lion.uca", "sub/Lion.AI", "animals/lion/roar.wav", "notes.uca.txt", "x.Uca",
                     shadowed, folder, "a\\b.wav", "a/b.wav"});
  const struct {
    const char* name;
    std::vector<std::string> configs;
    // The text from described(). Messages come after the configs wherever their operands stood:
    // lion.uca, named third of four, is still on the first line.
    std::string choice;
  } rows[] = {
      {"every config member, in any case",
       {},
       "lion.uca | member 0 | ''\nsub/Lion.AI | member 1 | ''\nx.Uca | member 4 | ''\n" + shadowed +
           " | member 5 | ''\n" + folder +
           " | member 6 | ''\nkeep 1 1 0 0 1 1 1 0 0\ndisk bytes 0\n"},
      {"members in the order named",
       {"sub/Lion.AI", "lion.uca"},
       "sub/Lion.AI | member 1 | ''\nlion.uca | member 0 | ''\nkeep 1 1 0 0 0 0 0 0 0\ndisk bytes "
       "0\n"},
      {"any member that is named",
       {"animals/lion/roar.wav"},
       "animals/lion/roar.wav | member 2 | ''\nkeep 0 0 1 0 0 0 0 0 0\ndisk bytes 0\n"},
      {"files on disk, read whole",
       {disk, empty},
       disk + " | disk | '[Sounds]\n'\n" + empty + " | disk | ''\nkeep 0 0 0 0 0 0 0 0 0\n" +
           "disk bytes 9\n"},
      {"a file before the member of its name",
       {shadowed},
       shadowed + " | disk | 'on disk\n'\nkeep 0 0 0 0 0 0 0 0 0\ndisk bytes 8\n"},
      {"a folder is no file: the member of its name",
       {folder},
       folder + " | member 6 | ''\nkeep 0 0 0 0 0 0 1 0 0\ndisk bytes 0\n"},
      {"names in another case and missing names are unknown, the others still chosen",
       {"sub/lion.ai", "nowhere.uca", "lion.uca", "SUB\\lion.ai"},
       "lion.uca | member 0 | ''\nkeep 1 0 0 0 0 0 0 0 0\ndisk bytes 0\n"
       "unknown: sub/lion.ai is neither a file nor a member of a.ztd; its member sub/Lion.AI "
       "differs only in case\n"
       "unknown: nowhere.uca is neither a file nor a member of a.ztd\n"
       "unknown: SUB\\lion.ai is neither a file nor a member of a.ztd; its member sub/Lion.AI "
       "differs only in case\n"},
      {"\\ for / when no member has the name as written, headed as the member is named",
       {"sub\\Lion.AI", "a\\b.wav", "animals\\lion/roar.wav"},
       "sub/Lion.AI | member 1 | ''\na\\b.wav | member 7 | ''\n"
       "animals/lion/roar.wav | member 2 | ''\nkeep 0 1 1 0 0 0 0 1 0\ndisk bytes 0\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ConfigChoice choice;
    const Problem problem = choose(row.configs, members, choice);
    // Unknown operands must not fail the choice as a whole; an unexpected failure shows its own
    // message here.
    EXPECT_FALSE(problem.failed()) << problem.message;
    EXPECT_EQ(described(choice), row.choice);
  }
}

// Covers the failures that end the choosing, with each limit once a byte short and once exactly
// met, so that an off-by-one in either comparison shows.
TEST(Configs, EndsTheRunWhenThereIsNothingToChooseOrTooMuchToHold) {
  const ScratchFolder scratch;
  // Both files hold 600 bytes: a line limit of 599 refuses one and 600 takes it, and a joint limit
  // of 1199 refuses the second while 1200 takes both.
  const std::string a = scratch.file("a.uca", std::string(600, 'a'));
  const std::string b = scratch.file("b.uca", std::string(600, 'b'));
  const std::vector<Member> members = members_named({"lion.uca"});
  const struct {
    const char* name;
    std::vector<std::string> configs;
    // Given per row, since the first needs an archive without a config member: lion.uca.txt does
    // not end in .uca.
    std::vector<Member> members;
    std::size_t line_limit;
    // In the rows that exceed a limit, the other limit stays at 1000 or more, roomy enough that
    // only the check under test can fail.
    std::size_t configs_limit;
    int code;
    // Names the file at which the limit was passed: b, not a, when the two are too long together.
    // Empty when the code is 0.
    std::string message;
  } rows[] = {
      {"no config in the archive",
       {},
       members_named({"animals/lion/roar.wav", "lion.uca.txt"}),
       1000,
       1000,
       66,
       "a.ztd holds no .uca or .ai file; name a CONFIG"},
      {"a config longer than a line may be",
       {a},
       members,
       599,
       1000,
       65,
       a + ": too large to hold in memory (a config of more than 599 bytes; see --max-line-mib)"},
      {"a config as long as a line may be", {a}, members, 600, 600, 0, ""},
      {"two configs over their limit together",
       {a, b},
       members,
       1000,
       1199,
       65,
       b + ": too large to hold in memory (the configs together hold more than 1199 bytes; see "
           "--max-configs-mib)"},
      {"two configs at their limit together", {a, b}, members, 1000, 1200, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ConfigChoice choice;
    const Problem problem =
        choose(row.configs, row.members, choice, row.line_limit, row.configs_limit);
    // Both limits give code 65, so the message is compared too: it tells which one was passed.
    EXPECT_EQ(problem.code, row.code);
    EXPECT_EQ(problem.message, row.message);
  }
}

} // namespace
} // namespace ztd_audit
