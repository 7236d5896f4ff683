// The fast indexes must never change a result: generated inputs rich in repeated names and
// checksums give exactly what the simple list walks of the oracle give.
#include "bench/workload.h"
#include "tests/oracle.h"

#include <gtest/gtest.h>

#include <sstream>

#include "refaudit/refaudit_test_support.h"
#include "tintaudit/tintaudit_test_support.h"

namespace {

// The first line where two long outputs part, rather than a diff of megabytes.
std::string first_difference(const std::string& actual, const std::string& expected) {
  // Serves only to word a failure message; whether a test passes is decided by comparing the whole
  // strings.
  std::istringstream a(actual), e(expected);
  std::string line_a, line_e;
  for (int number = 1;; ++number) {
    // Both streams are read before either result is tested, which keeps them on the same line
    // number. When one ends first, its side is shown as <end>.
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_e = static_cast<bool>(std::getline(e, line_e));
    if (!more_a && !more_e) return "no difference";
    if (more_a != more_e || line_a != line_e)
      return "line " + std::to_string(number) + ": got \"" + (more_a ? line_a : "<end>") +
             "\", the oracle says \"" + (more_e ? line_e : "<end>") + "\"";
  }
}

} // namespace

TEST(Guard, RefauditMatchesTheWalkingOracle) {
  for (const unsigned seed : {11u, 12u}) {
    const workload::RefauditWorkload work = workload::make_refaudit_workload(20000, seed, 30);
    // The compact form drops most message lines but prints totals, so running both checks the
    // messages themselves and the counting.
    for (const bool compact : {false, true}) {
      refaudit::AuditInputs inputs{work.media_listing, work.txt_listing, work.config,
                                   work.saved_output};
      inputs.compact = compact;
      const std::string expected =
          oracle::oracle_refaudit(work.media_listing, work.txt_listing, work.config,
                                  work.saved_output, "lion.uca", compact);
      // Two outputs that are nearly empty would agree without proving much, so the expected text
      // must have a minimum size.
      EXPECT_GT(expected.size(), 100000u) << "the workload exercises every message";
      const std::string actual = refaudit::audit_texts(inputs);
      // A plain comparison inside EXPECT_TRUE keeps GoogleTest from printing both texts in full,
      // as EXPECT_EQ would.
      EXPECT_TRUE(actual == expected) << "seed " << seed << " compact " << compact << ", "
                                      << first_difference(actual, expected);
    }
  }
}

TEST(Guard, TintauditMatchesTheWalkingOracle) {
  for (const unsigned seed : {21u, 22u}) {
    const workload::TintauditWorkload work = workload::make_tintaudit_workload(20000, seed, 30);
    const std::string expected =
        oracle::oracle_tintaudit(work.pal_listing, work.dir1_lines, work.pals_names);
    // This bound is on the oracle's text, so it is checked before the indexed code runs at all.
    EXPECT_GT(expected.size(), 100000u) << "the workload exercises every message";
    const std::string actual =
        tintaudit::audit_palette_texts(work.pal_listing, work.dir1_lines, work.pals_names);
    EXPECT_TRUE(actual == expected)
        << "seed " << seed << ", " << first_difference(actual, expected);
  }
}
