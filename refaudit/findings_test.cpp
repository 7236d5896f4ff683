// The findings that the stages hand to a sink: each with its kind, severity, path and the
// input line it comes from, the notes that the report never prints, and the earlier file of a
// duplicate.
#include "refaudit/config_scan.h"
#include "refaudit/final_report.h"
#include "refaudit/refaudit_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace refaudit;
using findings::Input;
using findings::Kind;
using findings::Severity;

// One finding in strings of its own. The path of a replayed finding views the line being read, and
// the test releases that reader before it compares.
struct Taken {
  Kind kind;
  Severity severity;
  std::string path;
  Input input;
  std::size_t line;
  std::string related;
  std::size_t related_line;
  std::string detail;
  bool operator==(const Taken& other) const {
    return kind == other.kind && severity == other.severity && path == other.path &&
           input == other.input && line == other.line && related == other.related &&
           related_line == other.related_line && detail == other.detail;
  }
};

// GoogleTest prints a mismatch through this operator; the input shows as its enum number.
std::ostream& operator<<(std::ostream& out, const Taken& t) {
  return out << findings::kind_name(t.kind) << " " << findings::severity_name(t.severity) << " "
             << t.path << " @" << static_cast<int>(t.input) << ":" << t.line << " related "
             << t.related << ":" << t.related_line << " detail " << t.detail;
}

// Keeps the findings in the order they are reported, since the test compares the whole sequence.
struct Takes final : findings::Sink {
  std::vector<Taken> taken;
  void take(const findings::Finding& f) override {
    taken.push_back({f.kind, f.severity, std::string(f.path), static_cast<Input>(f.origin.input),
                     f.origin.line, std::string(f.related), f.related_origin.line,
                     std::string(f.detail)});
  }
};

// One file line in the layout of unzip -v. Only the CRC and the path differ between lines, so a
// repeated CRC is what makes a duplicate here.
std::string txt_line(std::string_view crc, std::string_view path) {
  return "     512  Defl:N      300  41% 2026-12-18 12:16 " + std::string(crc) + "  " +
         std::string(path) + "\n";
}

TEST(Findings, CarryTheirInputLinesAndTheEarlierFileOfADuplicate) {
  TestRun test;
  Takes takes;
  const std::vector<Taken>& taken = takes.taken;
  // Set before the first stage runs, because the end of the txt stage already reports duplicates.
  test.run.sink = &takes;
  ASSERT_EQ(load_media_text(test, "animals/lion/roar.wav\nanimals/tiger/x.wav\n"
                                  "animals/lion/Extra.WAV\n"),
            StageFailure::None);
  ASSERT_EQ(load_txt_text(test, "header line\n" + txt_line("0000000A", "animals/lion/a.txt") +
                                    txt_line("0000000B", "animals/lion/b.txt") +
                                    txt_line("0000000A", "animals/lion/c.txt")),
            StageFailure::None);
  ASSERT_EQ(scan_config_text(test, "cGeneralInfoFileName = animals/lion/a.txt\n"
                                   "cGeneralInfoFileName = other.txt\n"
                                   "[Sounds]\n"
                                   "roar = roar\n"
                                   "hop = hop\n"
                                   "purr = a purr ; soft\n"
                                   "far = animals/lynx/far.wav\n"),
            StageFailure::None);
  // The tiger palette lacks the internal name in its path and gives no finding; the other two keep
  // line numbers 1 and 3.
  common::LineReader saved = common::line_reader_for_text(
      "***** Error: animals/lion/glow.pal is not in ztd.\nanimals/tiger/t.pal\n"
      "animals/lion/old.pal\n");
  ASSERT_EQ(replay_saved_messages(saved, test.run), StageFailure::None);
  common::release_line_reader(saved);
  report_unreferenced_entries(test.run);

  // Unused wav files come before unused txt files. c.txt appears twice, since being a duplicate
  // does not mark it as used.
  const std::vector<Taken> expected = {
      {Kind::Duplicate, Severity::Efficiency, "animals/lion/c.txt", Input::TxtListing, 4,
       "animals/lion/a.txt", 2, ""},
      {Kind::MissingGeneralInfo, Severity::Warning, "other.txt", Input::Config, 2, "", 0, "lion"},
      {Kind::MissingFile, Severity::Warning, "animals/lion/hop.wav", Input::Config, 5, "", 0, ""},
      {Kind::ValueCut, Severity::Note, "a", Input::Config, 6, "", 0, "a purr"},
      {Kind::MissingFile, Severity::Warning, "animals/lion/a.wav", Input::Config, 6, "", 0, ""},
      {Kind::OutsideAnimal, Severity::Note, "animals/lynx/far.wav", Input::Config, 7, "", 0,
       "lion"},
      {Kind::Replayed, Severity::Error, "***** Error: animals/lion/glow.pal is not in ztd.",
       Input::SavedOutput, 1, "", 0, ""},
      {Kind::Replayed, Severity::Efficiency, "animals/lion/old.pal", Input::SavedOutput, 3, "", 0,
       ""},
      {Kind::UnusedFile, Severity::Efficiency, "animals/lion/extra.wav", Input::MediaListing, 3, "",
       0, ""},
      {Kind::UnusedFile, Severity::Efficiency, "animals/lion/b.txt", Input::TxtListing, 3, "", 0,
       ""},
      {Kind::UnusedFile, Severity::Efficiency, "animals/lion/c.txt", Input::TxtListing, 4, "", 0,
       ""},
  };
  EXPECT_EQ(taken, expected);
  // With a sink, the report itself is not written, and the counts stay the report's.
  EXPECT_EQ(test.output, "");
  // other.txt, hop.wav and a.wav; the notes and the replayed error do not count here.
  EXPECT_EQ(test.run.warning_count, 3);
  // The duplicate, old.pal and the three unused files.
  EXPECT_EQ(test.run.efficiency_count, 5);
}

// Five stars make an error, three or four a warning, and one an efficiency message.
TEST(Findings, ASavedLineTakesTheSeverityOfItsStars) {
  const struct {
    const char* line;
    Severity severity;
  } cases[] = {{"***** Error: x", Severity::Error},
               {"*** Warning: x", Severity::Warning},
               {"* Efficiency: x", Severity::Efficiency},
               {"**** x", Severity::Warning}};
  for (const auto& c : cases) EXPECT_EQ(findings::severity_of_line(c.line), c.severity) << c.line;
}

} // namespace
