#include "ztd-audit/report/fingerprint.h"

#include <gtest/gtest.h>

#include <set>

namespace ztd_audit {
namespace {

// The fingerprints are kept by code scanning and by GitLab between runs: a build that computed
// them otherwise would reopen every alert of every repository. (64-bit FNV-1a of the parts,
// each ended by a zero byte but the last, as a script of a few lines computes it too.)
TEST(Fingerprints, AreTheSameFromBuildToBuild) {
  Fingerprints fingerprints;
  EXPECT_EQ(fingerprints.next("missing_file", "emberoo.uca", "emberoo.uca", 18),
            "f2d7bd00fc524efb");
  EXPECT_EQ(fingerprints.next("unused_file", "", "animals/emberoo/spare.wav", 0),
            "e210aaaf21c65a11");
}

TEST(Fingerprints, TellEveryPartApart) {
  Fingerprints fingerprints;
  const std::string prints[] = {
      fingerprints.next("missing_file", "a.uca", "a.uca", 3),
      fingerprints.next("missing_file", "a.uca", "a.uca", 4),
      fingerprints.next("missing_file", "b.uca", "a.uca", 3),
      fingerprints.next("unused_file", "a.uca", "a.uca", 3),
      fingerprints.next("missing_file", "a.uca", "b.uca", 3),
      // A byte moved from one part to the next.
      fingerprints.next("missing_file", "a.ucaa", ".uca", 3),
      fingerprints.next("missing_file", "a.uca", "a.ucaa.uca", 3),
  };
  EXPECT_EQ(std::set<std::string>(std::begin(prints), std::end(prints)).size(), std::size(prints));
}

TEST(Fingerprints, NumberTheResultsThatShareThemInARow) {
  Fingerprints fingerprints;
  const std::string first = fingerprints.next("missing_file", "a.uca", "a.uca", 3);
  EXPECT_EQ(fingerprints.next("missing_file", "a.uca", "a.uca", 3), first + ":2");
  EXPECT_EQ(fingerprints.next("missing_file", "a.uca", "a.uca", 3), first + ":3");
  EXPECT_EQ(fingerprints.next("missing_file", "a.uca", "a.uca", 4).find(':'), std::string::npos);
  EXPECT_EQ(fingerprints.next("missing_file", "a.uca", "a.uca", 3), first);
}

} // namespace
} // namespace ztd_audit
