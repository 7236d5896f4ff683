// Hostile and broken input for both programs: every row must end with its exit code and exactly
// its output. Folders as files, lost output and empty argument vectors have rows in the
// programs' own tables.
#include "tests/program_runner.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Parentheses are needed here: with braces the two values would be taken as a list of characters.
// 10 << 20 is 10,485,760 bytes, which makes a line far longer than a reader would hold by default.
const std::string k_ten_megabytes(10 << 20, 'x');
const std::string k_million_empty_lines(1000000, '\n');

// The names must match those in k_ref_args. The config file is called lion.uca because the
// internal name is taken from the start of its base name, and the rows' paths lie in
// animals/lion/.
std::vector<InputFile> refaudit_files(const std::string& media, const std::string& txt,
                                      const std::string& saved, const std::string& uca) {
  return {{"media", media}, {"txt", txt}, {"saved", saved}, {"lion.uca", uca}};
}

// The names must match those in k_tint_args.
std::vector<InputFile> tintaudit_files(const std::string& pal, const std::string& dir1,
                                       const std::string& pals) {
  return {{"pal", pal}, {"dir1", dir1}, {"pals", pals}};
}

// The saved output comes before the uca file on the command line, although the program reads the
// uca file first.
const std::vector<std::string> k_ref_args = {"media", "txt", "saved", "lion.uca"};
const std::vector<std::string> k_tint_args = {"pal", "dir1", "pals"};

// The line expected for a media file that is listed but never referenced.
std::string unused(const std::string& path) {
  return "* Efficiency: " + path + " not in uca, so not needed.\n";
}

TEST(BadInput, Refaudit) {
  const std::string long_path = "animals/lion/" + k_ten_megabytes + ".wav";
  // A carriage return alone ends no line, so each such file is one line: the media name stops at
  // its first one, and the config gives no reference to meow. A NUL byte cuts the line, and as the
  // literals contain NULs, their lengths 21 and 29 are passed by hand. Only ASCII letters are
  // lower-cased: "T" becomes "t" while the byte 0xC9 stays. Warnings leave the exit code at 0.
  const std::vector<Row> rows = {
      {"empty files", k_ref_args, refaudit_files("", "", "", ""), "", 0},
      {"no final line feed", k_ref_args,
       refaudit_files("animals/lion/a.wav", "", "animals/lion/x.pal", "[Sounds]\nmeow = meow"),
       "*** Warning: animals/lion/meow.wav is not in ztd.\n"
       "* Efficiency: animals/lion/x.pal not used, so not needed.\n" +
           unused("animals/lion/a.wav"),
       0},
      {"carriage returns alone", k_ref_args,
       refaudit_files("animals/lion/a.wav\ranimals/lion/b.wav\r", "", "x\rlion\r",
                      "[Sounds]\rmeow = meow\r"),
       "* Efficiency: x\rlion not used, so not needed.\n" + unused("animals/lion/a.wav"), 0},
      {"nul bytes", k_ref_args,
       refaudit_files(std::string("animals/lion/a.wav\0b\n", 21), "",
                      std::string("*abc\0def\nanimals/lion/\0x.pal\n", 29), ""),
       "*abc\n* Efficiency: animals/lion/ not used, so not needed.\n" +
           unused("animals/lion/a.wav"),
       0},
      {"bytes from 0x80 on", k_ref_args,
       refaudit_files("animals/lion/\xc4\xe9\xff.wav\nANIMALS/LION/\xc9T\xc9.WAV\n", "", "",
                      "[Sounds]\nx = \xc4\xe9\xff\n"),
       unused("animals/lion/\xc9t\xc9.wav"), 0},
      {"a 10 MB line", k_ref_args, refaudit_files(long_path + "\n", "", "", ""), unused(long_path),
       0},
      {"a million empty lines", k_ref_args,
       refaudit_files(k_million_empty_lines, k_million_empty_lines, k_million_empty_lines,
                      k_million_empty_lines),
       "", 0},
      {"/dev/null everywhere", {"/dev/null", "/dev/null", "/dev/null", "/dev/null"}, {}, "", 0},
  };
  for (const Row& row : rows) check_row(REFAUDIT_PATH, "refaudit", row);
}

