// The formats: the JSON document written config by config is the document that one dump of it
// would give, with every name made valid UTF-8; the long and github lines with their escapes,
// colours and totals; the hints and the count of notes on standard error; and which totals
// --fail-on fails on.
#include "report/formats.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

using findings::Kind;
using findings::Severity;
using Json = nlohmann::ordered_json;

// The member is the same as the file it lies in. A note gets an empty report line, as the report
// shows no notes. Sizes, related, keep and needed_by are left at their defaults, for a test to set
// where it needs them.
Found found(Severity severity, Kind kind, const std::string& path, const std::string& file,
            std::size_t line, const std::string& message) {
  Found made;
  made.severity = severity;
  made.kind = kind;
  made.path = path;
  made.file = file;
  made.member = file;
  made.line = line;
  made.message = message;
  made.report_line = severity == Severity::Note ? "" : "* " + message + ".";
  return made;
}

// Counts the totals from the findings given, so the two agree from the start. Heading, member and
// file are one name, as for a config inside the archive; a test that wants one on disk empties the
// member afterwards.
AuditedConfig config_of(const std::string& heading, std::vector<Found> findings) {
  AuditedConfig config;
  config.heading = heading;
  config.member = heading;
  config.file = heading;
  config.internal_name = "lion";
  config.found = std::move(findings);
  for (const Found& each : config.found) count_finding(config.totals, each.severity);
  return config;
}

Hint hint(const char* kind, const std::string& file, std::size_t line, const std::string& text) {
  Hint made;
  made.kind = kind;
  made.file = file;
  made.member = line == 0 ? "" : file;
  made.line = line;
  made.message = text;
  return made;
}

// The archive's side of a run: its members, their verdicts, its own findings and a copy.
struct ArchiveEnd {
  // Verdicts are read by member index, so a test that sets members must give as many verdicts, in
  // the same order.
  std::vector<Member> members;
  std::vector<MemberVerdict> verdicts;
  std::vector<Found> found;
  // Points to an object of the test, which must outlive the call to written; null stands for no
  // copy.
  const Pruned* pruned = nullptr;
};

// A whole run in one format, as the reporting writes it, of an archive of 2,000 bytes.
std::string written(Format format, const std::vector<AuditedConfig>& configs,
                    const std::vector<Hint>& hints, Style style = {},
                    const ArchiveEnd& archive = {}) {
  // The output writes into this string, so it is declared first and read only after the flush at
  // the end.
  std::string text;
  common::Output out;
  common::output_to_string(out, &text);
  // several keeps its default of false, so JSON comes out as one archive's document, with its line
  // end from write_run_end.
  RunWriter writer;
  writer.out = &out;
  writer.format = format;
  writer.style = style;
  // The writer keeps a pointer to this, so it has to live until the run has ended.
  const Places places{&archive.members, "lion.ztd", false};
  write_output_start(writer);
  write_run_start(writer, places, 2000);
  RunEnd end;
  for (const AuditedConfig& config : configs) {
    write_config(writer, config);
    // The writer prints the run's totals but does not sum them; its caller must. The configs'
    // totals are added here, and the archive's own findings are counted one by one further down.
    add_totals(end.totals, config.totals);
  }
  // Called without a condition, as JSON needs this step even when the archive has no findings of
  // its own.
  start_archive_findings(writer);
  for (const Found& each : archive.found) {
    write_archive_finding(writer, each);
    count_finding(end.totals, each.severity);
  }
  // Unneeded members are counted from the verdicts, not from the findings, and by their stored
  // size, since the sum is shown as a share of the archive's bytes.
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    if (archive.verdicts[i].state != MemberState::Unneeded) continue;
    ++end.totals.unneeded_members;
    end.totals.unneeded_bytes += archive.members[i].compressed_size;
  }
  end.hints = hints;
  end.archive_bytes = 2000;
  end.members = &archive.members;
  end.verdicts = &archive.verdicts;
  end.pruned = archive.pruned;
  write_run_end(writer, end);
  write_output_end(writer);
  // Bytes that the output still holds have to reach the string before it is returned.
  common::flush_output(out);
  return text;
}

