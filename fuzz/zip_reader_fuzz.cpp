// libFuzzer harness for the zip reader: the input is the archive. It reads the directory, then
// every member into a sink that only counts, and stops once 16 MiB have come out in all, so
// that a small input that inflates hugely cannot make a run long.
#include "zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::uint64_t k_output_cap = 16u << 20;

bool count_up_to_cap(void* context, const char*, std::size_t size) {
  auto* total = static_cast<std::uint64_t*>(context);
  *total += size;
  return *total < k_output_cap;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ztd_audit;
  Archive archive;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (open_archive_bytes(bytes, archive).error != ArchiveError::None) return 0;
  ArchiveFile handle;
  if (open_archive_handle(archive, handle).error != ArchiveError::None) return 0;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < archive.members.size() && total < k_output_cap; ++i) {
    const ArchiveProblem problem = read_member(archive, handle, i, count_up_to_cap, &total);
    (void)describe(problem);
  }
  return 0;
}
