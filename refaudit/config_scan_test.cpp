/*
 * Feeds short config texts to the scan and compares what it marks in the file lists, prints and
 * records. The table tests go through check_scan, which loads the same two listings into a fresh
 * run for each row, so no row sees another's marks. The tests of repeated lines, compact mode and
 * a long value set up their own run and look at its output or counts. recorded_other_case scans
 * one text in two runs, to show that recording leaves the audit's results alone.
 */
#include "refaudit/config_scan.h"

#include "refaudit/refaudit_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace refaudit;

// An animation is looked up as directory/value/value.ani, so "walk = walk" under the directory
// animals/lion reaches the first entry.
constexpr std::string_view k_media = "animals/lion/walk/walk.ani\n"
                                     "animals/lion/roar.wav\n";
const std::string k_txt = "     512  Defl:N      300  41% 2026-12-18 12:16 1a2b3c4d  "
                          "animals/lion/lion.txt\n";

struct ScanCase {
  const char* what;
  std::string config;
  std::string_view marked; // used entries of the ani, wav and txt lists, in that order
  // A row that leaves this out still asserts something: the scan must print nothing, not even a
  // warning about a miss.
  std::string_view output = "";
};

// Runs stages 1 to 3 and describes what the scan marked.
void check_scan(const ScanCase& c, bool compact = false) {
  // The file name gives the internal name "lion", which the general-info rows need in their
  // warnings.
  TestRun test("lion.uca", compact);
  // Both listings go in before the config text, because the scan answers its lookups from the
  // lists as they stand; an entry loaded later could not be marked.
  load_media_text(test, k_media);
  load_txt_text(test, k_txt);
  scan_config_text(test, c.config);
  std::string marked;
  for (const FileList* list : {&test.run.ani_list, &test.run.wav_list, &test.run.txt_list}) {
    for (std::size_t offset = 0; offset < list->records.size;) {
      const common::Record entry = common::record_at(list->records, offset);
      // Tests the one bit, so an entry flagged only k_repeat does not count as marked.
      if (*entry.flags & k_used) marked += std::string(entry.name) + "\n";
      offset = entry.next;
    }
  }
  EXPECT_EQ(marked, c.marked) << c.what;
  EXPECT_EQ(test.output, c.output) << c.what;
}

// Each expected name ends in the line feed that check_scan appends to a marked entry.
constexpr std::string_view k_roar = "animals/lion/roar.wav\n";
constexpr std::string_view k_walk = "animals/lion/walk/walk.ani\n";
constexpr std::string_view k_info = "animals/lion/lion.txt\n";

// Only as many characters as a known header has are compared, so " ; sounds" after the bracket
// does no harm. An unknown header does not leave the old section running: after "[Other]" the roar
// line has no section and is passed over. In the last row the m directory is unset, and the
// reference gives neither a mark nor a warning.
TEST(ScanConfigFile, TracksSectionsByTheirHeaders) {
  const ScanCase cases[] = {
      {"sounds section", "[Sounds]\nroar = roar\n", k_roar},
      {"blanks before the header, text after it", " \t[Sounds] ; sounds\nroar = roar\n", k_roar},
      {"other case", "[sounds]\nroar = roar\n", ""},
      {"blank after the bracket", "[ Sounds]\nroar = roar\n", ""},
      {"no closing bracket", "[Sounds\nroar = roar\n", ""},
      {"unknown header returns to none", "[Sounds]\n[Other]\nroar = roar\n", ""},
      {"blank and empty lines keep the section", "[Sounds]\n\n  \n\r\nroar = roar\n", k_roar},
      {"before any header", "roar = roar\n", ""},
      {"m animations", "[AnimPath]\nm = animals/lion\n[m/Animations]\nwalk = walk\n", k_walk},
      {"plain animations use the m directory",
       "[AnimPath]\nm = animals/lion\n[Animations]\nwalk = walk\n", k_walk},
      {"f animations", "[AnimPath]\nf = animals/lion\n[f/Animations]\nwalk = walk\n", k_walk},
      {"y animations", "[AnimPath]\ny = animals/lion\n[y/Animations]\nwalk = walk\n", k_walk},
      {"f directory is not the m directory",
       "[AnimPath]\nf = animals/lion\n[m/Animations]\nwalk = walk\n", ""},
  };
  for (const ScanCase& c : cases) check_scan(c);
}

