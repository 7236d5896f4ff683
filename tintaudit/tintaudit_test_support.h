#pragma once
// Runs tintaudit's stages in-process on texts, for the unit tests and the fuzz harness.
#include "tintaudit/palette_list.h"

#include <memory>
#include <string>
#include <string_view>

namespace tintaudit {

// The run's state with its output captured; everything is given back on destruction.
struct TestTintRun {
  std::string output;
  std::unique_ptr<Output> out = std::make_unique<Output>();
  TintRun run;
  TestTintRun();
  ~TestTintRun();
  TestTintRun(const TestTintRun&) = delete;
  TestTintRun& operator=(const TestTintRun&) = delete;
};

StageFailure load_palettes_text(TestTintRun& test, std::string_view text);
StageFailure check_dir1_text(TestTintRun& test, std::string_view text);
StageFailure check_pals_text(TestTintRun& test, std::string_view text);

// Every stage, as the main flow runs them, up to the first failure; returns what was printed.
std::string audit_palette_texts(std::string_view pal_listing, std::string_view dir1_lines,
                                std::string_view pals_names);

// The entries in listing order, one per line: '>' before group heads, '*' after used entries.
std::string describe_palettes(const PaletteList& list);

} // namespace tintaudit
