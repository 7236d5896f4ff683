// The formats: the JSON document written config by config is the document that one dump of it
// would give, with every name made valid UTF-8; the long and github lines with their escapes,
// colours and totals; the hints and the count of notes on standard error; and which totals
// --fail-on fails on.
#include "ztd-audit/report/side_notes.h"
#include "ztd-audit/report/writer.h"

#include "ztd-audit/report/alerts.h"
#include "ztd-audit/report/hints.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

using findings::Kind;
using findings::Severity;
using Json = nlohmann::ordered_json;

// The file doubles as the member, as for a finding inside an archive. A line of 0 stands for a
// finding about the whole file; each format chooses how to show that, as null in JSON and as 1 in
// long.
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
  // A note gets no line for the report; the other severities get the "* MESSAGE." form.
  made.report_line = severity == Severity::Note ? "" : "* " + message + ".";
  return made;
}

// The heading serves as the config's member and file too, so a config read from disk has to have
// its member cleared by the test.
AuditedConfig config_of(const std::string& heading, std::vector<Found> findings) {
  AuditedConfig config;
  config.heading = heading;
  config.member = heading;
  config.file = heading;
  config.internal_name = "lion";
  config.found = std::move(findings);
  // Walks config.found, as the parameter was moved from on the line before. The totals are counted
  // once, here: a finding added to the config later would be missing from them.
  for (const Found& each : config.found) count_finding(config.totals, each.severity);
  return config;
}

// A line of 0 makes a hint about the archive itself, with no member; any other line makes one
// about a line of the member that `file` names.
Hint hint(const char* kind, const std::string& file, std::size_t line, const std::string& text) {
  Hint made;
  made.kind = kind;
  made.file = file;
  made.member = line == 0 ? "" : file;
  made.line = line;
  made.message = text;
  return made;
}

// The archive's side of a run: its members, their verdicts, its own findings and a copy, and
// whether it is a folder.
struct ArchiveEnd {
  std::vector<Member> members;
  // Parallel to `members`: write_archive reads verdicts[i] for each member i, so it needs at least
  // as many entries.
  std::vector<MemberVerdict> verdicts;
  std::vector<Found> found;
  // Borrowed, so the Pruned has to outlive the call that writes the archive. Null means that no
  // copy was made.
  const Pruned* pruned = nullptr;
  bool folder = false;
};

// One archive's run of 2,000 bytes, as the reporting hands it to a writer.
void write_archive(Writer& writer, const Places& places, const std::vector<AuditedConfig>& configs,
                   const std::vector<Hint>& hints, const ArchiveEnd& archive) {
  // Keeps the order that Writer lays down: the archive's start, its configs, the findings about
  // its members, then its end. The totals are gathered along the way, since end_archive is what
  // receives them.
  writer.begin_archive(places, 2000);
  RunEnd end;
  for (const AuditedConfig& config : configs) {
    writer.config(config);
    // Takes the config's ready totals, while the archive's own findings are counted one by one
    // further down. A finding thus counts once, on the side that holds it.
    add_totals(end.totals, config.totals);
  }
  writer.begin_archive_findings();
  for (const Found& each : archive.found) {
    writer.archive_finding(each);
    count_finding(end.totals, each.severity);
  }
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    // Unneeded members are counted from the verdicts, not from the findings, so a member can be
    // unneeded without any finding about it.
    if (archive.verdicts[i].state != MemberState::Unneeded) continue;
    ++end.totals.unneeded_members;
    // The stored size is summed, not the unpacked one, as the share is taken of the archive's own
    // bytes.
    end.totals.unneeded_bytes += archive.members[i].compressed_size;
  }
  end.hints = hints;
  end.archive_bytes = 2000;
  // `end` points into the caller's archive and copies neither list, so both must stay unchanged
  // until end_archive has returned.
  end.members = &archive.members;
  end.verdicts = &archive.verdicts;
  end.pruned = archive.pruned;
  writer.end_archive(end);
}

// A whole run in one format, as the reporting writes it, of an archive of 2,000 bytes.
std::string written(Format format, const std::vector<AuditedConfig>& configs,
                    const std::vector<Hint>& hints, Style style = {},
                    const ArchiveEnd& archive = {}) {
  // Declared before the output that writes into it, so that it is destroyed after it.
  std::string text;
  common::Output out;
  common::output_to_string(out, &text);
  WriterSettings settings;
  settings.format = format;
  // Always or Never, not Auto, so that the colours follow the style asked for and not whether the
  // output counts as a terminal.
  settings.colour = style.colour ? ColourWhen::Always : ColourWhen::Never;
  // make_writer takes this as its cue to show control characters in the text formats; long shows
  // them regardless.
  settings.terminal = style.escape;
  const std::unique_ptr<Writer> writer = make_writer(settings, out);
  writer->begin_output();
  write_archive(*writer, {&archive.members, "lion.ztd", archive.folder}, configs, hints, archive);
  writer->end_output();
  // The text is complete once end_output has run and the output is flushed, so both come before
  // the return.
  common::flush_output(out);
  return text;
}

// The unpacked size comes first, then the stored size. Both are 64-bit numbers, so swapping them
// compiles and changes the sums.
Member member_of(const std::string& name, std::uint64_t size, std::uint64_t stored) {
  Member member;
  member.name = name;
  member.uncompressed_size = size;
  member.compressed_size = stored;
  return member;
}

// The default reason is a filler for states that have none to give: a Needed member made this way
// still has a null reason in JSON.
MemberVerdict verdict_of(MemberState state, Kind reason = Kind::Unread) {
  MemberVerdict verdict;
  verdict.state = state;
  verdict.reason = reason;
  return verdict;
}

// The flag tells a known size of 0 from an unknown size: with it JSON shows 0, without it null.
Found sized(Found made, std::uint64_t size, std::uint64_t stored) {
  made.sized = true;
  made.size = size;
  made.stored_size = stored;
  return made;
}

