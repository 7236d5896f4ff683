// The hints: each kind found from the members or from the findings as they come, given at most
// once, and in the order of their kinds whatever the order they were found in.
#include "ztd-audit/report/hints.h"

#include "ztd-audit/run/archive_audit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {
namespace {

using findings::Kind;
using findings::Severity;

// Only the first field of each Member is given here and the rest keep their defaults, so these
// tests exercise what the hints read from names. A member's index is its place in `names`, which
// matters where verdicts are matched to members.
std::vector<Member> members_named(const std::vector<std::string>& names) {
  std::vector<Member> members;
  for (const std::string& name : names) members.push_back({name});
  return members;
}

// Builds a finding as a line of lion.uca would give it. The severity is Note for a cut value and
// Warning otherwise; a test whose finding belongs to an animation or an image overwrites `member`,
// `file` and, where needed, `severity` afterwards.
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

// The internal name is passed in and not derived from `heading`, so a test must itself give the
// pair that belongs together, such as emberrootwo.uca with emberroo, its first 8 characters.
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
  // The finder has a pointer to the Places, which in turn points at the members, so both have to
  // live until hints_of has returned. For a folder the root is a directory name, which the advice
  // puts in front of the top folder.
  const Places places{&members, folder ? "work" : "lion.ztd", folder};
  HintFinder finder;
  // The order matters: start_hints first gives the hints that need the members alone, then watch
  // sees the findings in the order a run would report them, and hints_of collects last. With an
  // empty `findings`, what comes back stems from the members only.
  start_hints(finder, places, true);
  for (const Found& each : findings) finder.watch(config, each);
  return hints_of(finder);
}

// Order and repeats are kept, so comparing the result with a list of names checks in one go which
// hints were given, how often and in what order.
std::vector<std::string> kinds_of(const std::vector<Hint>& hints) {
  std::vector<std::string> kinds;
  for (const Hint& hint : hints) kinds.push_back(hint.kind);
  return kinds;
}

// The name has four letters, under the limit of 8, so findings watched with this config cannot
// lead to short_internal_name and the tests of other kinds stay undisturbed.
const AuditedConfig k_lion = config_named("lion.uca", "lion");

