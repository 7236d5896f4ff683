/*
 * Drives run_palette_audit with sources that read no text but log each call and can fail on
 * demand. The log shows where the sequence stopped, and the captured output shows whether the
 * closing report ran.
 */
#include "tintaudit/palette_audit.h"
#include "tintaudit/tintaudit_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tintaudit {
namespace {

constexpr Stage k_stages[] = {Stage::PalListing, Stage::Dir1Settings, Stage::ImagePalettes};

// Sources that note each stage asked; the palette stage hands over one palette that no image
// names, and the stage `failing` fails with `failure`.
struct FailingSources final : AuditSources {
  FailingSources(Stage failing, StageFailure failure) : failing(failing), failure(failure) {}
  StageFailure palettes(TintRun& run) override {
    // The path has 21 characters, above the minimum of 15, so it is kept. No later stage marks it
    // used, which gives the closing report something to print if it runs.
    const StageFailure added = add_palette(run, "animals/lion/lion.pal",
                                           findings::origin_in(findings::Input::PalListing, 1));
    // A real failure of add_palette goes first and leaves the stage out of `asked`, so it cannot
    // pass for the planned one.
    return added != StageFailure::None ? added : end_of(Stage::PalListing);
  }
  StageFailure dir1(TintRun&) override { return end_of(Stage::Dir1Settings); }
  StageFailure pals(TintRun&) override { return end_of(Stage::ImagePalettes); }

  // The stage is noted before the result is chosen, so the failing stage is in the log too.
  StageFailure end_of(Stage stage) {
    asked.push_back(stage);
    return stage == failing ? failure : StageFailure::None;
  }

  Stage failing;
  StageFailure failure;
  std::vector<Stage> asked;
};

TEST(PaletteAudit, StopsAtTheStageThatFailsWithItsFailure) {
  for (const Stage failing : k_stages) {
    for (const StageFailure failure :
         {StageFailure::EntryMemory, StageFailure::NameMemory, StageFailure::ReadFailed}) {
      SCOPED_TRACE(static_cast<int>(failing));
      SCOPED_TRACE(static_cast<int>(failure));
      TestTintRun test;
      FailingSources sources(failing, failure);
      const AuditEnd end = run_palette_audit(test.run, sources);
      EXPECT_EQ(end.stage, failing);
      EXPECT_EQ(end.failure, failure);
      // The expected log ends with the failing stage: for Dir1Settings it is PalListing,
      // Dir1Settings.
      std::vector<Stage> expected;
      for (const Stage stage : k_stages) {
        expected.push_back(stage);
        if (stage == failing) break;
      }
      EXPECT_EQ(sources.asked, expected) << "no stage after the failing one is asked";
      // Text waits in the buffer until a flush; without this the check for empty output would pass
      // even if a line had been written.
      common::flush_output(*test.out);
      EXPECT_EQ(test.output, "") << "a run that fails reports no unused palette";
    }
  }
}

TEST(PaletteAudit, ARunThatGoesThroughReportsTheUnusedPalettes) {
  TestTintRun test;
  // With StageFailure::None as the failure, end_of gives None for each stage, so the stage named
  // here has no effect.
  FailingSources sources(Stage::ImagePalettes, StageFailure::None);
  const AuditEnd end = run_palette_audit(test.run, sources);
  EXPECT_EQ(end.failure, StageFailure::None);
  EXPECT_EQ(sources.asked, std::vector<Stage>(std::begin(k_stages), std::end(k_stages)));
  common::flush_output(*test.out);
  EXPECT_NE(test.output.find("animals/lion/lion.pal"), std::string::npos) << test.output;
}

} // namespace
} // namespace tintaudit
