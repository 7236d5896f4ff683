// The tintaudit program as a user runs it, and its saved output read back by refaudit.
#include "tests/program_runner.h"

#include <gtest/gtest.h>

namespace {

std::string usage(const std::string& name) {
  return "\nUsage:\n " + name +
         " {unzip pal list file} {dir1 file} {pals file}\n"
         "\n"
         "This program compares the list of pal file names in a ztd with the list\n"
         "of dir1 settings from the ani files in the ztd and with the list of pal\n"
         "file names from the ZT image files in the ztd.\n"
         "\n"
         "The list of pal file names in a ztd should be made by:\n"
         "unzip -Z1 {ztd name}|grep -i \"[.]pal$\" >{unzip pal list file}\n"
         "\n"
         "The list of dir1 settings from the ani files in the ztd should be made by:\n"
         "unzip -p {ztd name} \"*.[aA][nN][iI]\"|grep -i dir1|linesift -fu >{dir1 file}\n"
         "\n"
         "The list of pal file names from the ZT image files should be made by:\n"
         "unzip -p {ztd name}|strings|grep -i \"[.]pal$\"|linesift -fu >{pals file}\n"
         "\n";
}

// Mane.PAL comes with capitals and a CR LF end, and the report shows it as animals/lion/mane.pal:
// paths are put in lower case and lose the carriage return.
const std::string k_pal = "animals/lion/lion.pal\n"
                          "Animals/Lion/Mane.PAL\r\n"
                          "animals/lion/cub/cub.pal\n"
                          "animals/tiger/tiger.pal\n";
// A value is a folder below animals/. Lion/Cub therefore finds animals/lion/cub/ in any case, with
// the leading blanks and the comment passed over, while animals/lion would mean
// animals/animals/lion and is reported missing. The key is matched in its case, so the DIR1 line
// brings no error.
const std::string k_dir1 = "dir1 = animals/lion\r\n"
                           "  dir1=Lion/Cub ; the cubs\n"
                           "dir1 = lion/gone\n"
                           "DIR1 = ignored\n";
// lion.pal and Tiger.PAL match the listing, the latter without regard to case; spots.pal is not in
// it and gives the one missing palette.
const std::string k_pals = "animals/lion/lion.pal\n"
                           "animals/lion/spots.pal\r\n"
                           "Animals/Tiger/Tiger.PAL\n";

std::vector<InputFile> lion_files(std::string pal = k_pal, std::string dir1 = k_dir1,
                                  std::string pals = k_pals) {
  return {{"pal", pal}, {"dir1", dir1}, {"pals", pals}};
}

const std::vector<std::string> k_args = {"pal", "dir1", "pals"};
const std::string k_dir1_error =
    "***** Error: \".ani\" dir1 setting of animals/lion is not in ztd.\n"
    "***** Error: \".ani\" dir1 setting of lion/gone is not in ztd.\n";
// Errors come first, then the unused palettes as bare paths, which refaudit later turns into
// Efficiency messages. cub.pal is listed although a dir1 setting names its folder: only a name in
// the pals file makes a palette used.
const std::string k_report = k_dir1_error + "***** Error: animals/lion/spots.pal is not in ztd.\n"
                                            "animals/lion/mane.pal\n"
                                            "animals/lion/cub/cub.pal\n";
const std::string k_lost = "Standard output could not be written.\n";

void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) check_row(TINTAUDIT_PATH, "tintaudit", row);
}

TEST(Tintaudit, TakesThreeFileArguments) {
  // Fewer than three arguments give the usage with code 0, and a fourth is not even opened: the
  // file missing does not exist, yet the report is unchanged.
  check_rows({
      {"no arguments", {}, {}, usage("tintaudit"), 0},
      {"two arguments", {"pal", "dir1"}, lion_files(), usage("tintaudit"), 0},
      {"three arguments", k_args, lion_files(), k_report, 0},
      {"a fourth is ignored", {"pal", "dir1", "pals", "missing"}, lion_files(), k_report, 0},
  });
  check_row(TINTAUDIT_PATH, "/opt/x/Tint Audit", {"name", {}, {}, usage("/opt/x/Tint Audit"), 0});
  if (under_wine()) return; // Windows programs always have an invocation name
  const ProgramResult result = run_program(TINTAUDIT_PATH, {{}, {}});
  EXPECT_EQ(result.out, usage(""));
  EXPECT_EQ(result.exit_code, 0);
}

TEST(Tintaudit, GivesTheSameFindingsFromCrlfListings) {
  check_rows({{"crlf", k_args, with_crlf_line_ends(lion_files()), k_report, 0}});
}

