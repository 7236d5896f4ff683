// The names that -k gives the configs it keeps, written into a fresh folder: a config's base
// name where it is a safe file name, its position where it is not.
#include "ztd-audit/outputs/kept_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(KeptFiles, EachConfigIsKeptUnderASafeNameOfItsOwn) {
  std::string pattern = (fs::temp_directory_path() / "kept_files_test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const std::string longest(251, 'n'), too_long(252, 'n');
  const struct {
    std::string name, expected; // the expected path below the folder
  } rows[] = {
      {"cfg/lion.uca", "lion.uca"},
      {"sub/" + longest + ".uca", longest + ".uca"}, // 255 bytes
      {"sub/" + too_long + ".uca", "config-3"},      // 256 bytes
      {"media.lst", "config-4"},
      {"a\\b.uca", "config-5"},
      {"other/lion.uca", "6/lion.uca"},
  };
  std::vector<KeptConfig> configs;
  for (const auto& row : rows) configs.push_back({row.name, row.name});
  std::string problem;
  EXPECT_TRUE(write_kept_files((root / "kept").string(), {}, "", configs, problem)) << problem;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "kept"))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 6 + std::size(rows)); // the listings, the saved audit and the configs
  for (const auto& row : rows)
    EXPECT_EQ(read_file(root / "kept" / row.expected), row.name) << row.expected;
  fs::remove_all(root);
}

} // namespace
} // namespace ztd_audit