TEST(BadInput, Tintaudit) {
  // The same long line as for refaudit, but with the extension of a palette name.
  const std::string long_name = "animals/lion/" + k_ten_megabytes + ".pal";
  // A pal entry that pals does not name is printed as a bare line, as a.pal is in the row without
  // a final line feed. With carriage returns alone only the first dir1 value is seen, so "x" is
  // reported and "lion" is not read. The NUL row matches because both names are cut to
  // animals/lion/a.pal. Paths match without regard to ASCII case, while bytes from 0x80 on must be
  // equal.
  const std::vector<Row> rows = {
      {"empty files", k_tint_args, tintaudit_files("", "", ""), "", 0},
      {"no final line feed", k_tint_args,
       tintaudit_files("animals/lion/a.pal", "dir1 = gone", "animals/lion/b.pal"),
       "***** Error: \".ani\" dir1 setting of gone is not in ztd.\n"
       "***** Error: animals/lion/b.pal is not in ztd.\nanimals/lion/a.pal\n",
       0},
      {"carriage returns alone", k_tint_args,
       tintaudit_files("animals/lion/a.pal\ranimals/lion/b.pal\r", "dir1 = x\rdir1 = lion\r",
                       "animals/lion/a.pal\r"),
       "***** Error: \".ani\" dir1 setting of x is not in ztd.\n", 0},
      {"nul bytes", k_tint_args,
       tintaudit_files(std::string("animals/lion/a.pal\0x\n", 21),
                       std::string("dir1 = li\0on\n", 13),
                       std::string("animals/lion/a.pal\0junk\n", 24)),
       "", 0},
      {"bytes from 0x80 on", k_tint_args,
       tintaudit_files("animals/lion/\xe9\xff.pal\n", "dir1 = \xc9\n",
                       "Animals/Lion/\xe9\xff.PAL\n"),
       "***** Error: \".ani\" dir1 setting of \xc9 is not in ztd.\n", 0},
      {"a 10 MB line", k_tint_args, tintaudit_files(long_name + "\n", "", ""), long_name + "\n", 0},
      {"a million empty lines", k_tint_args,
       tintaudit_files(k_million_empty_lines, k_million_empty_lines, k_million_empty_lines), "", 0},
      {"/dev/null everywhere", {"/dev/null", "/dev/null", "/dev/null"}, {}, "", 0},
      {"empty file name",
       {"", "dir1", "pals"},
       tintaudit_files("", "", ""),
       "File  could not be opened.\n",
       1},
  };
  for (const Row& row : rows) check_row(TINTAUDIT_PATH, "tintaudit", row);
}

// Root reads every file, so a read that fails is injected with strace; the run must end as for
// a file that cannot be opened, after what earlier stages printed.
TEST(BadInput, AReadErrorIsNotAnEndOfFile) {
  if (under_valgrind() || under_wine())
    GTEST_SKIP() << "strace traces the Linux programs only, and does not nest with valgrind";
  // Skipped, not failed, where the tool is missing, so the other tests still count on such a
  // machine.
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const auto failing_read = [](const std::string& program, const std::string& file,
                               std::vector<std::string> args, std::vector<InputFile> files) {
    // The -P option limits the trace to the one file, so the reads of all other files go through.
    // The error is injected into read calls alone: opening the file still works, and the failure
    // shows only once the program reads from it. The trace itself goes to /dev/null, to keep it
    // out of the compared output.
    std::vector<std::string> argv = {
        "strace", "-qq", "-o",         "/dev/null", "-P",
        file,     "-e",  "trace=read", "-e",        "inject=read:error=EIO",
        program};
    // The program's own arguments have to follow its path, as strace takes all before it as its
    // own options.
    argv.insert(argv.end(), args.begin(), args.end());
    // LeakSanitizer cannot stop a process that strace already traces.
    return run_program("/usr/bin/strace",
                       {argv, files, StdoutTarget::File, {"ASAN_OPTIONS=detect_leaks=0"}});
  };
  // Chosen so that stages leave a trace in the output: the two rows with equal checksums give a
  // duplicate in the txt stage, and the missing meow gives a warning in the config stage.
  const std::vector<InputFile> ref = refaudit_files(
      "",
      "       6  Stored        6   0% 2026-12-18 12:16 1a2b3c4d  animals/lion/a.txt\n"
      "       6  Stored        6   0% 2026-12-18 12:16 1a2b3c4d  animals/lion/b.txt\n",
      "", "[Sounds]\nmeow = meow\n");
  const std::string duplicate = "* Efficiency: animals/lion/b.txt is duplicate of another.\n";
  const std::string warning = "*** Warning: animals/lion/meow.wav is not in ztd.\n";
  // The file whose reads fail, with the whole output and the exit code that must follow.
  struct FailingRead {
    std::string file, out;
    int code;
  };
  // Listed in the order in which the program reads the files, so the expected output grows from
  // row to row. When txt itself fails no row has come in, so there is no duplicate to report. The
  // exit code differs for each file and thus tells which one failed.
  const FailingRead ref_cases[] = {
      {"media", "File media could not be opened.\n", 1},
      {"txt", "File txt could not be opened.\n", 4},
      {"lion.uca", duplicate + "File lion.uca could not be opened.\n", 7},
      {"saved", duplicate + warning + "File saved could not be opened.\n", 8},
  };
  for (const auto& c : ref_cases) {
    const ProgramResult result = failing_read(REFAUDIT_PATH, c.file, k_ref_args, ref);
    // The file name is added to the message, since otherwise a failure would not tell which row it
    // came from.
    EXPECT_EQ(result.out, c.out) << c.file;
    EXPECT_EQ(result.exit_code, c.code) << c.file;
  }
  // The dir1 value has no match in the pal listing, so its error is printed before pals is read.
  const std::vector<InputFile> tint = tintaudit_files("", "dir1 = gone\n", "");
  // Only the last row expects the dir1 error: in the first two the run ends before that check. The
  // exit codes again differ by file, but are not the same set as refaudit's.
  const FailingRead tint_cases[] = {
      {"pal", "File pal could not be opened.\n", 1},
      {"dir1", "File dir1 could not be opened.\n", 4},
      {"pals",
       "***** Error: \".ani\" dir1 setting of gone is not in ztd.\nFile pals could not be "
       "opened.\n",
       5},
  };
  for (const auto& c : tint_cases) {
    const ProgramResult result = failing_read(TINTAUDIT_PATH, c.file, k_tint_args, tint);
    EXPECT_EQ(result.out, c.out) << c.file;
    EXPECT_EQ(result.exit_code, c.code) << c.file;
  }
}

} // namespace
