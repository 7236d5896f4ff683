/*
 * Builds lists entry by entry, indexes them and checks that a lookup returns the first entry with
 * the key. The index is filled only after the last entry is in, and a walk over the records then
 * supplies the flag addresses that lookups are compared with. One test covers small lists keyed by
 * name or checksum, the other a list of 5000 names.
 */
#include "file_list.h"

#include "memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace refaudit;

struct Listed {
  std::string name;
  std::string checksum; // 8 characters in a list that keeps them
};

struct FileListCase {
  const char* what;
  bool checksums;
  std::vector<Listed> entries;
  std::string key;
  int found;                     // position of the entry found, or -1
  // With checksums A, B, A, A the marks fall on 2 and 3: the first holder of a checksum is not a
  // repeat.
  std::vector<int> repeats = {}; // positions marked as repeats by a checksum index
};

TEST(FileList, FindsTheFirstEntryOfAKeyAndMarksRepeatedChecksums) {
  const std::string long_name = "animals/lion/" + std::string(300, 'x') + ".wav";
  const FileListCase cases[] = {
      {"empty list", false, {}, "animals/lion/a.wav", -1},
      {"names are stored lower-cased",
       false,
       {{"Animals/Lion/A.WAV", ""}},
       "animals/lion/a.wav",
       0},
      {"a key is compared whole", false, {{"animals/lion/ab.wav", ""}}, "animals/lion/a.wav", -1},
      {"first of two equal names",
       false,
       {{"animals/lion/a.wav", ""}, {"animals/lion/b.wav", ""}, {"animals/lion/a.wav", ""}},
       "animals/lion/a.wav",
       0},
      {"a name longer than one length digit",
       false,
       {{"animals/lion/b.wav", ""}, {long_name, ""}},
       long_name,
       1},
      {"checksums",
       true,
       {{"animals/lion/a.txt", "1a2b3c4d"},
        {"animals/lion/b.txt", "99999999"},
        {"animals/lion/c.txt", "1a2b3c4d"},
        {"animals/lion/d.txt", "1a2b3c4d"}},
       "1a2b3c4d",
       0,
       {2, 3}},
      {"checksums compare all eight characters exactly",
       true,
       {{"animals/lion/a.txt", "1A2B3C4D"}, {"animals/lion/b.txt", "1a2b3c4d"}},
       "1a2b3c4d",
       1},
  };
  for (const FileListCase& c : cases) {
    SCOPED_TRACE(c.what);
    FileList list;
    // Set before the first entry is added, since it decides whether the entries keep a checksum;
    // name lists pass an empty one.
    list.has_checksums = c.checksums;
    std::size_t line = 0;
    for (const Listed& entry : c.entries)
      ASSERT_EQ(create_file_entry(list, entry.name, entry.checksum.data(), ++line),
                Allocation::Done);
    EntryIndex index{c.checksums ? IndexKey::Checksum : IndexKey::Name};
    ASSERT_TRUE(index_entries(index, list));
    std::vector<char*> flags;
    std::vector<int> repeats;
    for (std::size_t offset = 0; offset < list.size;) {
      const FileEntry entry = entry_at(list, offset);
      // The flags of this entry are not pushed yet, so the vector's size is the entry's position.
      if (*entry.flags & k_repeat) repeats.push_back(static_cast<int>(flags.size()));
      flags.push_back(entry.flags);
      offset = entry.next;
    }
    ASSERT_EQ(flags.size(), c.entries.size());
    char* found = find_entry(index, list, c.key);
    // Addresses are compared, not names, so finding the second of two equal names would fail.
    EXPECT_EQ(found, c.found < 0 ? nullptr : flags[static_cast<std::size_t>(c.found)]);
    EXPECT_EQ(repeats, c.repeats);
    common::release_memory(index.slots);
    common::release_memory(list.records);
  }
}

TEST(FileList, FindsEveryNameOfAListThatOutgrowsItsFirstTable) {
  FileList list;
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("animals/lion/" + std::to_string(i) + ".wav");
  // Every third listing line is kept, so that the line numbers take one and two digits.
  std::size_t line = 0;
  for (const std::string& name : names)
    ASSERT_EQ(create_file_entry(list, name, nullptr, line += 3), Allocation::Done);
  // Indexing comes after all 5000 appends, so the table has to grow within this one call.
  ASSERT_TRUE(index_entries(list.by_name, list));
  std::size_t offset = 0;
  line = 0;
  for (const std::string& name : names) {
    const FileEntry entry = entry_at(list, offset);
    EXPECT_EQ(entry.name, name);
    // The increment happens inside the check, once per entry, and repeats the numbers 3, 6, 9
    // given when the list was built.
    EXPECT_EQ(line_of(entry), line += 3);
    EXPECT_EQ(find_entry(list.by_name, list, name), entry.flags) << name;
    offset = entry.next;
  }
  // The names end at 4999, so this key is the first one absent.
  EXPECT_EQ(find_entry(list.by_name, list, "animals/lion/5000.wav"), nullptr);
  common::release_memory(list.by_name.slots);
  common::release_memory(list.records);
}

} // namespace
