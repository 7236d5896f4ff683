#pragma once
// What keeps a finding's alert the same from run to run in code scanning and in a code quality
// report: a fingerprint of its kind, its config, the file it lies in and its line, which a
// finding's words or the order of the others do not change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ztd_audit {

// The fingerprints of one run's results, in the order they are written. Results that share all
// four parts come one after the other, and each after the first gets its number among them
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
