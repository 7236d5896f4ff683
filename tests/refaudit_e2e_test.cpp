// The refaudit program as a user runs it: arguments, files, every byte of its output, exit code.
#include "tests/program_runner.h"

#include <gtest/gtest.h>

namespace {

// The name goes in after one blank, so an empty name leaves two blanks before [-c], as the run
// without an invocation name expects.
std::string usage(const std::string& name) {
  return "\nUsage:\n " + name +
         " [-c] {unzip list file} {txt list file} {tintaudit file} {uca/ai file}\n"
         "\n"
         "This program compares the list of ani and wav file names in a ztd\n"
         "and a list of txt file names in a ztd with the list of file names\n"
         "that are in a uca or ai file. This also shows messages that were saved\n"
         "while running the tintaudit program.\n"
         "\n"
         "Adding \"-c\" will skip showing individual Warning and Efficiency messages,\n"
         "but instead will show how many Warning and Efficiency messages there were,\n"
         "when there was at least 1.\n"
         "\n"
         "The list of ani and wav file names in a ztd should be made by:\n"
         "unzip -Z1 {ztd name}|egrep -i \"[.]ani$|[.]wav$\" >{unzip list file}\n"
         "\n"
         "The list of txt file names in a ztd should be made by:\n"
         "unzip -v {ztd name}|grep -i \"[.]txt$\" >{txt list file}\n"
         "\n";
}

// One line shaped like a listing of unzip -v. Just the checksum and the path vary, so two lines
// made with the same checksum and different paths stand for two files with the same content.
std::string txt_line(std::string_view crc, std::string_view path) {
  return "       6  Stored        6   0% 2026-12-18 12:16 " + std::string(crc) + "  " +
         std::string(path) + "\n";
}

// Mixed case and a single CR LF line check that paths are compared without regard to case and that
// the carriage return is dropped. The tiger sound belongs to another animal and idle.ani is named
// by no line of k_uca, yet neither brings a message in k_normal_report.
const std::string k_media = "animals/lion/walk/walk.ani\n"
                            "animals/lion/idle/idle.ani\n"
                            "ANIMALS/LION/ROAR.WAV\r\n"
                            "animals/lion/purr.wav\n"
                            "animals/tiger/growl.wav\n";
// The first line is a column heading and no file. lion.txt and Copy.TXT share the checksum
// 1a2b3c4d, which makes the later one the duplicate; other.txt has a checksum of its own and is
// merely unneeded.
const std::string k_txt = " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n" +
                          txt_line("1a2b3c4d", "animals/lion/lion.txt") +
                          txt_line("1a2b3c4d", "animals/lion/Copy.TXT") +
                          txt_line("99999999", "animals/lion/other.txt");
// One line of each sort: a message that is printed again as it stands, a palette path of the lion
// that becomes an Efficiency message, and a palette path of another animal that is passed over.
const std::string k_saved = "***** Error: animals/lion/gone.pal is not in ztd.\r\n"
                            "animals/lion/a.pal\n"
                            "animals/tiger/b.pal\n";
// roar and walk are in k_media, roar under a name in capitals, so they bring nothing. meow is
// missing and gives the one Warning; the text after the semicolon is a comment. purr.wav is named
// nowhere here, which makes it unneeded.
const std::string k_uca = "[General]\n"
                          "cGeneralInfoFileName = animals/lion/lion.txt\n"
                          "[AnimPath]\n"
                          "m = Animals/Lion\n"
                          "[m/Animations]\n"
                          "walk = walk\n"
                          "[Sounds]\n"
                          "roar = roar\n"
                          "meow = meow ; not in the archive\n";

std::vector<InputFile> lion_files(std::string media = k_media, std::string txt = k_txt,
                                  std::string saved = k_saved, std::string uca = k_uca) {
  // Tests that take a file away do so by its place in this list: media first, then txt, saved and
  // lion.uca. A new order here would make them drop the wrong file.
  return {{"media", media}, {"txt", txt}, {"saved", saved}, {"lion.uca", uca}};
}

const std::vector<std::string> k_args = {"media", "txt", "saved", "lion.uca"};
const std::vector<std::string> k_compact_args = {"-c", "media", "txt", "saved", "lion.uca"};

const std::string k_duplicate = "* Efficiency: animals/lion/copy.txt is duplicate of another.\n";
const std::string k_warning = "*** Warning: animals/lion/meow.wav is not in ztd.\n";
const std::string k_replayed = "***** Error: animals/lion/gone.pal is not in ztd.\n";
// The order shows the stages: duplicates from the txt list, Warnings from the uca file, the
// replayed tintaudit lines with their unused palettes, and last the sounds and texts that the uca
// file does not name. The failure tests below expect a front part of this text, cut where the
// unreadable file would have been needed.
const std::string k_normal_report =
    k_duplicate + k_warning + k_replayed +
    "* Efficiency: animals/lion/a.pal not used, so not needed.\n"
    "* Efficiency: animals/lion/purr.wav not in uca, so not needed.\n"
    "* Efficiency: animals/lion/copy.txt not in uca, so not needed.\n"
    "* Efficiency: animals/lion/other.txt not in uca, so not needed.\n";
// Error lines are still shown one by one; the rest is counted. The 5 Efficiency messages are the
// duplicate copy.txt, a.pal, purr.wav, and copy.txt and other.txt as files not in the uca file;
// copy.txt counts twice.
const std::string k_compact_report = k_replayed +
                                     "NOTE: There was 1 Warning for the ztd.\n"
                                     "NOTE: There were 5 Efficiency messages for the ztd.\n";
const std::string k_lost = "Standard output could not be written.\n";

void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) check_row(REFAUDIT_PATH, "refaudit", row);
}