// In a reference section the key is never looked at, so "= roar" counts. In AnimPath its first
// character decides, in its own case: "mdir" sets the m directory, "M" sets none. An empty value
// returns before the directory is assigned, which keeps the earlier one. References use the
// directory known at their line, so an AnimPath section further down comes too late for them.
TEST(ScanConfigFile, ReadsKeyValueLines) {
  const ScanCase cases[] = {
      {"value and comment", "[Sounds]\nroar = roar ; the roar\n", k_roar},
      {"first word only", "[Sounds]\nx = roar meow\n", k_roar},
      {"value lower-cased", "[Sounds]\nx\t=\tROAR\r\n", k_roar},
      {"nothing after the equals sign", "[Sounds]\nx =\nx = \n", ""},
      {"comment right after the equals sign", "[Sounds]\nx = ;roar\n", ""},
      {"no equals sign", "[Sounds]\nx roar\n", ""},
      {"semicolon before the equals sign", "[Sounds]\nx ; = roar\n", ""},
      {"comment line", "[Sounds]\n; x = roar\n", ""},
      {"empty key", "[Sounds]\n= roar\n", k_roar},
      {"bracket inside the key", "[Sounds]\nx[ = roar\n", k_roar},
      {"anim path key by its first letter",
       "[AnimPath]\nmdir = Animals/Lion\n[Animations]\nw = walk\n", k_walk},
      {"anim path key in capitals", "[AnimPath]\nM = animals/lion\n[Animations]\nw = walk\n", ""},
      {"anim path empty value keeps the directory",
       "[AnimPath]\nm = animals/lion\nm =\n[Animations]\nw = walk\n", k_walk},
      {"anim path kept across headers",
       "[AnimPath]\nm = animals/lion\n[Sounds]\n[AnimPath]\n[Animations]\nw = walk\n", k_walk},
      {"reference before the anim path line",
       "[Animations]\nw = walk\n[AnimPath]\nm = animals/lion\n", ""},
  };
  for (const ScanCase& c : cases) check_scan(c);
}

// The key is matched as a prefix and the search for '=' starts behind it, which lets
// "cGeneralInfoFileNameX=" through. The internal name may stand anywhere in the reference:
// "a/b/mylion.txt" contains "lion" and so gets the "not in ztd" warning, while "other/x.txt" gets
// the one about the name. Below "[Sounds]" the same key has no special meaning.
TEST(ScanConfigFile, ChecksTheGeneralInfoReference) {
  const ScanCase cases[] = {
      {"found, lower-cased", "cGeneralInfoFileName = Animals/Lion/Lion.TXT\n", k_info},
      {"longer key", "cGeneralInfoFileNameX=animals/lion/lion.txt\n", k_info},
      {"after blanks", "  cGeneralInfoFileName = animals/lion/lion.txt\n", k_info},
      {"other case", "cgeneralinfofilename = animals/lion/lion.txt\n", ""},
      {"no equals sign", "cGeneralInfoFileName animals/lion/lion.txt\n", ""},
      {"inside a reference section is a reference", "[Sounds]\ncGeneralInfoFileName = roar\n",
       k_roar},
      {"two misses",
       "cGeneralInfoFileName = animals/lion/gone.txt\ncGeneralInfoFileName = other/x.txt\n", "",
       "*** Warning: animals/lion/gone.txt is not in ztd.\n"
       "Warning: other/x.txt does not have internal name lion.\n"},
      {"internal name anywhere in the reference", "cGeneralInfoFileName = a/b/mylion.txt\n", "",
       "*** Warning: a/b/mylion.txt is not in ztd.\n"},
  };
  for (const ScanCase& c : cases) check_scan(c);
}