TEST(Tintaudit, EndsWithTheCodeOfTheFileThatCannotBeRead) {
  // The files are opened as they are needed: code 1 for the palette list, 4 for the dir1 file, 5
  // for the pals file. With all three missing only the first is told, and a missing pals file
  // comes after the dir1 errors, which are printed by then.
  check_rows({
      {"pal listing, others missing too", k_args, {}, "File pal could not be opened.\n", 1},
      {"dir1 file",
       k_args,
       {{"pal", k_pal}, {"pals", k_pals}},
       "File dir1 could not be opened.\n",
       4},
      {"pals file after the dir1 errors",
       k_args,
       {{"pal", k_pal}, {"dir1", k_dir1}},
       k_dir1_error + "File pals could not be opened.\n",
       5},
      {"pal listing is a folder",
       {"folder", "dir1", "pals"},
       {{"folder/", ""}},
       "File folder could not be opened.\n",
       1},
      {"dir1 file is a folder",
       {"pal", "folder", "pals"},
       {{"pal", k_pal}, {"folder/", ""}},
       "File folder could not be opened.\n",
       4},
      {"pals file is a folder",
       {"pal", "dir1", "folder"},
       {{"pal", k_pal}, {"dir1", k_dir1}, {"folder/", ""}},
       k_dir1_error + "File folder could not be opened.\n",
       5},
  });
}

TEST(Tintaudit, NeverReportsLostOutputAsSuccess) {
  // Code 6 takes the place of the 0 that this report has when it can be written.
  check_rows({
      {"full disk", k_args, lion_files(), "", 6, k_lost, StdoutTarget::DevFull},
      {"closed output", k_args, lion_files(), "", 6, k_lost, StdoutTarget::Closed},
  });
}

TEST(Tintaudit, PrintsTheBackslashLineInPlaceOfTheUnusedList) {
  // One name with a backslash makes the whole unused list give way to a single line: mane.pal and
  // cub.pal are still unused in the first row, but are not listed. The missing spots.pal is told
  // either way. In the second row the four palettes are all named, so nothing follows the error.
  check_rows({
      {"backslash", k_args, lion_files(k_pal, "", k_pals + "animals\\lion\\x.pal\n"),
       "***** Error: animals/lion/spots.pal is not in ztd.\n"
       "***** Error: Pal file path has backslash.\n",
       0},
      {"everything used", k_args,
       lion_files(k_pal, "dir1 = lion\n",
                  k_pals + "animals/lion/mane.pal\nanimals/lion/cub/cub.pal\n"),
       "***** Error: animals/lion/spots.pal is not in ztd.\n", 0},
  });
}

TEST(Tintaudit, ReadsLinesOfAnyLength) {
  // The path has 313 characters, and substr(8) takes off animals/ to make the dir1 value. The two
  // values differ just in the x at their very end, so a reader that cut long lines would find both
  // or neither in the archive.
  const std::string folder = "animals/lion/" + std::string(300, 'f');
  check_rows({
      {"long palette path and dir1 value", k_args,
       lion_files(folder + "/a.pal\n",
                  "dir1 = " + folder.substr(8) + "\ndir1 = " + folder.substr(8) + "x\n", ""),
       "***** Error: \".ani\" dir1 setting of " + folder.substr(8) + "x is not in ztd.\n" + folder +
           "/a.pal\n",
       0},
  });
}

// The user's pipeline: tintaudit's saved output is refaudit's tintaudit file.
TEST(Pipeline, RefauditReplaysTintauditsSavedOutput) {
  const ProgramResult tint =
      run_program(TINTAUDIT_PATH, {{"tintaudit", "pal", "dir1", "pals"}, lion_files()});
  ASSERT_EQ(tint.exit_code, 0);
  ASSERT_EQ(tint.out, as_written(k_report));
  const std::string uca = "[Sounds]\nroar = roar\n";
  // The saved text goes on byte for byte, with CR LF ends when it was made under wine. Its three
  // Error lines are replayed, and its two bare paths hold the name lion and become Efficiency
  // messages.
  const std::vector<InputFile> files = {
      {"media", "animals/lion/roar.wav\n"}, {"txt", ""}, {"saved", tint.out}, {"lion.uca", uca}};
  check_row(REFAUDIT_PATH, "refaudit",
            {"normal",
             {"media", "txt", "saved", "lion.uca"},
             files,
             k_dir1_error + "***** Error: animals/lion/spots.pal is not in ztd.\n"
                            "* Efficiency: animals/lion/mane.pal not used, so not needed.\n"
                            "* Efficiency: animals/lion/cub/cub.pal not used, so not needed.\n",
             0});
  // Compact mode keeps the replayed Errors and counts the two unused palettes.
  check_row(REFAUDIT_PATH, "refaudit",
            {"compact",
             {"-c", "media", "txt", "saved", "lion.uca"},
             files,
             k_dir1_error + "***** Error: animals/lion/spots.pal is not in ztd.\n"
                            "NOTE: There were 2 Efficiency messages for the ztd.\n",
             0});
}

} // namespace