// What a function writes to a file, read back.
template <typename Write> std::string written_to_file(Write write) {
  // A temporary file, which the C library removes when it is closed, since the functions under
  // test write to a FILE and not to an Output.
  std::FILE* file = std::tmpfile();
  write(file);
  // A stream open for both has to be repositioned between writing and reading, and the reading
  // must start at the first byte.
  std::rewind(file);
  std::string text;
  // The character is kept as an int until it has been compared with EOF; as a char, a byte of 0xFF
  // could be taken for the end.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// A warning with a line, shared by many tests. Its path is the missing file, while its file is the
// config that names it.
const Found k_missing = found(Severity::Warning, Kind::MissingFile, "animals/lion/roar.wav",
                              "lion.uca", 3, "animals/lion/roar.wav is not in ztd");
// The counterpart without a line: a finding about a whole file, where the path and the file are
// the same.
const Found k_unused = found(Severity::Efficiency, Kind::UnusedFile, "animals/lion/purr.wav",
                             "animals/lion/purr.wav", 0, "animals/lion/purr.wav not in uca");

TEST(Formats, WritesTheJsonDocumentThatOneDumpGives) {
  Found duplicate = found(Severity::Efficiency, Kind::Duplicate, "animals/lion/b.txt",
                          "animals/lion/b.txt", 0, "animals/lion/b.txt is duplicate");
  // The related path and the member holding it are separate fields, which JSON joins in one
  // "related" object.
  duplicate.related = "animals/lion/a.txt";
  duplicate.related_member = "animals/lion/a.txt";
  Found note = found(Severity::Note, Kind::OutsideAnimal, "animals/lynx/x.wav", "lion.uca", 4,
                     "animals/lynx/x.wav is not in ztd");
  AuditedConfig on_disk = config_of("disk/lion.uca", {k_missing});
  // An empty member marks a config read from disk and not from the archive; JSON gives it as null
  // while "file" keeps the path.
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
    SCOPED_TRACE(row.name);
    const std::string text = written(Format::Json, row.configs, row.hints);
    const Json document = Json::parse(text);
    // Parsing the text and dumping it again must give the same bytes. As ordered_json keeps the
    // fields in the order read, this pins the indentation, the separators and the final newline,
    // which a writer that puts the document together piece by piece could get wrong.
    EXPECT_EQ(document.dump(2) + "\n", text);
    EXPECT_EQ(document["archive"], "lion.ztd");
    // Checked for the row without configs or hints too, where both arrays must be there and empty.
    EXPECT_EQ(document["configs"].size(), row.configs.size());
    EXPECT_EQ(document["hints"].size(), row.hints.size());
  }
  // The fields that stand for nothing are null.
  const Json document = Json::parse(written(
      Format::Json, {config_of("lion.uca", {k_missing}), on_disk, config_of("b.ai", {duplicate})},
      {hint("wrong_top_folder", "lion.ztd", 0, "m")}));
  EXPECT_EQ(document["configs"][1]["member"], nullptr);
  EXPECT_EQ(document["configs"][1]["file"], "disk/lion.uca");
  EXPECT_EQ(document["configs"][0]["findings"][0]["related"], nullptr);
  EXPECT_EQ(document["configs"][0]["findings"][0]["line"], 3);
  EXPECT_EQ(document["configs"][2]["findings"][0]["line"], nullptr);
  // The parentheses keep the commas between the braces from splitting the macro's arguments.
  EXPECT_EQ(document["configs"][2]["findings"][0]["related"],
            (Json{{"path", "animals/lion/a.txt"}, {"member", "animals/lion/a.txt"}}));
  EXPECT_EQ(document["hints"][0]["member"], nullptr);
  EXPECT_EQ(document["hints"][0]["line"], nullptr);
  EXPECT_EQ(document["tool"], (Json{{"name", "ztd-audit"}, {"version", ZTD_VERSION}}));
  // Written as a number, so raising k_json_schema fails here until the test is changed as well.
  EXPECT_EQ(document["schema"], 2);
  // An empty path is null as well, for a finding about the archive that has no path to name.
  const Found backslash =
      found(Severity::Error, Kind::Backslash, "", "lion.ztd", 0, "Pal file path has backslash");
  EXPECT_EQ(Json::parse(written(Format::Json, {config_of("b.ai", {backslash})},
                                {}))["configs"][0]["findings"][0]["path"],
            nullptr);
  // k_missing never went through sized(), so its size is unknown, not 0.
  EXPECT_EQ(document["configs"][0]["findings"][0]["size"], nullptr);
  EXPECT_EQ(document["configs"][0]["findings"][0]["keep"], nullptr);
  // Unlike the single values above, a list with nothing in it stays an empty array, so a reader
  // can loop over it without a check.
  EXPECT_EQ(document["findings"], Json::array());
  EXPECT_EQ(document["pruned"], nullptr);
  // Two warnings, because k_missing stands in lion.uca and again in the config on disk; the
  // duplicate in b.ai is the one efficiency message. Comparing ordered_json objects compares the
  // order of their fields too.
  EXPECT_EQ(document["totals"], (Json{{"errors", 0},
                                      {"warnings", 2},
                                      {"efficiency", 1},
                                      {"notes", 0},
                                      {"unneeded_members", 0},
                                      {"unneeded_bytes", 0},
                                      {"archive_bytes", 2000}}));
}

