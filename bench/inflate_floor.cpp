// The floor of reading an archive: walks the central directory and inflates and checks the
// CRC-32 of every member, on one thread, with zlib streaming in 64 KiB chunks, or with
// libdeflate's one call into a buffer of the member's size and its CRC-32:
//   inflate_floor [--libdeflate] ARCHIVE
// What ztd-audit does beyond this is its own cost. The archive must be a plain zip of at most
// 65,535 members without ZIP64, as the benchmark's generator writes it. Exits 1 on a member it
// cannot read whole, 2 on a usage error (--libdeflate too, in a build without libdeflate).
#include <zlib.h>
#ifdef ZTD_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace inflate_floor {
namespace {

std::uint32_t get16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}
std::uint32_t get32(const unsigned char* p) {
  return get16(p) | (get16(p + 2) << 16);
}

bool read_at(std::FILE* file, long offset, void* data, std::size_t size) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(data, 1, size, file) == size;
}

// Inflates `compressed` bytes at `offset` and checks the content against `crc`.
bool inflate_member(std::FILE* file, long offset, std::uint32_t method, std::uint64_t compressed,
                    std::uint32_t crc) {
  static unsigned char in[1 << 16], out[1 << 16];
  if (std::fseek(file, offset, SEEK_SET) != 0) return false;
  uLong sum = crc32(0, nullptr, 0);
  z_stream stream{};
  if (method == 8 && inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  int status = Z_OK;
  while (compressed > 0 || (method == 8 && status != Z_STREAM_END)) {
    const std::size_t part = compressed < sizeof in ? compressed : sizeof in;
    if (part > 0 && std::fread(in, 1, part, file) != part) return false;
    compressed -= part;
    if (method == 0) {
      sum = crc32(sum, in, static_cast<uInt>(part));
      continue;
    }
    stream.next_in = in;
    stream.avail_in = static_cast<uInt>(part);
    do {
      stream.next_out = out;
      stream.avail_out = sizeof out;
      status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
      sum = crc32(sum, out, static_cast<uInt>(sizeof out - stream.avail_out));
    } while (stream.avail_out == 0);
    if (part == 0 && status != Z_STREAM_END) break;
  }
  if (method == 8) inflateEnd(&stream);
  return static_cast<std::uint32_t>(sum) == crc;
}

#ifdef ZTD_WITH_LIBDEFLATE
// The same with libdeflate: the data read whole, inflated in one call to exactly `size` bytes.
bool inflate_whole(std::FILE* file, long offset, std::uint32_t method, std::uint64_t compressed,
                   std::uint64_t size, std::uint32_t crc) {
  static libdeflate_decompressor* const decompressor = libdeflate_alloc_decompressor();
  static std::vector<unsigned char> in, out;
  in.resize(compressed);
  out.resize(size);
  if (decompressor == nullptr || !read_at(file, offset, in.data(), in.size())) return false;
  const unsigned char* content = in.data();
  if (method == 8) {
    if (libdeflate_deflate_decompress(decompressor, in.data(), in.size(), out.data(), out.size(),
                                      nullptr) != LIBDEFLATE_SUCCESS)
      return false;
    content = out.data();
  } else if (compressed != size) {
    return false;
  }
  return libdeflate_crc32(0, content, size) == crc;
}
#endif

} // namespace
} // namespace inflate_floor

int main(int argc, char** argv) {
  using namespace inflate_floor;
  const bool whole = argc == 3 && std::strcmp(argv[1], "--libdeflate") == 0;
#ifndef ZTD_WITH_LIBDEFLATE
  if (whole) {
    std::fprintf(stderr, "inflate_floor: this build has no libdeflate\n");
    return 2;
  }
#endif
  if (argc != 2 && !whole) {
    std::fprintf(stderr, "usage: inflate_floor [--libdeflate] ARCHIVE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  std::FILE* file = std::fopen(path, "rb");
  unsigned char end[22];
  if (file == nullptr || std::fseek(file, -22, SEEK_END) != 0 ||
      std::fread(end, 1, 22, file) != 22 || get32(end) != 0x06054b50) {
    std::fprintf(stderr, "inflate_floor: %s: no plain end record\n", path);
    return 1;
  }
  std::vector<unsigned char> directory(get32(end + 12));
  if (!read_at(file, static_cast<long>(get32(end + 16)), directory.data(), directory.size()))
    return 1;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < get16(end + 10); ++i) {
    const unsigned char* entry = directory.data() + at;
    unsigned char local[30];
    const long header = static_cast<long>(get32(entry + 42));
    if (!read_at(file, header, local, sizeof local)) return 1;
    const long data = header + 30 + get16(local + 26) + get16(local + 28);
    const std::uint32_t method = get16(entry + 10), crc = get32(entry + 16);
    const std::uint64_t compressed = get32(entry + 20);
#ifdef ZTD_WITH_LIBDEFLATE
    const bool read = whole ? inflate_whole(file, data, method, compressed, get32(entry + 24), crc)
                            : inflate_member(file, data, method, compressed, crc);
#else
    const bool read = inflate_member(file, data, method, compressed, crc);
#endif
    if (!read) {
      std::fprintf(stderr, "inflate_floor: member %u cannot be read\n", i);
      return 1;
    }
    at += 46 + get16(entry + 28) + get16(entry + 30) + get16(entry + 32);
  }
  std::fclose(file);
  return 0;
}