TEST(Refaudit, ChoosesTheModeFromTheArguments) {
  // -c counts as the option only as the first argument with four more behind it. With three behind
  // it there are four arguments, the normal form, and -c is opened as the unzip list file, which
  // fails with code 1. Arguments beyond the needed ones are ignored, even a -c at the end.
  check_rows({
      {"no arguments", {}, {}, usage("refaudit"), 0},
      {"three arguments", {"media", "txt", "saved"}, lion_files(), usage("refaudit"), 0},
      {"four arguments", k_args, lion_files(), k_normal_report, 0},
      {"compact", k_compact_args, lion_files(), k_compact_report, 0},
      {"compact ignores a sixth",
       {"-c", "media", "txt", "saved", "lion.uca", "x"},
       lion_files(),
       k_compact_report,
       0},
      {"-c after the files",
       {"media", "txt", "saved", "lion.uca", "-c"},
       lion_files(),
       k_normal_report,
       0},
      {"-c with three files names the unzip list file",
       {"-c", "txt", "saved", "lion.uca"},
       lion_files(),
       "File -c could not be opened.\n",
       1},
      {"-C is no option",
       {"-C", "media", "txt", "saved", "lion.uca"},
       lion_files(),
       "File -C could not be opened.\n",
       1},
  });
}

TEST(Refaudit, PrintsTheUsageWithTheInvocationName) {
  check_row(REFAUDIT_PATH, "./tools/Ref Audit",
            {"usage", {"a"}, {}, usage("./tools/Ref Audit"), 0});
  if (under_wine()) return; // Windows programs always have an invocation name
  // The empty argv starts the program without so much as an argv[0], so the usage has no name to
  // show.
  const ProgramResult result = run_program(REFAUDIT_PATH, {{}, {}});
  EXPECT_EQ(result.out, usage(""));
  EXPECT_EQ(result.exit_code, 0);
}

TEST(Refaudit, GivesTheSameFindingsFromCrlfListings) {
  check_rows({
      {"normal", k_args, with_crlf_line_ends(lion_files()), k_normal_report, 0},
      {"compact", k_compact_args, with_crlf_line_ends(lion_files()), k_compact_report, 0},
  });
}