TEST(Formats, GivesTheMembersTheirSizesStatesAndWhatACopyLeftOut) {
  // A size known to be 0, the case that could be mixed up with an unknown one.
  AuditedConfig config = config_of("lion.uca", {sized(k_unused, 0, 0)});
  // Set after the totals were counted, which is harmless as they depend on the severity alone.
  config.found[0].keep = "animals/lion/Purr.wav";
  ArchiveEnd archive;
  // Thumbs.db is 6,000,000,000 bytes, 5,000,000,000 of them stored; both exceed 4,294,967,295, the
  // most that 32 bits hold, so a size narrowed on its way would show.
  archive.members = {member_of("lion.uca", 10, 8), member_of("animals/lion/purr.wav", 0, 0),
                     member_of("Thumbs.db", 6000000000, 5000000000)};
  archive.verdicts = {verdict_of(MemberState::Needed),
                      verdict_of(MemberState::Unneeded, Kind::UnusedFile),
                      verdict_of(MemberState::Unneeded, Kind::Litter)};
  // The path is in lower case while the file keeps the member's own spelling.
  archive.found = {sized(
      found(Severity::Efficiency, Kind::Litter, "thumbs.db", "Thumbs.db", 0, "Thumbs.db is litter"),
      6000000000, 5000000000)};
  Pruned pruned;
  pruned.out = "clean.ztd";
  // An index into archive.members, here Thumbs.db, with its reason at the same position in
  // `reasons`.
  pruned.members = {2};
  pruned.reasons = {Kind::Litter};
  pruned.size = 6000000000;
  pruned.stored_size = 5000000000;
  // Points at the local above, which lives until the test ends and so through both calls of
  // written().
  archive.pruned = &pruned;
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
  // The verdict holds the helper's default reason, Unread, yet a needed member's reason comes out
  // as null.
  EXPECT_EQ(document["members"][0], (Json{{"name", "lion.uca"},
                                          {"size", 10},
                                          {"stored_size", 8},
                                          {"state", "needed"},
                                          {"reason", nullptr}}));
  EXPECT_EQ(document["members"][2]["state"], "unneeded");
  EXPECT_EQ(document["members"][2]["reason"], "litter");
  EXPECT_EQ(document["pruned"]["out"], "clean.ztd");
  // Json::array states that this is a list; nlohmann/json would otherwise guess from the braces
  // whether a list or an object is meant.
  EXPECT_EQ(document["pruned"]["members"], (Json::array({{{"name", "Thumbs.db"},
                                                          {"size", 6000000000},
                                                          {"stored_size", 5000000000},
                                                          {"reason", "litter"}}})));
  EXPECT_EQ(document["pruned"]["stored_size"], 5000000000);
  // The empty purr.wav counts as a member and adds no bytes.
  EXPECT_EQ(document["totals"]["unneeded_members"], 2);
  // Far more than the 2,000 bytes that write_archive gives as the archive's size. In long below,
  // 5,000,000,000 / 2,000 is 2,500,000, printed as 250000000%, so the share is neither capped at
  // 100% nor overflows.
  EXPECT_EQ(document["totals"]["unneeded_bytes"], 5000000000);
  // One from the config and one from the archive's own findings.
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

// Calls write_pruned_list directly, as this list goes to standard error and not through a Writer.
TEST(Formats, ListsWhatACopyLeftOutOnStandardError) {
  // The names and sizes differ in length, so the expected text shows the names padded on the right
  // and the sizes on the left. kept.uca isn't among the pruned indexes and must not be listed.
  const std::vector<Member> members = {member_of("a.psd", 300000, 262144),
                                       member_of("animals/x/Thumbs.db", 11, 11),
                                       member_of("kept.uca", 5, 5)};
  Pruned pruned;
  pruned.out = "clean.ztd";
  pruned.members = {0, 1};
  pruned.reasons = {Kind::Litter, Kind::Litter};
  // The sum of 262144 and 11. It is shown as 256 KiB, and 377856 bytes, which are 369 * 1024, as
  // 369 KiB.
  pruned.stored_size = 262155;
  EXPECT_EQ(written_to_file([&](std::FILE* file) {
              write_pruned_list(file, pruned, members, 377856, {false, true});
            }),
            "ztd-audit: left out of clean.ztd:\n"
            "  a.psd                  256 KiB  litter\n"
            "  animals/x/Thumbs.db   11 bytes  litter\n"
            "ztd-audit: wrote clean.ztd, leaving out 2 members, 256 KiB of 369 KiB\n");
  // With no members left out, the list and its heading disappear and the closing line stays, with
  // zero counts. The reasons are still filled in, so the members decide what is listed.
  pruned.members.clear();
  pruned.stored_size = 0;
  EXPECT_EQ(written_to_file([&](std::FILE* file) {
              write_pruned_list(file, pruned, members, 377856, {false, true});
            }),
            "ztd-audit: wrote clean.ztd, leaving out 0 members, 0 bytes of 369 KiB\n");
  // A repair adds a last line even though nothing was left out. The doubled backslash is a single
  // one in the text.
  pruned.repair = "3 members stored with \\ are named with /";
  EXPECT_EQ(written_to_file([&](std::FILE* file) {
              write_pruned_list(file, pruned, members, 377856, {false, true});
            }),
            "ztd-audit: wrote clean.ztd, leaving out 0 members, 0 bytes of 369 KiB\n"
            "ztd-audit: repaired in clean.ztd: 3 members stored with \\ are named with /\n");
}

// Names in an archive are bytes of no sure encoding, while JSON has to be valid UTF-8. Replacing
// bad bytes one for one keeps the rest of a name readable.
TEST(Formats, ReplacesEachByteThatIsNotUtf8InJson) {
  // Three cases: a lone 0xE9, which starts a sequence that the dot after it breaks off; 0xE9 and
  // 0xFF together, which give two replacements; and a valid two-byte letter followed by a 0xC3
  // that the text's end cuts short.
  const Found odd = found(Severity::Efficiency, Kind::UnusedFile, "animals/lion/caf\xe9.wav",
                          "animals/lion/caf\xe9\xff.wav", 0, "caf\xc3\xa9 \xc3");
  const std::string text = written(Format::Json, {config_of("li\xe9n.uca", {odd})}, {});
  const Json document = Json::parse(text);
  EXPECT_EQ(document.dump(2) + "\n", text);
  const Json& config = document["configs"][0];
  // The hex escape in the heading ends at the n, which is not a hex digit, so the bad byte is 0xE9
  // and the n survives.
  EXPECT_EQ(config["config"], "li\xef\xbf\xbdn.uca");
  EXPECT_EQ(config["findings"][0]["path"], "animals/lion/caf\xef\xbf\xbd.wav");
  EXPECT_EQ(config["findings"][0]["file"], "animals/lion/caf\xef\xbf\xbd\xef\xbf\xbd.wav");
  // Valid UTF-8 stays as it is, not escaped.
  EXPECT_EQ(config["findings"][0]["message"], "caf\xc3\xa9 \xef\xbf\xbd");
  // Looks in the raw text, because parsing would turn an escaped letter back into the same bytes
  // and hide the difference.
  EXPECT_NE(text.find("caf\xc3\xa9 "), std::string::npos);
}

// Covers what a line owes to each field: its place, its severity and its message, with the totals
// as the last line.
TEST(Formats, WritesOneLongLinePerFindingAndTheTotals) {
  // 0x1B is the escape character, shown as ^[ since 0x1B + 0x40 is the code of [. With the bracket
  // that already follows it in the name, the output reads ^[[2j.
  const Found error = found(Severity::Error, Kind::Dir1Missing, "x\x1b[2j", "walk.ani", 1,
                            "dir1 setting of x\x1b[2j");
  const Found note = found(Severity::Note, Kind::OutsideAnimal, "animals/lynx/x.wav", "lion.uca", 4,
                           "animals/lynx/x.wav is not in ztd");
  // The lines come out in the order of the findings, config by config, not sorted by severity. The
  // hint passed along leaves no trace in long's output.
  const std::vector<AuditedConfig> configs = {config_of("lion.uca", {k_missing, k_unused, note}),
                                              config_of("b.ai", {error})};
  // Control characters are shown as ^X in long wherever it goes.
  EXPECT_EQ(written(Format::Long, configs, {hint("value_cut", "lion.uca", 2, "cut")}),
            "lion.uca:3: warning: animals/lion/roar.wav is not in ztd\n"
            "animals/lion/purr.wav:1: efficiency: animals/lion/purr.wav not in uca\n"
            "lion.uca:4: note: animals/lynx/x.wav is not in ztd\n"
            "walk.ani:1: error: dir1 setting of x^[[2j\n"
            "totals: 1 error, 1 warning, 1 efficiency message, 1 note; 0 unneeded members, 0 "
            "bytes of 2.0 KiB (0%)\n");
  // With colours on, the codes wrap the severity and its colon and are reset before the message,
  // and the name's own escape character is still made visible.
  EXPECT_EQ(written(Format::Long, {config_of("b.ai", {error})}, {}, {true, true}),
            "walk.ani:1: \x1b[1;31merror:\x1b[0m dir1 setting of x^[[2j\n"
            "totals: 1 error, 0 warnings, 0 efficiency messages, 0 notes; 0 unneeded members, 0 "
            "bytes of 2.0 KiB (0%)\n");
  // The totals line is written even for a run without configs, so whoever reads the output finds
  // it in every case.
  EXPECT_EQ(written(Format::Long, {}, {}),
            "totals: 0 errors, 0 warnings, 0 efficiency messages, 0 notes; 0 unneeded members, 0 "
            "bytes of 2.0 KiB (0%)\n");
}

// A workflow command is one line whose properties end at a comma or a colon, so a name or message
// that holds such characters must not reach it as it is.
TEST(Formats, WritesGithubCommandsWithTheirEscapes) {
  // The file and the message need different escapes. In the file, %, the comma and the colon
  // become %25, %2C and %3A; in the message the comma and the colon stay, while %, carriage return
  // and line feed become %25, %0D and %0A.
  const Found odd =
      found(Severity::Error, Kind::PaletteMissing, "p", "a%b,c:d.pal", 0, "50% of a,b:c\r\nnext");
  const Found note = found(Severity::Note, Kind::OutsideAnimal, "x", "lion.uca", 4, "far");
  // Efficiency messages, notes and hints all become ::notice, so a title tells them apart; errors
  // and warnings carry none. The line is left out where it is 0.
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
  // Byte 7 is shown as ^G, since 7 + 0x40 is the code of G. A hint without a line gives the file
  // alone, without a number after it.
  EXPECT_EQ(written_to_file([](std::FILE* file) {
              write_hints(file,
                          {hint("wrong_top_folder", "lion.ztd", 0, "top"),
                           hint("value_cut", "lion.uca", 2, "cut \x07")},
                          {false, true});
            }),
            "ztd-audit: hint: lion.ztd: top\n"
            "ztd-audit: hint: lion.uca:2: cut ^G\n");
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
    // The rows have errors as well, so the row without notes shows that other findings don't bring
    // out the line.
    totals.notes = row.notes;
    totals.errors = 3;
    // The row's number of notes goes into the failure message, as the rows have no name.
    EXPECT_EQ(written_to_file([&](std::FILE* file) { write_note_count(file, totals); }), row.text)
        << row.notes;
  }
  Totals totals;
  // Nothing is said about unneeded members when there are none, though the archive's size is
  // given.
  EXPECT_EQ(written_to_file([&](std::FILE* file) { write_unneeded_count(file, totals, 377856); }),
            "");
  totals.unneeded_members = 4;
  // 268288 is 262 * 1024, and 268288 / 377856 is 0.710, hence the 71% expected below.
  totals.unneeded_bytes = 268288;
  EXPECT_EQ(written_to_file([&](std::FILE* file) { write_unneeded_count(file, totals, 377856); }),
            "ztd-audit: note: 4 unneeded members, 262 KiB of 369 KiB (71%); --format long lists "
            "them\n");
}

