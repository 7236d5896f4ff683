#include "common/wildcard_operands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of its own below the system's temporary folder, made for one test and removed after.
struct TemporaryFolder {
  fs::path path;
  TemporaryFolder() {
    std::string name = (fs::temp_directory_path() / "wildcards-XXXXXX").string();
    path = mkdtemp(name.data());
  }
  ~TemporaryFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
};

TEST(WildcardOperands, ExpandsAsAPosixShellWould) {
  TemporaryFolder folder;
  const std::string root = folder.path.string() + "/";
  for (const char* name :
       {"mods/", "mods/b.ztd", "mods/A.ZTD", "mods/a.ztd", "mods/.hidden.ztd", "mods/notes.txt",
        "mods/sub.ztd/", "mods/sub.ztd/x.ztd", "other/", "other/c.ztd", "x.ztd"}) {
    const std::string path = root + name;
    if (path.back() == '/') {
      fs::create_directory(path);
    } else {
      std::ofstream(path) << "x";
    }
  }
  const struct {
    const char* operand;
    std::vector<std::string> expected; // below the folder
  } cases[] = {
      // Letters A to Z folded in the order, and in the match, as Windows names are.
      {"mods/*.ztd", {"mods/A.ZTD", "mods/a.ztd", "mods/b.ztd", "mods/sub.ztd"}},
      {"mods/?.ZTD", {"mods/A.ZTD", "mods/a.ztd", "mods/b.ztd"}},
      {"mods/.*.ztd", {"mods/.hidden.ztd"}},
      {"*/c.ztd", {"other/c.ztd"}},
      {"*/x.ztd", {"*/x.ztd"}},
      {"mods/*/", {"mods/sub.ztd/"}},
      {"*/*/x.ztd", {"mods/sub.ztd/x.ztd"}},
      {"mods\\b.*", {"mods\\b.ztd"}},
      {"mods//[ab].z?d", {"mods//A.ZTD", "mods//a.ztd", "mods//b.ztd"}},
      // No match, or no wildcard: the operand as written.
      {"mods/*.uca", {"mods/*.uca"}},
      {"nowhere/*.ztd", {"nowhere/*.ztd"}},
      {"x.ztd", {"x.ztd"}},
      {"[x].ztd", {"[x].ztd"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& path : c.expected) expected.push_back(root + path);
    EXPECT_EQ(common::expand_wildcards(root + c.operand), expected) << c.operand;
  }
  EXPECT_EQ(common::expand_wildcard_operands({root + "other/*", "-x", root + "none*"}),
            (std::vector<std::string>{root + "other/c.ztd", "-x", root + "none*"}));
}

} // namespace
