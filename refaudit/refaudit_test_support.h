#pragma once
// Runs refaudit's stages in-process on texts, for the unit tests and the fuzz harness.
#include "refaudit/reference_audit.h"
#include "refaudit/run_state.h"

#include <memory>
#include <string>
#include <string_view>

namespace refaudit {

struct AuditInputs {
  std::string_view media_listing;
  std::string_view txt_listing;
  std::string_view config;
  std::string_view saved_output;
  std::string_view config_path = "lion.uca";
  bool compact = false;
  findings::Sink* sink = nullptr; // where the findings go; none for the report
};

// The run's state with its output captured; everything is given back on destruction.
struct TestRun {
  std::string output;
  std::unique_ptr<Output> out = std::make_unique<Output>();
  RunState run;
  explicit TestRun(std::string_view config_path = "lion.uca", bool compact = false);
  ~TestRun();
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;
};

// One stage on a text, its end included (the lists indexed, the duplicates reported).
StageFailure load_media_text(TestRun& test, std::string_view text);
StageFailure load_txt_text(TestRun& test, std::string_view text);
StageFailure scan_config_text(TestRun& test, std::string_view text);

// The run sequence on the texts, as the program runs it on files; returns what was printed.
std::string audit_texts(const AuditInputs& inputs);

// The names of a list, one per line, with '*' after the used ones.
std::string describe_list(const FileList& list);

} // namespace refaudit
