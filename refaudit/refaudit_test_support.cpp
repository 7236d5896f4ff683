/*
 * Drives the real stage loaders from strings instead of files and captures what they print. The
 * single-stage helpers work on a TestRun that the test keeps, so stages can be called one after
 * another on the same state. audit_texts instead runs the whole sequence through TextSources. Both
 * flush before the output is looked at.
 */
#include "refaudit/refaudit_test_support.h"

#include "refaudit/config_scan.h"
#include "refaudit/final_report.h"
#include "refaudit/media_listing.h"
#include "refaudit/refaudit_command_line.h"
#include "refaudit/txt_list.h"

namespace refaudit {
namespace {

// Reads in small blocks, so that lines cross the reader's blocks.
template <typename Read> StageFailure read_text(std::string_view text, Read read) {
  common::LineReader reader = common::line_reader_for_text(text, 64);
  // The failure is held in a variable so that the reader is released whether or not the stage
  // succeeded.
  const StageFailure failure = read(reader);
  common::release_line_reader(reader);
  return failure;
}

// Each stage reads its text of the inputs.
struct TextSources final : AuditSources {
  explicit TextSources(const AuditInputs& inputs) : inputs(inputs) {}
  StageFailure media(RunState& run) override {
    return from_text(inputs.media_listing, load_media_listing, run);
  }
  StageFailure txt(RunState& run) override {
    return from_text(inputs.txt_listing, load_txt_list, run);
  }
  StageFailure config(RunState& run) override {
    return from_text(inputs.config, load_config_file, run);
  }
  StageFailure saved(RunState& run) override {
    return from_text(inputs.saved_output, replay_saved_messages, run);
  }

  static StageFailure from_text(std::string_view text,
                                StageFailure (*load)(common::LineReader&, RunState&),
                                RunState& run) {
    return read_text(text, [&](common::LineReader& reader) { return load(reader, run); });
  }

  // A reference, so the inputs must outlive the sources.
  const AuditInputs& inputs;
};

// The stage has already run when this is entered, as it is evaluated for the argument; the flush
// then brings its text into test.output.
StageFailure flushed(TestRun& test, StageFailure failure) {
  common::flush_output(*test.out);
  return failure;
}

} // namespace

TestRun::TestRun(std::string_view config_path, bool compact) {
  // The output writes to the address of the member string, which is one reason a TestRun must not
  // be copied.
  common::output_to_string(*out, &output);
  run.out = out.get();
  run.compact = compact;
  run.internal_name = derive_internal_name(config_path);
}

TestRun::~TestRun() {
  release_run_state(run);
}

StageFailure load_media_text(TestRun& test, std::string_view text) {
  StageFailure failure = read_text(
      text, [&](common::LineReader& reader) { return load_media_listing(reader, test.run); });
  // Indexes only after a complete read, as run_reference_audit does.
  if (failure == StageFailure::None) failure = finish_media_lists(test.run);
  return flushed(test, failure);
}

StageFailure load_txt_text(TestRun& test, std::string_view text) {
  const StageFailure read =
      read_text(text, [&](common::LineReader& reader) { return load_txt_list(reader, test.run); });
  // The read's result is handed on even when it failed, so the end of the stage decides what to
  // return.
  return flushed(test, finish_txt_list(test.run, read));
}

StageFailure scan_config_text(TestRun& test, std::string_view text) {
  return flushed(test, read_text(text, [&](common::LineReader& reader) {
                   return load_config_file(reader, test.run);
                 }));
}

std::string audit_texts(const AuditInputs& inputs) {
  TestRun test(inputs.config_path, inputs.compact);
  test.run.sink = inputs.sink;
  TextSources sources(inputs);
  // The end state is dropped: after a failure the caller gets just the text printed up to then,
  // without a failure message.
  run_reference_audit(test.run, sources);
  common::flush_output(*test.out);
  return test.output;
}

std::string describe_list(const FileList& list) {
  std::string text;
  // Records vary in place, so each one gives the offset of the next; an empty list gives an empty
  // string.
  for (std::size_t offset = 0; offset < list.records.size;) {
    const common::Record entry = common::record_at(list.records, offset);
    text += entry.name;
    text += *entry.flags & k_used ? "*\n" : "\n";
    offset = entry.next;
  }
  return text;
}

} // namespace refaudit
