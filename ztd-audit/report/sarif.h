#pragma once
// The findings as a SARIF 2.1.0 log, which code-scanning services and CI systems take from
// static analysers: the log's start, one run per archive (its tool with one rule per kind of
// finding and of hint, then one result per finding and per hint), and the log's end. Each run's
// results go out one at a time as they come, so that nothing of a config is held after it.
// A result lies where code scanning can show it, at a file of the repository (alerts.h): a
// folder's file at its path, a member of an archive on the archive, the member named in the
// message and as the logical location.
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/json_writer.h"

#include <string>
#include <string_view>

namespace ztd_audit {

// A path as a URI reference: each byte but the unreserved ones and / percent-encoded, an
// absolute path as a file: URI (a Windows drive's with / for \).
std::string uri_of_path(std::string_view path);

} // namespace ztd_audit