// A run of every severity: an error at a line, a warning, a duplicate of an earlier file whose
// name needs escaping, a note, a litter finding of the archive, and hints at a line and at the
// archive itself.
struct SeverityRun {
  std::vector<AuditedConfig> configs;
  std::vector<Hint> hints;
  ArchiveEnd archive;
};

// The one run behind the SARIF, code quality and page tests, so their expected counts, orders and
// sizes all change with it. It gives 4 findings of a config, 1 of the archive and 2 hints, which
// makes 7 results.
SeverityRun every_severity() {
  SeverityRun run;
  const Found error = found(Severity::Error, Kind::Dir1Missing, "gone", "animals/lion/walk.ani", 3,
                            "\".ani\" dir1 setting of gone is not in ztd");
  // The space in the name has to be encoded where a format writes a URI.
  Found duplicate = found(Severity::Efficiency, Kind::Duplicate, "animals/lion/b c.txt",
                          "animals/lion/b c.txt", 0, "animals/lion/b c.txt is duplicate");
  // Angle brackets check the escaping twice: as markup in the page and as characters not allowed
  // in a URI in SARIF.
  duplicate.related = "animals/lion/<a>.txt";
  duplicate.related_member = "animals/lion/<a>.txt";
  const Found note = found(Severity::Note, Kind::OutsideAnimal, "animals/lynx/x.wav", "lion.uca", 4,
                           "animals/lynx/x.wav is not in ztd");
  // In the order warning, efficiency, note, error, which SARIF and code quality keep and which the
  // page regroups by severity.
  run.configs = {config_of("lion.uca", {k_missing, duplicate, note, error})};
  run.hints = {hint("wrong_top_folder", "lion.ztd", 0, "every member lies under clean/"),
               hint("value_cut", "lion.uca", 2, "only \"a\" of \"a b\"")};
  run.hints[0].member = "";
  // The stored sizes, given last, are what the page adds up: 30 + 0 + 20 needed, 7 + 100 unneeded
  // and 5 unread. The animals/ entry is a folder's own, and the name with <img would become a tag
  // if it were not escaped.
  run.archive.members = {member_of("lion.uca", 40, 30),
                         member_of("animals/", 0, 0),
                         member_of("animals/lion/walk.ani", 50, 20),
                         member_of("animals/lion/<img src=x onerror=alert(1)>.wav", 9, 7),
                         member_of("animals/lion/Thumbs.db", 300, 100),
                         member_of("animals/lion/readme.md", 5, 5)};
  run.archive.verdicts = {verdict_of(MemberState::Needed),
                          verdict_of(MemberState::Needed),
                          verdict_of(MemberState::Needed),
                          verdict_of(MemberState::Unneeded, Kind::UnusedFile),
                          verdict_of(MemberState::Unneeded, Kind::Litter),
                          verdict_of(MemberState::Unread)};
  // Index 5 is readme.md. Its detail is the text that the page puts after "not read:".
  run.archive.verdicts[5].detail = "read by no audit";
  // Sized as the member is, 300 bytes and 100 stored. The other unneeded member has no finding, so
  // the unneeded members and the litter findings differ in number.
  run.archive.found = {sized(found(Severity::Efficiency, Kind::Litter, "animals/lion/thumbs.db",
                                   "animals/lion/Thumbs.db", 0, "animals/lion/Thumbs.db is litter"),
                             300, 100)};
  return run;
}

