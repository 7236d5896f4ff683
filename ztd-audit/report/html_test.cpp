// The page's escaping of the texts that come from the archive: markup characters, control
// characters, and every byte that is not part of valid UTF-8.
#include "ztd-audit/report/html.h"

#include <gtest/gtest.h>

namespace ztd_audit {
namespace {

TEST(Html, WritesEveryTextOfTheArchiveAsText) {
  const struct {
    const char* name;
    std::string text;
    std::string html;
  } rows[] = {
      {"plain", "animals/lion/roar.wav", "animals/lion/roar.wav"},
      {"markup", "<img src=x onerror=alert(1)>.wav", "&lt;img src=x onerror=alert(1)&gt;.wav"},
      {"quotes and ampersands", "a&b \"c\" 'd'", "a&amp;b &quot;c&quot; &#39;d&#39;"},
      {"an entity stays text", "&lt;", "&amp;lt;"},
      {"valid UTF-8 as it is", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa6\x81",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa6\x81"},
      {"a Latin-1 byte", "caf\xe9.wav", "caf\xef\xbf\xbd.wav"},
      {"an overlong form", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"a surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"cut short at the end", "x\xe2\x82", "x\xef\xbf\xbd\xef\xbf\xbd"},
      {"control characters as ^X", "a\x1b[2Jb\x07", "a^[[2Jb^G"},
      {"a NUL byte", std::string("a\0b", 3), "a^@b"},
  };
  for (const auto& row : rows) EXPECT_EQ(html_text(row.text), row.html) << row.name;
}

} // namespace
} // namespace ztd_audit