TEST(Hints, FindsTheWrongTopFolderFromTheMembers) {
  const std::vector<Hint> zip =
      hints_for(members_named({"clean/lion.uca", "clean/animals/lion/roar.wav"}), k_lion, {});
  // This is an ASSERT because the next lines index the first hint, which does not exist when the
  // list is empty. The hint is about the archive as a whole: its file is the archive's, its member
  // is empty and its line is 0.
  ASSERT_EQ(kinds_of(zip), std::vector<std::string>{"wrong_top_folder"});
  EXPECT_EQ(zip[0].file, "lion.ztd");
  EXPECT_EQ(zip[0].member, "");
  EXPECT_EQ(zip[0].line, 0u);
  EXPECT_EQ(zip[0].message,
            "every member lies under clean/, not animals/: the archive was made from the wrong "
            "folder; zip it again from inside clean/, into a new archive (cd clean && zip -r "
            "../new.ztd .)");
  // The same members audited as a folder need no new archive, so the advice is to audit the inner
  // folder, made of the root and the top folder: work/ and clean/ give work/clean/.
  const std::vector<Hint> folder =
      hints_for(members_named({"clean/lion.uca", "clean/animals/lion/roar.wav"}), k_lion, {}, true);
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(folder[0].message, "every member lies under clean/, not animals/: the archive was "
                               "made from the wrong folder; audit work/clean/ instead");
  EXPECT_EQ(folder[0].plain, "") << "a folder's advice has no command";
  // Each row breaks one condition of the hint. The row with cleaner/ shows that the slash belongs
  // to the comparison: cleaner/roar.wav starts with clean but not with clean/. The first row shows
  // that an archive of no members gives no hint. An empty list also rules out near_animals_folder
  // here.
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

// The command for the shell of the system, and beside a POSIX shell's command the same advice
// in plain words, as Windows words it, for a reader in a browser.
TEST(Hints, TellsHowToZipFromInsideTheTopFolderInTheShellOfTheSystem) {
  // Both the plain text beside a POSIX command and the whole advice for Windows start with these
  // words, so one constant keeps the two wordings equal.
  const std::string in_plain_words = "make a new archive of the files and folders inside the "
                                     "folder ";
  // The names test the quoting. A blank needs single quotes in the command; the apostrophe of it's
  // mine closes the quotes, is escaped and opens them again; -src gets ./ in front, as cd would
  // otherwise read it as an option. In plain words a name with a blank is put in double quotes,
  // while -src and clean stand bare.
  const struct {
    const char* top;
    common::Shell shell;
    std::string advice;
    std::string plain; // "" for none besides the advice
  } rows[] = {
      {"Red Panda src", common::Shell::Posix,
       "zip it again from inside Red Panda src/, into a new archive (cd 'Red Panda src' && zip -r "
       "../new.ztd .)",
       in_plain_words + "\"Red Panda src\", not of the folder itself"},
      {"it's mine", common::Shell::Posix,
       "zip it again from inside it's mine/, into a new archive (cd 'it'\\''s mine' && zip -r "
       "../new.ztd .)",
       in_plain_words + "\"it's mine\", not of the folder itself"},
      {"-src", common::Shell::Posix,
       "zip it again from inside -src/, into a new archive (cd ./-src && zip -r ../new.ztd .)",
       in_plain_words + "-src, not of the folder itself"},
      {"clean", common::Shell::Windows, in_plain_words + "clean, not of the folder itself", ""},
      {"Red Panda src", common::Shell::Windows,
       in_plain_words + "\"Red Panda src\", not of the folder itself", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.top);
    const std::string top = row.top;
    const std::vector<Member> members =
        members_named({top + "/lion.uca", top + "/animals/lion/roar.wav"});
    // hints_for takes no shell and leaves start_hints at its native default, so the steps are
    // written out here to give each row its own shell on whatever system the test runs.
    const Places places{&members, "lion.ztd", false};
    HintFinder finder;
    start_hints(finder, places, true, row.shell);
    const std::vector<Hint> hints = hints_of(finder);
    ASSERT_EQ(hints.size(), 1u);
    // The cause is the same for both shells and comes first in both texts; only the advice after
    // it changes.
    const std::string cause = "every member lies under " + top +
                              "/, not animals/: the archive was made from the " + "wrong folder; ";
    EXPECT_EQ(hints[0].message, cause + row.advice);
    // When the message already is in plain words, `plain` stays wholly empty and does not hold the
    // cause alone. A reader of the hint can therefore take an empty `plain` as a sign that the
    // message itself will do.
    EXPECT_EQ(hints[0].plain, row.plain.empty() ? "" : cause + row.plain);
  }
}

TEST(Hints, FindsAnInternalNameCutToEightCharacters) {
  // emberrootwo has 11 characters and its first 8 are emberroo. The config lies in cfg/ to show
  // that the folder and the extension are left out of the name that the message gives.
  const AuditedConfig long_name = config_named("cfg/emberrootwo.uca", "emberroo");
  // The folder's capitals differ from the config's name, so the match has to ignore case, while
  // the message below still gives the folder as the archive stores it.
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
  // Each row lacks one thing that the hint needs: a name longer than 8 characters, a folder of
  // that longer name, a reference into the shorter folder, or a finding that reports a missing
  // file.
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
  for (const auto& row : without) {
    const std::vector<std::string> kinds =
        kinds_of(hints_for(members_named(row.members), row.config, {row.finding}));
    // The kind is counted, not the whole list compared with empty, because other hints may rightly
    // come up. For lion with only animals/lionking/ in the archive, animal_folder_name applies.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "short_internal_name"), 0) << row.name;
  }
}

TEST(Hints, FindsAPathThatDiffersOnlyInBackslashes) {
  const struct {
    const char* name;
    Kind kind;
    std::string path;
    std::string member;
    const char* hint_kind; // null for no hint
    const char* message;
  } rows[] = {
      {"a backslash in a value with a /", Kind::MissingFile, "animals/lion\\roar.wav",
       "animals/lion/Roar.wav", "backslash_path",
       "animals/lion\\roar.wav is written with \\, but the game reads /: with / it is "
       "animals/lion/roar.wav, which the archive holds as animals/lion/Roar.wav"},
      {"a value written with \\ alone, after the animal's folder", Kind::MissingFile,
       "animals/lion/animals\\lion\\roar.wav", "animals/lion/roar.wav", "backslash_path",
       "animals/lion/animals\\lion\\roar.wav is written with \\, but the game reads /: "
       "with / it is animals/lion/roar.wav, which the archive holds"},
      {"an animation written with \\ alone", Kind::MissingFile,
       "animals/lion/m/animals\\lion\\m\\walk/animals\\lion\\m\\walk.ani",
       "animals/lion/m/walk.ani", "backslash_path",
       "animals/lion/m/animals\\lion\\m\\walk/animals\\lion\\m\\walk.ani is written with \\, "
       "but the game reads /: with / it is animals/lion/m/walk.ani, which the archive "
       "holds"},
      {"a general-info file", Kind::MissingGeneralInfo, "animals\\lion\\lion.txt",
       "animals/lion/lion.txt", "backslash_path",
       "animals\\lion\\lion.txt is written with \\, but the game reads /: with / it is "
       "animals/lion/lion.txt, which the archive holds"},
      {"a backslash in the member", Kind::MissingGeneralInfo, "animals/lion/lion.txt",
       "animals\\lion\\lion.txt", "backslash",
       "the archive holds animals\\lion\\lion.txt, which differs from animals/lion/lion.txt only "
       "in \\ against /: the game reads /, so store the member with /, as a cleaned copy does"},
      {"outside the animal's folder", Kind::OutsideAnimal, "animals\\lynx\\far.wav",
       "animals/lynx/far.wav", "backslash_path",
       "animals\\lynx\\far.wav is written with \\, but the game reads /: with / it is "
       "animals/lynx/far.wav, which the archive holds"},
      {"the same path", Kind::MissingFile, "animals/lion/roar.wav", "animals/lion/roar.wav",
       nullptr, nullptr},
      {"no missing reference", Kind::UnusedFile, "animals/lion\\roar.wav", "animals/lion/roar.wav",
       nullptr, nullptr},
      {"another path", Kind::MissingFile, "animals/lion\\purr.wav", "animals/lion/roar.wav",
       nullptr, nullptr},
      {"with / still not in the archive", Kind::MissingFile, "animals/lion/animals\\lynx\\a.wav",
       "animals/lion/a.wav", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Hint> hints =
        hints_for(members_named({row.member}), k_lion, {found(row.kind, row.path, 4)});
    if (row.hint_kind == nullptr) {
      EXPECT_TRUE(hints.empty());
      continue;
    }
    // A member stored with \ is also told of once for the archive.
    std::vector<std::string> kinds{row.hint_kind};
    // backslash_members comes after backslash in HintKind, so it is appended second, and the hint
    // that the row is about stays at index 0.
    if (row.member.find('\\') != std::string::npos) kinds.push_back("backslash_members");
    ASSERT_EQ(kinds_of(hints), kinds);
    EXPECT_EQ(hints[0].message, row.message);
    EXPECT_EQ(hints[0].member, "lion.uca");
    EXPECT_EQ(hints[0].file, "lion.uca");
    EXPECT_EQ(hints[0].line, 4u);
  }
}

// The layouts that keep the game from finding an animal's files, and the dir1 value that is a
// typo of a palette folder: each hint alone, and none where the layout is right.
TEST(Hints, FindsTheUsualLayoutMistakes) {
  // emberoo has 7 characters, so its internal name is the whole name and a folder of another name
  // gives animal_folder_name. The 11 characters of emberrootwo are cut to emberroo, which lets the
  // same kind of layout fall to short_internal_name instead.
  const AuditedConfig emberoo = config_named("emberoo.uca", "emberoo");
  const AuditedConfig long_name = config_named("emberrootwo.uca", "emberroo");
  const Found missing = found(Kind::MissingFile, "animals/emberoo/roar.wav");
  // For this kind the finding's path holds the value of the dir1 setting and not a path of the
  // archive. As written, Emberro is two edits from emberoo: the capital E and the sixth letter.
  Found dir1 = found(Kind::Dir1Missing, "Emberro", 3);
  // A dir1 setting stands in an animation's file, not in the config, so the place that found()
  // fills in is replaced by that of the .ani file.
  dir1.member = dir1.file = "animals/emberoo/m/idle/idle.ani";
  const std::string near = "the animal's files lie under animal/, not animals/, the only folder "
                           "that the game reads them from: rename animal/ to animals/";
  // Each layout that gives a hint has neighbours that must give none. With case ignored, animal,
  // animls and "Animals " are one edit from animals, while sounds is far off. EmberooFire has 11
  // characters, too many for an internal name, so its advice leaves out renaming the config. The
  // row of short names has m, f and mf within two edits of each other, and mfxy within two of mf,
  // where closeness tells nothing and no hint is wanted.
  const struct {
    const char* name;
    AuditedConfig config;
    std::vector<std::string> members;
    std::vector<Found> findings;
    std::vector<std::string> kinds;
    std::string message; // of the last hint
  } rows[] = {
      {"animal/ beside the config",
       k_lion,
       {"lion.uca", "animal/lion/roar.wav"},
       {},
       {"near_animals_folder"},
       near},
      {"a near name that every member lies under is no wrong top folder",
       k_lion,
       {"Animals /lion.uca", "Animals /lion/roar.wav"},
       {},
       {"near_animals_folder"},
       "the animal's files lie under Animals /, not animals/, the only folder that the game reads "
       "them from: rename Animals / to animals/"},
      {"two edits away",
       k_lion,
       {"animls/lion/roar.wav", "lion.uca"},
       {},
       {"near_animals_folder"},
       "the animal's files lie under animls/, not animals/, the only folder that the game reads "
       "them from: rename animls/ to animals/"},
      {"animals/ in another case", k_lion, {"Animals/lion/roar.wav"}, {}, {}, ""},
      {"beside animals/ itself",
       k_lion,
       {"animal/lion/a.wav", "animals/lion/roar.wav"},
       {},
       {},
       ""},
      {"a far name", k_lion, {"sounds/lion/roar.wav", "lion.uca"}, {}, {}, ""},
      {"the only animal folder of another name",
       emberoo,
       {"emberoo.uca", "animals/ember/roar.wav", "animals/ember/a.wav"},
       {missing},
       {"animal_folder_name"},
       "emberoo.uca looks for its files in animals/emberoo/, the folder of its internal name "
       "emberoo, but the archive's only animal folder is animals/ember/: rename animals/ember/ to "
       "animals/emberoo/, or the config to ember.uca"},
      {"a folder too long for a config's name",
       emberoo,
       {"animals/EmberooFire/roar.wav"},
       {missing},
       {"animal_folder_name"},
       "emberoo.uca looks for its files in animals/emberoo/, the folder of its internal name "
       "emberoo, but the archive's only animal folder is animals/EmberooFire/: rename "
       "animals/EmberooFire/ to animals/emberoo/"},
      {"two animal folders",
       emberoo,
       {"animals/ember/a.wav", "animals/other/b.wav"},
       {missing},
       {},
       ""},
      {"the internal name's folder in another case",
       emberoo,
       {"animals/Emberoo/a.wav"},
       {missing},
       {},
       ""},
      {"a reference into another folder",
       emberoo,
       {"animals/ember/a.wav"},
       {found(Kind::MissingFile, "animals/ember/roar.wav")},
       {},
       ""},
      {"the config's longer name is the other hint's",
       long_name,
       {"animals/emberrootwo/roar.wav"},
       {found(Kind::MissingFile, "animals/emberroo/roar.wav")},
       {"short_internal_name"},
       "the audit matches paths by the internal name emberroo, the first 8 characters of "
       "emberrootwo, so a reference without a folder looks in animals/emberroo/, not in "
       "animals/emberrootwo/"},
      {"a dir1 value two edits from a palette folder",
       emberoo,
       {"animals/emberoo/m/idle/idle.ani", "animals/emberoo/emberoo.pal",
        "animals/emberoo/f/f.pal"},
       {dir1},
       {"dir1_near_folder"},
       "the dir1 setting names Emberro, which the archive lacks, but animals/emberoo/ holds "
       "palettes: did you mean emberoo?"},
      {"a dir1 value far from every palette folder",
       emberoo,
       {"animals/emberoo/m/idle/idle.ani", "animals/emberoo/glow/x.pal"},
       {dir1},
       {},
       ""},
      {"short names, all within two edits",
       k_lion,
       {"animals/lion/m/walk.ani", "animals/lion/f/f.pal", "animals/lion/mf/a.pal"},
       {found(Kind::Dir1Missing, "m", 3), found(Kind::Dir1Missing, "mfxy", 4)},
       {},
       ""},
      {"a dir1 value close to a folder without palettes",
       emberoo,
       {"animals/emberoo/m/idle/idle.ani", "animals/emberoo/emberoo.txt", "animals/x/y.pal"},
       {dir1},
       {},
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Hint> hints = hints_for(members_named(row.members), row.config, row.findings);
    ASSERT_EQ(kinds_of(hints), row.kinds);
    // A row that expects no kinds has no last hint, and calling back() on an empty vector is
    // undefined.
    if (hints.empty()) continue;
    EXPECT_EQ(hints.back().message, row.message);
    // These messages tell to rename something and hold no command to type, so there is no second
    // text for a browser.
    EXPECT_EQ(hints.back().plain, "");
  }
}

// Members stored with \ are told once for the archive, with the cleaned copy that stores them
// with /: its command for a POSIX shell, in plain words on Windows and in a browser.
TEST(Hints, TellsOfMembersStoredWithBackslashesOnce) {
  const std::string two = "2 members are stored with \\ in their names: the archive was made by a "
                          "tool that writes \\, and the game reads /; ";
  const std::string one = "1 member is stored with \\ in its name: the archive was made by a "
                          "tool that writes \\, and the game reads /; ";
  // The advice turns on `copy_slashes`: when a cleaned copy would not store the members with /,
  // pruning is not offered and the advice is to make the archive again. `plain` is filled only
  // where the message holds a command.
  const struct {
    const char* name;
    std::vector<std::string> members;
    bool copy_slashes;
    common::Shell shell;
    std::string message; // "" for no hint
    std::string plain;
  } rows[] = {
      {"a POSIX shell",
       {"lion.uca", "animals\\lion\\roar.wav", "animals\\lion\\purr.wav"},
       true,
       common::Shell::Posix,
       two + "ztd-audit --prune mods/lion-clean.ztd mods/lion.ztd writes a copy that stores them "
             "with /",
       two + "the cleaned copy stores them with /"},
      {"Windows",
       {"animals\\lion\\roar.wav", "animals\\lion\\purr.wav"},
       true,
       common::Shell::Windows,
       two + "the cleaned copy stores them with /",
       ""},
      {"one member, and a copy that cannot repair it",
       {"animals\\lion\\roar.wav", "animals/lion/roar.wav"},
       false,
       common::Shell::Posix,
       one + "make the archive again with a tool that writes /",
       ""},
      {"none", {"animals/lion/roar.wav"}, true, common::Shell::Posix, "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Member> members = members_named(row.members);
    // The archive lies in mods/ so that the row for a POSIX shell shows how the copy's name is
    // made: mods/lion.ztd gives mods/lion-clean.ztd, in the same folder and with -clean before the
    // extension.
    const Places places{&members, "mods/lion.ztd", false};
    HintFinder finder;
    start_hints(finder, places, row.copy_slashes, row.shell);
    const std::vector<Hint> hints = hints_of(finder);
    if (row.message.empty()) {
      EXPECT_TRUE(hints.empty());
      continue;
    }
    ASSERT_EQ(kinds_of(hints), std::vector<std::string>{"backslash_members"});
    EXPECT_EQ(hints[0].file, "mods/lion.ztd");
    EXPECT_EQ(hints[0].message, row.message);
    EXPECT_EQ(hints[0].plain, row.plain);
  }
}

// A hint that stands for several findings says how many after the first one's message.
TEST(Hints, CountsTheFindingsThatAHintStandsFor) {
  // This config is for the row of short_internal_name, which is told for its config and not for a
  // line. Its count therefore includes the first finding, \"it stands for 2 lines\", where the
  // other kinds count those after the first.
  const AuditedConfig long_name = config_named("emberrootwo.uca", "emberroo");
  Found dir1 = found(Kind::Dir1Missing, "a", 1);
  Found other_dir1 = found(Kind::Dir1Missing, "b", 7);
  const std::string slashed = "animals/lion\\roar.wav is written with \\, but the game reads /: "
                              "with / it is animals/lion/roar.wav, which the archive holds";
  const struct {
    const char* name;
    AuditedConfig config;
    std::vector<std::string> members;
    std::vector<Found> findings;
    std::string message;
  } rows[] = {
      {"three lines written with \\",
       k_lion,
       {"animals/lion/roar.wav", "animals/lion/purr.wav"},
       {found(Kind::MissingFile, "animals/lion\\roar.wav", 2),
        found(Kind::MissingFile, "animals/lion\\purr.wav", 3),
        found(Kind::MissingFile, "animals/lion\\gone.wav", 4),
        found(Kind::MissingFile, "animals/lion\\roar.wav", 5)},
       slashed + " (and 2 more lines like it)"},
      {"one line",
       k_lion,
       {"animals/lion/roar.wav"},
       {found(Kind::MissingFile, "animals/lion\\roar.wav", 2)},
       slashed},
      {"a hint told for its config",
       long_name,
       {"animals/emberrootwo/roar.wav"},
       {found(Kind::MissingFile, "animals/emberroo/roar.wav"),
        found(Kind::MissingFile, "animals/emberroo/purr.wav"),
        found(Kind::MissingFile, "animals/other/purr.wav")},
       "the audit matches paths by the internal name emberroo, the first 8 characters of "
       "emberrootwo, so a reference without a folder looks in animals/emberroo/, not in "
       "animals/emberrootwo/ (it stands for 2 lines)"},
      {"every dir1 setting",
       k_lion,
       {"animals/lion/walk.ani"},
       {dir1, other_dir1},
       "the archive holds no .pal file at all, so every dir1 setting is reported missing: the "
       "palettes are missing, not the settings (and 1 more line like it)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Hint> hints = hints_for(members_named(row.members), row.config, row.findings);
    // Findings that a hint already stands for must raise its count and not add a hint of their
    // own, so one hint is left for each row.
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].message, row.message);
  }
}

// Takes the findings of an audit whose hints alone a test looks at.
struct IgnoredFindings final : findings::Sink {
  void take(const findings::Finding&) override {}
};

// The hints of a config's text alone, from what its audit in an archive of no members records.
std::vector<Hint> text_hints(const std::string& content) {
  const std::vector<Member> members;
  const std::vector<ListedMember> listed;
  const ArchivePass pass;
  const std::vector<SavedFinding> saved;
  // A copy, as k_lion is const and the audit writes into `other_case`. Each call starts from an
  // unmarked config, so one row's header cannot show up in the next.
  AuditedConfig config = k_lion;
  // The audit records a header in another case through the pointer to `config.other_case`, and
  // hint_config_scan reads it from the same config afterwards. Run the other way round, the hint
  // would find nothing.
  const ConfigToAudit to_audit{"lion.uca", content, input_of_member(0), &config.other_case};
  // The output is given a pointer to this string. It is declared before `out` and so destroyed
  // after it, which keeps the pointer valid for as long as the output exists.
  std::string printed;
  auto out = std::make_unique<common::Output>();
  common::output_to_string(*out, &printed);
  MemberUses uses;
  IgnoredFindings ignored;
  // The audit has to succeed for its record to mean anything. EXPECT is used since an ASSERT
  // returns without a value and cannot stand in a function that returns one.
  EXPECT_EQ(
      run_reference_audit({&members, &listed, &pass}, saved, to_audit, false, *out, ignored, uses),
      common::StageFailure::None);
  const Places places{&members, "lion.ztd", false};
  HintFinder finder;
  start_hints(finder, places, true);
  hint_config_scan(finder, config);
  return hints_of(finder);
}

TEST(Hints, FindsASectionHeaderInAnotherCase) {
  const struct {
    const char* name;
    std::string content;
    std::size_t line; // 0 for no hint
    const char* message;
  } rows[] = {
      {"sounds",
       "[Sounds]\nroar = roar\n  [sounds]\npurr = purr\n; x = y\ncGeneralInfoFileName = a.txt\n"
       "hiss=hiss;z\n[AnimPath]\n",
       3,
       "[sounds] is not [Sounds]: section headers are matched in their case, so the audit passes "
       "over its 2 references (purr and hiss)"},
      {"an animation folder, many references",
       "[M/animations]\na = a\nb = b\nc = c\nd = d\ne = e\n", 1,
       "[M/animations] is not [m/Animations]: section headers are matched in their case, so the "
       "audit passes over its 5 references (a, b, c and 2 more)"},
      {"one folder of AnimPath", "[animpath]\nm = animals/lion/m\n", 1,
       "[animpath] is not [AnimPath]: section headers are matched in their case, so the audit "
       "passes over its folder (animals/lion/m)"},
      {"nothing below it", "[ANIMATIONS]\n[Sounds]\nroar = roar\n", 1,
       "[ANIMATIONS] is not [Animations]: section headers are matched in their case, so the "
       "references below it would be passed over"},
      {"the known cases", "[Sounds]\n[Animations]\n[f/Animations]\n[AnimPath]\n", 0, nullptr},
      {"an unknown section", "[Sound]\n[Other]\nroar = roar\n", 0, nullptr},
      {"a bracket inside a line", "x = [sounds]\n", 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Hint> hints = text_hints(row.content);
    // A line of 0 marks the rows that expect no hint, which no header can have, since lines count
    // from 1. [Sound] is among them: it is a misspelling and not another case of [Sounds].
    if (row.line == 0) {
      EXPECT_TRUE(hints.empty());
      continue;
    }
    ASSERT_EQ(kinds_of(hints), std::vector<std::string>{"section_case"});
    EXPECT_EQ(hints[0].line, row.line);
    EXPECT_EQ(hints[0].file, "lion.uca");
    EXPECT_EQ(hints[0].message, row.message);
  }
}

TEST(Hints, TellsNamesWithinTwoEdits) {
  // Some rows need more than a count of differing places. xabcd and abcdy differ in all five, yet
  // dropping x and adding y is two edits. roar and raor are two substitutions, as an exchange of
  // letters is no edit of its own. sleep/sleep needs four deletions to become slp/slp, two on each
  // side of the slash.
  const struct {
    const char* a;
    const char* b;
    bool close;
  } rows[] = {
      {"purr", "purr", true},
      {"purrr", "purr", true},
      {"slep/slep", "sleep/sleep", true},
      {"xabcd", "abcdy", true},
      {"roar", "raor", true},
      {"", "ab", true},
      {"", "abc", false},
      {"abcdef", "badcfe", false},
      {"purr", "boom", false},
      {"sleep/sleep", "slp/slp", false},
      {"abc", "abcdef", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(within_two_edits(row.a, row.b), row.close) << row.a << " " << row.b;
    // The distance is the same both ways, so each pair is tried in either order. This reaches the
    // case where the first name is the longer one as well as the one where it is the shorter.
    EXPECT_EQ(within_two_edits(row.b, row.a), row.close) << row.b << " " << row.a;
  }
  // Every pair of short words of two letters against the whole table of edit distances.
  std::vector<std::string> words{""};
  // Gives the empty word and the 2, 4, 8, 16 and 32 words of one to five letters: 63 words, or
  // 3969 ordered pairs. Two letters are enough to make many near matches and shifted repeats.
  for (std::size_t length = 1; length <= 5; ++length)
    for (unsigned bits = 0; bits < (1u << length); ++bits) {
      std::string word;
      // Bit i of `bits` chooses letter i, so counting up to 2 to the power of `length` gives each
      // word of that length once. For length 3, bits 5 gives bab.
      for (std::size_t i = 0; i < length; ++i) word += (bits >> i) & 1 ? 'b' : 'a';
      words.push_back(word);
    }
  // The plain edit distance, kept in one row of the table. After round i, row[j] holds the edits
  // that turn the first i letters of `a` into the first j of `b`. It is slow but simple, which
  // makes it a fair measure for the faster function.
  const auto distance = [](const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    // From the empty word, j insertions give the first j letters of `b`.
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      // `diagonal` keeps the entry of the previous round at j - 1, which the inner loop has
      // overwritten by the time it is needed. It has to be read before row[0] is set to i.
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        const std::size_t above = row[j];
        // The three choices are to match or substitute, to delete from `a`, and to insert from
        // `b`. For ab and b the row starts as 0 1, becomes 1 1 after the a and 2 1 after the b, so
        // the distance is 1: the a is deleted.
        row[j] = std::min({diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), above + 1, row[j - 1] + 1});
        diagonal = above;
      }
    }
    return row[b.size()];
  };
  // ASSERT ends the test at the first wrong pair, so that one mistake does not print thousands of
  // lines.
  for (const std::string& a : words)
    for (const std::string& b : words)
      ASSERT_EQ(within_two_edits(a, b), distance(a, b) <= 2) << a << " " << b;
}

// The hints of a run whose `findings` miss references, once the members are judged as
// `verdicts` says.
std::vector<Hint> judged_hints(const std::vector<Member>& members,
                               const std::vector<MemberVerdict>& verdicts,
                               const std::vector<Found>& findings, std::size_t hidden = 0) {
  // `verdicts` holds one entry for each member, in the order of `members`, as a member and its
  // verdict are matched by index.
  const Places places{&members, "lion.ztd", false};
  HintFinder finder;
  start_hints(finder, places, true);
  for (const Found& each : findings) finder.watch(k_lion, each);
  // This comes after the last watch, since did_you_mean pairs the missing references collected by
  // then with the unneeded members, and the slashed palette name that hidden_palettes tells of
  // comes from a finding too. `hidden` is passed on as it is and not worked out from the members.
  hint_judged_members(finder, verdicts, hidden);
  return hints_of(finder);
}

// An animation of 0 stands for a member judged by itself. Another number ties it to an animation,
// and such a member must not be offered as the likely meaning of a reference.
MemberVerdict unneeded(Kind reason, std::size_t animation = 0) {
  MemberVerdict verdict;
  verdict.state = MemberState::Unneeded;
  verdict.reason = reason;
  verdict.animation = animation;
  return verdict;
}

TEST(Hints, PairsAMissingReferenceWithAnUnneededMember) {
  const MemberVerdict needed;
  // purrr and Purr are one edit apart once case is ignored. slep/slep to sleep/sleep takes two,
  // one in the folder and one in the name. purr to pxxxr takes three: two substitutions and an
  // insertion. The roar.wav in sounds/old/ is paired for its equal name alone, however far its
  // folder is, while purr.wav and purr.txt are not paired, being of different kinds.
  const struct {
    const char* name;
    std::string missing;
    std::string member;
    MemberVerdict verdict;
    bool paired;
  } rows[] = {
      {"a typo of a sound", "animals/lion/purrr.wav", "animals/lion/Purr.wav",
       unneeded(Kind::UnusedFile), true},
      {"an animation's folder and name", "animals/lion/f/slep/slep.ani",
       "animals/lion/f/sleep/sleep.ani", unneeded(Kind::UnreferencedAnimation), true},
      {"the same name in another folder", "animals/lion/roar.wav",
       "animals/lion/sounds/old/roar.wav", unneeded(Kind::UnusedFile), true},
      {"another kind", "animals/lion/purr.wav", "animals/lion/purr.txt", unneeded(Kind::UnusedFile),
       false},
      {"three edits", "animals/lion/purr.wav", "animals/lion/pxxxr.wav", unneeded(Kind::UnusedFile),
       false},
      {"a needed member", "animals/lion/purrr.wav", "animals/lion/purr.wav", needed, false},
      {"a frame of an animation", "animals/lion/f/slep/slep.ani", "animals/lion/f/sleep/sleep.ani",
       unneeded(Kind::UnreferencedAnimation, 7), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Hint> hints = judged_hints(members_named({row.member}), {row.verdict},
                                                 {found(Kind::MissingFile, row.missing, 5)});
    if (!row.paired) {
      EXPECT_TRUE(hints.empty());
      continue;
    }
    ASSERT_EQ(kinds_of(hints), std::vector<std::string>{"did_you_mean"});
    EXPECT_EQ(hints[0].line, 5u);
    // The member is given as the archive stores it, Purr.wav with its capital, and the missing
    // path as the finding has it. Both are needed, as either of the two may hold the typo.
    EXPECT_EQ(hints[0].message, "did you mean " + row.member + "? The line names " + row.missing +
                                    ", which the archive lacks, and no config names " + row.member);
  }
  // A reference that another hint explains is not paired as well.
  const std::vector<Hint> slashed =
      judged_hints(members_named({"animals/lion/roar.wav"}), {unneeded(Kind::UnusedFile)},
                   {found(Kind::MissingFile, "animals/lion\\roar.wav")});
  // The unneeded roar.wav has the very name of the missing reference, so it would pair if the
  // reference were still open. One cause must not be told twice.
  EXPECT_EQ(kinds_of(slashed), std::vector<std::string>{"backslash_path"});
}

TEST(Hints, BoundsTheComparisonsOfManyNames) {
  // Every missing reference and every unneeded member of one length and kind, none close to
  // another: the comparisons stop at their bound.
  constexpr std::size_t k_count = 2000;
  // The members' names hold neither m nor x, while the missing names have an m and two x. Each of
  // those three letters needs an edit of its own, so no pair is within two edits.
  std::vector<Member> members;
  std::vector<MemberVerdict> verdicts;
  std::vector<Found> findings;
  for (std::size_t i = 0; i < k_count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "animals/lion/u%06zu.wav", i * 1000 + 500000);
    members.push_back({name});
    verdicts.push_back(unneeded(Kind::UnusedFile));
    std::snprintf(name, sizeof name, "animals/lion/m%06zuxx.wav", i);
    findings.push_back(found(Kind::MissingFile, name));
  }
  // 2000 times 2000 is 4000000 pairs against a bound of 1000000. If the bound is ever raised past
  // that, this line fails and tells that k_count has to grow, since the search would no longer
  // reach its bound.
  EXPECT_GT(k_count * k_count, k_most_comparisons);
  EXPECT_TRUE(judged_hints(members, verdicts, findings).empty());
  // Within the bound, the pair is found.
  findings.insert(findings.begin(), found(Kind::MissingFile, "animals/lion/u500000x.wav"));
  // u500000x is one deletion from the first member, u500000. Its finding is put at the front so
  // that its pair is compared before the many hopeless ones have used up the bound.
  EXPECT_EQ(kinds_of(judged_hints(members, verdicts, findings)),
            std::vector<std::string>{"did_you_mean"});
}

TEST(Hints, SaysThePalettesAreMissingOrHidden) {
  Found dir1 = found(Kind::Dir1Missing, "lion", 1);
  // The helper would make it a Warning. Severity is set to Error here, and the hint is expected
  // all the same.
  dir1.severity = Severity::Error;
  dir1.member = dir1.file = "animals/lion/walk.ani";
  // The only member is an animation, so there is no .pal file. The hint takes its file and line
  // from the first dir1 finding, although its message speaks of the whole archive.
  const std::vector<Hint> none =
      judged_hints(members_named({"animals/lion/walk.ani"}), {MemberVerdict{}}, {dir1});
  ASSERT_EQ(kinds_of(none), std::vector<std::string>{"no_palettes"});
  EXPECT_EQ(none[0].file, "animals/lion/walk.ani");
  EXPECT_EQ(none[0].line, 1u);
  EXPECT_EQ(none[0].message, "the archive holds no .pal file at all, so every dir1 setting is "
                             "reported missing: the palettes are missing, not the settings");
  // One palette is enough to drop the hint, whatever its folder and the case of its extension.
  // dir1_near_folder stays away as well, since the folder is called other, far from lion.
  EXPECT_TRUE(judged_hints(members_named({"animals/lion/walk.ani", "animals/other/a.PAL"}),
                           {MemberVerdict{}, MemberVerdict{}}, {dir1})
                  .empty())
      << "a palette of any folder";

  // The finding is about an image, which is named as both member and file, and it has no line,
  // hence 0. Its path is the palette name as the image writes it, with \\.
  Found backslash = found(Kind::Backslash, "animals\\lion\\x.pal", 0);
  backslash.severity = Severity::Error;
  backslash.member = backslash.file = "animals/lion/walk/n";
  const std::vector<Member> members = members_named({"animals/lion/walk/n"});
  // The 3 is the number that the palette audit would have judged unused. The archive here holds no
  // palette at all, so the message can only have it from this argument.
  const std::vector<Hint> hidden = judged_hints(members, {MemberVerdict{}}, {backslash}, 3);
  ASSERT_EQ(kinds_of(hidden), std::vector<std::string>{"hidden_palettes"});
  EXPECT_EQ(hidden[0].file, "animals/lion/walk/n");
  EXPECT_EQ(hidden[0].message,
            "animals/lion/walk/n names the palette animals\\lion\\x.pal with \\, which the "
            "archive lacks; while it does, the palette audit judges no palette unused, and hides "
            "3 palettes that no image names");
  // Seeing the slashed name is not enough: with nothing hidden behind it the hint would have no
  // news, as the finding itself already reports the name.
  EXPECT_TRUE(judged_hints(members, {MemberVerdict{}}, {backslash}, 0).empty())
      << "no palette hidden";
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
  // value_cut and backslash_path are each met twice and listed once.
  EXPECT_EQ(kinds_of(hints),
            (std::vector<std::string>{"wrong_top_folder", "value_cut", "backslash_path"}));
  ASSERT_EQ(hints.size(), 3u);
  EXPECT_EQ(hints[2].line, 6u);
  // The first cut's message stays, and the second adds itself as a number; its own text, second
  // cut, is not shown.
  EXPECT_EQ(hints[1].message, "first cut (and 1 more line like it)");
  EXPECT_EQ(hints[1].line, 3u);

  const std::vector<Hint> all = hints_for(
      members_named({"animals/emberrootwo/roar.wav", "animals/emberroo/a.wav"}), long_name,
      {found(Kind::ValueCut, "a", 3, "cut"), found(Kind::MissingFile, "animals\\emberroo\\a.wav"),
       found(Kind::MissingFile, "animals/emberroo/roar.wav"),
       found(Kind::MissingFile, "animals/emberroo/hiss.wav")});
  EXPECT_EQ(kinds_of(all),
            (std::vector<std::string>{"short_internal_name", "value_cut", "backslash_path"}));
}

// What `text` writes for a finding of every field.
std::string written(const findings::Text& text) {
  findings::Finding finding;
  finding.path = "PATH";
  finding.detail = "DETAIL";
  std::string out;
  // The pieces come one after another as views and are copied into `out` at once, so none of them
  // has to outlive its call.
  findings::write_pieces(text, finding, [&](std::string_view piece) { out += piece; });
  return out;
}

// The test for an empty name stands first because front() and back() are undefined on an empty
// view. Digits are allowed, as dir1_near_folder needs one.
bool is_snake_case(std::string_view name) {
  return !name.empty() && name.front() != '_' && name.back() != '_' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

TEST(KindTables, GiveEachKindOneRowWithWhatItsTraitsNeed) {
  using namespace findings;
  // The names of the hints are gathered before the findings' table is walked, because a finding
  // kind that is told as a hint is looked up among them further down.
  std::set<std::string_view> hint_names;
  for (std::size_t i = 0; i < std::size(k_hint_forms); ++i) {
    const HintForm& form = k_hint_forms[i];
    SCOPED_TRACE(form.name);
    // The static_assert beside the table compares only the number of rows. Two rows exchanged
    // would pass it and give each kind the texts of the other; comparing each row's kind with its
    // index catches that.
    EXPECT_EQ(form.kind, static_cast<HintKind>(i)) << "the row of another kind";
    EXPECT_TRUE(is_snake_case(form.name));
    // insert() tells in `second` whether the name is new, so a name used twice fails at its later
    // row. hint_form_named looks a form up by name and needs the names to be distinct.
    EXPECT_TRUE(hint_names.insert(form.name).second) << "a second row of the name";
    // Every hint is a rule of the SARIF log.
    EXPECT_FALSE(form.summary.empty());
    EXPECT_FALSE(form.description.empty());
  }
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < std::size(texts::k_forms); ++i) {
    const Form& form = texts::k_forms[i];
    const About& about = form.about;
    SCOPED_TRACE(std::string(form.name));
    // The same rule as for the hints: a row's index is the value of its kind.
    EXPECT_EQ(form.kind, static_cast<Kind>(i)) << "the row of another kind";
    EXPECT_TRUE(is_snake_case(form.name));
    EXPECT_TRUE(names.insert(form.name).second) << "a second row of the name";
    // Every kind has a message, whatever its severity, unlike the line for the report, which may
    // be empty.
    EXPECT_NE(written(form.message), "");
    // The report has no line for a note; a line ends with its line feed, and its prefix gives
    // the severity of the others.
    const std::string report_line = written(form.report);
    // The check goes one way: a note must have no line in the report, but a kind of another
    // severity may lack one too, and the checks below then do not apply.
    EXPECT_FALSE(about.severity == Severity::Note && !report_line.empty()) << "a note's line";
    if (!report_line.empty()) {
      EXPECT_EQ(report_line.back(), '\n');
      // With an empty head the line begins with inserted text, so there is no fixed prefix from
      // which to read a severity.
      if (!form.report.head.empty()) {
        // The severity is held twice, in the prefix of the line and in the table. Changing it in
        // one place alone fails here.
        EXPECT_EQ(severity_of_line(form.report.head), about.severity);
      }
    }
    // A rule is published with its summary and description, so a kind with this trait has to fill
    // both. Kinds without it may leave them empty.
    if ((about.traits & k_sarif_rule) != 0) {
      EXPECT_FALSE(about.summary.empty());
      EXPECT_FALSE(about.description.empty());
    }
    // A member that is not needed, or that a cleaned copy leaves out, is an efficiency message.
    if ((about.traits & (k_calls_unneeded | k_pruned_by_default)) != 0) {
      EXPECT_NE(about.traits & k_about_member, 0u);
      EXPECT_EQ(about.severity, Severity::Efficiency);
    }
    // Such a kind reaches the reader through the hint of the same name. It must therefore be a
    // note, must not be a rule itself, and must have a row among the hints, or it would be told
    // nowhere under its name.
    if ((about.traits & k_told_as_hint) != 0) {
      EXPECT_EQ(about.traits & k_sarif_rule, 0u) << "a rule without results";
      EXPECT_EQ(about.severity, Severity::Note);
      EXPECT_EQ(hint_names.count(form.name), 1u) << "no hint of the name";
    }
  }
  // A kind's other forms keep its name.
  for (const Form* other :
       {&texts::k_general_info_elsewhere, &texts::k_saved_error_line, &texts::k_replayed_palette})
    EXPECT_EQ(other->name, kind_name(other->kind));
}

} // namespace
} // namespace ztd_audit