TEST(ScanConfigFile, AnswersEveryGeneralInfoLineByItself) {
  // Each round must mark the first of the two equal names and warn about the same miss, in
  // order with the sound references around it.
  const std::string txt = k_txt + "     512  Defl:N      300  41% 2026-12-18 12:16 99999999  "
                                  "animals/lion/lion.txt\n";
  std::string config, expected;
  for (int i = 0; i < 20; ++i) {
    // "[Other]" closes the Sounds section; without it the general-info lines of the next round
    // would be read as sound references.
    config += "cGeneralInfoFileName = animals/lion/lion.txt\n"
              "cGeneralInfoFileName = animals/lion/gone.txt\n"
              "[Sounds]\nroar = roar\nmeow = meow\n[Other]\n";
    expected += "*** Warning: animals/lion/gone.txt is not in ztd.\n"
                "*** Warning: animals/lion/meow.wav is not in ztd.\n";
  }
  TestRun test;
  load_media_text(test, k_media);
  load_txt_text(test, txt);
  scan_config_text(test, config);
  EXPECT_EQ(test.output, expected);
  // Two misses in each of 20 rounds.
  EXPECT_EQ(test.run.warning_count, 40);
  // The asterisk stands for a used entry; the second entry of the same name must stay unmarked
  // however often the name is looked up.
  EXPECT_EQ(describe_list(test.run.txt_list), "animals/lion/lion.txt*\nanimals/lion/lion.txt\n");
  EXPECT_EQ(describe_list(test.run.wav_list), "animals/lion/roar.wav*\n");
}

// No listing is loaded, so both references fail. Compact mode drops the text of the warnings but
// must still count them.
TEST(ScanConfigFile, CompactModeCountsWarningsSilently) {
  TestRun test("lion.uca", true);
  scan_config_text(test, "cGeneralInfoFileName = gone.txt\n[Sounds]\nmeow = meow\n");
  EXPECT_EQ(test.output, "");
  EXPECT_EQ(test.run.warning_count, 2);
}

// The ';' and 198 fillers put "meow = meow" behind 199 characters. If the line were split there,
// the rest would be scanned as a sound reference and its warning would break the expected empty
// output.
TEST(ScanConfigFile, ALongCommentLineStaysOneComment) {
  const std::string comment = ";" + std::string(198, 'x') + "meow = meow\n";
  check_scan({"long comment", "[Sounds]\n" + comment + "roar = roar\n", k_roar});
}

TEST(ScanConfigFile, ALongValueIsOneReference) {
  const std::string name(400, 'w');
  TestRun test;
  scan_config_text(test, "[AnimPath]\nm = animals/lion/" + name + "\n[Animations]\n" + name +
                             " = " + name + "\n");
  // The directory comes first, then the value twice, as subdirectory and as file name: 13 + 400 +
  // 1 + 400 + 1 + 400 + 4 = 1219 characters, none of which may be cut.
  const std::string path = "animals/lion/" + name + "/" + name + "/" + name + ".ani";
  EXPECT_EQ(test.output, "*** Warning: " + path + " is not in ztd.\n");
}

// The value starts after the first '=', so later ones belong to it: "k==x" gives "=x". Quotes are
// ordinary characters and stay.
TEST(ReadValueToken, StopsAtTheFirstTerminator) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"k=v", "v"}, {"k = \tV x", "v"}, {"k=a=b", "a=b"}, {"k==x", "=x"},          {"k=;v", ""},
      {"k=", ""},   {"k= \r\n", ""},    {"k=v;c", "v"},   {"k=\"Q\"\tz", "\"q\""},
  };
  for (const auto& [line, token] : cases) {
    TextBuffer buffer;
    EXPECT_EQ(read_value_token(line, line.find('='), buffer), token) << line;
    // The view compared above points into `buffer`, so the release has to come after the
    // comparison.
    release_text(buffer);
  }
}

