/*
 * Exercises the record list, its hash index and the lookup queue that feeds on such indexes. A
 * table of small cases runs the key kinds through append, index, single find and batched find, and
 * compares the pointers found with those of a plain walk. A larger list then outgrows the first
 * slot table, and the queue tests check that misses come back in order with their keys intact.
 * Records are appended before the index is built, since an index covers just the records present
 * at that time.
 */
#include "common/record_list.h"

#include "common/lookup_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace common;

// Records are appended here with flags 0, so this bit can come only from index_records.
constexpr char k_repeat = 2;

struct Listed {
  std::string name;
  std::string tag; // the list's tag_size characters in a list that keeps tags
};

struct IndexCase {
  const char* what;
  std::size_t tag_size;
  KeyKind key_kind;
  std::vector<Listed> records;
  std::string key;
  int found;                     // position of the record found, or -1
  std::vector<int> repeats = {}; // positions marked as repeats by the index
  std::vector<int> firsts = {};  // for each repeat, the position of its key's first record
};

// What the index hands over as it is built: each repeat's position and its first record's.
struct Repeats final : RepeatedKeys {
  // Must be set before index_records runs, because position_of walks this list during the build.
  const RecordList* list = nullptr;
  std::vector<int> repeats, firsts;
  // Tells records apart by the address of their flags byte, not by name, so that equal names keep
  // separate positions. A record outside the list gives -1.
  int position_of(const Record& record) const {
    int position = 0;
    for (std::size_t offset = 0; offset < list->size; offset = record_at(*list, offset).next) {
      if (record_at(*list, offset).flags == record.flags) return position;
      ++position;
    }
    return -1;
  }
  void repeated(const Record& record, const Record& first) override {
    repeats.push_back(position_of(record));
    firsts.push_back(position_of(first));
  }
};

// Every record's flags byte, in order.
std::vector<char*> flags_of(const RecordList& list) {
  // These pointers reach into the list's own memory, so they hold only until the list grows or is
  // released.
  std::vector<char*> flags;
  for (std::size_t offset = 0; offset < list.size; offset = record_at(list, offset).next)
    flags.push_back(record_at(list, offset).flags);
  return flags;
}