// Passes the default style, without colours, as SARIF, code quality and the page take none from
// make_writer.
std::string written(Format format, const SeverityRun& run) {
  return written(format, run.configs, run.hints, {}, run.archive);
}

// "URI LINE", and " MEMBER" for a member of an archive; a base id would follow the URI.
std::string location_of(const Json& location) {
  const Json& physical = location["physicalLocation"];
  const Json& artifact = physical["artifactLocation"];
  std::string text = artifact["uri"].get<std::string>();
  // Appended when present, so every expected location without it also proves that no base id was
  // written.
  if (artifact.contains("uriBaseId")) text += " " + artifact["uriBaseId"].get<std::string>();
  text += " " + std::to_string(physical["region"]["startLine"].get<std::size_t>());
  // Asked first because reading a missing key of a const Json with [] is undefined behaviour.
  if (location.contains("logicalLocations"))
    text += " " + location["logicalLocations"][0]["name"].get<std::string>();
  return text;
}

TEST(Formats, WritesOneSarifRunWithARuleForEachKindAndAResultForEachFinding) {
  const std::string text = written(Format::Sarif, every_severity());
  const Json log = Json::parse(text);
  EXPECT_EQ(log.dump(2) + "\n", text);
  EXPECT_EQ(log["version"], "2.1.0");
  EXPECT_EQ(log["$schema"], "https://json.schemastore.org/sarif-2.1.0.json");
  // An assertion that ends the test, since run 0 is read right after it.
  ASSERT_EQ(log["runs"].size(), 1u);
  const Json& run = log["runs"][0];
  const Json& driver = run["tool"]["driver"];
  EXPECT_EQ(driver["name"], "ztd-audit");
  EXPECT_EQ(driver["version"], ZTD_VERSION);
  // The project has no address of its own to name.
  EXPECT_FALSE(driver.contains("informationUri"));
  // Every kind that a finding of ztd-audit can have, and every hint, has its rule once.
  std::vector<std::string> ids;
  for (const Json& rule : driver["rules"]) {
    ids.push_back(rule["id"]);
    EXPECT_FALSE(rule["shortDescription"]["text"].get<std::string>().empty()) << rule["id"];
    EXPECT_FALSE(rule["fullDescription"]["text"].get<std::string>().empty()) << rule["id"];
    // Code scanning shows a rule's help with each of its results, and takes no rule without.
    EXPECT_FALSE(rule["help"]["text"].get<std::string>().empty()) << rule["id"];
    // The two forms of the help must hold the same text, so neither can fall behind the other.
    EXPECT_EQ(rule["help"]["markdown"], rule["help"]["text"]) << rule["id"];
    EXPECT_FALSE(rule.contains("helpUri")) << rule["id"];
  }
  std::vector<std::string> expected;
  // Builds the list by counting from 0 to NeededByArchive, so it relies on the kinds being
  // numbered without gaps and on that one being the last. Replayed and ValueCut are skipped
  // because they must have no rule of their own.
  for (int kind = 0; kind <= static_cast<int>(Kind::NeededByArchive); ++kind)
    if (kind != static_cast<int>(Kind::Replayed) && kind != static_cast<int>(Kind::ValueCut))
      expected.emplace_back(findings::kind_name(static_cast<Kind>(kind)));
  // The hints' rules follow the kinds', in the order of k_hint_forms, under a "hint/" prefix that
  // keeps them apart from the kinds.
  for (const HintForm& form : k_hint_forms) expected.push_back("hint/" + std::string(form.name));
  EXPECT_EQ(ids, expected);
  // Rule 2 is the duplicate's, as its help text below confirms. SARIF has no efficiency level, so
  // the level is note and a property keeps the real severity.
  EXPECT_EQ(driver["rules"][2]["defaultConfiguration"]["level"], "note");
  EXPECT_EQ(driver["rules"][2]["properties"]["severity"], "efficiency");
  EXPECT_EQ(driver["rules"][2]["help"]["text"], findings::about(Kind::Duplicate).explanation);
  EXPECT_EQ(driver["rules"].back()["help"]["text"], k_hint_forms[k_hint_kinds - 1].explanation);

  const struct {
    const char* rule;
    const char* level;
    const char* severity;
    std::string location;
  } results[] = {
      {"missing_file", "warning", "warning", "lion.ztd 1 lion.uca"},
      {"duplicate", "note", "efficiency", "lion.ztd 1 animals/lion/b c.txt"},
      {"outside_animal", "note", "note", "lion.ztd 1 lion.uca"},
      {"dir1_missing", "error", "error", "lion.ztd 1 animals/lion/walk.ani"},
      {"litter", "note", "efficiency", "lion.ztd 1 animals/lion/Thumbs.db"},
      {"hint/wrong_top_folder", "note", "note", "lion.ztd 1"},
      {"hint/value_cut", "note", "note", "lion.ztd 1 lion.uca"},
  };
  // The lengths must agree before the loop uses one index for both.
  ASSERT_EQ(run["results"].size(), std::size(results));
  std::set<std::string> fingerprints;
  for (std::size_t i = 0; i < std::size(results); ++i) {
    const Json& result = run["results"][i];
    SCOPED_TRACE(results[i].rule);
    EXPECT_EQ(result["ruleId"], results[i].rule);
    // ruleIndex is a position in the rules array, so a rule added or moved without it would point
    // results at the wrong rule; the id found there must be the result's own.
    EXPECT_EQ(driver["rules"][result["ruleIndex"].get<std::size_t>()]["id"], results[i].rule);
    EXPECT_EQ(result["level"], results[i].level);
    EXPECT_EQ(result["properties"]["severity"], results[i].severity);
    EXPECT_EQ(location_of(result["locations"][0]), results[i].location);
    fingerprints.insert(result["partialFingerprints"]["ztdAudit/v1"].get<std::string>());
  }
  // A set drops repeats, so equal sizes mean that no two results share a fingerprint.
  EXPECT_EQ(fingerprints.size(), std::size(results));
  // The first run of an archive's name carries no number; the test of several runs shows the
  // numbered ones.
  EXPECT_EQ(run["automationDetails"]["id"], "ztd-audit/lion.ztd/");
  // Code scanning cannot show a member: the message names it and its line.
  EXPECT_EQ(run["results"][0]["message"]["text"].get<std::string>().compare(0, 12, "lion.uca:3: "),
            0);
  // Its message already starts with the member's name, so no prefix is added, unlike the missing
  // file's.
  const Json& duplicate = run["results"][1];
  EXPECT_EQ(duplicate["message"]["text"], "animals/lion/b c.txt is duplicate");
  EXPECT_EQ(duplicate["properties"]["config"], "lion.uca");
  ASSERT_EQ(duplicate["relatedLocations"].size(), 1u);
  // No member follows the line here: this location has no logical one, and its message names the
  // earlier file instead.
  EXPECT_EQ(location_of(duplicate["relatedLocations"][0]), "lion.ztd 1");
  EXPECT_EQ(duplicate["relatedLocations"][0]["message"]["text"],
            "The earlier file with the same CRC-32, animals/lion/<a>.txt");
  // Result 4 is the litter finding, which belongs to the archive and to none of its configs.
  EXPECT_FALSE(run["results"][4]["properties"].contains("config"));
  // The stored size given to sized(), not the 300 bytes unpacked.
  EXPECT_EQ(run["results"][4]["properties"]["storedSize"], 100);
  EXPECT_FALSE(run.contains("originalUriBaseIds"));
}

