// libFuzzer harness for tintaudit's stages: the input holds the pal listing, the dir1 lines and
// the pals names, separated by 0x1e bytes.
#include "tintaudit/tintaudit_test_support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tintaudit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  for (std::string_view& part : parts) {
    const std::size_t separator = rest.find('\x1e');
    part = rest.substr(0, separator);
    rest = separator == std::string_view::npos ? std::string_view{} : rest.substr(separator + 1);
  }
  audit_palette_texts(parts[0], parts[1], parts[2]);
  return 0;
}