TEST(RecordIndex, FindsTheFirstRecordOfAKeyAndMarksRepeats) {
  // 13 + 300 + 4 = 317 characters. As 317 = 2 * 128 + 61, the length is stored in two digits, 0xBD
  // and then 0x02.
  const std::string long_name = "animals/lion/" + std::string(300, 'x') + ".wav";
  // In the case "tags", one tag stands at 0, 2 and 3 and the other at 1 and 4, so the repeats 2,
  // 3, 4 have the firsts 0, 0, 1. In "only A to Z fold", the two characters are 0x40 and 0x60, as
  // far apart as a capital and its small letter, so a fold that set that bit in other bytes too
  // would match.
  const IndexCase cases[] = {
      {"empty list", 0, KeyKind::Name, {}, "animals/lion/a.wav", -1},
      {"names are stored lower-cased",
       0,
       KeyKind::Name,
       {{"Animals/Lion/A.WAV", ""}},
       "animals/lion/a.wav",
       0},
      {"a name key is compared byte for byte",
       0,
       KeyKind::Name,
       {{"animals/lion/a.wav", ""}},
       "animals/lion/A.wav",
       -1},
      {"a folded key matches in any case",
       0,
       KeyKind::FoldedName,
       {{"animals/lion/a.pal", ""}},
       "Animals/LION/A.Pal",
       0},
      {"a key is compared whole",
       0,
       KeyKind::FoldedName,
       {{"animals/lion/ab.wav", ""}},
       "animals/lion/a.wav",
       -1},
      {"first of two equal names, the later one a repeat",
       0,
       KeyKind::Name,
       {{"animals/lion/a.wav", ""}, {"animals/lion/b.wav", ""}, {"animals/lion/a.wav", ""}},
       "animals/lion/a.wav",
       0,
       {2},
       {0}},
      {"a name longer than one length digit",
       0,
       KeyKind::Name,
       {{"animals/lion/b.wav", ""}, {long_name, ""}},
       long_name,
       1},
      {"tags",
       8,
       KeyKind::Tag,
       {{"animals/lion/a.txt", "1a2b3c4d"},
        {"animals/lion/b.txt", "99999999"},
        {"animals/lion/c.txt", "1a2b3c4d"},
        {"animals/lion/d.txt", "1a2b3c4d"},
        {"animals/lion/e.txt", "99999999"}},
       "1a2b3c4d",
       0,
       {2, 3, 4},
       {0, 0, 1}},
      {"names shorter than a word",
       0,
       KeyKind::FoldedName,
       {{"a.pal", ""}, {"b.pal", ""}},
       "B.PAL",
       1},
      {"only A to Z fold",
       0,
       KeyKind::FoldedName,
       {{"animals/lion/`.pal", ""}},
       "animals/lion/@.pal",
       -1},
      {"tags compare all their bytes exactly",
       8,
       KeyKind::Tag,
       {{"animals/lion/a.txt", "1A2B3C4D"}, {"animals/lion/b.txt", "1a2b3c4d"}},
       "1a2b3c4d",
       1},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The tag size is fixed before the first append, because the place of each name in its record
    // depends on it.
    RecordList list{c.tag_size};
    std::uint64_t number = 0;
    for (const Listed& record : c.records)
      ASSERT_TRUE(append_record(list, record.name, record.tag.data(), ++number));
    RecordIndex index{c.key_kind};
    Repeats handed;
    handed.list = &list;
    ASSERT_TRUE(index_records(index, list, k_repeat, &handed));
    const std::vector<char*> flags = flags_of(list);
    // A different count would mean that the walk by `next` and the sizes written by append_record
    // disagree.
    ASSERT_EQ(flags.size(), c.records.size());
    // Repeats are reported in two ways, by the flag bit and by the calls to `handed`, and both
    // must name the same positions in list order.
    std::vector<int> repeats;
    for (std::size_t i = 0; i < flags.size(); ++i)
      if (*flags[i] & k_repeat) repeats.push_back(static_cast<int>(i));
    char* const expected = c.found < 0 ? nullptr : flags[static_cast<std::size_t>(c.found)];
    EXPECT_EQ(find_record(index, list, c.key), expected);
    const std::string_view key = c.key;
    // The batched lookup has its own first pass over the slots, so it is held to the same pointer
    // as find_record.
    char* batched = nullptr;
    find_records(index, list, &key, 1, &batched);
    EXPECT_EQ(batched, expected);
    EXPECT_EQ(repeats, c.repeats);
    EXPECT_EQ(handed.repeats, c.repeats);
    EXPECT_EQ(handed.firsts, c.firsts);
    release_index(index);
    release_records(list);
  }
}

TEST(RecordIndex, FindsEveryNameOfAListThatOutgrowsItsFirstTable) {
  RecordList list;
  std::vector<std::string> names;
  // The slot table doubles from 1024 to 8192 for these: 4096 slots take at most 2730 records, 8192
  // take 5460.
  for (int i = 0; i < 5000; ++i) names.push_back("animals/lion/" + std::to_string(i) + ".wav");
  // Numbers of several bytes, past what one byte holds.
  std::uint64_t number = 0;
  for (const std::string& name : names)
    ASSERT_TRUE(append_record(list, name, nullptr, number += 300));
  RecordIndex index;
  ASSERT_TRUE(index_records(index, list));
  // The views point into `names`, which must stay unchanged until the last lookup.
  std::vector<std::string_view> keys(names.begin(), names.end());
  // The names end at 4999, so this key is a miss, and it makes 5001 keys: 156 batches of 32 and a
  // short one of 9.
  keys.push_back("animals/lion/5000.wav");
  std::vector<char*> batched(keys.size());
  find_records(index, list, keys.data(), keys.size(), batched.data());
  std::size_t offset = 0;
  number = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Record record = record_at(list, offset);
    EXPECT_EQ(record.name, names[i]);
    // The macro evaluates its arguments once, so the number steps on by 300 per record just as it
    // did while appending.
    EXPECT_EQ(number_of(record), number += 300);
    EXPECT_EQ(find_record(index, list, names[i]), record.flags) << names[i];
    EXPECT_EQ(batched[i], record.flags) << names[i];
    offset = record.next;
  }
  EXPECT_EQ(find_record(index, list, keys.back()), nullptr);
  EXPECT_EQ(batched.back(), nullptr);
  release_index(index);
  release_records(list);
}