// The size comes first, then what the member takes up in the archive; both have the same type, so
// swapped arguments would compile.
Member member_of(const std::string& name, std::uint64_t size, std::uint64_t stored) {
  Member member;
  member.name = name;
  member.uncompressed_size = size;
  member.compressed_size = stored;
  return member;
}

// The default reason is a filler for needed members, whose reason JSON gives as null.
MemberVerdict verdict_of(MemberState state, Kind reason = Kind::Unread) {
  MemberVerdict verdict;
  verdict.state = state;
  verdict.reason = reason;
  return verdict;
}

// Takes the finding by value and returns the changed copy, so the shared constants below stay
// without sizes. The flag is set for 0 bytes too, which is what makes JSON write 0 and not null.
Found sized(Found made, std::uint64_t size, std::uint64_t stored) {
  made.sized = true;
  made.size = size;
  made.stored_size = stored;
  return made;
}

// What a function writes to a file, read back.
template <typename Write> std::string written_to_file(Write write) {
  // The functions tested this way print with std::fprintf, so they need a real stream. The rewind
  // is required between writing and reading it, and the temporary file is removed when closed.
  std::FILE* file = std::tmpfile();
  write(file);
  std::rewind(file);
  std::string text;
  // An int keeps EOF apart from the byte 0xff, which as a signed char would compare equal to it
  // and cut the text short.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

const Found k_missing = found(Severity::Warning, Kind::MissingFile, "animals/lion/roar.wav",
                              "lion.uca", 3, "animals/lion/roar.wav is not in ztd");
const Found k_unused = found(Severity::Efficiency, Kind::UnusedFile, "animals/lion/purr.wav",
                             "animals/lion/purr.wav", 0, "animals/lion/purr.wav not in uca");

// The writer builds its JSON piece by piece, so the check is a round trip: parse the text, dump it
// with an indent of 2 and expect the same bytes. That takes ordered_json, which keeps the keys in
// the order read, where nlohmann::json would sort them. The rows mix empty and filled arrays,
// which differ in commas and line breaks.
TEST(Formats, WritesTheJsonDocumentThatOneDumpGives) {
  Found duplicate = found(Severity::Efficiency, Kind::Duplicate, "animals/lion/b.txt",
                          "animals/lion/b.txt", 0, "animals/lion/b.txt is duplicate");
  // A related path makes the writer give an object with path and member where the other findings
  // have null.
  duplicate.related = "animals/lion/a.txt";
  duplicate.related_member = "animals/lion/a.txt";
  Found note = found(Severity::Note, Kind::OutsideAnimal, "animals/lynx/x.wav", "lion.uca", 4,
                     "animals/lynx/x.wav is not in ztd");
  AuditedConfig on_disk = config_of("disk/lion.uca", {k_missing});
  // A config on disk has a file but is no member of the archive, so its member must come out as
  // null.
  on_disk.member = "";
  const struct {
    const char* name;
    std::vector<AuditedConfig> configs;
    std::vector<Hint> hints;
  } rows[] = {
      {"no config", {}, {}},
      {"a config without findings", {config_of("lion.uca", {})}, {}},
      {"one config", {config_of("lion.uca", {k_missing, duplicate, note})}, {}},
      {"configs on disk and in the archive, and hints",
       {config_of("lion.uca", {k_unused}), on_disk, config_of("b.ai", {})},
       {hint("wrong_top_folder", "lion.ztd", 0, "every member lies under clean/"),
        hint("value_cut", "lion.uca", 2, "only \"a\" of \"a b\"")}},
  };
  for (const auto& row : rows) {
    // The checks are the same for each row, so the trace is what names the row in a failure.
    SCOPED_TRACE(row.name);
    const std::string text = written(Format::Json, row.configs, row.hints);
    const Json document = Json::parse(text);
    // dump gives no line end of its own; the one added here matches the "\n" that write_run_end
    // writes.
    EXPECT_EQ(document.dump(2) + "\n", text);
    EXPECT_EQ(document["archive"], "lion.ztd");
    EXPECT_EQ(document["configs"].size(), row.configs.size());
    EXPECT_EQ(document["hints"].size(), row.hints.size());
  }
  // The fields that stand for nothing are null.
  const Json document = Json::parse(written(
      Format::Json, {config_of("lion.uca", {k_missing}), on_disk, config_of("b.ai", {duplicate})},
      {hint("wrong_top_folder", "lion.ztd", 0, "m")}));
  // Configs stay in the order written: 0 is lion.uca, 1 the one on disk, 2 b.ai with the
  // duplicate.
  EXPECT_EQ(document["configs"][1]["member"], nullptr);
  EXPECT_EQ(document["configs"][1]["file"], "disk/lion.uca");
  EXPECT_EQ(document["configs"][0]["findings"][0]["related"], nullptr);
  EXPECT_EQ(document["configs"][0]["findings"][0]["line"], 3);
  EXPECT_EQ(document["configs"][2]["findings"][0]["line"], nullptr);
  // The extra parentheses are needed because braces do not protect commas from the preprocessor,
  // which would split this into too many macro arguments.
  EXPECT_EQ(document["configs"][2]["findings"][0]["related"],
            (Json{{"path", "animals/lion/a.txt"}, {"member", "animals/lion/a.txt"}}));
  EXPECT_EQ(document["hints"][0]["member"], nullptr);
  EXPECT_EQ(document["hints"][0]["line"], nullptr);
  EXPECT_EQ(document["configs"][0]["findings"][0]["size"], nullptr);
  EXPECT_EQ(document["configs"][0]["findings"][0]["keep"], nullptr);
  // No archive findings give an empty array, from start_archive_findings, whereas no cleaned copy
  // gives null.
  EXPECT_EQ(document["findings"], Json::array());
  EXPECT_EQ(document["pruned"], nullptr);
  // The two warnings are k_missing, once in lion.uca and once in the config on disk; the
  // efficiency message is the duplicate in b.ai. The hint counts nowhere, and 2000 is the size
  // that written passes.
  EXPECT_EQ(document["totals"], (Json{{"errors", 0},
                                      {"warnings", 2},
                                      {"efficiency", 1},
                                      {"notes", 0},
                                      {"unneeded_members", 0},
                                      {"unneeded_bytes", 0},
                                      {"archive_bytes", 2000}}));
}

// written gives the archive 2,000 bytes whatever its members hold, so the share in the long totals
// goes far past 100%: 5,000,000,000 of 2,000 bytes is 250000000%. The same bytes divided by 2^30
// are the 4.7 GiB.
TEST(Formats, GivesTheMembersTheirSizesStatesAndWhatACopyLeftOut) {
  AuditedConfig config = config_of("lion.uca", {sized(k_unused, 0, 0)});
  config.found[0].keep = "animals/lion/Purr.wav";
  ArchiveEnd archive;
  // A needed member, an empty one and one whose sizes do not fit in 32 bits.
  archive.members = {member_of("lion.uca", 10, 8), member_of("animals/lion/purr.wav", 0, 0),
                     member_of("Thumbs.db", 6000000000, 5000000000)};
  archive.verdicts = {verdict_of(MemberState::Needed),
                      verdict_of(MemberState::Unneeded, Kind::UnusedFile),
                      verdict_of(MemberState::Unneeded, Kind::Litter)};
  // This finding is the archive's own, so it is expected in the document's top "findings" and not
  // under a config. Path and file differ in case here, and the long line shows the file's
  // spelling.
  archive.found = {sized(
      found(Severity::Efficiency, Kind::Litter, "thumbs.db", "Thumbs.db", 0, "Thumbs.db is litter"),
      6000000000, 5000000000)};
  Pruned pruned;
  pruned.out = "clean.ztd";
  pruned.members = {2};
  pruned.size = 6000000000;
  pruned.stored_size = 5000000000;
  archive.pruned = &pruned;
  // The first empty braces are the hints, the second the default style.
  const std::string text = written(Format::Json, {config}, {}, {}, archive);
  const Json document = Json::parse(text);
  EXPECT_EQ(document.dump(2) + "\n", text);
  // An empty member has sizes of 0, not null; sizes past 2^32 are whole.
  const Json& unused = document["configs"][0]["findings"][0];
  EXPECT_EQ(unused["size"], 0);
  EXPECT_EQ(unused["stored_size"], 0);
  EXPECT_EQ(unused["keep"], "animals/lion/Purr.wav");
  EXPECT_EQ(document["findings"][0]["kind"], "litter");
  EXPECT_EQ(document["findings"][0]["stored_size"], 5000000000);
  // The reason is null although verdict_of put its default kind into the verdict.
  EXPECT_EQ(document["members"][0], (Json{{"name", "lion.uca"},
                                          {"size", 10},
                                          {"stored_size", 8},
                                          {"state", "needed"},
                                          {"reason", nullptr}}));
  EXPECT_EQ(document["members"][2]["state"], "unneeded");
  EXPECT_EQ(document["members"][2]["reason"], "litter");
  EXPECT_EQ(document["pruned"]["out"], "clean.ztd");
  EXPECT_EQ(document["pruned"]["members"], (Json::array({{{"name", "Thumbs.db"},
                                                          {"size", 6000000000},
                                                          {"stored_size", 5000000000},
                                                          {"reason", "litter"}}})));
  EXPECT_EQ(document["pruned"]["stored_size"], 5000000000);
  // purr.wav and Thumbs.db are unneeded, with 0 + 5,000,000,000 stored bytes.
  EXPECT_EQ(document["totals"]["unneeded_members"], 2);
  EXPECT_EQ(document["totals"]["unneeded_bytes"], 5000000000);
  // One efficiency message comes from the config and one from the archive's own findings, so both
  // sources must reach the totals.
  EXPECT_EQ(document["totals"]["efficiency"], 2);
  // In long, the archive's findings follow the configs', a copy to keep is a second sentence,
  // and the totals end with the unneeded members' share.
  EXPECT_EQ(written(Format::Long, {config}, {}, {}, archive),
            "animals/lion/purr.wav:1: efficiency: animals/lion/purr.wav not in uca. Keep "
            "animals/lion/Purr.wav, the copy that a config names\n"
            "Thumbs.db:1: efficiency: Thumbs.db is litter\n"
            "totals: 0 errors, 0 warnings, 2 efficiency messages, 0 notes; 2 unneeded members, "
            "4.7 GiB of 2.0 KiB (250000000%)\n");
}

TEST(Formats, ListsWhatACopyLeftOutOnStandardError) {
  const std::vector<Member> members = {member_of("a.psd", 300000, 262144),
                                       member_of("animals/x/Thumbs.db", 11, 11),
                                       member_of("kept.uca", 5, 5)};
  const std::vector<MemberVerdict> verdicts = {verdict_of(MemberState::Unneeded, Kind::Litter),
                                               verdict_of(MemberState::Unneeded, Kind::Litter),
                                               verdict_of(MemberState::Needed)};
  Pruned pruned;
  pruned.out = "clean.ztd";
  pruned.members = {0, 1};
  pruned.stored_size = 262155;
  EXPECT_EQ(written_to_file([&](std::FILE* file) {
              write_pruned_list(file, pruned, members, verdicts, 377856, {false, true});
            }),
            "ztd-audit: left out of clean.ztd:\n"
            "  a.psd                  256 KiB  litter\n"
            "  animals/x/Thumbs.db   11 bytes  litter\n"
            "ztd-audit: wrote clean.ztd, leaving out 2 members, 256 KiB of 369 KiB\n");
  pruned.members.clear();
  pruned.stored_size = 0;
  EXPECT_EQ(written_to_file([&](std::FILE* file) {
              write_pruned_list(file, pruned, members, verdicts, 377856, {false, true});
            }),
            "ztd-audit: wrote clean.ztd, leaving out 0 members, 0 bytes of 369 KiB\n");
}

// A hex escape in C++ runs on for as long as hex digits follow. Each one here ends at a character
// that is none, such as '.', 'n' or a space; a letter from a to f typed right after one would
// change the byte.
TEST(Formats, ReplacesEachByteThatIsNotUtf8InJson) {
  // 0xe9 opens a sequence that '.' does not continue, 0xff occurs nowhere in UTF-8, and the last
  // 0xc3 lacks its second byte.
  const Found odd = found(Severity::Efficiency, Kind::UnusedFile, "animals/lion/caf\xe9.wav",
                          "animals/lion/caf\xe9\xff.wav", 0, "caf\xc3\xa9 \xc3");
  const std::string text = written(Format::Json, {config_of("li\xe9n.uca", {odd})}, {});
  const Json document = Json::parse(text);
  // Parsing already demands valid UTF-8, as nlohmann's parser throws on a bad byte; the round trip
  // then shows that the replacements are written as plain characters.
  EXPECT_EQ(document.dump(2) + "\n", text);
  const Json& config = document["configs"][0];
  EXPECT_EQ(config["config"], "li\xef\xbf\xbdn.uca");
  EXPECT_EQ(config["findings"][0]["path"], "animals/lion/caf\xef\xbf\xbd.wav");
  // Two bad bytes in a row give two replacement characters, each of them EF BF BD, and not one for
  // the pair.
  EXPECT_EQ(config["findings"][0]["file"], "animals/lion/caf\xef\xbf\xbd\xef\xbf\xbd.wav");
  // Valid UTF-8 stays as it is, not escaped.
  EXPECT_EQ(config["findings"][0]["message"], "caf\xc3\xa9 \xef\xbf\xbd");
  // Looked up in the raw text, because parsing would turn an escaped character into the same
  // string and hide the difference.
  EXPECT_NE(text.find("caf\xc3\xa9 "), std::string::npos);
}

TEST(Formats, WritesOneLongLinePerFindingAndTheTotals) {
  const Found error = found(Severity::Error, Kind::Dir1Missing, "x\x1b[2j", "walk.ani", 1,
                            "dir1 setting of x\x1b[2j");
  const Found note = found(Severity::Note, Kind::OutsideAnimal, "animals/lynx/x.wav", "lion.uca", 4,
                           "animals/lynx/x.wav is not in ztd");
  const std::vector<AuditedConfig> configs = {config_of("lion.uca", {k_missing, k_unused, note}),
                                              config_of("b.ai", {error})};
  EXPECT_EQ(written(Format::Long, configs, {hint("value_cut", "lion.uca", 2, "cut")}),
            "lion.uca:3: warning: animals/lion/roar.wav is not in ztd\n"
            "animals/lion/purr.wav:1: efficiency: animals/lion/purr.wav not in uca\n"
            "lion.uca:4: note: animals/lynx/x.wav is not in ztd\n"
            "walk.ani:1: error: dir1 setting of x\x1b[2j\n"
            "totals: 1 error, 1 warning, 1 efficiency message, 1 note; 0 unneeded members, 0 "
            "bytes of 2.0 KiB (0%)\n");
  // With both style flags set, the message's escape byte shows as "^[" while the colour codes
  // around the severity remain real escapes.
  EXPECT_EQ(written(Format::Long, {config_of("b.ai", {error})}, {}, {true, true}),
            "walk.ani:1: \x1b[1;31merror:\x1b[0m dir1 setting of x^[[2j\n"
            "totals: 1 error, 0 warnings, 0 efficiency messages, 0 notes; 0 unneeded members, 0 "
            "bytes of 2.0 KiB (0%)\n");
  // Without any config the totals line is still written; 2,000 / 1,024 = 1.95 is shown as 2.0 KiB.
  EXPECT_EQ(written(Format::Long, {}, {}),
            "totals: 0 errors, 0 warnings, 0 efficiency messages, 0 notes; 0 unneeded members, 0 "
            "bytes of 2.0 KiB (0%)\n");
}

TEST(Formats, WritesGithubCommandsWithTheirEscapes) {
  // File and message both hold '%', ',' and ':'. In the file, a property, all three are escaped;
  // in the message only '%' is, along with the CR and LF.
  const Found odd =
      found(Severity::Error, Kind::PaletteMissing, "p", "a%b,c:d.pal", 0, "50% of a,b:c\r\nnext");
  const Found note = found(Severity::Note, Kind::OutsideAnimal, "x", "lion.uca", 4, "far");
  EXPECT_EQ(written(Format::Github, {config_of("lion.uca", {k_missing, k_unused, note, odd})},
                    {hint("wrong_top_folder", "lion.ztd", 0, "top"),
                     hint("value_cut", "lion.uca", 2, "cut")}),
            "::warning file=lion.uca,line=3::animals/lion/roar.wav is not in ztd\n"
            "::notice file=animals/lion/purr.wav,title=efficiency::animals/lion/purr.wav not in "
            "uca\n"
            "::notice file=lion.uca,line=4,title=note::far\n"
            "::error file=a%25b%2Cc%3Ad.pal::50%25 of a,b:c%0D%0Anext\n"
            "::notice file=lion.ztd,title=hint::top\n"
            "::notice file=lion.uca,line=2,title=hint::cut\n");
}

TEST(Formats, WritesTheHintsAndTheNotesOnStandardError) {
  EXPECT_EQ(written_to_file([](std::FILE* file) {
              write_hints(file,
                          {hint("wrong_top_folder", "lion.ztd", 0, "top"),
                           hint("value_cut", "lion.uca", 2, "cut \x07")},
                          {false, true});
            }),
            "ztd-audit: hint: lion.ztd: top\n"
            "ztd-audit: hint: lion.uca:2: cut ^G\n");
  // The rows cover no output at all, the singular and the plural.
  const struct {
    long long notes;
    const char* text;
  } rows[] = {
      {0, ""},
      {1, "ztd-audit: note: 1 missing reference outside the animal's folder passed over; --format "
          "long shows them\n"},
      {2, "ztd-audit: note: 2 missing references outside the animal's folder passed over; "
          "--format long shows them\n"},
  };
  for (const auto& row : rows) {
    Totals totals;
    totals.notes = row.notes;
    // Errors must not influence this line: with 3 errors and 0 notes nothing is written.
    totals.errors = 3;
    EXPECT_EQ(written_to_file([&](std::FILE* file) { write_note_count(file, totals); }), row.text)
        << row.notes;
  }
  Totals totals;
  // Fresh totals have no unneeded members, so the text is empty even though the archive has a
  // size.
  EXPECT_EQ(written_to_file([&](std::FILE* file) { write_unneeded_count(file, totals, 377856); }),
            "");
  // 268,288 bytes are 262 KiB, 377,856 are 369 KiB, and the first is 71% of the second.
  totals.unneeded_members = 4;
  totals.unneeded_bytes = 268288;
  EXPECT_EQ(written_to_file([&](std::FILE* file) { write_unneeded_count(file, totals, 377856); }),
            "ztd-audit: note: 4 unneeded members, 262 KiB of 369 KiB (71%); --format long lists "
            "them\n");
}

TEST(Formats, FailsOnAFindingOfTheLevelOrAGraverOne) {
  // By the gravest finding counted, whether each --fail-on level fails: error, warning,
  // efficiency, none.
  const struct {
    const char* name;
    // Filled by position, in the order errors, warnings, efficiency, notes; reordering those
    // fields in Totals would silently change what the rows mean.
    Totals totals;
    bool fails[4];
  } rows[] = {
      {"an error", {1, 0, 0, 0}, {true, true, true, false}},
      {"a warning", {0, 1, 0, 0}, {false, true, true, false}},
      {"an efficiency message", {0, 0, 1, 0}, {false, false, true, false}},
      {"a note", {0, 0, 0, 1}, {false, false, false, false}},
      {"nothing", {0, 0, 0, 0}, {false, false, false, false}},
  };
  // In the same order as the columns of fails, since the loop uses one index for both. Note takes
  // the place of "none": it must give false even when notes are counted.
  const Severity levels[] = {Severity::Error, Severity::Warning, Severity::Efficiency,
                             Severity::Note};
  for (const auto& row : rows)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(has_finding_at(row.totals, levels[i]), row.fails[i]) << row.name << ", level " << i;
}

} // namespace
} // namespace ztd_audit