TEST(Formats, PlacesAFolderMembersSarifResultsRelativeToTheFolder) {
  SeverityRun folder = every_severity();
  // The one change from the run of an archive, so every difference in the results comes from the
  // folder.
  folder.archive.folder = true;
  // Copied and not held by reference, as the parsed document is gone at the end of the statement.
  const Json run = Json::parse(written(Format::Sarif, folder))["runs"][0];
  // Each result at its file, relative to the folder the run started in, with no base to resolve.
  EXPECT_EQ(location_of(run["results"][0]["locations"][0]), "lion.ztd/lion.uca 3");
  EXPECT_EQ(location_of(run["results"][1]["locations"][0]), "lion.ztd/animals/lion/b%20c.txt 1");
  EXPECT_EQ(location_of(run["results"][1]["relatedLocations"][0]),
            "lion.ztd/animals/lion/%3Ca%3E.txt 1");
  // The place now gives the file and the line, so the message no longer repeats them.
  EXPECT_EQ(run["results"][0]["message"]["text"].get<std::string>().find("lion.uca:"),
            std::string::npos);
}

// Code scanning takes one run per tool and automation id from an upload.
TEST(Formats, GivesEachSarifRunAnAutomationIdOfItsOwn) {
  std::string text;
  common::Output out;
  common::output_to_string(out, &text);
  // Driven by hand, because written() handles a single archive and the ids depend on several going
  // through the same writer.
  const std::unique_ptr<Writer> writer = make_sarif_writer(out);
  // One empty list serves all three places, which keep a pointer to it.
  const std::vector<Member> members;
  const Places places[] = {{&members, "lion.ztd", false},
                           {&members, "mods/lion.ztd", false},
                           {&members, "lion.ztd/", true}};
  writer->begin_output();
  for (const Places& archive : places) {
    writer->begin_archive(archive, 0);
    // An empty RunEnd, whose members and verdicts are null: a run without any config still has to
    // give a whole SARIF run with its id.
    writer->end_archive({});
  }
  writer->end_output();
  common::flush_output(out);
  const Json log = Json::parse(text);
  ASSERT_EQ(log["runs"].size(), 3u);
  EXPECT_EQ(log["runs"][0]["automationDetails"]["id"], "ztd-audit/lion.ztd/");
  // The id uses the last part of the path, so mods/lion.ztd clashes with the first archive and
  // gets -2. The folder lion.ztd/ loses its slash, clashes too and gets -3.
  EXPECT_EQ(log["runs"][1]["automationDetails"]["id"], "ztd-audit/lion.ztd-2/");
  EXPECT_EQ(log["runs"][2]["automationDetails"]["id"], "ztd-audit/lion.ztd-3/");
}

// A code quality issue as one line: its check, severity, path, line and description.
std::string issue_of(const Json& issue) {
  // Reads four of an issue's five fields. The fingerprint is left to tests of its own, as it isn't
  // meant to be read.
  return issue["check_name"].get<std::string>() + " " + issue["severity"].get<std::string>() + " " +
         issue["location"]["path"].get<std::string>() + ":" +
         std::to_string(issue["location"]["lines"]["begin"].get<std::size_t>()) + " " +
         issue["description"].get<std::string>();
}

// Every issue's fingerprint, each once.
std::set<std::string> fingerprints_of(const Json& issues) {
  // Comparing this set's size with the number of issues tells whether any fingerprint occurs
  // twice.
  std::set<std::string> prints;
  for (const Json& issue : issues) prints.insert(issue["fingerprint"].get<std::string>());
  return prints;
}

TEST(Formats, WritesOneCodeQualityIssuePerFindingAndHint) {
  const std::string text = written(Format::CodeQuality, every_severity());
  const Json issues = Json::parse(text);
  EXPECT_EQ(issues.dump(2) + "\n", text);
  // A member of the archive lies on the archive, at its first line; its description names the
  // member, and the line in it.
  const char* const expected[] = {
      "missing_file major lion.ztd:1 lion.uca:3: animals/lion/roar.wav is not in ztd",
      "duplicate minor lion.ztd:1 animals/lion/b c.txt is duplicate",
      "outside_animal info lion.ztd:1 lion.uca:4: animals/lynx/x.wav is not in ztd",
      "dir1_missing critical lion.ztd:1 animals/lion/walk.ani:3: \".ani\" dir1 setting of gone "
      "is not in ztd",
      "litter minor lion.ztd:1 animals/lion/Thumbs.db is litter",
      "hint/wrong_top_folder info lion.ztd:1 every member lies under clean/",
      "hint/value_cut info lion.ztd:1 lion.uca:2: only \"a\" of \"a b\"",
  };
  ASSERT_TRUE(issues.is_array());
  ASSERT_EQ(issues.size(), std::size(expected));
  // The severities map to GitLab's as error to critical, warning to major, efficiency to minor,
  // and notes and hints to info.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(issue_of(issues[i]), expected[i]);
    // The check, the description, the severity, the location and the fingerprint, and nothing
    // besides.
    EXPECT_EQ(issues[i].size(), 5u) << expected[i];
  }
  // The fingerprints are those of the SARIF log's results: of the kind, the config, the member
  // and the line.
  Fingerprints prints;
  EXPECT_EQ(issues[0]["fingerprint"], prints.next("missing_file", "lion.uca", "lion.uca", 3));
  // Here the line is 0, not the 1 that the place shows for a finding about a whole file.
  EXPECT_EQ(issues[1]["fingerprint"],
            prints.next("duplicate", "lion.uca", "animals/lion/b c.txt", 0));
  EXPECT_EQ(fingerprints_of(issues).size(), issues.size());
  // Nothing to tell is an empty array.
  EXPECT_EQ(written(Format::CodeQuality, {config_of("lion.uca", {})}, {}), "[]\n");
}

