/*
 * Runs run_reference_audit against scripted sources instead of real input. The sources log each
 * stage that is asked and can fail at a chosen one, so the log shows both the order of the stages
 * and where the run stopped. The output shows whether the report of unused files was reached.
 */
#include "refaudit/media_listing.h"
#include "refaudit/refaudit_test_support.h"
#include "refaudit/reference_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace refaudit {
namespace {

// The order in which the stages must be asked; both tests compare the log with it, so a reordered
// stage fails them.
constexpr Stage k_stages[] = {Stage::MediaListing, Stage::TxtListing, Stage::Config,
                              Stage::SavedAudit};

// Sources that note each stage asked; the media stage hands over one sound that no reference
// names, and the stage `failing` fails with `failure`.
struct FailingSources final : AuditSources {
  FailingSources(Stage failing, StageFailure failure) : failing(failing), failure(failure) {}
  StageFailure media(RunState& run) override {
    // The sound is added even when this stage is the one to fail, so an empty output proves that
    // the report was skipped, not that it had nothing to say.
    const StageFailure added = add_media_path(
        run, "animals/lion/roar.wav", findings::origin_in(findings::Input::MediaListing, 1));
    return added != StageFailure::None ? added : end_of(Stage::MediaListing);
  }
  StageFailure txt(RunState&) override { return end_of(Stage::TxtListing); }
  StageFailure config(RunState&) override { return end_of(Stage::Config); }
  StageFailure saved(RunState&) override { return end_of(Stage::SavedAudit); }

  StageFailure end_of(Stage stage) {
    // Logged before the outcome is chosen, so the failing stage is itself in the log.
    asked.push_back(stage);
    return stage == failing ? failure : StageFailure::None;
  }

  Stage failing;
  StageFailure failure;
  std::vector<Stage> asked;
};

TEST(ReferenceAudit, StopsAtTheStageThatFailsWithItsFailure) {
  for (const Stage failing : k_stages) {
    for (const StageFailure failure :
         {StageFailure::EntryMemory, StageFailure::NameMemory, StageFailure::ReadFailed}) {
      SCOPED_TRACE(static_cast<int>(failing));
      SCOPED_TRACE(static_cast<int>(failure));
      TestRun test;
      FailingSources sources(failing, failure);
      const AuditEnd end = run_reference_audit(test.run, sources);
      EXPECT_EQ(end.stage, failing);
      EXPECT_EQ(end.failure, failure);
      std::vector<Stage> expected;
      // Builds the stages up to and including the failing one: for Config that is MediaListing,
      // TxtListing, Config.
      for (const Stage stage : k_stages) {
        expected.push_back(stage);
        if (stage == failing) break;
      }
      EXPECT_EQ(sources.asked, expected) << "no stage after the failing one is asked";
      common::flush_output(*test.out);
      EXPECT_EQ(test.output, "") << "a run that fails reports no unused file";
    }
  }
}

TEST(ReferenceAudit, ARunThatGoesThroughReportsTheUnusedFiles) {
  TestRun test;
  // Failing with None is no failure, so all four stages go through.
  FailingSources sources(Stage::SavedAudit, StageFailure::None);
  const AuditEnd end = run_reference_audit(test.run, sources);
  EXPECT_EQ(end.failure, StageFailure::None);
  EXPECT_EQ(sources.asked, std::vector<Stage>(std::begin(k_stages), std::end(k_stages)));
  common::flush_output(*test.out);
  EXPECT_NE(test.output.find("animals/lion/roar.wav"), std::string::npos) << test.output;
}

} // namespace
} // namespace refaudit
