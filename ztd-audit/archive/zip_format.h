#pragma once
// The zip format's fixed numbers and its little-endian fields, for the reader and for the
// writer of the cleaned copy.
#include <cstddef>
#include <cstdint>

namespace ztd_audit::zip_format {

constexpr std::uint32_t k_local_signature = 0x04034b50;
constexpr std::uint32_t k_central_signature = 0x02014b50;
constexpr std::uint32_t k_end_signature = 0x06054b50;
constexpr std::uint32_t k_zip64_end_signature = 0x06064b50;
constexpr std::uint32_t k_zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t k_descriptor_signature = 0x08074b50;
constexpr std::size_t k_local_header_size = 30;
constexpr std::size_t k_central_entry_size = 46;
constexpr std::size_t k_end_size = 22;
constexpr std::size_t k_zip64_end_size = 56;
constexpr std::size_t k_zip64_locator_size = 20;
constexpr std::uint16_t k_zip64_extra_id = 0x0001;
constexpr std::uint32_t k_zip32_most = 0xffffffffu; // a field of this value is in ZIP64's extra

inline std::uint16_t get16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
inline std::uint32_t get32(const char* p) {
  return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16);
}
inline std::uint64_t get64(const char* p) {
  return get32(p) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}

} // namespace ztd_audit::zip_format
