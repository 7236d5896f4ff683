// The URIs of a SARIF log's locations: member names, configs on disk and archives as given.
#include "ztd-audit/report/sarif.h"

#include <gtest/gtest.h>

namespace ztd_audit {
namespace {

// Each row pairs a path with its exact URI, and the loop goes on after a mismatch, so one run
// shows each failing row by its name. Some rows matter as pairs: a backslash in a member's name
// becomes %5C, but after a drive letter it separates folders and becomes a slash. Likewise a colon
// is %3A in a member and stays as it is in C:.
TEST(Sarif, WritesEachPathAsAUriReference) {
  const struct {
    const char* name;
    std::string path;
    std::string uri;
  } rows[] = {
      {"a member", "animals/lion/m/walk/walk.ani", "animals/lion/m/walk/walk.ani"},
      {"unreserved characters stay", "a-b_c.d~e/F9", "a-b_c.d~e/F9"},
      {"a blank, % , and :", "animals/lion/50%,a:b c.wav", "animals/lion/50%25%2Ca%3Ab%20c.wav"},
      {"UTF-8 byte by byte", "caf\xc3\xa9.wav", "caf%C3%A9.wav"},
      {"a byte that is not UTF-8", "caf\xe9.wav", "caf%E9.wav"},
      {"a member's backslash", "animals\\lion.pal", "animals%5Clion.pal"},
      {"markup", "<img src=x>.wav", "%3Cimg%20src%3Dx%3E.wav"},
      {"an absolute path", "/home/me/mods/lion 2.ztd", "file:///home/me/mods/lion%202.ztd"},
      {"a Windows drive", "C:\\mods\\lion.ztd", "file:///C:/mods/lion.ztd"},
      {"a Windows drive with /", "d:/mods/a b.ztd", "file:///d:/mods/a%20b.ztd"},
      {"a relative path", "mods/lion.ztd", "mods/lion.ztd"},
  };
  for (const auto& row : rows) EXPECT_EQ(uri_of_path(row.path), row.uri) << row.name;
}

} // namespace
} // namespace ztd_audit
