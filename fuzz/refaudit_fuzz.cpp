// libFuzzer harness for refaudit's stages. The first byte picks the mode and the uca/ai file's
// name; the rest holds the four inputs, separated by 0x1e bytes: the media listing, the txt
// listing, the uca/ai file and the saved tintaudit output. The stages run twice: as the report,
// and with a sink that writes each finding's report line and message, whose report lines must
// make the same report.
#include "refaudit/refaudit_test_support.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using namespace refaudit;

namespace {

// Takes each finding's report line and its message.
struct Lines final : findings::Sink {
  std::string report, messages;
  std::unique_ptr<common::Output> report_out = std::make_unique<common::Output>();
  std::unique_ptr<common::Output> message_out = std::make_unique<common::Output>();
  void take(const findings::Finding& finding) override {
    findings::write_report_line(*report_out, finding);
    common::write_text(*message_out, findings::message(finding));
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view k_config_paths[] = {"lion.uca", ".uca", "x/Ab.cd.uca",
                                                        "Elephants2.ai"};
  AuditInputs inputs;
  inputs.compact = (data[0] & 1) != 0;
  inputs.config_path = k_config_paths[(data[0] >> 1) & 3];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view* parts[] = {&inputs.media_listing, &inputs.txt_listing, &inputs.config,
                               &inputs.saved_output};
  for (std::string_view* part : parts) {
    const std::size_t separator = rest.find('\x1e');
    *part = rest.substr(0, separator);
    rest = separator == std::string_view::npos ? std::string_view{} : rest.substr(separator + 1);
  }
  const std::string report = audit_texts(inputs);
  if (inputs.compact) return 0;
  Lines lines;
  common::output_to_string(*lines.report_out, &lines.report);
  common::output_to_string(*lines.message_out, &lines.messages);
  inputs.sink = &lines;
  const std::string rest_of_output = audit_texts(inputs);
  common::flush_output(*lines.report_out);
  // Only a memory message can reach the run's own output when a sink takes the findings.
  if (rest_of_output.empty() && lines.report != report) __builtin_trap();
  return 0;
}
