// libFuzzer harness for refaudit's stages. The first byte picks the mode and the uca/ai file's
// name; the rest holds the four inputs, separated by 0x1e bytes: the media listing, the txt
// listing, the uca/ai file and the saved tintaudit output.
#include "test_support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace refaudit;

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
  audit_texts(inputs);
  return 0;
}
