// The hints: each kind found from the members or from the findings as they come, given at most
// once, and in the order of their kinds whatever the order they were found in.
#include "report/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztd_audit {
namespace {

using findings::Kind;
using findings::Severity;

std::vector<Member> members_named(const std::vector<std::string>& names) {
  std::vector<Member> members;
  for (const std::string& name : names) members.push_back({name});
  return members;
}

Found found(Kind kind, const std::string& path, std::size_t line = 2,
            const std::string& message = "") {
  Found made;
  made.kind = kind;
  made.severity = kind == Kind::ValueCut ? Severity::Note : Severity::Warning;
  made.path = path;
  made.member = "lion.uca";
  made.file = "lion.uca";
  made.line = line;
  made.message = message;
  return made;
}

AuditedConfig config_named(const std::string& heading, const std::string& internal_name) {
  AuditedConfig config;
  config.heading = heading;
  config.member = heading;
  config.file = heading;
  config.internal_name = internal_name;
  return config;
}

// The hints of a run over `members` in which `config` gives `findings`.
std::vector<Hint> hints_for(const std::vector<Member>& members, const AuditedConfig& config,
                            const std::vector<Found>& findings, bool folder = false) {
  const Places places{&members, folder ? "work" : "lion.ztd", folder};
  HintFinder finder;
  start_hints(finder, places);
  const FindingWatcher watcher = hint_watcher(finder);
  for (const Found& each : findings) watcher.watch(watcher.context, config, each);
  return hints_of(finder);
}

std::vector<std::string> kinds_of(const std::vector<Hint>& hints) {
  std::vector<std::string> kinds;
  for (const Hint& hint : hints) kinds.push_back(hint.kind);
  return kinds;
}

const AuditedConfig k_lion = config_named("lion.uca", "lion");

TEST(Hints, FindsTheWrongTopFolderFromTheMembers) {
  const std::vector<Hint> zip =
      hints_for(members_named({"clean/lion.uca", "clean/animals/lion/roar.wav"}), k_lion, {});
  ASSERT_EQ(kinds_of(zip), std::vector<std::string>{"wrong_top_folder"});
  EXPECT_EQ(zip[0].file, "lion.ztd");
  EXPECT_EQ(zip[0].member, "");
  EXPECT_EQ(zip[0].line, 0u);
  EXPECT_EQ(zip[0].message,
            "every member lies under clean/, not animals/: the archive was made from the wrong "
            "folder; zip it again from inside clean/, into a new archive (cd clean && zip -r "
            "../new.ztd .)");
  const std::vector<Hint> folder =
      hints_for(members_named({"clean/lion.uca", "clean/animals/lion/roar.wav"}), k_lion, {}, true);
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(folder[0].message, "every member lies under clean/, not animals/: the archive was "
                               "made from the wrong folder; audit work/clean/ instead");
  const struct {
    const char* name;
    std::vector<std::string> members;
  } without[] = {
      {"no members", {}},
      {"under animals/ in another case", {"Animals/lion/roar.wav", "Animals/lion.uca"}},
      {"a member at the top", {"lion.uca", "clean/animals/lion/roar.wav"}},
      {"two top folders", {"clean/lion.uca", "other/animals/lion/roar.wav"}},
      {"a top folder that is only a prefix", {"clean/lion.uca", "cleaner/roar.wav"}},
  };
  for (const auto& row : without)
    EXPECT_TRUE(hints_for(members_named(row.members), k_lion, {}).empty()) << row.name;
}

TEST(Hints, TellsHowToZipFromInsideTheTopFolderInTheShellOfTheSystem) {
  const struct {
    const char* top;
    common::Shell shell;
    std::string advice;
  } rows[] = {
      {"Red Panda src", common::Shell::Posix,
       "zip it again from inside Red Panda src/, into a new archive (cd 'Red Panda src' && zip -r "
       "../new.ztd .)"},
      {"it's mine", common::Shell::Posix,
       "zip it again from inside it's mine/, into a new archive (cd 'it'\\''s mine' && zip -r "
       "../new.ztd .)"},
      {"-src", common::Shell::Posix,
       "zip it again from inside -src/, into a new archive (cd ./-src && zip -r ../new.ztd .)"},
      {"clean", common::Shell::Windows,
       "make a new archive of the files and folders inside the folder clean, not of the folder "
       "itself"},
      {"Red Panda src", common::Shell::Windows,
       "make a new archive of the files and folders inside the folder \"Red Panda src\", not of "
       "the folder itself"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.top);
    const std::string top = row.top;
    const std::vector<Member> members =
        members_named({top + "/lion.uca", top + "/animals/lion/roar.wav"});
    const Places places{&members, "lion.ztd", false};
    HintFinder finder;
    start_hints(finder, places, row.shell);
    const std::vector<Hint> hints = hints_of(finder);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].message,
              "every member lies under " + top +
                  "/, not animals/: the archive was made from the wrong folder; " + row.advice);
  }
}

