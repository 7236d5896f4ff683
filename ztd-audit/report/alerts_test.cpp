#include "ztd-audit/report/alerts.h"

#include <gtest/gtest.h>

#include <set>

namespace ztd_audit {
namespace {

// The fingerprints are kept by code scanning and by GitLab between runs: a build that computed
// them otherwise would reopen every alert of every repository. (64-bit FNV-1a of the parts,
// each ended by a zero byte but the last, then the finish of common/hash.h, as a script of a
// few lines computes it too.)
TEST(Fingerprints, AreTheSameFromBuildToBuild) {
  Fingerprints fingerprints;
  EXPECT_EQ(fingerprints.next("missing_file", "emberoo.uca", "emberoo.uca", 18),
            "a0eb0e588d3f4845");
  EXPECT_EQ(fingerprints.next("unused_file", "", "animals/emberoo/spare.wav", 0),
            "d9d50ef9be3bbb01");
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

// Code scanning shows only files of the repository: a member of an archive is shown on the
// archive, a file of a folder at its own path.
TEST(AlertPlaces, AreFilesOfTheRepository) {
  struct Case {
    bool folder;
    const char* archive;
    const char* member;
    const char* file;
    std::size_t line;
    AlertPlace place;
  };
  const Case cases[] = {
      {false, "mods/tapir.ztd", "tapir.uca", "tapir.uca", 7, {"mods/tapir.ztd", 1, "tapir.uca"}},
      {false,
       "tapir.ztd",
       "animals/tapir/a.wav",
       "animals/tapir/a.wav",
       0,
       {"tapir.ztd", 1, "animals/tapir/a.wav"}},
      {true, "./mod", "tapir.uca", "./mod/tapir.uca", 7, {"mod/tapir.uca", 7, ""}},
      {true,
       "mod/",
       "animals/tapir/a.wav",
       "mod/animals/tapir/a.wav",
       0,
       {"mod/animals/tapir/a.wav", 1, ""}},
      {false, "tapir.ztd", "", "tapir.uca", 3, {"tapir.uca", 3, ""}},
      {false, "tapir.ztd", "", "tapir.ztd", 0, {"tapir.ztd", 1, ""}},
  };
  for (const Case& c : cases) {
    Places places;
    places.archive = c.archive;
    places.folder = c.folder;
    const AlertPlace place = alert_place(places, c.member, c.file, c.line);
    EXPECT_EQ(place.path, c.place.path) << c.archive << " " << c.member;
    EXPECT_EQ(place.line, c.place.line) << c.archive << " " << c.member;
    EXPECT_EQ(place.member, c.place.member) << c.archive << " " << c.member;
  }
}

} // namespace
} // namespace ztd_audit