TEST(Refaudit, EndsWithTheCodeOfTheFileThatCannotBeRead) {
  std::vector<InputFile> no_media = lion_files();
  no_media.erase(no_media.begin());
  std::vector<InputFile> no_txt = lion_files();
  no_txt.erase(no_txt.begin() + 1);
  std::vector<InputFile> no_saved = lion_files();
  no_saved.erase(no_saved.begin() + 2);
  std::vector<InputFile> no_uca = lion_files();
  no_uca.pop_back();
  // The code tells which file failed: 1 for the unzip list, 4 for the txt list, 7 for the uca file
  // and 8 for the tintaudit file. The uca file is read before the tintaudit file although it comes
  // after it on the command line: without lion.uca just the duplicate is printed, without saved
  // the Warning as well. In compact mode nothing is printed before the failure.
  check_rows({
      {"unzip list file", k_args, no_media, "File media could not be opened.\n", 1},
      {"unzip list and uca files",
       k_args,
       {{"txt", k_txt}, {"saved", k_saved}},
       "File media could not be opened.\n",
       1},
      {"txt list file", k_args, no_txt, "File txt could not be opened.\n", 4},
      {"uca file after the duplicates", k_args, no_uca,
       k_duplicate + "File lion.uca could not be opened.\n", 7},
      {"uca file, compact", k_compact_args, no_uca, "File lion.uca could not be opened.\n", 7},
      {"tintaudit file after the warnings", k_args, no_saved,
       k_duplicate + k_warning + "File saved could not be opened.\n", 8},
      {"tintaudit file, compact", k_compact_args, no_saved, "File saved could not be opened.\n", 8},
      {"empty file name",
       {"", "txt", "saved", "lion.uca"},
       lion_files(),
       "File  could not be opened.\n",
       1},
  });
}

// On Unix a folder can be opened for reading and fails only at the first read, so a check of the
// open alone would take it for an empty file. The expected text and code are those of a missing
// file.
TEST(Refaudit, TreatsAFolderAsAFileThatCannotBeOpened) {
  std::vector<InputFile> files = lion_files();
  files.push_back({"folder/", ""});
  files.push_back({"lion.ai/", ""});
  check_rows({
      {"unzip list file",
       {"folder", "txt", "saved", "lion.uca"},
       files,
       "File folder could not be opened.\n",
       1},
      {"txt list file",
       {"media", "folder", "saved", "lion.uca"},
       files,
       "File folder could not be opened.\n",
       4},
      {"uca file",
       {"media", "txt", "saved", "lion.ai"},
       files,
       k_duplicate + "File lion.ai could not be opened.\n",
       7},
      {"tintaudit file",
       {"media", "txt", "folder", "lion.uca"},
       files,
       k_duplicate + k_warning + "File folder could not be opened.\n",
       8},
  });
}

TEST(Refaudit, NeverReportsLostOutputAsSuccess) {
  // Writes to /dev/full fail with a full disk, often not before the buffer is flushed, so success
  // can be told only after the last flush. Code 9 replaces the code the run would have had: 0 for
  // a report or the usage, and 1 for the missing unzip list of the last row.
  check_rows({
      {"full disk", k_args, lion_files(), "", 9, k_lost, StdoutTarget::DevFull},
      {"closed output", k_args, lion_files(), "", 9, k_lost, StdoutTarget::Closed},
      {"usage to a full disk", {}, {}, "", 9, k_lost, StdoutTarget::DevFull},
      {"open failure to a full disk", k_args, {}, "", 9, k_lost, StdoutTarget::DevFull},
  });
}

TEST(Refaudit, ReplaysTheSavedTintauditOutput) {
  // The first line starts with a star and is replayed, although it also holds the name lion. LION
  // in capitals does not match the internal name, so upper.pal is passed over, while sealion holds
  // lion inside a longer word and is reported. The blank line holds no name and vanishes.
  const std::string saved = "*animals/lion/x.pal holds the name\n"
                            "animals/LION/upper.pal\n"
                            "animals/sealion/a.pal\r\n"
                            "\n"
                            "***** Error: Pal file path has backslash.\n";
  const std::string empty_uca = "";
  // For the file .uca the internal name is empty, and an empty name is found in every line, so
  // both the blank line and x are reported as unused. With an empty saved file the report simply
  // lacks the replayed part.
  check_rows({
      {"rules", k_args, lion_files("", "", saved, empty_uca),
       "*animals/lion/x.pal holds the name\n"
       "* Efficiency: animals/sealion/a.pal not used, so not needed.\n"
       "***** Error: Pal file path has backslash.\n",
       0},
      {"empty internal name reports blank lines",
       {"media", "txt", "saved", ".uca"},
       {{"media", ""}, {"txt", ""}, {"saved", "\nx\n"}, {".uca", ""}},
       "* Efficiency:  not used, so not needed.\n* Efficiency: x not used, so not needed.\n",
       0},
      {"empty tintaudit file", k_args, lion_files(k_media, k_txt, "", k_uca),
       k_duplicate + k_warning +
           "* Efficiency: animals/lion/purr.wav not in uca, so not needed.\n"
           "* Efficiency: animals/lion/copy.txt not in uca, so not needed.\n"
           "* Efficiency: animals/lion/other.txt not in uca, so not needed.\n",
       0},
  });
}