TEST(Hints, FindsAnInternalNameCutToEightCharacters) {
  const AuditedConfig long_name = config_named("cfg/emberrootwo.uca", "emberroo");
  const std::vector<Member> members = members_named({"animals/EmberRooTwo/roar.wav"});
  const std::vector<Hint> hints =
      hints_for(members, long_name, {found(Kind::MissingFile, "animals/emberroo/roar.wav")});
  ASSERT_EQ(kinds_of(hints), std::vector<std::string>{"short_internal_name"});
  EXPECT_EQ(hints[0].file, "cfg/emberrootwo.uca");
  EXPECT_EQ(hints[0].member, "cfg/emberrootwo.uca");
  EXPECT_EQ(hints[0].line, 0u);
  EXPECT_EQ(hints[0].message,
            "the audit matches paths by the internal name emberroo, the first 8 characters of "
            "emberrootwo, so a reference without a folder looks in animals/emberroo/, not in "
            "animals/EmberRooTwo/");
  const struct {
    const char* name;
    AuditedConfig config;
    Found finding;
    std::vector<std::string> members;
  } without[] = {
      {"a name of 8 characters",
       config_named("emberroo.uca", "emberroo"),
       found(Kind::MissingFile, "animals/emberroo/roar.wav"),
       {"animals/emberroo2/roar.wav"}},
      {"a short name",
       k_lion,
       found(Kind::MissingFile, "animals/lion/roar.wav"),
       {"animals/lionking/roar.wav"}},
      {"no folder of the longer name",
       long_name,
       found(Kind::MissingFile, "animals/emberroo/roar.wav"),
       {"animals/emberroo/x.wav"}},
      {"a reference outside the shorter folder",
       long_name,
       found(Kind::MissingFile, "animals/other/roar.wav"),
       {"animals/emberrootwo/roar.wav"}},
      {"a finding that is no missing file",
       long_name,
       found(Kind::UnusedFile, "animals/emberroo/roar.wav"),
       {"animals/emberrootwo/roar.wav"}},
  };
  for (const auto& row : without)
    EXPECT_TRUE(hints_for(members_named(row.members), row.config, {row.finding}).empty())
        << row.name;
}

TEST(Hints, FindsAPathThatDiffersOnlyInBackslashes) {
  const struct {
    const char* name;
    Kind kind;
    std::string path;
    std::string member;
    const char* message; // null for no hint
  } rows[] = {
      {"a backslash in the config", Kind::MissingFile, "animals/lion\\roar.wav",
       "animals/lion/Roar.wav",
       "the archive holds animals/lion/Roar.wav, which differs from animals/lion\\roar.wav only "
       "in \\ against /: write the path as the archive holds it"},
      {"a backslash in the member", Kind::MissingGeneralInfo, "animals/lion/lion.txt",
       "animals\\lion\\lion.txt",
       "the archive holds animals\\lion\\lion.txt, which differs from animals/lion/lion.txt only "
       "in \\ against /: write the path as the archive holds it"},
      {"outside the animal's folder", Kind::OutsideAnimal, "animals\\lynx\\far.wav",
       "animals/lynx/far.wav",
       "the archive holds animals/lynx/far.wav, which differs from animals\\lynx\\far.wav only in "
       "\\ against /: write the path as the archive holds it"},
      {"the same path", Kind::MissingFile, "animals/lion/roar.wav", "animals/lion/roar.wav",
       nullptr},
      {"no missing reference", Kind::UnusedFile, "animals/lion\\roar.wav", "animals/lion/roar.wav",
       nullptr},
      {"another path", Kind::MissingFile, "animals/lion\\purr.wav", "animals/lion/roar.wav",
       nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Hint> hints =
        hints_for(members_named({row.member}), k_lion, {found(row.kind, row.path, 4)});
    if (row.message == nullptr) {
      EXPECT_TRUE(hints.empty());
      continue;
    }
    ASSERT_EQ(kinds_of(hints), std::vector<std::string>{"backslash"});
    EXPECT_EQ(hints[0].message, row.message);
    EXPECT_EQ(hints[0].member, "lion.uca");
    EXPECT_EQ(hints[0].file, "lion.uca");
    EXPECT_EQ(hints[0].line, 4u);
  }
}

TEST(Hints, GivesEachKindOnceInTheOrderOfTheKinds) {
  const AuditedConfig long_name = config_named("emberrootwo.uca", "emberroo");
  const std::vector<Member> members = members_named(
      {"zoo/animals/emberrootwo/roar.wav", "zoo/animals/emberroo/a/b.wav", "zoo/emberrootwo.uca"});
  const std::vector<Hint> hints = hints_for(
      members, long_name,
      {found(Kind::ValueCut, "a", 3, "first cut"), found(Kind::ValueCut, "b", 5, "second cut"),
       found(Kind::MissingFile, "zoo\\animals\\emberroo\\a\\b.wav", 6),
       found(Kind::MissingFile, "zoo/animals/emberroo\\a\\b.wav", 7),
       // Not under animals/ itself, so no hint of the cut name: the archive's folder is below
       // zoo/.
       found(Kind::MissingFile, "animals/emberroo/roar.wav", 8)});
  EXPECT_EQ(kinds_of(hints),
            (std::vector<std::string>{"wrong_top_folder", "backslash", "value_cut"}));
  ASSERT_EQ(hints.size(), 3u);
  EXPECT_EQ(hints[1].line, 6u);
  EXPECT_EQ(hints[2].message, "first cut");
  EXPECT_EQ(hints[2].line, 3u);

  const std::vector<Hint> all = hints_for(
      members_named({"animals/emberrootwo/roar.wav", "animals/emberroo/a.wav"}), long_name,
      {found(Kind::ValueCut, "a", 3, "cut"), found(Kind::MissingFile, "animals\\emberroo\\a.wav"),
       found(Kind::MissingFile, "animals/emberroo/roar.wav"),
       found(Kind::MissingFile, "animals/emberroo/hiss.wav")});
  EXPECT_EQ(kinds_of(all),
            (std::vector<std::string>{"short_internal_name", "backslash", "value_cut"}));
}

} // namespace
} // namespace ztd_audit
