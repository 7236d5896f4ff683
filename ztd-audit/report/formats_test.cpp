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

// A whole run in one format, as report_configs writes it.
std::string written(Format format, const std::vector<AuditedConfig>& configs,
                    const std::vector<Hint>& hints, Style style = {}) {
  std::string text;
  common::Output out;
  common::output_to_string(out, &text);
  RunWriter writer{&out, format, style, {}};
  write_run_start(writer, "lion.ztd");
  Totals totals;
  for (const AuditedConfig& config : configs) {
    write_config(writer, config);
    add_totals(totals, config.totals);
  }
  write_run_end(writer, hints, totals);
  common::flush_output(out);
  return text;
}

// What a function writes to a file, read back.
template <typename Write> std::string written_to_file(Write write) {
  std::FILE* file = std::tmpfile();
  write(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

const Found k_missing = found(Severity::Warning, Kind::MissingFile, "animals/lion/roar.wav",
                              "lion.uca", 3, "animals/lion/roar.wav is not in ztd");
const Found k_unused = found(Severity::Efficiency, Kind::UnusedFile, "animals/lion/purr.wav",
                             "animals/lion/purr.wav", 0, "animals/lion/purr.wav not in uca");

TEST(Formats, WritesTheJsonDocumentThatOneDumpGives) {
  Found duplicate = found(Severity::Efficiency, Kind::Duplicate, "animals/lion/b.txt",
                          "animals/lion/b.txt", 0, "animals/lion/b.txt is duplicate");
  duplicate.related = "animals/lion/a.txt";
  duplicate.related_member = "animals/lion/a.txt";
  Found note = found(Severity::Note, Kind::OutsideAnimal, "animals/lynx/x.wav", "lion.uca", 4,
                     "animals/lynx/x.wav is not in ztd");
  AuditedConfig on_disk = config_of("disk/lion.uca", {k_missing});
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
    EXPECT_EQ(document.dump(2) + "\n", text);
    EXPECT_EQ(document["archive"], "lion.ztd");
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
  EXPECT_EQ(document["configs"][2]["findings"][0]["related"],
            (Json{{"path", "animals/lion/a.txt"}, {"member", "animals/lion/a.txt"}}));
  EXPECT_EQ(document["hints"][0]["member"], nullptr);
  EXPECT_EQ(document["hints"][0]["line"], nullptr);
  EXPECT_EQ(document["totals"],
            (Json{{"errors", 0}, {"warnings", 2}, {"efficiency", 1}, {"notes", 0}}));
}

TEST(Formats, ReplacesEachByteThatIsNotUtf8InJson) {
  const Found odd = found(Severity::Efficiency, Kind::UnusedFile, "animals/lion/caf\xe9.wav",
                          "animals/lion/caf\xe9\xff.wav", 0, "caf\xc3\xa9 \xc3");
  const std::string text = written(Format::Json, {config_of("li\xe9n.uca", {odd})}, {});
  const Json document = Json::parse(text);
  EXPECT_EQ(document.dump(2) + "\n", text);
  const Json& config = document["configs"][0];
  EXPECT_EQ(config["config"], "li\xef\xbf\xbdn.uca");
  EXPECT_EQ(config["findings"][0]["path"], "animals/lion/caf\xef\xbf\xbd.wav");
  EXPECT_EQ(config["findings"][0]["file"], "animals/lion/caf\xef\xbf\xbd\xef\xbf\xbd.wav");
  // Valid UTF-8 stays as it is, not escaped.
  EXPECT_EQ(config["findings"][0]["message"], "caf\xc3\xa9 \xef\xbf\xbd");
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
            "animals/lion/purr.wav: efficiency: animals/lion/purr.wav not in uca\n"
            "lion.uca:4: note: animals/lynx/x.wav is not in ztd\n"
            "walk.ani:1: error: dir1 setting of x\x1b[2j\n"
            "totals: 1 error, 1 warning, 1 efficiency message, 1 note\n");
  EXPECT_EQ(written(Format::Long, {config_of("b.ai", {error})}, {}, {true, true}),
            "walk.ani:1: \x1b[1;31merror:\x1b[0m dir1 setting of x^[[2j\n"
            "totals: 1 error, 0 warnings, 0 efficiency messages, 0 notes\n");
  EXPECT_EQ(written(Format::Long, {}, {}),
            "totals: 0 errors, 0 warnings, 0 efficiency messages, 0 notes\n");
}

TEST(Formats, WritesGithubCommandsWithTheirEscapes) {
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
    totals.errors = 3;
    EXPECT_EQ(written_to_file([&](std::FILE* file) { write_note_count(file, totals); }), row.text)
        << row.notes;
  }
}

TEST(Formats, FailsOnAFindingOfTheLevelOrAGraverOne) {
  // By the gravest finding counted, whether each --fail-on level fails: error, warning,
  // efficiency, none.
  const struct {
    const char* name;
    Totals totals;
    bool fails[4];
  } rows[] = {
      {"an error", {1, 0, 0, 0}, {true, true, true, false}},
      {"a warning", {0, 1, 0, 0}, {false, true, true, false}},
      {"an efficiency message", {0, 0, 1, 0}, {false, false, true, false}},
      {"a note", {0, 0, 0, 1}, {false, false, false, false}},
      {"nothing", {0, 0, 0, 0}, {false, false, false, false}},
  };
  const Severity levels[] = {Severity::Error, Severity::Warning, Severity::Efficiency,
                             Severity::Note};
  for (const auto& row : rows)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(has_finding_at(row.totals, levels[i]), row.fails[i]) << row.name << ", level " << i;
}

} // namespace
} // namespace ztd_audit
