#pragma once
// The findings as one self-contained HTML5 page for people: inline CSS, no script, nothing
// fetched from anywhere, readable on a phone and on a desktop, in light and dark colour schemes
// and on paper. Per archive: a header with the archive, its members and bytes, the verdict, the
// totals and the hints; each config's findings grouped by severity, then the archive's own
// findings; the archive as a tree of folders and members with their states and sizes, and a bar of
// its bytes by state. A config's findings are written when its audit ends, like the other formats'.
// Every text from the archive is escaped, its control characters shown as ^X and each byte
// that is not part of valid UTF-8 as U+FFFD.
#include "common/output.h"
#include "ztd-audit/report/collection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// `text` as HTML text or an attribute's value.
std::string html_text(std::string_view text);

} // namespace ztd_audit