// An index of names for the queue: a record found takes the flag 4.
struct NameIndex final : LookupIndex {
  RecordList list;
  RecordIndex index{KeyKind::Name};
  void find(const std::string_view* keys, std::size_t count, bool* found) override {
    mark_records(index, list, keys, count, 4, found);
  }
};

struct Answered {
  std::string key;
  unsigned what;
  std::uint64_t line;
};

struct Answers final : MissedLookups {
  std::vector<Answered> taken;
  void missed(const QueuedLookup& lookup) override {
    // Copies the key's characters, so that the later comparison does not depend on how long the
    // queue keeps its text.
    taken.push_back({std::string(lookup.key), lookup.what, lookup.origin.line});
  }
};

TEST(LookupQueue, MarksWhatItFindsAndAnswersTheMissesInTheOrderTheyCame) {
  NameIndex sounds, texts;
  ASSERT_TRUE(append_record(sounds.list, "a.wav", nullptr, 1));
  ASSERT_TRUE(append_record(texts.list, "a.txt", nullptr, 1));
  ASSERT_TRUE(index_records(sounds.index, sounds.list));
  ASSERT_TRUE(index_records(texts.index, texts.list));
  Answers answered;
  // A reference, so that it shows misses that arrive later.
  const std::vector<Answered>& answers = answered.taken;
  LookupQueue queue;
  queue.misses = &answered;
  // The indexes compare names byte for byte, so "A.WAV" finds "a.wav" only once the key is
  // lower-cased.
  queue.lower_case = true;
  // More lookups than the queue holds, alternating between the indexes, so that some are
  // answered while others are queued; each key's buffer is reused at once.
  std::vector<Answered> expected;
  std::string key;
  for (std::uint64_t line = 1; line <= 150; ++line) {
    const bool sound = line % 2 == 0;
    key = line % 3 == 0 ? (sound ? "A.WAV" : "A.TXT") : "x" + std::to_string(line);
    ASSERT_TRUE(queue_lookup(queue, sound ? sounds : texts, key, sound, {7, line}));
    if (line % 3 != 0) expected.push_back({key, sound, line});
    // The length stays the same, so the string keeps its buffer, and a view of it held by the
    // queue would now read question marks.
    key.assign(key.size(), '?');
  }
  EXPECT_LT(answers.size(), expected.size()) << "some lookups wait for a full batch";
  answer_lookups(queue);
  // Stops the test on a mismatch, since the loop below indexes `answers` up to the expected count.
  ASSERT_EQ(answers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].key, expected[i].key);
    EXPECT_EQ(answers[i].what, expected[i].what);
    EXPECT_EQ(answers[i].line, expected[i].line);
  }
  // The list holds one record, and a record starts with its flags byte.
  EXPECT_EQ(*sounds.list.records & 4, 4) << "a found record takes the found flag";
  EXPECT_EQ(*texts.list.records & 4, 4);
  release_lookup_queue(queue);
  for (NameIndex* names : {&sounds, &texts}) {
    release_index(names->index);
    release_records(names->list);
  }
}

TEST(LookupQueue, KeepsLongKeysWholeAndInOrder) {
  // Keys of thousands of bytes fill the queue's text before its count: the queued ones are
  // answered first, and a key larger than the whole text grows it.
  NameIndex names;
  const std::string found_key(3000, 'f');
  ASSERT_TRUE(append_record(names.list, found_key, nullptr, 1));
  ASSERT_TRUE(index_records(names.index, names.list));
  Answers answered;
  const std::vector<Answered>& answers = answered.taken;
  LookupQueue queue;
  queue.misses = &answered;
  std::vector<std::string> expected;
  std::string key;
  for (std::uint64_t line = 1; line <= 12; ++line) {
    const std::size_t size = line == 7 ? 20000 : 1000 * line;
    key = line == 3 ? found_key : std::string(size - 1, static_cast<char>('a' + line)) + "x";
    ASSERT_TRUE(queue_lookup(queue, names, key, 0, {7, line}));
    if (line != 3) expected.push_back(key);
    key.assign(key.size(), '?');
  }
  answer_lookups(queue);
  ASSERT_EQ(answers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(answers[i].key, expected[i]) << i;
  EXPECT_EQ(*names.list.records & 4, 4);
  release_lookup_queue(queue);
  release_index(names.index);
  release_records(names.list);
}

} // namespace