TEST(Formats, PlacesAFolderMembersCodeQualityIssuesAtTheirFilesAndLines) {
  SeverityRun folder = every_severity();
  folder.archive.folder = true;
  const Json issues = Json::parse(written(Format::CodeQuality, folder));
  // Four findings of the config, one of the archive and two hints.
  ASSERT_EQ(issues.size(), 7u);
  EXPECT_EQ(issue_of(issues[0]),
            "missing_file major lion.ztd/lion.uca:3 animals/lion/roar.wav is not in ztd");
  // A finding about a whole file lies at its first line.
  EXPECT_EQ(issue_of(issues[1]),
            "duplicate minor lion.ztd/animals/lion/b c.txt:1 animals/lion/b c.txt is duplicate");
  // A hint about the archive itself has no member to lie at, so it stays at the folder's own path.
  EXPECT_EQ(issue_of(issues[5]),
            "hint/wrong_top_folder info lion.ztd:1 every member lies under clean/");
}

// The member of an archive is named once: a message that names it as a whole goes as it is.
TEST(Formats, NamesTheMemberOfAnArchiveInACodeQualityDescription) {
  // A name counts as named when it stands whole in the message. In animals/lion/a.txt it is the
  // end of a longer path, and in a.uca.bak the start of a longer name, so both get the prefix. The
  // full stop that ends "a.txt." does not make it another name.
  const struct {
    const char* member;
    const char* message;
    const char* description;
  } rows[] = {
      {"a.txt", "a.txt is litter", "a.txt is litter"},
      {"a.txt", "the archive holds a.txt, which differs", "the archive holds a.txt, which differs"},
      {"a.txt", "nothing needs a.txt.", "nothing needs a.txt."},
      {"a.txt", "animals/lion/a.txt is litter", "a.txt: animals/lion/a.txt is litter"},
      {"a.uca", "a.uca.bak is litter", "a.uca: a.uca.bak is litter"},
      {"lion.uca", "roar.wav is not in ztd", "lion.uca: roar.wav is not in ztd"},
      // Bytes that are not UTF-8 are replaced, in the prefix as elsewhere.
      {"caf\xe9.wav", "unread", "caf\xef\xbf\xbd.wav: unread"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    ArchiveEnd archive;
    archive.found = {found(Severity::Note, Kind::Unread, row.member, row.member, 0, row.message)};
    const Json issues = Json::parse(written(Format::CodeQuality, {}, {}, {}, archive));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]["description"], row.description);
    // The member appears in the description alone; the path stays the archive's.
    EXPECT_EQ(issues[0]["location"]["path"], "lion.ztd");
  }
}

// Several archives: one array of every archive's issues, whose fingerprints stay apart where
// two archives or folders hold the same members with the same findings.
TEST(Formats, WritesTheCodeQualityIssuesOfSeveralArchivesInOneArray) {
  const SeverityRun run = every_severity();
  std::string text;
  common::Output out;
  common::output_to_string(out, &text);
  WriterSettings settings;
  settings.format = Format::CodeQuality;
  // Tells the writer that more archives follow, so that their issues share one array.
  settings.several = true;
  const std::unique_ptr<Writer> writer = make_writer(settings, out);
  writer->begin_output();
  const char* const archives[] = {"lion.ztd", "mods/lion.ztd", "lion"};
  for (const char* archive : archives) {
    // Copied for each archive, since the folder flag changes and the members' address is handed to
    // the writer.
    ArchiveEnd end = run.archive;
    // Made a string for the comparison, as two char pointers would compare addresses.
    end.folder = std::string(archive) == "lion";
    std::vector<Hint> hints = run.hints;
    hints[0].file = archive; // the hint about the archive itself
    write_archive(*writer, {&end.members, archive, end.folder}, run.configs, hints, end);
  }
  writer->end_output();
  common::flush_output(out);
  const Json issues = Json::parse(text);
  EXPECT_EQ(issues.dump(2) + "\n", text);
  // Three archives with 7 issues each, so those of the second start at 7 and those of the third at
  // 14.
  ASSERT_EQ(issues.size(), 21u);
  EXPECT_EQ(issue_of(issues[0]),
            "missing_file major lion.ztd:1 lion.uca:3: animals/lion/roar.wav is not in ztd");
  EXPECT_EQ(issue_of(issues[7]),
            "missing_file major mods/lion.ztd:1 lion.uca:3: animals/lion/roar.wav is not in ztd");
  EXPECT_EQ(issue_of(issues[14]),
            "missing_file major lion/lion.uca:3 animals/lion/roar.wav is not in ztd");
  // The members, configs and lines are the same in all three archives, and the first two even
  // share a file name, so the archive has to enter into the fingerprint.
  EXPECT_EQ(fingerprints_of(issues).size(), issues.size());
}