TEST(Refaudit, PrintsSingularAndPluralSummaries) {
  // hiss joins meow, which makes 2 Warnings. The 4 Efficiency messages are the duplicate,
  // purr.wav, copy.txt and other.txt; the saved file is empty and adds none.
  const std::string two_warnings = k_uca + "hiss = hiss\n";
  // A section may come a second time and a key may repeat, and each value counts. copy.txt and
  // other.txt are thereby needed, but copy.txt is still reported as a duplicate, which follows
  // from its checksum and not from its use.
  const std::string all_used =
      k_uca + "purr = purr\n[General]\ncGeneralInfoFileName = animals/lion/copy.txt\n"
              "cGeneralInfoFileName = animals/lion/other.txt\n";
  // With lion.txt alone in the list there is no duplicate and no unneeded text. Once purr is named
  // as well, no Efficiency message is left, and a count of 0 prints no line.
  const std::string one_efficiency = txt_line("1a2b3c4d", "animals/lion/lion.txt");
  check_rows({
      {"two warnings", k_compact_args, lion_files(k_media, k_txt, "", two_warnings),
       "NOTE: There were 2 Warnings for the ztd.\n"
       "NOTE: There were 4 Efficiency messages for the ztd.\n",
       0},
      {"one efficiency message", k_compact_args,
       lion_files(k_media, one_efficiency, "", k_uca + "purr = purr\n"),
       "NOTE: There was 1 Warning for the ztd.\n", 0},
      {"one of each", k_compact_args,
       lion_files(k_media, one_efficiency, "animals/lion/a.pal\n", k_uca + "purr = purr\n"),
       "NOTE: There was 1 Warning for the ztd.\nNOTE: There was 1 Efficiency message for the "
       "ztd.\n",
       0},
      {"nothing to say", k_compact_args,
       lion_files(k_media, one_efficiency, "",
                  "cGeneralInfoFileName = animals/lion/lion.txt\n"
                  "[Sounds]\nroar = roar\npurr = purr\n"),
       "", 0},
      {"normal mode prints no summary", k_args, lion_files(k_media, k_txt, "", all_used),
       k_duplicate + k_warning, 0},
  });
}

TEST(Refaudit, ReadsLinesOfAnyLength) {
  const std::string long_path = "animals/lion/" + std::string(300, 'l') + ".wav";
  // The semicolon and 198 letters fill 199 characters. A reader that took lines in pieces of 199
  // would see meow = meow as a line of its own and warn of a missing sound.
  const std::string long_comment = ";" + std::string(198, 'c') + "meow = meow\n";
  // In the same way the star stands at the 200th character: read in pieces, the rest would look
  // like a message to replay, and the line would not be reported as one unused palette.
  const std::string long_saved = std::string(199, 'x') + "*animals/lion/a.pal\n";
  const std::string long_txt = "animals/lion/" + std::string(200, 't') + ".txt";
  check_rows({
      {"long media path is one entry", k_args, lion_files(long_path + "\n", "", "", ""),
       "* Efficiency: " + long_path + " not in uca, so not needed.\n", 0},
      {"long comment stays a comment", k_args, lion_files("", "", "", "[Sounds]\n" + long_comment),
       "", 0},
      {"long saved line is one line", k_args, lion_files("", "", long_saved, ""),
       "* Efficiency: " + long_saved.substr(0, long_saved.size() - 1) +
           " not used, so not needed.\n",
       0},
      {"long txt name", k_args, lion_files("", txt_line("00000000", long_txt), "", ""),
       "* Efficiency: " + long_txt + " not in uca, so not needed.\n", 0},
  });
}

TEST(Refaudit, EndsALineAtANulByte) {
  // The length must be given, since a plain literal would end at the NUL byte: 18 characters, the
  // NUL, 18 more and the line feed make 38. What follows the NUL up to the line feed is dropped,
  // so b.wav brings no message.
  const std::string media("animals/lion/a.wav\0animals/lion/b.wav\n", 38);
  check_rows({
      {"nul in a media line", k_args, lion_files(media, "", "", ""),
       "* Efficiency: animals/lion/a.wav not in uca, so not needed.\n", 0},
  });
}

} // namespace