// The match needs the closing bracket and starts at the first character, so "Sounds" and "Sound]"
// fail even with case folded.
TEST(SectionOfHeader, MatchesInItsCaseOrWithCaseFolded) {
  const struct {
    const char* after_bracket;
    SectionKind exact;
    SectionKind folded;
  } rows[] = {
      {"Sounds]", SectionKind::Sounds, SectionKind::Sounds},
      {"sounds]", SectionKind::None, SectionKind::Sounds},
      {"M/ANIMATIONS] ; x", SectionKind::None, SectionKind::MAnimations},
      {"animpath]", SectionKind::None, SectionKind::AnimPath},
      {"Sound]", SectionKind::None, SectionKind::None},
      {"Sounds", SectionKind::None, SectionKind::None},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(section_of_header(row.after_bracket), row.exact) << row.after_bracket;
    EXPECT_EQ(section_of_header(row.after_bracket, true), row.folded) << row.after_bracket;
  }
  EXPECT_EQ(section_header_text(SectionKind::MAnimations), "m/Animations]");
  EXPECT_EQ(section_header_text(SectionKind::None), "");
}

// What a scan asked to record its first header in another case records: "LINE [WRITTEN as
// [KNOWN COUNT: FIRST...", or "" for none. The audit's own results must be those of a scan that
// records nothing.
std::string recorded_other_case(std::string_view config, bool asked = true) {
  TestRun plain, test;
  test.run.record_other_case = asked;
  for (TestRun* run : {&plain, &test}) {
    load_media_text(*run, k_media);
    scan_config_text(*run, config);
  }
  EXPECT_EQ(test.output, plain.output);
  EXPECT_EQ(describe_list(test.run.wav_list), describe_list(plain.run.wav_list));
  EXPECT_EQ(describe_list(test.run.ani_list), describe_list(plain.run.ani_list));
  const HeaderInOtherCase& header = test.run.other_case;
  // The scan numbers lines from 1, which leaves 0 free to mean that no header was recorded.
  if (header.line == 0) return "";
  std::string text = std::to_string(header.line) + " [" + std::string(view_of(header.written)) +
                     " as [" + std::string(section_header_text(header.kind)) + " " +
                     std::to_string(header.values) + ":";
  // `values` counts every value passed over, but only the first k_passed_over_kept are stored, so
  // the loop needs both bounds: four values give "4: a b C".
  for (std::size_t i = 0; i < header.values && i < k_passed_over_kept; ++i)
    text += " " + std::string(view_of(header.first_values[i]));
  return text;
}

// Any later header, even a lone "[", ends the counting, and a second header in another case is not
// recorded. Values keep their case, unlike those of the audit. The row with NUL bytes passes its
// length, 24, because a string built from the literal alone would end at the first NUL.
TEST(ScanConfigFile, RecordsTheFirstHeaderInAnotherCaseWhenAsked) {
  const struct {
    const char* name;
    std::string config;
    const char* recorded;
  } rows[] = {
      {"values as written, the general-info line and lines without one aside",
       "[Sounds]\nroar = roar\n  [sounds] ; x\npurr = Purr ; soft\n; x = y\n"
       "cGeneralInfoFileName = a.txt\nhiss=hiss;z\nnone =\nx ; = y\n[AnimPath]\nm = m\n",
       "3 [sounds] as [Sounds] 2: Purr hiss"},
      {"three kept of many", "[M/animations]\r\na = a\r\nb = b\r\nc = C\r\nd = d\r\n",
       "1 [M/animations] as [m/Animations] 4: a b C"},
      {"the first header only", "[Sounds]\n[sounds]\n[ANIMPATH]\nm = x\n",
       "2 [sounds] as [Sounds] 0:"},
      {"up to the next header of any kind", "[animPath] x\nm = a\n[\nm = b\n",
       "1 [animPath] as [AnimPath] 1: a"},
      {"a NUL byte ends a line's text", std::string("[sounds]\na = \0b\nc = d\0e\n", 24),
       "1 [sounds] as [Sounds] 1: d"},
      {"known headers", "[Sounds]\n[Animations]\n[f/Animations]\n[AnimPath]\n", ""},
      {"unknown headers", "[Sound]\n[ Sounds]\n[Other]\nroar = roar\n", ""},
      {"a bracket inside a line", "x = [sounds]\n", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(recorded_other_case(row.config), row.recorded) << row.name;
  EXPECT_EQ(recorded_other_case("[sounds]\nroar = roar\n", false), "") << "not asked";
}

} // namespace
