// The collector: each finding placed by its origin at its member (named as the archive holds
// it), its line, the config on disk or the archive; notes about paths the archive holds passed
// over; the report's lines echoed as they come; at most max_findings kept, in at most
// max_finding_bytes; a replayed finding's path referred to where the run holds it.
#include "ztd-audit/report/collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztd_audit {
namespace {

using findings::Finding;
using findings::Kind;
using findings::Severity;

// Positions matter here: the tests reach members by index through input_of_member and by 1-based
// line through k_member_list, so inserting or reordering an entry changes what they expect. Three
// names carry capitals (Extra_Growl.WAV, B.TXT, Other/X.wav) because findings below give the same
// paths in lower case.
const std::vector<Member> k_members = {
    {"lion.uca"},           {"animals/lion/Extra_Growl.WAV"}, {"animals/lion/a.txt"},
    {"animals/lion/B.TXT"}, {"animals/lion/m/walk.ani"},      {"animals/Other/X.wav"},
};

// The path is passed on as a view, not copied, so the text behind it must outlive the finding and,
// for a replayed one, whatever the collector keeps of it.
Finding finding(Kind kind, Severity severity, std::string_view path, common::Origin origin) {
  Finding made;
  made.kind = kind;
  made.severity = severity;
  made.path = path;
  made.origin = origin;
  return made;
}

// A collector for one config of the members above, kept or echoed as a test asks.
struct Collecting final : FindingWatcher {
  // The last value tells an archive (false) from a folder on disk (true); the folder test replaces
  // the whole struct to switch.
  Places places{&k_members, "lion.ztd", false};
  AuditedConfig config;
  Collector collector;
  std::vector<std::string> watched; // the message of each finding the watcher saw
  // The collector gets pointers to this object's own places and config, so a copy of a Collecting
  // would still write into the original's. Changing places after construction works for the same
  // reason.
  explicit Collecting(std::string file = "lion.uca") {
    config.heading = file;
    config.file = file;
    collector.places = &places;
    collector.config = &config;
    collector.keep = true;
    // High enough that a test meets the limit only after lowering it.
    collector.max_findings = 100;
    collector.watcher = this;
  }
  // Called for each finding that the collector reports, even one that it does not keep, which is
  // why watched and config.found are checked apart.
  void watch(const AuditedConfig&, const Found& found) override {
    watched.push_back(message_of(found));
  }
  void take(const Finding& finding) { collector.take(finding); }
};

TEST(Collection, PlacesEachFindingByItsOrigin) {
  const struct {
    const char* name;
    common::Origin origin;
    const char* member;
    const char* file;
    std::size_t line;
  } rows[] = {
      {"line N of the member list is member N - 1",
       {k_member_list, 5},
       "animals/lion/m/walk.ani",
       "animals/lion/m/walk.ani",
       0},
      {"a line of a member's content",
       {input_of_member(4), 3},
       "animals/lion/m/walk.ani",
       "animals/lion/m/walk.ani",
       3},
      {"a line of a config member", {input_of_member(0), 7}, "lion.uca", "lion.uca", 7},
      {"a line of the config on disk", {k_disk_config, 5}, "", "disk/lion.uca", 5},
      {"no input: the archive", {0, 0}, "", "lion.ztd", 0},
      {"line 0 of the member list: the archive", {k_member_list, 0}, "", "lion.ztd", 0},
      {"past the last member: the archive", {k_member_list, 7}, "", "lion.ztd", 0},
      {"an input past the last member: the archive", {input_of_member(6), 2}, "", "lion.ztd", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A path on disk unlike any member's name, so that the row for k_disk_config can't be mistaken
    // for the member lion.uca.
    Collecting collecting("disk/lion.uca");
    collecting.take(finding(Kind::Dir1Missing, Severity::Error, "gone", row.origin));
    ASSERT_EQ(collecting.config.found.size(), 1u);
    const Found& found = collecting.config.found[0];
    EXPECT_EQ(found.member, row.member);
    EXPECT_EQ(found.file, row.file);
    EXPECT_EQ(found.line, row.line);
    // The report line is the message with the severity's prefix before it and a full stop after
    // it.
    EXPECT_EQ(report_line_of(found), "***** Error: \".ani\" dir1 setting of gone is not in ztd.");
    EXPECT_EQ(message_of(found), "\".ani\" dir1 setting of gone is not in ztd");
  }
}

TEST(Collection, PlacesAFolderMemberBelowTheFolderPath) {
  Collecting collecting;
  // With a folder, the member keeps its archive-style name while the file becomes a path that can
  // be opened: work/lion joined with lion.uca.
  collecting.places = {&k_members, "work/lion", true};
  collecting.take(finding(Kind::MissingFile, Severity::Warning, "animals/lion/roar.wav",
                          {input_of_member(0), 2}));
  ASSERT_EQ(collecting.config.found.size(), 1u);
  EXPECT_EQ(collecting.config.found[0].member, "lion.uca");
  // On Windows the slashes inside the folder and the member turn into backslashes too, so the
  // expected text depends on the platform.
  const bool windows = k_path_separator == '\\';
  EXPECT_EQ(collecting.config.found[0].file,
            windows ? "work\\lion\\lion.uca" : "work/lion/lion.uca");
  EXPECT_EQ(member_file(collecting.places, "a/b.wav"),
            windows ? "work\\lion\\a\\b.wav" : "work/lion/a/b.wav");
}

TEST(Collection, JoinsAFolderAndAMemberWithOneKindOfSeparator) {
  const struct {
    const char* folder;
    const char* member;
    // Passed in rather than taken from k_path_separator, so the rules for both platforms run on
    // either one.
    char separator;
    const char* joined;
  } rows[] = {
      {"./lynx", "lynx.uca", '/', "./lynx/lynx.uca"},
      {"./lynx/", "lynx.uca", '/', "./lynx/lynx.uca"},
      {"./lynx//", "animals/lynx/a.wav", '/', "./lynx/animals/lynx/a.wav"},
      {"a//b", "c", '/', "a/b/c"},
      {"/", "animals/a.wav", '/', "/animals/a.wav"},
      {"", "animals/a.wav", '/', "animals/a.wav"},
      // A \ is a byte of a name on POSIX systems.
      {"my\\mods", "animals\\a.wav", '/', "my\\mods/animals\\a.wav"},
      {"lynx:", "a.wav", '/', "lynx:/a.wav"},
      {"Z:\\mods\\lynx files", "animals/lynx/lynx.uca", '\\',
       "Z:\\mods\\lynx files\\animals\\lynx\\lynx.uca"},
      {"Z:/mods/lynx/", "lynx.uca", '\\', "Z:\\mods\\lynx\\lynx.uca"},
      {"Z:\\", "lynx.uca", '\\', "Z:\\lynx.uca"},
      {"Z:", "lynx.uca", '\\', "Z:lynx.uca"},
      {"\\\\server\\share\\\\lynx", "a//b.wav", '\\', "\\\\server\\share\\lynx\\a\\b.wav"},
      {".\\lynx\\", "/lynx.uca", '\\', ".\\lynx\\lynx.uca"},
  };
  // With '/', runs of slashes shrink to one and a backslash is left alone. With '\\', both kinds
  // become backslashes, the leading pair of a share is kept, and a bare drive gets no separator:
  // "Z:" gives Z:lynx.uca, as Z:\lynx.uca would name the root of the drive instead of its current
  // folder.
  for (const auto& row : rows)
    EXPECT_EQ(joined_path(row.folder, row.member, row.separator), row.joined)
        << row.folder << " + " << row.member;
}

TEST(Collection, NamesAMemberAsTheArchiveHoldsItInFindingsAboutIt) {
  Collecting collecting;
  collecting.take(finding(Kind::UnusedFile, Severity::Efficiency, "animals/lion/extra_growl.wav",
                          {k_member_list, 2}));
  Finding duplicate =
      finding(Kind::Duplicate, Severity::Efficiency, "animals/lion/b.txt", {k_member_list, 4});
  duplicate.related = "animals/lion/a.txt";
  duplicate.related_origin = {k_member_list, 3};
  collecting.take(duplicate);
  Finding palette =
      finding(Kind::UnusedPalette, Severity::Efficiency, "animals/lion/b.txt", {k_member_list, 4});
  // Being replayed must not stop the message from taking the archive's spelling.
  palette.replayed = true;
  collecting.take(palette);
  // A reference in a config names what the config says.
  collecting.take(finding(Kind::MissingFile, Severity::Warning, "animals/lion/extra_growl.wav",
                          {input_of_member(0), 3}));
  const FoundList& found = collecting.config.found;
  ASSERT_EQ(found.size(), 4u);
  // path_of and the report line keep the path as the finding gave it; only the message takes the
  // member's spelling.
  EXPECT_EQ(path_of(found[0]), "animals/lion/extra_growl.wav");
  EXPECT_EQ(report_line_of(found[0]),
            "* Efficiency: animals/lion/extra_growl.wav not in uca, so not needed.");
  EXPECT_EQ(message_of(found[0]), "animals/lion/Extra_Growl.WAV not in uca, so not needed");
  EXPECT_EQ(message_of(found[1]), "animals/lion/B.TXT is duplicate of animals/lion/a.txt");
  EXPECT_EQ(report_line_of(found[1]), "* Efficiency: animals/lion/b.txt is duplicate of another.");
  EXPECT_EQ(found[1].related, "animals/lion/a.txt");
  EXPECT_EQ(found[1].related_member, "animals/lion/a.txt");
  EXPECT_EQ(message_of(found[2]), "animals/lion/B.TXT not used, so not needed");
  // The origin is a line of lion.uca, so the lower-case path stays although a member differs from
  // it only by case.
  EXPECT_EQ(message_of(found[3]), "animals/lion/extra_growl.wav is not in ztd");
  EXPECT_EQ(found[3].member, "lion.uca");
}

TEST(Collection, PassesOverANoteAboutAPathThatTheArchiveHolds) {
  Collecting collecting;
  // The archive holds this path as animals/Other/X.wav, so the lookup has to ignore case for the
  // note to be dropped.
  Finding held =
      finding(Kind::OutsideAnimal, Severity::Note, "animals/other/x.wav", {input_of_member(0), 4});
  held.detail = "lion";
  // Copied after detail is set, so the two notes differ only in path and line and the path alone
  // decides which one survives.
  Finding missing = held;
  missing.path = "animals/lynx/far.wav";
  missing.origin.line = 5;
  collecting.take(held);
  collecting.take(missing);
  ASSERT_EQ(collecting.config.found.size(), 1u);
  const Found& note = collecting.config.found[0];
  EXPECT_EQ(path_of(note), "animals/lynx/far.wav");
  EXPECT_EQ(note.line, 5u);
  // A note has no line in the report, hence the empty text, while its message is complete.
  EXPECT_EQ(report_line_of(note), "");
  EXPECT_EQ(message_of(note),
            "animals/lynx/far.wav is not in ztd; the report passes it over, as it "
            "lies outside animals/lion");
  // The dropped note is neither counted nor shown to the watcher.
  EXPECT_EQ(collecting.config.totals.notes, 1);
  EXPECT_EQ(collecting.watched.size(), 1u);
}

TEST(Collection, GivesACutValueToTheWatcherOnly) {
  Collecting collecting;
  Finding cut = finding(Kind::ValueCut, Severity::Note, "a", {input_of_member(0), 2});
  cut.detail = "a purr";
  collecting.take(cut);
  // Unlike other notes, this one is neither kept nor counted, and the watcher's message is its
  // only trace.
  EXPECT_TRUE(collecting.config.found.empty());
  EXPECT_EQ(collecting.config.totals.notes, 0);
  EXPECT_EQ(collecting.watched, std::vector<std::string>{"only \"a\" of the value \"a purr\" is "
                                                         "read: a value ends at its first blank"});
}

TEST(Collection, EchoesTheReportLinesAsTheyCome) {
  // For this kind the path field carries a whole finished report line, which is echoed as it
  // stands, prefix and full stop included.
  Finding saved_error = finding(Kind::Replayed, Severity::Error,
                                "***** Error: animals/lion/x.pal is not in ztd.", {});
  saved_error.replayed = true;
  const Finding findings[] = {
      finding(Kind::MissingFile, Severity::Warning, "animals/lion/roar.wav",
              {input_of_member(0), 2}),
      finding(Kind::OutsideAnimal, Severity::Note, "animals/lynx/far.wav", {input_of_member(0), 3}),
      saved_error,
  };
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact);
    Collecting collecting;
    std::string echoed;
    common::Output out;
    common::output_to_string(out, &echoed);
    collecting.collector.echo = &out;
    collecting.collector.compact = compact;
    // Echoing and counting don't depend on keep: found stays empty below while the totals still
    // reach one of each severity.
    collecting.collector.keep = false;
    for (const Finding& each : findings) collecting.take(each);
    // Flushed before the comparison, so that anything out still buffers has reached echoed.
    common::flush_output(out);
    // A compact report counts the warning instead; a note is never in the report.
    EXPECT_EQ(echoed, std::string(compact ? ""
                                          : "*** Warning: animals/lion/roar.wav is not in "
                                            "ztd.\n") +
                          "***** Error: animals/lion/x.pal is not in ztd.\n");
    EXPECT_TRUE(collecting.config.found.empty());
    // The totals are the same in both passes: compact silences the warning's line, not its count.
    EXPECT_EQ(collecting.config.totals.errors, 1);
    EXPECT_EQ(collecting.config.totals.warnings, 1);
    EXPECT_EQ(collecting.config.totals.notes, 1);
  }
}

