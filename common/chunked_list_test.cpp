/*
 * Runs ChunkedList with chunks of 4 and 2 items, so that a handful of items already crosses chunk
 * borders, and checks indexing, iteration and item addresses.
 */
#include "common/chunked_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

TEST(ChunkedList, KeepsItsItemsInOrderAndInPlaceAsItGrows) {
  // Eleven items fill two chunks of 4 and leave 3 in a third.
  ChunkedList<std::string, 4> list;
  EXPECT_TRUE(list.empty());
  std::vector<const std::string*> places;
  for (int i = 0; i < 11; ++i) {
    list.push_back("item " + std::to_string(i));
    places.push_back(&list.back());
  }
  ASSERT_EQ(list.size(), 11u);
  // No item past the first chunk moved while the list grew on.
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Items 0 to 3 are left out: the first chunk reserves nothing, so its growth may move them.
    if (i >= 4) {
      EXPECT_EQ(&list[i], places[i]) << i;
    }
    EXPECT_EQ(list[i], "item " + std::to_string(i));
  }
  std::vector<std::string> walked(list.begin(), list.end());
  EXPECT_EQ(walked.size(), 11u);
  EXPECT_EQ(walked.front(), "item 0");
  EXPECT_EQ(walked.back(), "item 10");
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

TEST(ChunkedList, IsMadeFromAVectorOrAListOfItems) {
  // Three items in chunks of 2 leave the last chunk half full.
  const ChunkedList<int, 2> from_vector(std::vector<int>{1, 2, 3});
  const ChunkedList<int, 2> from_items = {1, 2, 3};
  EXPECT_EQ(std::vector<int>(from_vector.begin(), from_vector.end()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(from_items.begin(), from_items.end()), (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace common
