#include "tintaudit/folder_index.h"

#include "common/record_list.h"
#include "findings/grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tintaudit;

constexpr char k_head = 2;

// Whether some part begins with the value: what the index must answer.
bool walk_finds(const std::vector<std::string>& parts, const std::string& value) {
  for (const std::string& part : parts)
    if (part.compare(0, value.size(), value) == 0) return true;
  return false;
}

// Folder parts of 1 to 24 bytes that share many starts, some with bytes above 127.
std::vector<std::string> make_parts() {
  std::vector<std::string> parts;
  std::uint32_t state = 7;
  const auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int i = 0; i < 400; ++i) {
    std::string part = "lion/d" + std::to_string(next() % 97);
    part.resize(1 + next() % 24, static_cast<char>('a' + next() % 3));
    if (next() % 10 == 0) part[next() % part.size()] = '\xe9';
    parts.push_back(part);
  }
  return parts;
}

TEST(FolderIndex, FindsWhatAWalkFindsWhetherSearchedOrInASet) {
  const std::vector<std::string> parts = make_parts();
  common::RecordList list;
  for (const std::string& part : parts)
    ASSERT_TRUE(common::append_record(list, "animals/" + part, nullptr, 0, k_head));
  // Every start of every part, and each of them with its last byte changed, shuffled: first
  // the starts of 5, 9, 12 and 16 bytes, which get their sets once each length has been
  // searched for 25 times, then those of every other length, which stay searched.
  std::vector<std::string> values;
  const auto add_starts = [&](auto wanted) {
    const std::size_t first = values.size();
    for (std::size_t length = 1; length <= 24; ++length)
      for (const std::string& part : parts)
        if (wanted(length) && part.size() >= length) {
          values.push_back(part.substr(0, length));
          values.push_back(part.substr(0, length - 1) + static_cast<char>(part[length - 1] + 1));
        }
    const std::size_t added = values.size() - first;
    for (std::size_t i = 0; i < added; ++i)
      std::swap(values[first + i], values[first + i * 7919 % added]);
  };
  const auto has_set = [](std::size_t length) {
    return length == 5 || length == 9 || length == 12 || length == 16;
  };
  add_starts(has_set);
  add_starts([&](std::size_t length) { return !has_set(length); });
  FolderIndex index;
  ASSERT_TRUE(index_folders(index, list, k_head, parts.size()));
  std::vector<std::string_view> views(values.begin(), values.end());
  // Twice: the first pass finds its short values among the parts by their numbers, until the
  // first value of more than 16 bytes has them gathered whole; the second finds every value
  // among the whole parts, the sets made again for them.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<char> found(values.size());
    for (std::size_t start = 0; start < views.size(); start += 64) {
      const std::size_t count = std::min<std::size_t>(64, views.size() - start);
      bool batch[64];
      find_folders(index, views.data() + start, count, batch);
      for (std::size_t i = 0; i < count; ++i) found[start + i] = batch[i];
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (static_cast<bool>(found[i]) != walk_finds(parts, values[i]) && ++wrong <= 5)
        ADD_FAILURE() << "value \"" << values[i] << "\": found " << static_cast<bool>(found[i]);
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(index.whole_parts);
  }
  // The run took both ways: four lengths got their sets, the others were searched to the end.
  for (std::size_t length = 1; length <= 16; ++length)
    EXPECT_EQ(index.prefixes[length].slots != nullptr, has_set(length)) << length;
  release_folder_index(index);
  common::release_records(list);
}

} // namespace
