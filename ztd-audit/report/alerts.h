#pragma once
// A finding as an alert of code scanning or an issue of a code quality report: where it lies in
// the repository, which those show files of alone, and what keeps it the same from run to run.
#include "ztd-audit/report/collection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ztd_audit {

// Where an alert lies: a file of a folder operand, a config on disk or an archive by its path as
// given (relative to the folder the run started in, with '/' for every separator), at a line from
// 1 (1 for an alert about the whole file). A member of an archive is shown on the archive itself,
// `member` naming it.
struct AlertPlace {
  std::string path;
  std::size_t line = 1;
  std::string member; // the member of an archive that the alert is about; "" for a file
};

AlertPlace alert_place(const Places& places, const std::string& member, const std::string& file,
                       std::size_t line);

// The message of an alert at `place`, of a finding at `line` of its member (0 for none). An
// alert about a member of an archive is shown on the archive, at its first line: the message
// then starts with the member and the line in it, which the location cannot give, or with the
// member alone where the message does not name it as a whole already.
std::string alert_message(const AlertPlace& place, std::size_t line, std::string message);

// The file that tells an alert apart in its fingerprint: its member, or the file of an alert in
// none. One output of several archives' alerts (a SARIF log keeps each archive's in a run of its
// own; a code quality report does not) can hold the same member in several of them, so there,
// `below_archive`, a member is named below its archive's or folder's path.
std::string fingerprint_file(const AlertPlace& place, const std::string& member,
                             const std::string& file, bool below_archive);

// The fingerprints of one run's results, in the order they are written. Results that share all
// four parts (the member of an archive or the file, not where the alert is shown) come one
// after the other, and each after the first gets its number among them
// (":2", ":3"), so that no two results of a run share a fingerprint.
class Fingerprints {
public:
  // 16 hex digits, and the number when it is not the first.
  std::string next(std::string_view kind, std::string_view config, std::string_view file,
                   std::size_t line);

private:
  std::uint64_t last_ = 0;
  std::size_t repeats_ = 0;
  bool any_ = false;
};

} // namespace ztd_audit