TEST(Collection, KeepsAtMostMaxFindingsAndSaysSo) {
  Collecting collecting;
  collecting.collector.max_findings = 2;
  const char* paths[] = {"animals/lion/a.wav", "animals/lion/b.wav", "animals/lion/c.wav"};
  for (std::size_t i = 0; i < 2; ++i)
    collecting.take(
        finding(Kind::MissingFile, Severity::Warning, paths[i], {input_of_member(0), i + 2}));
  // Reaching the limit exactly is no overflow; the flag is set only by the third finding, the
  // first one that has to be dropped.
  EXPECT_FALSE(collecting.collector.too_many);
  collecting.take(finding(Kind::MissingFile, Severity::Warning, paths[2], {input_of_member(0), 4}));
  EXPECT_TRUE(collecting.collector.too_many);
  ASSERT_EQ(collecting.config.found.size(), 2u);
  // The earliest findings stay and the later one is lost; nothing kept is replaced.
  EXPECT_EQ(path_of(collecting.config.found[1]), "animals/lion/b.wav");
}

// A replayed finding of the palette audit refers to its path where the run holds it, however
// long, and its texts are made from it; another finding holds its own.
TEST(Collection, RefersToAReplayedPathWhereTheRunHoldsIt) {
  // 65536 bytes, far above the 1024 that a held finding may cost below, so a hidden copy of the
  // path would show. It is declared outside the loop because kept findings point into it.
  const std::string value(64 << 10, 'x');
  const struct {
    const char* name;
    Kind kind;
    bool replayed;
    bool held;
    std::string report_line;
    std::string message;
  } rows[] = {
      {"a dir1 setting of the palette audit", Kind::Dir1Missing, true, true,
       "***** Error: \".ani\" dir1 setting of " + value + " is not in ztd.",
       "\".ani\" dir1 setting of " + value + " is not in ztd"},
      {"a missing palette of the palette audit", Kind::PaletteMissing, true, true,
       "***** Error: " + value + " is not in ztd.", value + " is not in ztd"},
      {"a finding of the config's own audit", Kind::MissingFile, false, false,
       "*** Warning: " + value + " is not in ztd.", value + " is not in ztd"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Collecting collecting;
    Finding given = finding(row.kind, Severity::Error, value, {input_of_member(4), 2});
    if (!row.replayed) given.severity = Severity::Warning;
    given.replayed = row.replayed;
    collecting.take(given);
    ASSERT_EQ(collecting.config.found.size(), 1u);
    const Found& found = collecting.config.found[0];
    EXPECT_EQ(found.held, row.held);
    // Compares addresses, not text: equal pointers prove that the path was not copied, and unequal
    // ones that the finding owns its copy.
    EXPECT_EQ(path_of(found).data() == value.data(), row.held);
    EXPECT_EQ(path_of(found), value);
    EXPECT_EQ(report_line_of(found), row.report_line);
    EXPECT_EQ(message_of(found), row.message);
    EXPECT_EQ(collecting.watched, std::vector<std::string>{row.message});
    if (row.held) {
      // The message and report line are built on request, so their length doesn't count here
      // although each repeats the whole path.
      EXPECT_LT(held_bytes(found), 1024u);
    } else {
      // More than 196608 bytes, as such a finding holds the long value several times over.
      EXPECT_GT(held_bytes(found), 3 * value.size());
    }
    // The running sum must agree with held_bytes, since the byte limit is judged by it.
    EXPECT_EQ(collecting.collector.finding_bytes, held_bytes(found));
  }
}

TEST(Collection, KeepsFindingsInAtMostMaxFindingBytesAndSaysSo) {
  Collecting collecting;
  const std::string long_path = "animals/lion/" + std::string(1000, 'a') + ".wav";
  const Finding one =
      finding(Kind::MissingFile, Severity::Warning, long_path, {input_of_member(0), 2});
  collecting.take(one);
  ASSERT_EQ(collecting.config.found.size(), 1u);
  // Measured from a real finding instead of written as a number, so the test holds when the size
  // of Found changes.
  const std::size_t each = held_bytes(collecting.config.found[0]);
  // Room for exactly two: the second finding brings the sum to the limit and is still kept, and
  // the third would pass it.
  collecting.collector.max_finding_bytes = 2 * each;
  collecting.take(one);
  EXPECT_FALSE(collecting.collector.too_large);
  EXPECT_EQ(collecting.collector.finding_bytes, 2 * each);
  collecting.take(one);
  EXPECT_TRUE(collecting.collector.too_large);
  // The two limits have separate flags, so a user can be told which one was met.
  EXPECT_FALSE(collecting.collector.too_many);
  EXPECT_EQ(collecting.config.found.size(), 2u);
  // Totals count the dropped finding as well: three warnings, two of them kept.
  EXPECT_EQ(collecting.config.totals.warnings, 3);
}

} // namespace
} // namespace ztd_audit