// How often `part` is in `text`.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Moves on by one character after each match, so overlapping matches would count as well; the
  // tags searched for here can't overlap.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(Formats, WritesOnePageThatFetchesNothingRunsNothingAndEscapesEveryName) {
  const std::string page = written(Format::Html, every_severity());
  // The doctype and its line break are 16 characters, and the closing tag with its own is 8.
  EXPECT_EQ(page.compare(0, 16, "<!DOCTYPE html>\n"), 0);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  // Nothing that could load or run: no script, no address, and the hostile name as text.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // An address of any scheme would hold these characters, so the search covers links, images and
  // style sheets alike.
  EXPECT_EQ(page.find("://"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;.wav"), std::string::npos);
  EXPECT_NE(page.find("The other file: animals/lion/&lt;a&gt;.txt"), std::string::npos);
  // The page's own policy, which tells a browser to load nothing by default.
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  // Opening tags are counted with > or a space after the name, so that <li does not also match
  // <link. Equal counts catch an element left open, though not a wrong nesting.
  for (const char* tag : {"ul", "li", "details", "section", "span", "article"})
    EXPECT_EQ(count_of(page, "<" + std::string(tag) + ">") +
                  count_of(page, "<" + std::string(tag) + " "),
              count_of(page, "</" + std::string(tag) + ">"))
        << tag;
  // The config's findings by severity, gravest first, then the archive's.
  const std::size_t errors = page.find("Errors (1)"), warnings = page.find("Warnings (1)"),
                    efficiency = page.find("Efficiency (1)"), notes = page.find("Notes (1)"),
                    litter = page.find("animals/lion/Thumbs.db is litter");
  // A heading that is missing gives npos, the largest value, so it fails the comparison in which
  // it stands on the left.
  EXPECT_LT(errors, warnings);
  EXPECT_LT(warnings, efficiency);
  EXPECT_LT(efficiency, notes);
  EXPECT_LT(notes, litter);
  // The last position is never on the left above, so it needs this check: npos would pass as
  // coming after the notes.
  EXPECT_NE(litter, std::string::npos);
  // The tree: each folder once with the bytes below it, each member with its state, a folder's
  // own entry as the folder.
  EXPECT_NE(page.find("<span class=\"name\">animals/</span><span class=\"size\">132 bytes</span>"),
            std::string::npos);
  // 20 + 7 + 100 + 5 stored bytes lie under animals/lion/. animals/ holds nothing else, so both
  // folders show 132.
  EXPECT_NE(page.find("<span class=\"name\">lion/</span><span class=\"size\">132 bytes</span>"),
            std::string::npos);
  // animals/ has an entry of its own and lion/ is known from its members' paths alone; each is
  // still shown once.
  EXPECT_EQ(count_of(page, "<li class=\"folder\">"), 2u);
  // Six entries less the one for animals/, which is shown as a folder. The space ends the class
  // name and a state's class follows it.
  EXPECT_EQ(count_of(page, "<li class=\"member "), 5u);
  EXPECT_NE(page.find("<span class=\"name\">Thumbs.db</span><span class=\"state unneeded\">"
                      "unneeded: litter</span><span class=\"size\">100 bytes</span>"),
            std::string::npos);
  // The words after the colon are the verdict's detail. The bar checked below takes shares of
  // 2,000 bytes: 50 give 2.5%, 107 give 5.35%, 5 give 0.25%, and the remaining 1,838 give 91.9%.
  EXPECT_NE(page.find("<span class=\"state unread\">not read: read by no audit</span>"),
            std::string::npos);
  // The bar: the archive of 2,000 bytes, 50 needed, 107 unneeded, 5 unread, the rest its own.
  EXPECT_NE(page.find("<span class=\"needed\" style=\"width: 2.500%\"></span><span "
                      "class=\"unneeded\" style=\"width: 5.350%\"></span><span class=\"unread\" "
                      "style=\"width: 0.250%\"></span><span class=\"rest\" style=\"width: "
                      "91.900%\"></span>"),
            std::string::npos);
}

// The page's totals colour a count by its severity, and a count of none in a neutral colour;
// the runs are the page's main landmark, its footer outside it.
TEST(Formats, WritesThePageWithNeutralCountsOfNoneInsideItsMainLandmark) {
  const std::string clean = written(Format::Html, {config_of("lion.uca", {})}, {});
  // This run has no findings and no unneeded members, so all five counts are 0.
  EXPECT_EQ(count_of(clean, "<dd class=\"zero\">0</dd>"), 5u);
  const std::string page = written(Format::Html, every_severity());
  // The other run has at least one of everything counted, so no count may be in the neutral
  // colour.
  EXPECT_EQ(count_of(page, "class=\"zero\""), 0u);
  // Efficiency is 2 for the duplicate and the litter, and unneeded is 2 for the member with <img
  // in its name and Thumbs.db.
  for (const char* count : {"<dd class=\"error\">1</dd>", "<dd class=\"efficiency\">2</dd>",
                            "<dd class=\"unneeded\">2</dd>"})
    EXPECT_NE(page.find(count), std::string::npos) << count;
  // The tags must follow one another directly, so anything put between the body and the first run
  // fails here.
  const std::size_t main = page.find("<body>\n<main>\n<article class=\"run\">");
  const std::size_t footer = page.find("</article>\n</main>\n<footer>");
  EXPECT_NE(main, std::string::npos);
  EXPECT_NE(footer, std::string::npos);
  EXPECT_EQ(count_of(page, "<main>"), 1u);
}

// A hint's advice with a command is given in plain words in the page, read in a browser, and as
// the command in the formats for consoles, editors and CI.
TEST(Formats, GivesAHintsAdviceInPlainWordsOnlyInThePage) {
  Hint top = hint("wrong_top_folder", "lion.ztd", 0, "zip it again (cd clean && zip -r x .)");
  // Has no character that a page escapes, so it can be searched for as it stands.
  top.plain = "make a new archive of what clean holds";
  for (const Format format :
       {Format::Json, Format::Github, Format::Sarif, Format::CodeQuality, Format::Html}) {
    const std::string text = written(format, {config_of("lion.uca", {})}, {top});
    const bool page = format == Format::Html;
    // The command must be absent exactly when the format is the page. The search is for "zip -r"
    // and not the whole message, whose && a format may escape.
    EXPECT_EQ(text.find("zip -r") == std::string::npos, page) << static_cast<int>(format);
    // The other half: the plain words are in the page and in none of the other formats.
    EXPECT_EQ(text.find(top.plain) != std::string::npos, page) << static_cast<int>(format);
  }
}

TEST(Formats, FailsOnAFindingOfTheLevelOrAGraverOne) {
  // By the gravest finding counted, whether each --fail-on level fails: error, warning,
  // efficiency, none.
  const struct {
    const char* name;
    // Filled by position: errors, warnings, efficiency messages, notes. No row sets a finding
    // aside, so every count stands in full.
    Totals totals;
    // Goes from the strictest finding to none. An error fails the first three levels, since
    // has_finding_at falls through from a level to the graver ones.
    bool fails[4];
  } rows[] = {
      {"an error", {1, 0, 0, 0}, {true, true, true, false}},
      {"a warning", {0, 1, 0, 0}, {false, true, true, false}},
      {"an efficiency message", {0, 0, 1, 0}, {false, false, true, false}},
      {"a note", {0, 0, 0, 1}, {false, false, false, false}},
      {"nothing", {0, 0, 0, 0}, {false, false, false, false}},
  };
  // In the order of the columns of `fails`, as one index serves both. Note stands for the level
  // none and fails on nothing, not even on a note.
  const Severity levels[] = {Severity::Error, Severity::Warning, Severity::Efficiency,
                             Severity::Note};
  for (const auto& row : rows)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(has_finding_at(row.totals, levels[i]), row.fails[i]) << row.name << ", level " << i;
}

} // namespace
} // namespace ztd_audit
