/*
 * Feeds listings in the fixed-column form to the txt stage and checks which names are kept, which
 * duplicates are expected and what remains after a read error. Rows come from one helper that puts
 * the checksum and the path at their columns, so a case can break a single column on purpose. The
 * kept names are compared in listing order, in the lower-case form in which they are stored.
 */
#include "refaudit/txt_list.h"

#include "common/failing_source.h"
#include "refaudit/refaudit_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace refaudit;

// A data line of `unzip -v`: CRC-32 at offset 48, the path at offset 58.
std::string txt_line(std::string_view crc, std::string_view path, std::string_view end = "\n") {
  return "     512  Defl:N      300  41% 2026-12-18 12:16 " + std::string(crc) + "  " +
         std::string(path) + std::string(end);
}

struct TxtCase {
  const char* what;
  std::string listing;
  std::string_view names;
};

TEST(LoadTxtList, TakesOnlyDataLinesOfTheAnimalsFolder) {
  std::string letter_at_offset_1 = txt_line("00000001", "animals/lion/a.txt");
  // Turns a good row into one that looks like a header; nothing else in it changes.
  letter_at_offset_1[1] = 'x';
  std::string digit_in_name = txt_line("00000001", "animals/lion/a.txt");
  // Offset 58 is the first character of the name, which has to be a letter.
  digit_in_name[58] = '4';
  // "animals/lion/ab" has 15 characters and is just long enough; without the "b" it is dropped.
  // Only one carriage return goes with the line feed, so "\r\r\n" leaves one in the name. The
  // first header line has 62 characters and falls to the letter at offset 1, the second is too
  // short.
  const TxtCase cases[] = {
      {"empty listing", "", ""},
      {"mixed case", txt_line("1A2B3C4D", "Animals/Lion/Info.TXT"), "animals/lion/info.txt\n"},
      {"prefix test",
       txt_line("00000001", "animals/lionking/x.txt") + txt_line("00000002", "animals/LION/x.txt") +
           txt_line("00000003", "animals/lio/x.txt") + txt_line("00000004", "animals/tiger/x.txt"),
       "animals/lionking/x.txt\nanimals/lion/x.txt\n"},
      {"15 and 14 characters",
       txt_line("00000001", "animals/lion/ab") + txt_line("00000002", "animals/lion/a"),
       "animals/lion/ab\n"},
      {"line ends",
       txt_line("00000001", "animals/lion/a.txt", "\r\n") +
           txt_line("00000002", "animals/lion/b.txt", "\r\r\n"),
       "animals/lion/a.txt\nanimals/lion/b.txt\r\n"},
      {"letter at offset 1", letter_at_offset_1, ""},
      {"name starts with a digit", digit_in_name, ""},
      {"blank before the name", txt_line("00000001", " animals/lion/a.txt"), ""},
      {"header lines",
       " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\nArchive:  lion.txt\n", ""},
  };
  for (const TxtCase& c : cases) {
    TestRun test;
    load_txt_text(test, c.listing);
    EXPECT_EQ(describe_list(test.run.txt_list), c.names) << c.what;
  }
}

TEST(LoadTxtList, ReportsEachLaterCopyOfAChecksumOnce) {
  // Three rows share 1a2b3c4d, so two repeats are expected. The repeated name with another
  // checksum is none, and neither is 1A2B3C4D, as checksums are told apart by case.
  const std::string listing =
      txt_line("1a2b3c4d", "animals/lion/a.txt") + txt_line("1a2b3c4d", "animals/lion/b.txt") +
      txt_line("99999999", "animals/lion/a.txt") + txt_line("1a2b3c4d", "animals/lion/c.txt") +
      txt_line("1A2B3C4D", "animals/lion/d.txt");
  TestRun normal;
  load_txt_text(normal, listing);
  EXPECT_EQ(normal.output, "* Efficiency: animals/lion/b.txt is duplicate of another.\n"
                           "* Efficiency: animals/lion/c.txt is duplicate of another.\n");
  EXPECT_EQ(normal.run.efficiency_count, 2);
  EXPECT_EQ(describe_list(normal.run.txt_list), "animals/lion/a.txt\nanimals/lion/b.txt\n"
                                                "animals/lion/a.txt\nanimals/lion/c.txt\n"
                                                "animals/lion/d.txt\n");

  // A compact run prints no line for a duplicate but has to count it all the same.
  TestRun compact("lion.uca", true);
  load_txt_text(compact, listing);
  EXPECT_EQ(compact.output, "");
  EXPECT_EQ(compact.run.efficiency_count, 2);
}

TEST(LoadTxtList, KeepsALongNameWhole) {
  // The name has 13 + 300 + 4 = 317 characters, to show that no fixed length cuts it.
  const std::string path = "animals/lion/" + std::string(300, 'n') + ".txt";
  TestRun test;
  load_txt_text(test, txt_line("00000001", path));
  EXPECT_EQ(describe_list(test.run.txt_list), path + "\n");
}

TEST(LoadTxtList, AFailedLaterReadReportsTheDuplicatesReadBeforeIt) {
  // Reads of at most 80 bytes: the fourth fails before the last line has come in whole.
  const std::string listing =
      txt_line("1a2b3c4d", "animals/lion/a.txt") + txt_line("1a2b3c4d", "animals/lion/b.txt") +
      txt_line("99999999", "animals/lion/c.txt") + txt_line("1a2b3c4d", "animals/lion/d.txt");
  // Each row takes 77 bytes, so the first three end at byte 231. Three reads bring at most 240,
  // which leaves no more than 9 bytes of the last row.
  common::FailingSource source{listing, 4};
  common::LineReader reader = common::line_reader_for_source(source, 80);
  TestRun test;
  // ReadFailed has to come back out of finish_txt_list even though it reports the duplicates
  // first.
  EXPECT_EQ(finish_txt_list(test.run, load_txt_list(reader, test.run)), StageFailure::ReadFailed);
  common::release_line_reader(reader);
  common::flush_output(*test.out);
  EXPECT_EQ(test.output, "* Efficiency: animals/lion/b.txt is duplicate of another.\n");
  // The broken last row must not appear, neither in the list nor as a third copy of its checksum.
  EXPECT_EQ(describe_list(test.run.txt_list),
            "animals/lion/a.txt\nanimals/lion/b.txt\nanimals/lion/c.txt\n");
}

} // namespace
